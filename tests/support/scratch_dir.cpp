/*
 * Gives a test a folder of its own under the system's temporary folder, with helpers to write and
 * read whole files in it, and removes it with its content on destruction. Apart from that it finds
 * the shared corpus folder and words the message for when there is none.
 */
#include "tests/support/scratch_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("lumtabra-test-" + std::to_string(rd()));
    // False means that the name is already taken, so an existing folder is never adopted and
    // another name is tried. Other failures throw at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Read-only files or folders that a test made stay removable for root and
  // for everyone else once the bits are back.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Done before the increment, which is the step that enters a folder, so one made unreadable is
    // opened up in time. The error codes keep failures from throwing out of the destructor.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  // Replaces an existing file; binary mode keeps line ends as given.
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ScratchDir::Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
  Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string ScratchDir::Read(const std::string& name) const { return ReadFile((path_ / name).string()); }

// A file that cannot be opened reads as empty text, just like an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CorpusDir() {
  const std::filesystem::path p = std::filesystem::path(LUMTABRA_SHARED_DIR) / "corpus";
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return std::filesystem::weakly_canonical(p, ec).string();
  // An empty result means that there is no corpus.
  return {};
}

std::string NoCorpus() {
  // The macro must be a string literal, since it is joined to its neighbours at compile time.
  return "no shared corpus in " LUMTABRA_SHARED_DIR
         "/corpus; point the build at the folder that holds corpus/ with "
         "cmake -B BUILD -DLUMTABRA_SHARED_DIR=/path/to/shared";
}

}  // namespace testing_support
