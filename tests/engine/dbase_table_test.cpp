// Opening dBASE-family tables: versions, damaged headers, deleted records and
// counts, memo files.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "engine/engine.h"
#include "engine/engine_error.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::EngineError;
using testing_support::Bytes;
using testing_support::DbfBuilder;
using testing_support::MemoBuilder;
using testing_support::OpenDbf;
using testing_support::ReadAll;

// The status and report lines of the error that opening `dbf` throws, or
// {0, {}} when it opens.
std::pair<uint16_t, std::vector<std::string>> OpenError(const Bytes& dbf) {
  try {
    auto t = OpenDbf(dbf);
    ReadAll(*t);
  } catch (const EngineError& e) {
    return {e.status(), e.texts()};
  }
  return {0, {}};
}

// Later cases patch this table by offset. In the classic layout the header is 32 bytes, 32 more
// for each of the two fields and the terminator at 96; records start at 97 and are 8 bytes long, a
// deletion byte and fields of 4 and 3. The record count is at 4, the header length at 8 and the
// record length at 10, low byte first.
Bytes TwoRecords(uint8_t version = 0x03) {
  return DbfBuilder(version, {{"NAME", 'C', 4}, {"N", 'N', 3}})
      .Record({"ab", "  1"})
      .Record({"cd", "  2"})
      .Build();
}

TEST(DbaseTable, VersionsOfTheFamilyOpenAndOthersAreRefused) {
  for (uint8_t v : {0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x83, 0x8B, 0x8C, 0xCB, 0xF5, 0x7B, 0xE5}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(OpenError(TwoRecords(v)).first, 0);
    EXPECT_EQ(ReadAll(*OpenDbf(TwoRecords(v))).size(), 2u);
  }
  const std::vector<std::string> unknown = {"Unknown table type.", "Table: /tables/t.dbf"};
  for (uint8_t v : {0x02, 0x00, 0x01, 0x33, 0xFF}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(OpenError(TwoRecords(v)), std::make_pair(engine::status::kUnknownTableType, unknown));
  }
}

TEST(DbaseTable, DamagedHeadersGiveACorruptHeaderErrorNamingTheTable) {
  const std::vector<std::string> corrupt = {"Corrupt table/index header.", "Table: /tables/t.dbf"};
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"shorter than a header", [](Bytes& b) { b.resize(20); }},
      {"header length past the file",
       [](Bytes& b) {
         b[8] = 0xFF;
         b[9] = 0x7F;
       }},
      {"header length inside the fixed part",
       [](Bytes& b) {
         // 20 is less than the 32 bytes that come before the first field.
         b[8] = 20;
         b[9] = 0;
       }},
      {"record length zero",
       [](Bytes& b) {
         b[10] = 0;
         b[11] = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = TwoRecords();
    c.damage(b);
    EXPECT_EQ(OpenError(b), std::make_pair(engine::status::kCorruptHeader, corrupt));
  }
  Bytes level7 = TwoRecords(0x04);
  // 60 would do for the classic 32-byte start, but in level 7 the fields begin only at 68, so the
  // lower limit goes by the version.
  level7[8] = 60;
  level7[9] = 0;
  EXPECT_EQ(OpenError(level7).first, engine::status::kCorruptHeader);
}

TEST(DbaseTable, SafeReadingsOfInconsistentHeaders) {
  struct Case {
    const char* what;
    std::function<Bytes()> make;
    std::vector<std::vector<std::string>> rows;
  };
  const std::vector<std::vector<std::string>> both = {{"ab", "1"}, {"cd", "2"}};
  const Case cases[] = {
      {"terminator 0x00",
       [] {
         Bytes b = TwoRecords();
         // The terminator stands at 32 + 2 * 32 = 96, after the two fields. With 0x00 in its place
         // both fields must still be found.
         b[96] = 0x00;
         return b;
       },
       both},
      {"no terminator",
       [] {
         Bytes b = TwoRecords();
         b.erase(b.begin() + 96);
         b[8] = 96;
         return b;
       },
       both},
      {"count above the records present",
       [] {
         Bytes b = TwoRecords();
         // Low byte of the record count: the header claims 9, the file holds 2, and plain_count
         // must give 2 as well.
         b[4] = 9;
         return b;
       },
       both},
      {"truncated last record",
       [] {
         Bytes b = TwoRecords();
         // Cuts into the second record, which is then dropped whole rather than shown in part.
         b.resize(b.size() - 3);
         return b;
       },
       {{"ab", "1"}}},
      {"record length longer than the fields",
       [] {
         // The field of type X shows as null with or without a value, yet its 2 bytes still count:
         // the second record is found 1 + 4 + 2 = 7 bytes after the first.
         return DbfBuilder(0x03, {{"NAME", 'C', 4}, {"PAD", 'X', 2}})
             .Record({"ab", "zz"})
             .Record({"cd"})
             .Build();
       },
       {{"ab", "null"}, {"cd", "null"}}},
      // One writer stores a record length one byte short of the fields; the
      // stride is the header's, and the last record must still fit.
      {"record length shorter than the fields",
       [] {
         Bytes b = DbfBuilder(0x03, {{"A", 'C', 2}, {"B", 'C', 2}})
                       .Record({"ab", "cd"})
                       .Record({"ef", "gh"})
                       .Build();
         // The fields need 1 + 2 + 2 = 5 bytes and the header now says 4. From " abcd efgh" record
         // 1 reads ab and cd, one byte past its own length; record 2 starts at the d, which is no
         // deletion mark, so its A is " e" and its B is "fg".
         b[10] = 4;
         b.pop_back();
         return b;
       },
       {{"ab", "cd"}, {" e", "fg"}}},
      {"deletion byte 0x00 is live",
       [] {
         Bytes b = TwoRecords();
         b[97] = 0;
         return b;
       },
       both},
      {"no fields at all", [] { return DbfBuilder(0x03, {}).Record({}).Build(); }, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = OpenDbf(c.make());
    EXPECT_EQ(ReadAll(*t), c.rows);
    EXPECT_EQ(t->plain_count(), static_cast<int64_t>(c.rows.size()));
  }
}

TEST(DbaseTable, WarningsTellWhatWasReadWithCare) {
  struct Case {
    const char* what;
    Bytes dbf;
    std::map<std::string, Bytes> siblings;
    std::vector<std::string> warnings;
  };
  // Builds a one-record table whose memo field, where it has one, points at block 1. The version
  // decides which companion a warning names: .DBT and .MDX for the dBASE versions here, .FPT and
  // .CDX for 0xF5.
  const auto with = [](uint8_t version, std::vector<testing_support::DbfField> fields, uint8_t flags = 0) {
    DbfBuilder b(version, std::move(fields));
    return b.TableFlags(flags).Record({"ab", "1"}).Build();
  };
  const std::vector<testing_support::DbfField> memo = {{"NAME", 'C', 4}, {"NOTE", 'M', 10}};
  Bytes counted = TwoRecords();
  counted[4] = 9;
  const std::string no_memo = ": memo fields that point at a block show as holding data";
  const std::string no_index = ": the table is read without indexes";
  const Bytes mdx = testing_support::BuildMdx({{"NAME", "NAME", {1}}});
  const Case cases[] = {
      {"sound", TwoRecords(), {}, {}},
      {"count above the records",
       counted,
       {},
       {"the header counts 9 records but the file holds 2; only those are read"}},
      {"memo file missing", with(0x83, memo), {}, {"the memo file (.DBT) is missing" + no_memo}},
      {"FoxPro memo file missing", with(0xF5, memo), {}, {"the memo file (.FPT) is missing" + no_memo}},
      {"no memo field, no memo file", with(0x83, {{"NAME", 'C', 4}}), {}, {}},
      {"memo file there",
       with(0x83, memo),
       {{".DBT", MemoBuilder(MemoBuilder::Layout::kDbt3, 512).Build()}},
       {}},
      {"production index missing",
       with(0x03, {{"NAME", 'C', 4}}, 0x01),
       {},
       {"the production index (.MDX) is missing" + no_index}},
      {"FoxPro production index missing",
       with(0xF5, {{"NAME", 'C', 4}}, 0x01),
       {},
       {"the production index (.CDX) is missing" + no_index}},
      {"tag list unreadable",
       with(0x03, {{"NAME", 'C', 4}}, 0x01),
       {{".MDX", Bytes(mdx.begin(), mdx.begin() + 600)}},
       {"the production index (.MDX) holds no tag list that can be read" + no_index}},
      {"index not flagged", with(0x03, {{"NAME", 'C', 4}}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compared before a row is read, so these warnings belong to the opening. The whole list is
    // compared, and an empty one means that the table opened without remark.
    EXPECT_EQ(OpenDbf(c.dbf, c.siblings)->warnings(), c.warnings);
  }
}

TEST(DbaseTable, DeletedRecordsAreHiddenAndCountOnlyInThePlainCount) {
  auto t = OpenDbf(DbfBuilder(0x03, {{"N", 'C', 2}})
                       .Record({"a"}, true)
                       .Record({"b"})
                       .Record({"c"}, true)
                       .Record({"d"})
                       .Build());
  EXPECT_EQ(ReadAll(*t), (std::vector<std::vector<std::string>>{{"b"}, {"d"}}));
  // The exact count is of live records, the plain count of all that the file holds: 2 and 4 here.
  EXPECT_EQ(t->exact_count(), 2);
  EXPECT_EQ(t->plain_count(), 4);
  auto none = OpenDbf(DbfBuilder(0x03, {{"N", 'C', 2}}).Build());
  EXPECT_EQ(none->exact_count(), 0);
  EXPECT_TRUE(ReadAll(*none).empty());
}

struct MemoCase {
  const char* what;
  uint8_t version;
  MemoBuilder::Layout layout;
  const char* extension;  // nullptr: no memo file
  uint32_t block_size;
  std::vector<std::string> shown;  // for: memo "text", empty memo, blank pointer, past the end, not a number
};

// With a memo file the field shows data only when its block can be found and holds something, so
// an empty memo, a pointer past the end and text that is not a number come out as null. Without
// the file an empty memo cannot be told from a full one, and any block number shows data.
TEST(DbaseMemo, HoldsDataComesFromTheMemoFile) {
  using Layout = MemoBuilder::Layout;
  const std::vector<std::string> usual = {"data", "null", "null", "null", "null"};
  const MemoCase cases[] = {
      {"dBASE III", 0x83, Layout::kDbt3, ".DBT", 512, usual},
      {"dBASE IV", 0x8B, Layout::kDbt4, ".DBT", 512, usual},
      {"dBASE IV, 1024-byte blocks", 0x8B, Layout::kDbt4, ".DBT", 1024, usual},
      {"level 7", 0x8C, Layout::kDbt4, ".DBT", 512, usual},
      {"FoxPro", 0xF5, Layout::kFpt, ".FPT", 64, usual},
      {"FoxPro, block size 1", 0xF5, Layout::kFpt, ".FPT", 1, usual},
      {"no version memo bit: .fpt beside", 0x03, Layout::kFpt, ".FPT", 64, usual},
      {"no version memo bit: .dbt as dBASE IV", 0x03, Layout::kDbt4, ".DBT", 512, usual},
      // Missing memo file: any block number counts as data, text that is not one never.
      {"dBASE III, memo file missing",
       0x83,
       Layout::kDbt3,
       nullptr,
       512,
       {"data", "data", "null", "data", "null"}},
  };
  for (const MemoCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoBuilder memo(c.layout, c.block_size);
    const uint32_t text = memo.Add("text");
    const uint32_t empty = memo.Add("");
    // Right-aligns the number in the ten characters of the field. A uint32_t has at most ten
    // digits, so the count of blanks cannot go below zero.
    auto pointer = [](uint32_t block) {
      std::string s = std::to_string(block);
      return std::string(10 - s.size(), ' ') + s;
    };
    auto t = OpenDbf(DbfBuilder(c.version, {{"M", 'M', 10}})
                         .Record({pointer(text)})
                         .Record({pointer(empty)})
                         .Record({""})
                         .Record({pointer(99999)})
                         .Record({"    12ab  "})
                         .Build(),
                     c.extension ? std::map<std::string, Bytes>{{c.extension, memo.Build()}}
                                 : std::map<std::string, Bytes>{});
    std::vector<std::string> got;
    for (const auto& row : ReadAll(*t)) got.push_back(row[0]);
    EXPECT_EQ(got, c.shown);
  }
}

TEST(DbaseMemo, VisualFoxProPointersAreBinaryAndZeroIsNull) {
  MemoBuilder memo(MemoBuilder::Layout::kFpt, 64);
  // Visual FoxPro keeps the block number as 4 raw bytes instead of ten digits, so the host's own
  // bytes of the uint32_t serve as the field. Four zero bytes are block 0, which means no memo.
  const uint32_t block = memo.Add("x");
  const std::string pointer(reinterpret_cast<const char*>(&block), 4);  // little-endian host
  auto t = OpenDbf(
      DbfBuilder(0x30, {{"M", 'M', 4}, {"W", 'W', 4}}).Record({pointer, std::string(4, '\0')}).Build(),
      {{".FPT", memo.Build()}});
  EXPECT_EQ(ReadAll(*t), (std::vector<std::vector<std::string>>{{"data", "null"}}));
}

TEST(DbaseMemo, ZeroPaddedPointersAndDbaseIvBlocksWithoutSignature) {
  // Block 1 starts at 512 and holds an h without a block header; block 2 at 1024 starts with the
  // end mark 0x1A. So pointer 1 gives data, pointer 2 an empty memo and thus null, and pointer 0
  // no memo at all.
  Bytes dbt = MemoBuilder(MemoBuilder::Layout::kDbt4, 512).Build();
  dbt.resize(1024, 0);
  dbt[512] = 'h';  // a III-style memo behind a IV-style header
  dbt.resize(1536, 0);
  dbt[1024] = 0x1A;
  auto t = OpenDbf(DbfBuilder(0x8B, {{"M", 'M', 10}})
                       .Record({"0000000001"})
                       .Record({"0000000002"})
                       .Record({"0000000000"})
                       .Build(),
                   {{".DBT", dbt}});
  EXPECT_EQ(ReadAll(*t), (std::vector<std::vector<std::string>>{{"data"}, {"null"}, {"null"}}));
}

// With memo texts each layout gives its memo's text, without the NULs and
// blanks after it; a memo without text is an empty text.
TEST(DbaseMemo, MemoTextsComeFromEachLayout) {
  using Layout = MemoBuilder::Layout;
  // The literal is cut in two after \x1A because b is a hex digit and would join the escape. The
  // length, 10 + 8 + 1 + 5 = 24, must be given, as the string ends in NULs that would otherwise be
  // lost.
  const std::string stored = std::string(
      "line one\r\nline two\x1A"
      "b  \0\0",
      24);
  struct Case {
    const char* what;
    uint8_t version;
    Layout layout;
    const char* extension;
    std::string text;  // what the memo shows
  } cases[] = {
      {"dBASE III: up to the end mark", 0x83, Layout::kDbt3, ".DBT", "line one\r\nline two"},
      {"dBASE IV: by the stored length", 0x8B, Layout::kDbt4, ".DBT",
       "line one\r\nline two\x1A"
       "b"},
      {"FoxPro: by the stored length", 0xF5, Layout::kFpt, ".FPT",
       "line one\r\nline two\x1A"
       "b"},
  };
  engine::OpenOptions options;
  options.memo_texts = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoBuilder memo(c.layout, c.layout == Layout::kFpt ? 64 : 512);
    const uint32_t text = memo.Add(stored);
    const uint32_t empty = memo.Add("");
    const uint32_t blanks = memo.Add(std::string("  \0 ", 4));
    // Gives ten characters for a block number of one digit; more memos or smaller blocks would
    // need the blanks counted from the number, as in HoldsDataComesFromTheMemoFile.
    auto pointer = [](uint32_t block) { return std::string(9, ' ') + std::to_string(block); };
    const Bytes dbf = DbfBuilder(c.version, {{"M", 'M', 10}, {"G", 'G', 10}})
                          .Record({pointer(text), pointer(text)})
                          .Record({pointer(empty), ""})
                          .Record({pointer(blanks), ""})
                          .Record({"", ""})
                          .Record({"    999999", ""})
                          .Record({"    12ab  ", ""})
                          .Build();
    // In the first record G points at the same block as M but stays data, since texts are given
    // for the M field and not for it. In M, pointers that are blank, too high or not a number show
    // an empty text here, where without memo texts they are null.
    EXPECT_EQ(ReadAll(*OpenDbf(dbf, {{c.extension, memo.Build()}}, false, options)),
              (std::vector<std::vector<std::string>>{
                  {c.text, "data"}, {"", "null"}, {"", "null"}, {"", "null"}, {"", "null"}, {"", "null"}}));
    // Without memo texts nothing of the text is read.
    EXPECT_EQ(ReadAll(*OpenDbf(dbf, {{c.extension, memo.Build()}})).front(),
              (std::vector<std::string>{"data", "data"}));
  }
}

// A dBASE III memo without its end mark runs to the end of the file; a dBASE
// IV block without its signature is read like one; FoxPro's picture and
// object blocks hold no text. A block whose length runs past the file, or a
// missing memo file, keeps "holds data"; the first is told once per table.
TEST(DbaseMemo, MemoTextsThatCannotBeReadKeepHoldingData) {
  engine::OpenOptions options;
  options.memo_texts = true;
  // Makes one record for each block from 1 to `records` and returns what they show, followed by
  // the warnings. These are taken after the reading, so that one raised while a memo is read is in
  // the list too. An empty `memo` means no memo file.
  const auto texts = [&](uint8_t version, const char* extension, const Bytes& memo, int records) {
    DbfBuilder dbf(version, {{"M", 'M', 10}});
    for (int block = 1; block <= records; ++block) dbf.Record({std::string(9, ' ') + std::to_string(block)});
    auto t = OpenDbf(
        dbf.Build(),
        memo.empty() ? std::map<std::string, Bytes>{} : std::map<std::string, Bytes>{{extension, memo}},
        false, options);
    std::vector<std::string> got;
    for (const auto& row : ReadAll(*t)) got.push_back(row[0]);
    for (const std::string& w : t->warnings()) got.push_back("warning: " + w);
    return got;
  };
  Bytes dbt3(512, 0);
  dbt3.insert(dbt3.end(), {'e', 'n', 'd', 'l', 'e', 's', 's'});
  EXPECT_EQ(texts(0x83, ".DBT", dbt3, 1), (std::vector<std::string>{"endless"}));

  Bytes dbt4 = MemoBuilder(MemoBuilder::Layout::kDbt4, 512).Build();
  dbt4.resize(1024, 0);
  dbt4[512] = 'h';
  dbt4[513] = 0x1A;
  // Block 2: a length of 600 bytes in a file that ends 8 bytes after it.
  dbt4.resize(1024 + 16, 0);
  // After the four signature bytes comes the length, low byte first: 0x58 and 0x02 are 0x0258, or
  // 600. Counted from 1024 that runs to 1624, in a file of 1040 bytes.
  const unsigned char header[] = {0xFF, 0xFF, 0x08, 0x00, 0x58, 0x02, 0x00, 0x00};
  std::copy(std::begin(header), std::end(header), dbt4.begin() + 1024);
  // Block 1 ends at the 0x1A after its h, block 2 runs too far and stays data, and block 3, which
  // would start at 1536, lies wholly past the end and shows an empty text.
  EXPECT_EQ(texts(0x8B, ".DBT", dbt4, 3),
            (std::vector<std::string>{
                "h", "data", "",
                "warning: the memo file t.DBT holds memos that run past its end: they show as "
                "\"(MEMO)\""}));

  Bytes fpt = MemoBuilder(MemoBuilder::Layout::kFpt, 64).Build();
  fpt.resize(64 + 12, 0);
  fpt[64 + 3] = 0;  // type 0, a picture
  // Type and length are stored high byte first, so offsets 3 and 7 are their low bytes. The 8-byte
  // block header and 4 bytes of data end exactly at the file's end, so it is the type that keeps
  // the text back, and no warning follows.
  fpt[64 + 7] = 4;
  EXPECT_EQ(texts(0xF5, ".FPT", fpt, 1), (std::vector<std::string>{"data"}));

  EXPECT_EQ(texts(0x83, ".DBT", {}, 1),
            (std::vector<std::string>{"data",
                                      "warning: the memo file (.DBT) is missing: memo fields that point at "
                                      "a block show as holding data"}));
}

// Visual FoxPro: a null memo has no text; a binary memo (flag 0x04) keeps
// its bytes as a binary character field does.
TEST(DbaseMemo, VisualFoxProNullAndBinaryMemos) {
  MemoBuilder memo(MemoBuilder::Layout::kFpt, 64);
  const uint32_t block = memo.Add("\x8F\xE0\xA8");                      // "При" in code page 866
  const std::string pointer(reinterpret_cast<const char*>(&block), 4);  // little-endian host
  engine::OpenOptions options;
  options.memo_texts = true;
  options.text_encoding = base::TextEncoding::kUtf8;
  // Flag 0x02 lets M be null and 0x04 makes B binary. In the second record _NullFlags has bit 0
  // set, so M shows an empty text although its pointer leads to a memo; B has pointer 0.
  const Bytes dbf = DbfBuilder(0x30, {{"M", 'M', 4, 0, 0x02}, {"B", 'M', 4, 0, 0x04}, {"_NullFlags", '0', 1}})
                        .Language(0x26)
                        .Record({pointer, pointer, "\x00"})
                        .Record({pointer, std::string(4, '\0'), "\x01"})
                        .Build();
  // M is converted from the table's code page, 866. B is not: its bytes 8F E0 A8 come out as the
  // letters they stand for in code page 1251.
  EXPECT_EQ(ReadAll(*OpenDbf(dbf, {{".FPT", memo.Build()}}, false, options)),
            (std::vector<std::vector<std::string>>{{"При", "ЏаЁ"}, {"", ""}}));
}

TEST(DbaseEngine, CompanionFilesAreFoundWhateverTheirLetterCase) {
  testing_support::ScratchDir dir;
  MemoBuilder memo(MemoBuilder::Layout::kDbt3, 512);
  const uint32_t block = memo.Add("hello");
  dir.Write("CUSTOMER.DBF",
            DbfBuilder(0x83, {{"M", 'M', 10}}).Record({"         " + std::to_string(block)}).Build());
  // On a file system that heeds letter case, swapping the extension of CUSTOMER.DBF would not lead
  // to this name, so the companion has to be looked up without regard to case.
  dir.Write("customer.dbt", memo.Build());
  engine::Engine e;
  auto t = e.OpenTable(dir.Path("CUSTOMER.DBF"), engine::TableKind::kDbase);
  EXPECT_EQ(ReadAll(*t), (std::vector<std::vector<std::string>>{{"data"}}));
  try {
    e.OpenTable(dir.Path("missing.dbf"), engine::TableKind::kDbase);
    FAIL() << "opened a missing table";
  } catch (const EngineError& err) {
    EXPECT_EQ(err.texts().at(0), "Table does not exist.");
  }
}

}  // namespace
