// lumtabra-cli over a folder of hundreds of damaged tables, made by seeded
// mutation of small sound ones: the run ends, each table gives either its page
// (or description) or one report line, and the exit status says that some
// failed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/reliability/road.h"

namespace {

namespace fs = std::filesystem;
using reliability::Bytes;
using reliability::TableFiles;
using testing_support::ScratchDir;

// The fixture's files renamed for the table `stem`: t.dbf -> stem.dbf, T.X02 -> stem.X02.
TableFiles Renamed(const TableFiles& t, const std::string& stem) {
  TableFiles out;
  for (const auto& [name, bytes] : t.files) {
    const std::string renamed = stem + name.substr(name.find('.'));
    out.files[renamed] = bytes;
    if (name == t.table) out.table = renamed;
  }
  return out;
}

struct CliEnd {
  int status = -1;  // -1: killed by a signal, or by the time limit
  std::string out;
  std::string err;
};

CliEnd RunCliIn(const ScratchDir& scratch, const std::string& folder, const std::vector<std::string>& args) {
  using cli_testing::Quote;
  // A hang must fail the test, not the suite's time limit.
  std::string command =
      "cd " + Quote(folder) + " && LC_ALL=C.UTF-8 timeout -s KILL 240 " + Quote(LUMTABRA_CLI);
  for (const auto& a : args) command += " " + Quote(a);
  command += " >" + Quote(scratch.Path("out.txt")) + " 2>" + Quote(scratch.Path("err.txt"));
  const int status = std::system(command.c_str());
  CliEnd r;
  r.status = WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
  r.out = scratch.Read("out.txt");
  r.err = scratch.Read("err.txt");
  return r;
}

TEST(DamagedFolder, EveryTableGivesItsPageOrOneReportAndTheRunExitsOne) {
  ScratchDir scratch;
  const fs::path tables = scratch.path() / "tables";
  const fs::path pages = scratch.path() / "pages";
  fs::create_directories(tables);
  fs::create_directories(pages);

  const TableFiles fixtures[] = {reliability::DbaseFixture(), reliability::FoxFixture(),
                                 reliability::ParadoxFixture()};
  // Another seed or more tables hunt further: LUMTABRA_MUTATION_SEED, LUMTABRA_MUTANTS.
  const char* seed = std::getenv("LUMTABRA_MUTATION_SEED");
  const char* count = std::getenv("LUMTABRA_MUTANTS");
  std::mt19937 rng(seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 20261222u);
  const int tables_made = count ? std::atoi(count) : 300;
  std::vector<std::string> names;
  for (int i = 0; i < tables_made; ++i) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "m%05d", i);
    TableFiles t = Renamed(fixtures[i % 3], stem);
    // Mostly the table file, often a companion, sometimes both.
    for (auto& [name, bytes] : t.files) {
      const bool is_table = name == t.table;
      if (std::uniform_int_distribution<int>(0, 99)(rng) < (is_table ? 70 : 35))
        reliability::Mutate(bytes, rng);
    }
    for (const auto& [name, bytes] : t.files) {
      std::FILE* f = std::fopen((tables / name).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    names.push_back(t.table);
  }

  // The default order, an index order that only some tables have, and the
  // descriptions.
  const std::vector<std::vector<std::string>> runs = {
      {"-o", pages.string()}, {"-s", "NAME", "-o", pages.string()}, {"--info"}};
  for (const auto& flags : runs) {
    SCOPED_TRACE(flags.front());
    const bool info = flags.front() == "--info";
    for (const auto& entry : fs::directory_iterator(pages)) fs::remove(entry.path());
    std::vector<std::string> args = flags;
    args.insert(args.end(), names.begin(), names.end());
    const CliEnd r = RunCliIn(scratch, tables.string(), args);
    EXPECT_EQ(r.status, 1) << r.err.substr(0, 3000);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err.substr(0, 3000);
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err.substr(0, 3000);

    // Report lines begin with the table as it was given; a message's further
    // lines begin otherwise. Warnings go with a page, reports instead of one.
    std::map<std::string, std::size_t> reports_of;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t colon = line.find(": ");
      const bool warning = colon != std::string::npos && line.compare(colon, 11, ": warning: ") == 0;
      if (colon != std::string::npos && !warning) ++reports_of[line.substr(0, colon)];
    }
    std::set<std::string> described;
    std::istringstream out_lines(r.out);
    for (std::string line; std::getline(out_lines, line);) described.insert(line);
    std::size_t failed = 0;
    std::size_t written = 0;
    for (const std::string& table : names) {
      const std::size_t reports = reports_of.count(table) ? reports_of[table] : 0;
      const bool page = info ? described.count(table) > 0
                             : fs::exists(pages / (table.substr(0, table.find('.')) + ".html"));
      EXPECT_EQ(reports + (page ? 1 : 0), 1u) << table;
      failed += reports;
      written += page ? 1 : 0;
    }
    // Both roads are taken: the mutations leave some tables readable.
    EXPECT_GT(failed, 0u);
    EXPECT_GT(written, 0u);
  }
}

}  // namespace
