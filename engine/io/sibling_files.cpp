/*
 * Finds the files that share a table's stem, either by reading its folder once or among byte
 * buffers held in memory, behind one interface. Both ways fill a map keyed by upper-cased
 * extension when they are built, and later calls look only there, upper-casing the extension asked
 * for. A file added to the folder afterwards is therefore not seen. Extensions come out in the
 * map's sorted order.
 */
#include "engine/io/sibling_files.h"

#include <dirent.h>

#include <algorithm>

namespace engine::io {
namespace {

struct SplitPath {
  std::string folder;  // with the trailing '/', or empty
  std::string stem;    // the file name up to its last '.'
};

// Windows paths may use either slash.
std::size_t LastSeparator(const std::string& path) {
#if defined(_WIN32)
  // The colon counts too, so "C:orders.db" splits into "C:" and "orders.db".
  return path.find_last_of("/\\:");
#else
  return path.rfind('/');
#endif
}

SplitPath Split(const std::string& path) {
  const auto slash = LastSeparator(path);
  SplitPath s;
  std::string name = path;
  if (slash != std::string::npos) {
    s.folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  // Only the name is searched, so a dot in the folder does not count: "data.v1/orders.old.db"
  // gives the folder "data.v1/" and the stem "orders.old".
  const auto dot = name.rfind('.');
  s.stem = dot == std::string::npos ? name : name.substr(0, dot);
  return s;
}

class Directory : public SiblingFiles {
 public:
  explicit Directory(const std::string& table_path) {
    const SplitPath sp = Split(table_path);
    const std::string upper_stem = UpperAscii(sp.stem);
    DIR* dir = opendir(sp.folder.empty() ? "." : sp.folder.c_str());
    // A folder that cannot be opened leaves the map empty, so lookups then answer as for a missing
    // file.
    if (dir == nullptr) return;
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      const auto dot = name.rfind('.');
      const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
      if (UpperAscii(stem) != upper_stem) continue;
      const std::string ext = dot == std::string::npos ? "" : UpperAscii(name.substr(dot));
      // An exact-case match wins over another spelling of the same name.
      auto it = files_.find(ext);
      // For the table customer.db, customer.mb replaces CUSTOMER.MB when read later and is kept
      // when read earlier. Only the stem's case is compared: of customer.mb and customer.MB, the
      // one read last stays.
      if (it == files_.end() || name == sp.stem + name.substr(stem.size())) {
        files_[ext] = sp.folder + name;
      }
    }
    closedir(dir);
  }
  std::vector<std::string> Extensions() const override {
    std::vector<std::string> out;
    for (const auto& [ext, path] : files_) out.push_back(ext);
    return out;
  }
  std::optional<std::string> PathOf(const std::string& extension) const override {
    auto it = files_.find(UpperAscii(extension));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  std::unique_ptr<ByteSource> Open(const std::string& extension) const override {
    auto path = PathOf(extension);
    if (!path) return nullptr;
    return MapFile(*path, false);
  }

 private:
  std::map<std::string, std::string> files_;
};

class Memory : public SiblingFiles {
 public:
  Memory(std::string table_path, std::map<std::string, std::vector<unsigned char>> files)
      : table_path_(std::move(table_path)) {
    // Keys that differ only in case fall together here, and the last in the map's order wins:
    // ".mb" over ".MB".
    for (auto& [ext, bytes] : files) files_[UpperAscii(ext)] = std::move(bytes);
  }
  std::vector<std::string> Extensions() const override {
    std::vector<std::string> out;
    for (const auto& [ext, bytes] : files_) out.push_back(ext);
    return out;
  }
  std::optional<std::string> PathOf(const std::string& extension) const override {
    const std::string ext = UpperAscii(extension);
    if (files_.find(ext) == files_.end()) return std::nullopt;
    const auto dot = table_path_.rfind('.');
    const auto slash = LastSeparator(table_path_);
    // A dot before the last separator belongs to a folder: "data.v1/orders" asked for ".MB" must
    // give "data.v1/orders.MB", not "data.MB".
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_ext ? table_path_.substr(0, dot) : table_path_) + ext;
  }
  std::unique_ptr<ByteSource> Open(const std::string& extension) const override {
    auto it = files_.find(UpperAscii(extension));
    if (it == files_.end()) return nullptr;
    return MemorySource(it->second, *PathOf(extension));
  }

 private:
  std::string table_path_;
  std::map<std::string, std::vector<unsigned char>> files_;
};

}  // namespace

std::string FileNameOf(const std::string& path) {
  const auto slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UpperAscii(std::string text) {
  // Bytes outside a-z pass unchanged, whatever the locale, so names that differ in the case of a
  // non-ASCII letter do not match.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return text;
}

std::unique_ptr<SiblingFiles> DirectorySiblings(const std::string& table_path) {
  return std::make_unique<Directory>(table_path);
}

std::unique_ptr<SiblingFiles> MemorySiblings(std::string table_path,
                                             std::map<std::string, std::vector<unsigned char>> files) {
  return std::make_unique<Memory>(std::move(table_path), std::move(files));
}

}  // namespace engine::io
