/*
 * Writes picture cells as separate files in one folder and returns the markup that shows them. The
 * constructor settles the folder, its URL form and a distinct stem for each field; MakeFolder must
 * run before Write, which does not create the folder itself. Write leaves it to PictureOf to
 * decide whether the bytes are a picture, then writes the file header and the body in turn. It
 * changes no member, so calls for different cells share only strings fixed at construction.
 */
#include "page/generate_picture_files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/cp1251.h"
#include "base/exception.h"
#include "page/generate_picture_bytes.h"

namespace page {
namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A field name as part of a file name every system takes: letters, digits,
// "-" and "_" of ASCII stay, everything else becomes "_".
std::string SafeStem(const std::string& name) {
  std::string stem;
  for (const char c : name) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    stem += keep ? c : '_';
  }
  // Only an empty name gets here with an empty stem; a name wholly outside ASCII becomes a row of
  // "_".
  return stem.empty() ? "field" : stem;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The bytes of a URL path segment that need no escaping.
std::string UrlEscaped(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte above 0x7F would be negative and the shift below would index
    // outside kHex.
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '_' || b == '.' || b == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SystemText(int errnum) { return base::Utf8ToCp1251(std::generic_category().message(errnum)); }

}  // namespace

PictureFiles::PictureFiles(std::string base, const std::vector<std::string>& field_names)
    : folder_(base + "_files"), href_folder_(UrlEscaped(FileNameOf(base) + "_files")) {
  // Fields whose names differ only beyond ASCII, or in letter case on a system
  // that ignores it, still get files of their own.
  std::set<std::string> taken;
  for (const std::string& name : field_names) {
    std::string stem = SafeStem(name);
    // Names are compared in lower case but keep their own: "a b" gives "a_b", then "A_B" collides
    // and becomes "A_B_2". A suffixed stem that is taken too moves on to the next number.
    for (int n = 2; !taken.insert(Lower(stem)).second; ++n) stem = SafeStem(name) + "_" + std::to_string(n);
    stems_.push_back(std::move(stem));
  }
}

void PictureFiles::MakeFolder() const {
  std::error_code ec;
  std::filesystem::create_directories(PathOf(folder_), ec);
  // A folder that already exists is accepted; this second look rejects a path held by something
  // else.
  if (!ec && !std::filesystem::is_directory(PathOf(folder_), ec))
    ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    throw base::EFCreateError(
        "Cannot create folder \"" + base::Utf8ToCp1251(folder_) + "\". " + base::Utf8ToCp1251(ec.message()),
        {folder_});
  }
}

std::string PictureFiles::Write(std::size_t field, std::size_t position, std::string_view bytes) const {
  const std::optional<PictureBytes> picture = PictureOf(bytes);
  if (!picture) return {};
  // The position is digits alone, so even stems containing "-" cannot make two cells share a name,
  // as long as positions differ within a field. A field index past the names throws
  // std::out_of_range.
  const std::string name = stems_.at(field) + "-" + std::to_string(position) + "." + picture->extension;
  const std::string path = folder_ + "/" + name;
  const auto fail = [&path](int errnum) {
    return base::EWriteError(
        "Cannot write picture file " + base::Utf8ToCp1251(path) + ". " + SystemText(errnum), {path});
  };
#ifdef _WIN32
  // The narrow fopen on Windows would not read the path as UTF-8, so it goes through a wide one.
  // Binary mode keeps line feed bytes in the picture unchanged.
  std::FILE* file = _wfopen(PathOf(path).c_str(), L"wb");
#else
  std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
  if (file == nullptr) throw fail(errno);
  bool ok = std::fwrite(picture->file_header.data(), 1, picture->file_header.size(), file) ==
                picture->file_header.size() &&
            std::fwrite(picture->body.data(), 1, picture->body.size(), file) == picture->body.size();
  // Saved at once because fclose may overwrite errno.
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;
  // Buffered bytes may reach the disk only at fclose, so a failed close counts as a failed write
  // and reports its own errno.
  if (!ok || !closed) throw fail(ok ? errno : write_errno);
  return "<img src=\"" + href_folder_ + "/" + UrlEscaped(name) + "\" alt=\"\">";
}

// Judges by the field's type alone; the bytes of each cell are still tested in Write.
bool PictureFiles::MayHoldPicture(const table::TField& field) {
  using table::BlobSubtype;
  if (field.field_class() != table::FieldClass::TGraphicField &&
      field.field_class() != table::FieldClass::TBlobField)
    return false;
  const BlobSubtype s = field.blob_subtype();
  return s == BlobSubtype::kGraphic || s == BlobSubtype::kBinary || s == BlobSubtype::kParadoxOle ||
         s == BlobSubtype::kDBaseOle || s == BlobSubtype::kTypedBinary;
}

}  // namespace page
