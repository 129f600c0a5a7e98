// Real tables of the shared corpus, copied with their companions and damaged
// by seeded mutation, down the whole road: each gives its pages or one of the
// engine's messages naming a file of the table, and allocates no more than its
// files' size suggests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/reliability/road.h"
#include "tests/support/allocation_watch.h"

namespace {

namespace fs = std::filesystem;
using reliability::Bytes;
using testing_support::CorpusDir;
using testing_support::NoCorpus;
using testing_support::ScratchDir;

// The first lines the engine's reports may have.
const std::set<std::string> kEngineTexts = {
    "Table does not exist.",
    "File does not exist.",
    "Path not found.",
    "Cannot open file.",
    "Unknown table type.",
    "Corrupt table/index header.",
    "Corrupt file - other than header.",
    "Corrupt Memo/BLOB file.",
    "Corrupt index.",
    "Index is out of date.",
    "Paradox 1.0 tables are not supported.",
    "Not a Paradox table.",
    "Insufficient table rights for operation. Password required.",
    "Index does not exist.",
    "BLOB file is missing.",
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

struct Original {
  fs::path table;
  std::vector<fs::path> files;  // the table first, then its companions
  std::size_t size = 0;
};

// Tables small enough to copy many times, with every file of the same stem.
std::vector<Original> SmallTables(const std::string& corpus, std::size_t max_size) {
  std::vector<Original> out;
  std::vector<fs::path> all;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.is_regular_file()) all.push_back(entry.path());
  }
  std::sort(all.begin(), all.end());
  for (const fs::path& p : all) {
    const std::string ext = Upper(p.extension().string());
    if (ext != ".DB" && ext != ".DBF") continue;
    Original o;
    o.table = p;
    o.files.push_back(p);
    for (const fs::path& q : all) {
      if (q != p && q.parent_path() == p.parent_path() &&
          Upper(q.stem().string()) == Upper(p.stem().string())) {
        o.files.push_back(q);
      }
    }
    for (const fs::path& f : o.files) o.size += fs::file_size(f);
    if (o.size <= max_size) out.push_back(std::move(o));
  }
  return out;
}

Bytes ReadBytes(const fs::path& p) {
  const std::string s = testing_support::ReadFile(p.string());
  return Bytes(s.begin(), s.end());
}

TEST(MutatedCorpus, EachGivesItsPagesOrAnEngineMessageNamingItsFile) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << NoCorpus();
  const auto originals = SmallTables(corpus, 256 * 1024);
  ASSERT_FALSE(originals.empty());

  const char* seed = std::getenv("LUMTABRA_MUTATION_SEED");
  std::mt19937 rng(seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 8u);
  constexpr int kMutants = 3;
  std::size_t failures = 0;
  for (const Original& o : originals) {
    for (int m = 0; m < kMutants; ++m) {
      // The table file in most mutants, a companion in the others.
      const std::size_t victim = o.files.size() == 1 || std::uniform_int_distribution<int>(0, 99)(rng) < 60
                                     ? 0
                                     : std::uniform_int_distribution<std::size_t>(1, o.files.size() - 1)(rng);
      ScratchDir dir;
      std::size_t total = 0;
      for (std::size_t i = 0; i < o.files.size(); ++i) {
        Bytes bytes = ReadBytes(o.files[i]);
        if (i == victim) reliability::Mutate(bytes, rng);
        total += bytes.size();
        dir.Write(o.files[i].filename().string(), bytes);
      }
      const std::string what = fs::relative(o.table, corpus).string() + " mutant " + std::to_string(m) +
                               " of " + o.files[victim].filename().string();
      SCOPED_TRACE(what);
      reliability::RoadResult r;
      const std::size_t largest = testing_support::LargestAllocation(
          [&] { r = reliability::RunRoad(dir.Path(o.table.filename().string())); });
      if (!r.failure.empty()) {
        ++failures;
        EXPECT_TRUE(kEngineTexts.count(reliability::FirstLine(r.failure))) << r.failure;
        EXPECT_NE(r.failure.find(": " + dir.path().string() + "/"), std::string::npos) << r.failure;
      }
      // The pages themselves may outgrow the table (markup around every cell),
      // and a cut file keeps the counts of the whole one: the page takes its
      // room from them.
      EXPECT_LE(largest, 2 * std::max(total, o.size) + r.page_bytes + 256 * 1024);
    }
  }
  // The mutations must reach the engine's checks, not only its data.
  EXPECT_GT(failures, 0u);
}

}  // namespace
