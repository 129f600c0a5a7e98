// --password-file and --index-file through the program: an encrypted Paradox
// table gives the page of its plain twin with the right password and the
// engine's words without it, the password showing nowhere; a stand-alone
// index file orders a dBASE table and shows in --info.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"

namespace px = testing_support::px;
using cli_testing::Result;
using cli_testing::RunCli;

namespace {

// The wrong-password test changes just the case of the capital G, and both spellings of the last
// word are later looked for in the output.
constexpr const char* kPassword = "Tiefes Geheimnis";

// Writes the same 40 records to plain/t.db and, encrypted, to secret/t.db. Both files are called
// t.db, so whatever a page takes from the file name is the same for the two and their pages can be
// compared byte for byte.
class PasswordCli : public ::testing::Test {
 protected:
  void SetUp() override {
    px::FileSpec s;
    s.fields = {{0x01, 12, "Name"}, {0x03, 2, "Qty"}};
    for (int i = 0; i < 40; ++i) {
      s.records.push_back(
          px::Record({px::Alpha("Row " + std::to_string(i), 12), px::Short(static_cast<int16_t>(i))}));
    }
    std::filesystem::create_directories(dir_.Path("plain"));
    std::filesystem::create_directories(dir_.Path("secret"));
    dir_.Write("plain/t.db", px::Build(s));
    dir_.Write("secret/t.db", px::Encrypted(px::Build(s), kPassword));
  }

  // Runs in the scratch folder, so arguments may be relative to it. `input` is the path of a file
  // to feed to standard input, not the text itself; when it is empty, standard input is not
  // redirected.
  Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    return RunCli(dir_, dir_.path().string(), args, "C.UTF-8", "", input);
  }

  testing_support::ScratchDir dir_;
};

TEST_F(PasswordCli, TheRightPasswordGivesThePageOfThePlainTable) {
  ASSERT_EQ(Run({"-o", dir_.Path("plain.html"), "plain/t.db"}).status, 0);
  const std::string plain = dir_.Read("plain.html");
  // Three ways the password's line may end: a line feed, a carriage return and line feed with a
  // further line after it, or the end of the file. Each must yield the same password, so neither
  // the line end nor the second line may count as part of it.
  dir_.Write("pw-lf", std::string(kPassword) + "\n");
  dir_.Write("pw-crlf", std::string(kPassword) + "\r\nanother line\r\n");
  dir_.Write("pw-bare", std::string(kPassword));
  for (const char* file : {"pw-lf", "pw-crlf", "pw-bare"}) {
    const Result r = Run({"--password-file", file, "-o", "-", "secret/t.db"});
    EXPECT_EQ(r.status, 0) << file << r.err;
    EXPECT_EQ(r.out, plain) << file;
    EXPECT_EQ(r.err, "") << file;
  }
  const Result piped = Run({"--password-file", "-", "-o", "-", "secret/t.db"}, dir_.Path("pw-lf"));
  EXPECT_EQ(piped.out, plain);
  const Result info = Run({"--password-file", "pw-lf", "--info", "secret/t.db"});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("records: 40\n"), std::string::npos);
}

TEST_F(PasswordCli, AWrongOrMissingPasswordFailsTheTableAndShowsNowhere) {
  // Differs from the right password in one letter's case, so a check that ignored case would let
  // it through.
  dir_.Write("wrong", "Tiefes geheimnis\n");
  const std::string path = dir_.Path("secret/t.db");
  const Result wrong = Run({"--password-file", "wrong", "-o", "p.html", "secret/t.db"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "secret/t.db: Invalid password given.\nTable: " + path + ".\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("p.html")));
  const Result none = Run({"-o", "-", "secret/t.db"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "secret/t.db: Insufficient table rights for operation. Password required.\nTable: " +
                          path + ".\n");
  // Neither the password given nor the right one reaches a message or a page.
  dir_.Write("right", std::string(kPassword) + "\n");
  // A run with the right password joins the two failed ones in the search below, since the output
  // for an opened table could show it as well.
  const Result right = Run({"--password-file", "right", "-o", "-", "--info", "secret/t.db"});
  for (const Result* r : {&wrong, &none, &right}) {
    for (const std::string& secret : {std::string("geheimnis"), std::string("Geheimnis")}) {
      EXPECT_EQ(r->out.find(secret), std::string::npos);
      EXPECT_EQ(r->err.find(secret), std::string::npos);
    }
  }
}

TEST(IndexFileCli, TheFileOrdersTheTableAndShowsInInfo) {
  testing_support::ScratchDir dir;
  testing_support::DbfBuilder b(0x03, {{"NAME", 'C', 8}});
  for (const char* n : {"Ann", "Bob", "Cyd"}) b.Record({n});
  dir.Write("t.dbf", b.Build());
  // The index lists the records as 2, 3, 1, which is neither the table's own order nor that of the
  // names: Bob, Cyd, Ann. A page written in file order or sorted by NAME would start with Ann and
  // fail.
  dir.Write("by_name.ndx", testing_support::BuildNdx(testing_support::TagPlan("", "NAME", {2, 3, 1})));
  const Result info = RunCli(dir, {"--index-file", "by_name.ndx", "--info", "t.dbf"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out,
            "t.dbf\nfields:\n  NAME\tTStringField\nindexes:\n  by_name.ndx\tNAME\t-\nrecords: 3\n"
            "code page: none (the bytes are taken as Windows-1251), from the language byte\n");
  const Result page = RunCli(dir, {"--index-file", "by_name.ndx", "-o", "-", "t.dbf"});
  EXPECT_EQ(page.status, 0) << page.err;
  const auto at = [&](const char* name) { return page.out.find(std::string("<td>") + name); };
  EXPECT_LT(at("Bob"), at("Cyd"));
  EXPECT_LT(at("Cyd"), at("Ann"));
  // The page may not take the index file's place.
  const Result over = RunCli(dir, {"--index-file", "by_name.ndx", "-o", "by_name.ndx", "t.dbf"});
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(dir.Read("by_name.ndx").size(), 1024u);
}

}  // namespace
