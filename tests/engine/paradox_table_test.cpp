// Opening Paradox tables of every level, walking their block chains and
// refusing damaged, encrypted and too-old files with the engine's reports.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"
#include "tests/support/thrown.h"

namespace px = testing_support::px;
using engine::EngineError;

namespace {

using testing_support::Thrown;

// Keyed on Name; four records, two to a block.
px::FileSpec People(uint8_t version, bool keyed) {
  // Each record takes 12 bytes, 10 for Name and 2 for Age, so block 1 holds Ann and Bob and block
  // 2 holds Cyd and Dan. Tests below compute byte offsets and expected counts from this layout, so
  // a change to the fields, the records or the block filling breaks them.
  px::FileSpec s;
  s.version = version;
  s.file_type = keyed ? 0 : 2;
  s.key_fields = keyed ? 1 : 0;
  s.fields = {{0x01, 10, "Name"}, {0x03, 2, "Age"}};
  // Cyd's blank Age must read as null while Dan's stored 0 reads as 0, which keeps the two apart
  // in every test that walks column 1.
  s.records = {
      px::Record({px::Alpha("Ann", 10), px::Short(31)}), px::Record({px::Alpha("Bob", 10), px::Short(-2)}),
      px::Record({px::Alpha("Cyd", 10), px::Blank(2)}), px::Record({px::Alpha("Dan", 10), px::Short(0)})};
  s.records_per_block = 2;
  return s;
}

// Collects one column as shown text, in chain order when no index is given, otherwise through the
// index at that position in indexes(). A walk that throws fails the calling test, so a plain Walk
// also asserts that reading ends without an error.
std::vector<std::string> Walk(engine::TableSource& t, std::size_t column,
                              std::optional<std::size_t> index = {}) {
  auto cursor = t.OpenCursor(index);
  return px::Column(*cursor, column);
}

// The report of what `open_and_walk` throws.
TEST(ParadoxTable, EveryLevelKeyedAndUnkeyed) {
  // 3 and 12 are the ends of the accepted range: the refusal cases below show 2 and 13 being
  // turned away.
  for (uint8_t version : {3, 4, 9, 11, 12}) {
    for (bool keyed : {true, false}) {
      SCOPED_TRACE("version " + std::to_string(version) + (keyed ? " keyed" : " unkeyed"));
      auto table = px::Open(px::Build(People(version, keyed)));
      ASSERT_EQ(table->columns().size(), 2u);
      EXPECT_EQ(table->columns()[0].name, "Name");
      EXPECT_EQ(Walk(*table, 0), (std::vector<std::string>{"'Ann'", "'Bob'", "'Cyd'", "'Dan'"}));
      EXPECT_EQ(Walk(*table, 1), (std::vector<std::string>{"31", "-2", "null", "0"}));
      EXPECT_EQ(table->exact_count(), 4);
      EXPECT_EQ(table->plain_count(), 4);
      if (keyed) {
        // No companion file is handed to Open, so the primary index has to be listed from the
        // table's own key field count.
        ASSERT_EQ(table->indexes().size(), 1u);
        const engine::IndexDescription& primary = table->indexes()[0];
        EXPECT_EQ(primary.name, "");
        EXPECT_EQ(primary.fields, "Name");
        EXPECT_TRUE(primary.options.primary);
        EXPECT_TRUE(primary.options.unique);
        // The records are stored in Name order already, so this shows that the index walk delivers
        // the same rows, not that it sorts them.
        EXPECT_EQ(Walk(*table, 0, 0), Walk(*table, 0));
      } else {
        EXPECT_TRUE(table->indexes().empty());
      }
    }
  }
}

TEST(ParadoxTable, CompositePrimaryKeyJoinsItsFields) {
  px::FileSpec s = People(12, true);
  // The key is made of the leading fields, so a count of 2 takes in Name and Age, joined by a
  // semicolon.
  s.key_fields = 2;
  auto table = px::Open(px::Build(s));
  ASSERT_EQ(table->indexes().size(), 1u);
  EXPECT_EQ(table->indexes()[0].fields, "Name;Age");
}

TEST(ParadoxTable, RecordsComeInChainOrderNotFileOrder) {
  px::FileSpec s = People(12, false);
  // Records fill the blocks along the chain: Ann and Bob go to block 3, Cyd and Dan to block 1. A
  // reader going by file position would deliver Cyd first.
  s.chain = {3, 1};  // block 2 is free and holds leftovers
  px::Bytes file = px::Build(s);
  const std::size_t block2 = 2048 + 1024;
  // The 6 skips the block header, so this is the first byte of the first record's Name. Should the
  // free block be read, an extra row would appear and the comparison would fail.
  file[block2 + 6] = 'Z';  // a stale record in the free block
  auto table = px::Open(file);
  EXPECT_EQ(Walk(*table, 0), (std::vector<std::string>{"'Ann'", "'Bob'", "'Cyd'", "'Dan'"}));
}

TEST(ParadoxTable, EmptyTableHasNoBlocks) {
  px::FileSpec s = People(12, true);
  s.records.clear();
  auto table = px::Open(px::Build(s));
  EXPECT_TRUE(Walk(*table, 0).empty());
  EXPECT_EQ(table->exact_count(), 0);
}

TEST(ParadoxTable, CountsWhenTheHeaderDisagreesWithTheChain) {
  px::FileSpec s = People(12, false);
  // The blocks still hold four records; only the count stored in the header is changed.
  s.header_records = 9;
  auto table = px::Open(px::Build(s));
  EXPECT_EQ(Walk(*table, 0).size(), 4u);
  EXPECT_EQ(table->exact_count(), 4);  // what the walk delivers
  EXPECT_EQ(table->plain_count(), 9);  // what the header says
}

TEST(ParadoxTable, CodePagesConvertTextsAndNames) {
  // "Имя" / "Петя" in cp866, then the same in Windows-1251.
  const std::string name866 = "\x88\xac\xef";
  const std::string value866 = "\x8f\xa5\xe2\xef";
  const std::string name1251 = "\xc8\xec\xff";
  const std::string value1251 = "\xcf\xe5\xf2\xff";
  struct Case {
    const char* what;
    uint8_t version;
    uint16_t code_page;
    uint8_t sort_order;
    std::string name;
    std::string value;
    std::string expected_name;
    std::string expected_value;
  };
  // Texts come out in Windows-1251: with code page 866, byte 0x88 becomes 0xC8. Versions 3 and 4
  // have code page 0 here, so sort order 0xC0 alone selects the conversion. Version 12 with code
  // page 0 and sort order 0 leaves the bytes as they are, and a 1252 letter that 1251 lacks
  // becomes a question mark.
  const std::vector<Case> cases = {
      {"level 7, code page 866", 12, 866, 0xC0, name866, value866, name1251, value1251},
      {"level 3.5, cyrr sort order", 4, 0, 0xC0, name866, value866, name1251, value1251},
      {"level 3.0, cyrr sort order", 3, 0, 0xC0, name866, value866, name1251, value1251},
      {"code page 1251 passes", 12, 1251, 0x4C, name1251, value1251, name1251, value1251},
      {"code page 0 passes", 12, 0, 0x00, name866, value866, name866, value866},
      {"1252 letters without a 1251 twin", 12, 1252, 0x4C, "Z\xe4hler", "\xfc", "Z?hler", "?"},
  };
  for (const Case& c : cases) {
    px::FileSpec s;
    s.version = c.version;
    s.code_page = c.code_page;
    s.sort_order = c.sort_order;
    s.fields = {{0x01, 8, c.name}};
    s.records = {px::Alpha(c.value, 8)};
    auto table = px::Open(px::Build(s));
    EXPECT_EQ(table->columns()[0].name, c.expected_name) << c.what;
    EXPECT_EQ(Walk(*table, 0), std::vector<std::string>{"'" + c.expected_value + "'"}) << c.what;
  }
}

TEST(ParadoxTable, RefusalsNameTheTable) {
  struct Case {
    const char* what;
    std::function<px::Bytes()> make;
    uint16_t status;
    const char* text;
  };
  auto people = [](uint8_t version) { return px::Build(People(version, true)); };
  // Overwrites header bytes in a finished keyed table, so that a single value disagrees with an
  // otherwise sound file. Numbers of several bytes are given low byte first: 9A E0 25 0A at 0x5C
  // is the key 0x0A25E09A. The blocks stay unscrambled, so the stored key alone must bring the
  // demand for a password.
  auto patched = [people](std::size_t at, std::initializer_list<unsigned char> bytes, uint8_t version = 12) {
    px::Bytes b = people(version);
    std::size_t i = at;
    for (unsigned char c : bytes) b[i++] = c;
    return b;
  };
  const char* kHeader = "Corrupt table/index header.";
  const std::vector<Case> cases = {
      {"encrypted level 7",
       [&] {
         return patched(0x5C, {0x9A, 0xE0, 0x25, 0x0A});
       },
       engine::status::kPasswordRequired, "Insufficient table rights for operation. Password required."},
      {"encrypted level 3.5",
       [&] {
         px::FileSpec s = People(4, true);
         s.encryption = 0x0A25E09A;
         return px::Build(s);
       },
       engine::status::kPasswordRequired, "Insufficient table rights for operation. Password required."},
      {"Paradox 1.0", [&] { return patched(0x39, {2}); }, engine::status::kParadox1,
       "Paradox 1.0 tables are not supported."},
      {"a dBASE table",
       [] {
         // Three hundred records of 11 bytes, counting the deletion mark, make the file longer
         // than a header. It therefore cannot be turned away as too short, which would report
         // kCorruptHeader instead.
         testing_support::DbfBuilder dbf(0x03, {{"NAME", 'C', 10}});
         for (int i = 0; i < 300; ++i) dbf.Record({"r" + std::to_string(i)});
         return dbf.Build();
       },
       engine::status::kUnknownTableType, "Not a Paradox table."},
      {"a primary index file", [&] { return patched(0x04, {1}); }, engine::status::kUnknownTableType,
       "Unknown table type."},
      {"a secondary index file", [&] { return patched(0x04, {8}); }, engine::status::kUnknownTableType,
       "Unknown table type."},
      {"file type past the known ones", [&] { return patched(0x04, {9}); }, engine::status::kCorruptHeader,
       kHeader},
      {"shorter than a header", [&] { return px::Bytes(0x40, 0); }, engine::status::kCorruptHeader, kHeader},
      {"empty file", [&] { return px::Bytes(); }, engine::status::kCorruptHeader, kHeader},
      {"level past 7", [&] { return patched(0x39, {13}); }, engine::status::kCorruptHeader, kHeader},
      {"block size 0", [&] { return patched(0x05, {0}); }, engine::status::kCorruptHeader, kHeader},
      {"block size too large", [&] { return patched(0x05, {33}); }, engine::status::kCorruptHeader, kHeader},
      {"record size not the fields' sum",
       [&] {
         // 13 against the 12 bytes that Name and Age add up to.
         return patched(0x00, {13, 0});
       },
       engine::status::kCorruptHeader, kHeader},
      {"header size past the file",
       [&] {
         // 65535, while the whole file is a 2048-byte header and two 1024-byte blocks, 4096 bytes.
         return patched(0x02, {0xFF, 0xFF});
       },
       engine::status::kCorruptHeader, kHeader},
      {"header size inside the fixed part",
       [&] {
         // A size of 16 would end the header before the field count at 0x21.
         return patched(0x02, {0x10, 0x00});
       },
       engine::status::kCorruptHeader, kHeader},
      {"no fields",
       [&] {
         return patched(0x21, {0, 0});
       },
       engine::status::kCorruptHeader, kHeader},
      {"more key fields than fields",
       [&] {
         // Five key fields, where the table has only two fields.
         return patched(0x23, {5, 0});
       },
       engine::status::kCorruptHeader, kHeader},
      {"field names run past the header",
       [&] {
         // A level-3 header ends right after the names; cut the last name's NUL off.
         px::Bytes b = people(3);
         // Both bytes are rewritten because taking one off can borrow from the high byte: 0x0100
         // becomes 0x00FF.
         const uint16_t size = static_cast<uint16_t>(b[2] | (b[3] << 8));
         b[2] = static_cast<unsigned char>(size - 1);
         b[3] = static_cast<unsigned char>((size - 1) >> 8);
         return b;
       },
       engine::status::kCorruptHeader, kHeader},
      {"BCD with more than 32 decimals",
       [&] {
         px::FileSpec s;
         // For this field type the size gives the number of decimals, and 33 is the first value
         // past the limit.
         s.fields = {{0x17, 33, "B"}};
         return px::Build(s);
       },
       engine::status::kCorruptHeader, kHeader},
  };
  for (const Case& c : cases) {
    // Open itself must throw, with no cursor involved. Damage in the block chain is different:
    // there Open succeeds and the cursor reports it.
    const EngineError e = Thrown([&] { px::Open(c.make()); });
    EXPECT_EQ(e.status(), c.status) << c.what;
    EXPECT_EQ(e.texts(), (std::vector<std::string>{c.text, "Table: /mem/T.DB"})) << c.what;
  }
}

TEST(ParadoxTable, FieldOfLengthZeroIsKeptAndBlank) {
  px::FileSpec s;
  s.fields = {{0x01, 0, "A"}, {0x03, 2, "S"}};
  // The record is only the two bytes of S, since a field of length zero takes up no room. A must
  // still keep its place among the columns, or S would no longer be column 1.
  s.records = {px::Short(5)};
  auto table = px::Open(px::Build(s));
  ASSERT_EQ(table->columns().size(), 2u);
  EXPECT_EQ(table->columns()[0].size, 0);
  EXPECT_EQ(Walk(*table, 0), std::vector<std::string>{"null"});
  EXPECT_EQ(Walk(*table, 1), std::vector<std::string>{"5"});
}

TEST(ParadoxTable, DamagedChainDeliversTheSoundRecordsThenFails) {
  struct Case {
    const char* what;
    std::size_t block;  // 1-based block whose header is patched
    std::size_t at;     // offset in the block header
    std::vector<unsigned char> bytes;
    std::size_t records_before;
  };
  // Offset 0 of a block header is the number of the next block, and offset 4 tells how far its
  // records reach. A bad link is met only after the block's own records are delivered, so the
  // cycle in block 2 yields all 4 and the self-link in block 1 yields 2. A bad extent, here
  // 0x7FFF, spoils the block itself, so just the 2 from block 1 arrive.
  const std::vector<Case> cases = {
      {"cycle back to block 1", 2, 0, {1, 0}, 4},
      {"link to itself", 1, 0, {1, 0}, 2},
      {"link past the file", 1, 0, {99, 0}, 2},
      {"record count overflows the block", 2, 4, {0xFF, 0x7F}, 2},
  };
  for (const Case& c : cases) {
    px::Bytes file = px::Build(People(12, false));
    // For block 2 and offset 4 this gives 2048 + 1024 + 4 = 3076.
    const std::size_t start = 2048 + (c.block - 1) * 1024 + c.at;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) file[start + i] = c.bytes[i];
    auto table = px::Open(file);
    // No exact count is offered for a broken chain, while the plain count still repeats the
    // header's 4.
    EXPECT_EQ(table->exact_count(), std::nullopt) << c.what;
    EXPECT_EQ(table->plain_count(), 4) << c.what;
    auto cursor = table->OpenCursor(std::nullopt);
    // Declared outside the lambda so that the count survives the exception.
    std::size_t read = 0;
    const EngineError e = Thrown([&] {
      while (cursor->Next()) ++read;
    });
    EXPECT_EQ(read, c.records_before) << c.what;
    EXPECT_EQ(e.status(), engine::status::kCorruptFile) << c.what;
    EXPECT_EQ(e.texts(), (std::vector<std::string>{"Corrupt file - other than header.", "Table: /mem/T.DB"}))
        << c.what;
  }
}

TEST(ParadoxTable, LastBlockCutShortKeepsItsWholeRecords) {
  px::Bytes file = px::Build(People(12, false));
  // Block 2 starts at 2048 + 1024; keep its header, one record and half of the next.
  file.resize(2048 + 1024 + 6 + 12 + 6);
  auto table = px::Open(file);
  EXPECT_EQ(Walk(*table, 0), (std::vector<std::string>{"'Ann'", "'Bob'", "'Cyd'"}));
  EXPECT_EQ(table->exact_count(), 3);
}

TEST(ParadoxTable, BlockWithNegativeOffsetHoldsNoRecords) {
  px::FileSpec s = People(12, false);
  // Ann and Bob fill block 1, which leaves nothing for block 2. Its negative offset has to be
  // taken as signed: read as unsigned it would be 32768 or more and look like the overflowing
  // block in the damaged-chain test.
  s.records.resize(2);
  s.records_per_block = 2;
  s.chain = {1, 2};  // the second block is on the chain but empty
  auto table = px::Open(px::Build(s));
  EXPECT_EQ(Walk(*table, 0), (std::vector<std::string>{"'Ann'", "'Bob'"}));
}

}  // namespace
