// A fresh folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const;
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The bytes of a file, or empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The shared corpus folder (…/shared/corpus) or empty when it is not there.
std::string CorpusDir();

// Why a test of the corpus was skipped, with how to point the build at it.
std::string NoCorpus();

}  // namespace testing_support
