// A page is never written over the table it is made from, nor over any file
// that belongs to it, however the output path spells that file; any other
// file is replaced without a question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::DbfBuilder;
using testing_support::ScratchDir;

// Every file under `dir` with its bytes, links as what they name.
std::map<std::string, std::string> Snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(e.path(), dir.path()).string();
    if (name.front() == '.') continue;  // what the runs print
    if (fs::is_symlink(e.symlink_status())) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      files[name] = testing_support::ReadFile(e.path().string());
    }
  }
  return files;
}

// Tables of each kind with their companions in the letter cases that tables
// copied from Windows carry. Companions need not be sound: the engine reads
// past a damaged memo or index file, and still they belong to the table.
void MakeTables(const ScratchDir& dir) {
  dir.Write(
      "price.dbf",
      DbfBuilder(0x83, {{"NAME", 'C', 8}, {"NOTE", 'M', 10}}).TableFlags(1).Record({"tea", ""}).Build());
  dir.Write("price.dbt", std::string(512, '\0'));
  dir.Write("price.mdx", std::string("not an index"));
  dir.Write("fox.dbf", DbfBuilder(0x30, {{"NAME", 'C', 8}}).TableFlags(1).Record({"milk"}).Build());
  dir.Write("FOX.CDX", std::string("not an index"));
  dir.Write("fox.fpt", std::string("not a memo file"));
  namespace px = testing_support::px;
  px::FileSpec spec;
  spec.fields = {{0x04, 4, "Code"}};
  spec.records = {px::Long(1), px::Long(2)};
  dir.Write("CUSTOMER.DB", px::Build(spec));
  for (const char* companion :
       {"CUSTOMER.PX", "CUSTOMER.MB", "CUSTOMER.X06", "CUSTOMER.Y06", "CUSTOMER.XG0"}) {
    dir.Write(companion, std::string("not a Paradox file"));
  }
  dir.Write("stock.txt", std::string("\"salt\"\n"));
  dir.Write("stock.sch",
            std::string("[STOCK]\nFILETYPE=VARYING\nDELIMITER=\"\nSEPARATOR=,\nField1=Item,CHAR,8\n"));
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink("price.dbt", dir.path() / "memo-link.html");
  fs::create_symlink(".", dir.path() / "here");
  fs::create_hard_link(dir.path() / "price.mdx", dir.path() / "sub" / "index.html");
  dir.Write("notes.html", std::string("a page of another day"));
}

TEST(TableFilesCli, APageNeverReplacesAFileOfItsTable) {
  ScratchDir dir;
  MakeTables(dir);
  const auto before = Snapshot(dir);
  struct Case {
    const char* table;
    const char* output;
  } refused[] = {
      {"price.dbf", "sub/../price.dbf"},  // the table itself
      {"price.dbf", "price.dbt"},
      {"price.dbf", "PRICE.MDX"},       // the index's name in another case
      {"price.dbf", "memo-link.html"},  // a link to the memo file
      {"price.dbf", "here/price.dbt"},  // through a linked folder
      {"price.dbf", "sub/index.html"},  // a hard link to the index
      {"fox.dbf", "fox.cdx"},
      {"fox.dbf", "fox.fpt"},
      {"CUSTOMER.DB", "CUSTOMER.PX"},
      {"CUSTOMER.DB", "customer.mb"},
      {"CUSTOMER.DB", "CUSTOMER.X06"},
      {"CUSTOMER.DB", "CUSTOMER.Y06"},
      {"CUSTOMER.DB", "CUSTOMER.XG0"},
      {"stock.txt", "stock.sch"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.table) + " -o " + c.output);
    const Result r = RunCli(dir, {"-o", c.output, c.table});
    EXPECT_EQ(r.status, 1);
    const std::string shown = fs::path(dir.Path(c.output)).lexically_normal().string();
    EXPECT_EQ(r.err, std::string(c.table) + ": Cannot create file \"" + shown +
                         "\". The file belongs to the table being read.\n");
    EXPECT_EQ(Snapshot(dir), before);
  }

  // Another file, also one with a companion's extension of another kind of
  // table, is replaced as before.
  for (const Case& c : {Case{"price.dbf", "notes.html"}, Case{"CUSTOMER.DB", "CUSTOMER.DBT"}}) {
    SCOPED_TRACE(std::string(c.table) + " -o " + c.output);
    const Result r = RunCli(dir, {"-o", c.output, c.table});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read(c.output).rfind("<!DOCTYPE HTML", 0), 0u);
  }
}

}  // namespace
