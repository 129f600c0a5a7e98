// Secondary indexes beside a Paradox table: how they are listed and described,
// how their order is read from the index files and led back to the records, and
// what happens when an index is damaged or out of date.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/worker_pool.h"
#include "engine/engine.h"
#include "engine/engine_error.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/thrown.h"
#include "tests/support/walk_runs.h"

namespace px = testing_support::px;
using engine::EngineError;

namespace {

using testing_support::Thrown;

// One row of the sample table. The list of people has to run by code, from 1 and without gaps,
// because ByCode, BlockOf and OffsetOf compute a record's place from its code alone.
struct Person {
  int32_t code;
  const char* name;
  const char* city;
};

// Keyed on Code, two records to a block: codes 1 2 | 3 4 | 5.
const std::vector<Person> kPeople = {
    {1, "ann", "Oslo"}, {2, "Bob", "Bergen"}, {3, "cyd", "Oslo"}, {4, "Dan", "Aas"}, {5, "eve", "Bergen"}};
// Code takes 4 bytes, Name and City 10 each. OffsetOf multiplies by this, so a change to the
// fields in Table() has to be made here too.
constexpr uint16_t kRecordSize = 24;

// With keyed false, the same records go into a table of type 2 with no key fields, so expectations
// about codes and places hold for both forms.
px::FileSpec Table(bool keyed = true) {
  px::FileSpec s;
  s.file_type = keyed ? 0 : 2;
  s.key_fields = keyed ? 1 : 0;
  s.fields = {{0x04, 4, "Code"}, {0x01, 10, "Name"}, {0x01, 10, "City"}};
  for (const Person& p : kPeople)
    s.records.push_back(px::Record({px::Long(p.code), px::Alpha(p.name, 10), px::Alpha(p.city, 10)}));
  // BlockOf and OffsetOf have this 2 built into their arithmetic; changing it alone would make the
  // block hints and offsets in the built indexes wrong.
  s.records_per_block = 2;
  return s;
}

// There is no range check: the code must be 1 to 5.
const Person& ByCode(int32_t code) { return kPeople[code - 1]; }
// Blocks count from 1: code 5 gives (5 - 1) / 2 + 1 = 3.
int16_t BlockOf(int32_t code) { return static_cast<int16_t>((code - 1) / 2 + 1); }
// Offsets count from the first record of a block: code 4 is the second record of block 2, so 3 % 2
// * 24 = 24.
int16_t OffsetOf(int32_t code) { return static_cast<int16_t>((code - 1) % 2 * kRecordSize); }

// Which key an index entry carries. kUpperName covers the same field as kName and differs only in
// its stored bytes, which are folded to upper case.
enum class Key { kName, kCity, kCityName, kUpperName };

// Gives the leading bytes of an index entry. They must match the fields KeyFields returns for the
// same key, in order and width, or the entry would not fit its own file's field list.
px::Bytes KeyBytes(const Person& p, Key key) {
  switch (key) {
    case Key::kName: return px::Alpha(p.name, 10);
    case Key::kCity: return px::Alpha(p.city, 10);
    case Key::kCityName: return px::Record({px::Alpha(p.city, 10), px::Alpha(p.name, 10)});
    case Key::kUpperName: {
      std::string upper = p.name;
      // The cast to unsigned char is needed because toupper is undefined for negative values other
      // than EOF, and plain char may be signed.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return px::Alpha(upper, 10);
    }
  }
  // Reached only for a value outside the enumerators; every named key returns from the switch.
  return {};
}

// kName and kUpperName share the last return, since folding changes the bytes of a key and not its
// field description.
std::vector<px::Field> KeyFields(Key key) {
  if (key == Key::kCity) return {{0x01, 10, "City"}};
  if (key == Key::kCityName) return {{0x01, 10, "City"}, {0x01, 10, "Name"}};
  return {{0x01, 10, "Name"}};
}

// A maintained index of the keyed table: key fields, Code, Blk Num.
px::Bytes Maintained(uint8_t type, Key key, std::vector<uint16_t> numbers, const std::vector<int32_t>& order,
                     std::string name = "", uint8_t flags = 0) {
  // The caller decides everything a test may want to bend: the entries are written in the order
  // given, unsorted and unchecked, so a list that omits or repeats a code yields a stale index.
  px::FileSpec s;
  s.file_type = type;
  s.fields = KeyFields(key);
  s.fields.push_back({0x04, 4, "Code"});
  s.fields.push_back({0x03, 2, "Blk Num"});
  // Every field but the closing Blk Num belongs to the key, so the copy of Code does too. For
  // City, Code, Blk Num this is 2.
  s.key_fields = static_cast<uint16_t>(s.fields.size() - 1);
  s.field_numbers = std::move(numbers);
  // Needs at least one number, as front() on an empty vector is undefined. The mask keeps the low
  // byte, so 0x8002 gives field 2.
  s.first_indexed_field = static_cast<uint8_t>(s.field_numbers.front() & 0xFF);
  s.index_name = std::move(name);
  s.index_flags = flags;
  for (int32_t code : order) {
    s.records.push_back(px::Record({KeyBytes(ByCode(code), key), px::Long(code), px::Short(BlockOf(code))}));
  }
  return px::Build(s);
}

// The code is kept apart from the three location values so that a test can write an entry whose
// key comes from one record while its location points to another.
struct Tuple {
  int32_t code;    // the record the entry describes
  int32_t tuple;   // Tup No
  int16_t block;   // Blk Num
  int16_t offset;  // Tup Offset
};

// A non-maintained index: key fields, Tup No, Blk Num, Tup Offset.
px::Bytes Plain(uint8_t type, Key key, uint16_t number, const std::vector<Tuple>& entries,
                std::string name = "") {
  // Takes a single field number followed by 2, 3, 4 for the other three fields, so it suits keys
  // of one field; kCityName would make five fields against four numbers.
  px::FileSpec s;
  s.file_type = type;
  s.fields = KeyFields(key);
  s.fields.push_back({0x04, 4, "Tup No"});
  s.fields.push_back({0x03, 2, "Blk Num"});
  s.fields.push_back({0x03, 2, "Tup Offset"});
  // Here the key takes in Tup No and Blk Num as well, leaving out only Tup Offset.
  s.key_fields = static_cast<uint16_t>(s.fields.size() - 1);
  s.field_numbers = {number, 2, 3, 4};
  s.first_indexed_field = static_cast<uint8_t>(number);
  s.index_name = std::move(name);
  for (const Tuple& t : entries) {
    s.records.push_back(px::Record(
        {KeyBytes(ByCode(t.code), key), px::Long(t.tuple), px::Short(t.block), px::Short(t.offset)}));
  }
  return px::Build(s);
}

// An entry whose location is right in every part. The tuple number equals the code because the
// records are stored by code from 1: code 4 gives tuple 4, block 2, offset 24.
Tuple Exact(int32_t code) { return {code, code, BlockOf(code), OffsetOf(code)}; }

// One index of each sort for the keyed table. The code lists follow byte order, where capitals
// sort before small letters: by Name that is Bob, Dan, ann, cyd, eve, hence 2, 4, 1, 3, 5. The map
// sorts by extension, which is also the order the listing test expects after the primary index.
std::map<std::string, px::Bytes> AllKinds() {
  return {
      {".X02", Plain(3, Key::kName, 2, {Exact(2), Exact(4), Exact(1), Exact(3), Exact(5)})},
      {".X03", Maintained(5, Key::kCity, {3, 2, 3}, {4, 2, 5, 1, 3})},
      {".XG0", Maintained(8, Key::kCityName, {3, 2, 2, 4}, {4, 2, 5, 1, 3}, "ByCityName", 0x20)},
      {".XG1", Maintained(8, Key::kUpperName, {2, 2, 3}, {1, 2, 3, 4, 5}, "iName", 0x01)},
      {".XG2", Maintained(8, Key::kName, {0x8002, 2, 3}, {5, 3, 1, 4, 2}, "iDesc", 0x10)},
  };
}

// Walks the whole table in the order of one index, or in the table's own order for nullopt, and
// collects column 0, which is Code in Table(). An index that is refused throws from here.
std::vector<std::string> Codes(engine::TableSource& t, std::optional<std::size_t> index) {
  auto cursor = t.OpenCursor(index);
  return px::Column(*cursor, 0);
}

// The cursor's column comes back as text, so the expected codes are turned into text too.
std::vector<std::string> Strings(std::initializer_list<int> codes) {
  std::vector<std::string> out;
  for (int c : codes) out.push_back(std::to_string(c));
  return out;
}

// The primary index comes first with an empty name. The .X02 and .X03 indexes are called after
// their field, while the .XG ones carry the name stored in the file.
TEST(ParadoxIndex, ListedInOrderWithNamesFieldsAndOptions) {
  auto table = px::Open(px::Build(Table()), AllKinds());
  struct Expected {
    const char* name;
    const char* fields;
    bool primary, unique, descending, case_insensitive;
  };
  // The flags given in AllKinds show up here: 0x20 as unique on ByCityName, 0x01 as
  // case-insensitive on iName, 0x10 as descending on iDesc.
  const std::vector<Expected> expected = {
      {"", "Code", true, true, false, false},       {"Name", "Name", false, false, false, false},
      {"City", "City", false, false, false, false}, {"ByCityName", "City;Name", false, true, false, false},
      {"iName", "Name", false, false, false, true}, {"iDesc", "Name", false, false, true, false},
  };
  // An ASSERT and not an EXPECT, because the loop below would read past the end of a shorter list.
  ASSERT_EQ(table->indexes().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& d = table->indexes()[i];
    const Expected& e = expected[i];
    EXPECT_EQ(d.name, e.name) << i;
    EXPECT_EQ(d.fields, e.fields) << i;
    EXPECT_EQ(d.options.primary, e.primary) << i;
    EXPECT_EQ(d.options.unique, e.unique) << i;
    EXPECT_EQ(d.options.descending, e.descending) << i;
    EXPECT_EQ(d.options.case_insensitive, e.case_insensitive) << i;
    EXPECT_FALSE(d.options.expression) << i;
  }
}

// The code lists passed to AllKinds come back unchanged, which shows that the order is taken from
// the entries and that each entry was led to its own record.
TEST(ParadoxIndex, OrdersComeFromTheIndexFiles) {
  auto table = px::Open(px::Build(Table()), AllKinds());
  EXPECT_EQ(Codes(*table, std::nullopt), Strings({1, 2, 3, 4, 5}));
  EXPECT_EQ(Codes(*table, 0), Strings({1, 2, 3, 4, 5}));
  EXPECT_EQ(Codes(*table, 1), Strings({2, 4, 1, 3, 5})) << "non-maintained, by block and offset";
  EXPECT_EQ(Codes(*table, 2), Strings({4, 2, 5, 1, 3})) << "maintained single field";
  EXPECT_EQ(Codes(*table, 3), Strings({4, 2, 5, 1, 3})) << "composite";
  EXPECT_EQ(Codes(*table, 4), Strings({1, 2, 3, 4, 5})) << "case-insensitive keys stored upper-cased";
  EXPECT_EQ(Codes(*table, 5), Strings({5, 3, 1, 4, 2})) << "descending";
  // The cursor delivers whole records, not just keys.
  auto cursor = table->OpenCursor(2);
  // The first City entry belongs to code 4, so the first record must be Dan of Aas.
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(px::Show(cursor->Get(1)), "'Dan'");
  EXPECT_EQ(px::Show(cursor->Get(2)), "'Aas'");
  // Cut into runs, every order is still the index's.
  for (std::size_t index = 0; index < table->indexes().size(); ++index) {
    SCOPED_TRACE("index " + std::to_string(index));
    testing_support::ExpectRunsGiveTheWalk(*table, index);
  }
}

// A table opened with a password is tried with its indexes scrambled by the same password, with
// all of them plain, and with one scrambled by a different password.
TEST(ParadoxIndex, IndexesOfAnEncryptedTableReadScrambledOrPlain) {
  const px::Bytes table = px::Encrypted(px::Build(Table()), "Five");
  auto encrypted = AllKinds();
  for (auto& [ext, bytes] : encrypted) bytes = px::Encrypted(bytes, "Five");
  // An index left plain beside the table reads as it is; one scrambled with
  // another key belongs to another table.
  for (const auto& files : {encrypted, AllKinds()}) {
    auto t = px::Open(table, files, px::WithPassword("Five"));
    ASSERT_EQ(t->indexes().size(), 6u);
    EXPECT_EQ(Codes(*t, 1), Strings({2, 4, 1, 3, 5}));
    EXPECT_EQ(Codes(*t, 2), Strings({4, 2, 5, 1, 3}));
    EXPECT_EQ(Codes(*t, 3), Strings({4, 2, 5, 1, 3}));
    EXPECT_EQ(Codes(*t, 4), Strings({1, 2, 3, 4, 5}));
    EXPECT_EQ(Codes(*t, 5), Strings({5, 3, 1, 4, 2}));
  }
  auto foreign = AllKinds();
  foreign[".X02"] = px::Encrypted(foreign[".X02"], "Four");
  auto t = px::Open(table, foreign, px::WithPassword("Five"));
  // Opening the table with the foreign index has already succeeded; the error is raised only when
  // that index's order is asked for.
  const EngineError e = Thrown([&] { Codes(*t, 1); });
  EXPECT_EQ(e.texts(), (std::vector<std::string>{"Corrupt index.", "File: /mem/T.X02"}));
}

TEST(ParadoxIndex, EntriesLeadBackDespiteStaleHints) {
  // Blk Num of a maintained entry is only a hint; a non-maintained entry whose
  // block and offset moved falls back to its tuple number.
  std::map<std::string, px::Bytes> files;
  {
    // Built by hand because Maintained() computes the right block for each entry. Here each Blk
    // Num says 7 while the table has three blocks, so the record must be found by the Code in the
    // entry.
    px::FileSpec s;
    s.file_type = 5;
    s.fields = {{0x01, 10, "City"}, {0x04, 4, "Code"}, {0x03, 2, "Blk Num"}};
    s.key_fields = 2;
    s.field_numbers = {3, 2, 3};
    for (int32_t code : {4, 2, 5, 1, 3}) {
      s.records.push_back(px::Record({px::Alpha(ByCode(code).city, 10), px::Long(code), px::Short(7)}));
    }
    files[".X03"] = px::Build(s);
  }
  // Three ways for a location to be wrong: block 3 offset 0 is a real place but holds code 5, not
  // 2; offset 4 in block 1 is not a multiple of the 24-byte record size; block 9 does not exist.
  // The tuple numbers are right in each case.
  files[".X02"] = Plain(3, Key::kName, 2, {{2, 2, 3, 0}, Exact(4), {1, 1, 1, 4}, Exact(3), {5, 5, 9, 0}});
  auto table = px::Open(px::Build(Table()), files);
  EXPECT_EQ(Codes(*table, 1), Strings({2, 4, 1, 3, 5}));
  EXPECT_EQ(Codes(*table, 2), Strings({4, 2, 5, 1, 3}));
}

TEST(ParadoxIndex, Level35IndexFilesAndIndexesOverSeveralBlocks) {
  // Level 3.x index files carry no field-number array: their field names tell the fields.
  px::FileSpec table = Table();
  table.version = 4;
  px::FileSpec x;
  x.version = 4;
  x.file_type = 5;
  x.fields = {{0x01, 10, "City"}, {0x04, 4, "Code"}, {0x03, 2, "Blk Num"}};
  x.key_fields = 2;
  // City is the table's third field. No field numbers are set in this file.
  x.first_indexed_field = 3;
  x.records_per_block = 2;
  // Five entries at two to a block need three blocks, and the chain does not run in the order of
  // their numbers. The order asserted below therefore depends on following the links from block to
  // block.
  x.chain = {2, 3, 1};
  for (int32_t code : {4, 2, 5, 1, 3}) {
    x.records.push_back(
        px::Record({px::Alpha(ByCode(code).city, 10), px::Long(code), px::Short(BlockOf(code))}));
  }
  auto t = px::Open(px::Build(table), {{".X03", px::Build(x)}});
  ASSERT_EQ(t->indexes().size(), 2u);
  EXPECT_EQ(t->indexes()[1].fields, "City");
  EXPECT_EQ(Codes(*t, 1), Strings({4, 2, 5, 1, 3}));
}

// Without a primary key, an entry can name its record only by tuple number or by block and offset,
// so each index here uses the non-maintained layout.
TEST(ParadoxIndex, UnkeyedTableIndexesUseTuples) {
  std::map<std::string, px::Bytes> files = {
      {".X03", Plain(3, Key::kCity, 3, {Exact(4), Exact(2), Exact(5), Exact(1), Exact(3)})},
      {".XG0", Plain(6, Key::kUpperName, 2, {Exact(1), Exact(2), Exact(3), Exact(4), Exact(5)}, "ci")},
  };
  // The case-insensitive one stores its keys folded.
  {
    // Plain() has no parameter for the index flags, so the file is laid out by hand to set 0x01.
    // It takes the place of the .XG0 entry put in the map above.
    px::FileSpec s;
    s.file_type = 6;
    s.fields = {{0x01, 10, "Name"}, {0x04, 4, "Tup No"}, {0x03, 2, "Blk Num"}, {0x03, 2, "Tup Offset"}};
    s.key_fields = 3;
    s.field_numbers = {2, 2, 3, 4};
    s.index_name = "ci";
    s.index_flags = 0x01;
    for (int32_t code : {1, 2, 3, 4, 5}) {
      const Tuple t = Exact(code);
      s.records.push_back(px::Record({KeyBytes(ByCode(code), Key::kUpperName), px::Long(t.tuple),
                                      px::Short(t.block), px::Short(t.offset)}));
    }
    files[".XG0"] = px::Build(s);
  }
  auto table = px::Open(px::Build(Table(false)), files);
  // An unkeyed table lists no primary index, so City is at position 0 here and not at 1.
  ASSERT_EQ(table->indexes().size(), 2u);
  EXPECT_EQ(table->indexes()[0].name, "City");
  EXPECT_EQ(Codes(*table, 0), Strings({4, 2, 5, 1, 3}));
  EXPECT_EQ(Codes(*table, 1), Strings({1, 2, 3, 4, 5}));
}

// The entry holds "ANN" where the record's key is "ann", so an exact comparison of key bytes would
// find nothing; the lookup has to fold the record's key as well.
TEST(ParadoxIndex, CaseInsensitiveIndexFindsUpperCasedPrimaryKeys) {
  // Keyed on an Alpha field: the entry's copy of the key is folded too.
  px::FileSpec t;
  t.file_type = 0;
  t.key_fields = 1;
  t.fields = {{0x01, 10, "Name"}, {0x04, 4, "Code"}};
  // The rows stand in byte order of their names, Bob before ann, while the index runs ANN, BOB,
  // CYD. The codes therefore read 2, 1, 3 in the table but 1, 2, 3 through the index.
  const std::vector<std::pair<const char*, int32_t>> rows = {{"Bob", 2}, {"ann", 1}, {"cyd", 3}};
  for (auto [n, c] : rows) t.records.push_back(px::Record({px::Alpha(n, 10), px::Long(c)}));
  px::FileSpec x;
  x.file_type = 8;
  x.fields = {{0x01, 10, "Name"}, {0x01, 10, "Name"}, {0x03, 2, "Blk Num"}};
  x.key_fields = 2;
  x.field_numbers = {1, 2, 3};
  x.index_name = "iN";
  x.index_flags = 0x01;
  for (const char* upper : {"ANN", "BOB", "CYD"}) {
    x.records.push_back(px::Record({px::Alpha(upper, 10), px::Alpha(upper, 10), px::Short(1)}));
  }
  auto table = px::Open(px::Build(t), {{".XG0", px::Build(x)}});
  auto cursor = table->OpenCursor(1);
  // Code is the second field of this table, so it is read from column 1.
  EXPECT_EQ(px::Column(*cursor, 1), Strings({1, 2, 3}));
}

// An entry finds its record by the primary key as keys compare: an Alpha key ends
// at its first NUL, whatever bytes a writer left after it; of records that share
// a key (a damaged table) only the first is found, so the other's entry fits none.
TEST(ParadoxIndex, EntriesFindRecordsByTheKeyAsKeysCompare) {
  struct Row {
    const char* name;
    const char* leftover;  // stored after the name's NUL in the table only
    int32_t code;
  };
  // Opens a table keyed on Name with a maintained index on Code. The rows go into the table in the
  // order given, and the index entries come from a copy sorted by code.
  auto open = [](const std::vector<Row>& rows) {
    px::FileSpec t;
    t.file_type = 0;
    t.key_fields = 1;
    t.fields = {{0x01, 10, "Name"}, {0x04, 4, "Code"}};
    px::FileSpec x;
    x.file_type = 8;
    x.fields = {{0x04, 4, "Code"}, {0x01, 10, "Name"}, {0x03, 2, "Blk Num"}};
    x.key_fields = 2;
    x.field_numbers = {2, 2, 3};
    x.index_name = "ByCode";
    std::vector<Row> by_code = rows;
    std::sort(by_code.begin(), by_code.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
    for (const Row& r : rows) {
      px::Bytes name = px::Alpha(r.name, 10);
      const std::string_view left = r.leftover;
      // Skips the name and one NUL before writing: "ann" with "zz" puts the extra bytes at
      // positions 4 and 5. Name, NUL and leftover together must fit in the 10 bytes, as nothing
      // checks it here.
      std::copy(left.begin(), left.end(), name.begin() + std::string_view(r.name).size() + 1);
      t.records.push_back(px::Record({name, px::Long(r.code)}));
    }
    for (const Row& r : by_code)
      x.records.push_back(px::Record({px::Long(r.code), px::Alpha(r.name, 10), px::Short(1)}));
    return px::Open(px::Build(t), {{".XG0", px::Build(x)}});
  };
  auto leftovers = open({{"ann", "zz", 3}, {"bob", "", 1}, {"cyd", "q", 2}});
  EXPECT_EQ(px::Column(*leftovers->OpenCursor(1), 1), Strings({1, 2, 3}));
  auto shared = open({{"ann", "", 1}, {"ann", "", 2}, {"bob", "", 3}});
  // The entry for code 2 carries the key "ann", which leads to the first ann, whose Code is 1. The
  // indexed field then disagrees with the entry and the order is refused.
  EXPECT_EQ(Thrown([&] { Codes(*shared, 1); }).status(), engine::status::kIndexOutOfDate);
}

// For each case the table must still open, list the index as City and deliver its records without
// it. The status and text appear only when the damaged index is opened.
TEST(ParadoxIndex, OutOfDateAndCorruptIndexesFailOnlyWhenAsked) {
  struct Case {
    const char* what;
    std::function<px::Bytes()> make;
    uint16_t status;
    const char* text;
  };
  auto maintained = [](std::vector<int32_t> order) { return Maintained(5, Key::kCity, {3, 2, 3}, order); };
  const char* kStale = "Index is out of date.";
  const char* kCorrupt = "Corrupt index.";
  const std::vector<Case> cases = {
      {"fewer entries than records",
       [&] {
         return maintained({4, 2, 5, 1});
       },
       engine::status::kIndexOutOfDate, kStale},
      {"an entry repeated",
       [&] {
         return maintained({4, 2, 5, 1, 1});
       },
       engine::status::kIndexOutOfDate, kStale},
      {"an entry whose key no record has",
       [&] {
         px::Bytes b = maintained({4, 2, 5, 1, 3});
         // The first block starts at 2048 and its entries 6 bytes later. Each entry is 10 + 4 + 2
         // = 16 bytes, so 4 * 16 reaches the fifth, 10 passes its City and 3 leads to the last
         // byte of its Code.
         b[2048 + 6 + 4 * 16 + 10 + 3] ^= 0x01;  // the last entry's Code
         return b;
       },
       engine::status::kIndexOutOfDate, kStale},
      {"an entry whose key fields differ from its record",
       [&] {
         px::Bytes b = maintained({4, 2, 5, 1, 3});
         // The entry still leads to record 4 by its Code, but now says "Zas" where the record says
         // "Aas".
         b[2048 + 6] = 'Z';  // the first entry's City
         return b;
       },
       engine::status::kIndexOutOfDate, kStale},
      {"non-maintained entry leading to another record",
       [&] {
         // The first two entries have their locations swapped. Each location is consistent in
         // itself and holds a record, so only comparing the City in the entry with the record's
         // City reveals the mismatch.
         return Plain(3, Key::kCity, 3, {{4, 2, 1, 24}, {2, 4, 2, 24}, Exact(5), Exact(1), Exact(3)});
       },
       engine::status::kIndexOutOfDate, kStale},
      {"chain link outside the file",
       [&] {
         px::Bytes b = maintained({4, 2, 5, 1, 3});
         // The low byte of the first block's link now names block 9, which this small file does
         // not have.
         b[2048] = 9;
         return b;
       },
       engine::status::kCorruptIndex, kCorrupt},
      {"damaged and stale: corrupt wins",
       [&] {
         // Leaving out code 3 would by itself give the out-of-date status, as in the first case.
         // The two header bytes changed below damage the block as well, and that result must take
         // precedence.
         px::Bytes b = maintained({4, 2, 5, 1});
         b[2048 + 4] = 0xFF;
         b[2048 + 5] = 0x7F;
         return b;
       },
       engine::status::kCorruptIndex, kCorrupt},
      {"header count differs from its chain",
       [&] {
         px::Bytes b = maintained({4, 2, 5, 1, 3});
         // The header now counts four entries while the block still holds five.
         b[6] = 4;
         return b;
       },
       engine::status::kCorruptIndex, kCorrupt},
      {"unreadable header", [&] { return px::Bytes(100, 0x41); }, engine::status::kCorruptIndex, kCorrupt},
      {"a field that is no longer the table's (restructured)",
       [&] {
         px::Bytes b = maintained({4, 2, 5, 1, 3});
         // Only the field's size and the record size change, from 10 to 9 and from 16 to 15, so
         // the two still agree with each other. What no longer fits is the table's own City, which
         // makes the index out of date and not corrupt.
         b[0x78 + 1] = 9;  // City A10 -> A9 (and the record size with it)
         b[0] = static_cast<unsigned char>(b[0] - 1);
         return b;
       },
       engine::status::kIndexOutOfDate, kStale},
  };
  for (const Case& c : cases) {
    auto table = px::Open(px::Build(Table()), {{".X03", c.make()}});
    ASSERT_EQ(table->indexes().size(), 2u) << c.what;
    EXPECT_EQ(table->indexes()[1].name, "City") << c.what;
    EXPECT_EQ(Codes(*table, std::nullopt), Strings({1, 2, 3, 4, 5})) << c.what;
    // The failure comes from OpenCursor itself, before any record is asked for.
    const EngineError e = Thrown([&] { table->OpenCursor(1); });
    EXPECT_EQ(e.status(), c.status) << c.what;
    EXPECT_EQ(e.texts(), (std::vector<std::string>{c.text, "File: /mem/T.X03"})) << c.what;
  }
}

// The table was restructured after its indexes were written: the fields at the
// numbers an index names are no longer the ones it holds. Such an index is
// listed by its stored name and the fields those numbers name today, and its
// order is refused rather than compared over the wrong bytes.
TEST(ParadoxIndex, IndexesOfARestructuredTableAreListedAndOutOfDate) {
  // A maintained index of the given fields (key fields, then Code and Blk Num as
  // the index holds them), one entry per person.
  auto written = [](std::vector<px::Field> fields, std::vector<uint16_t> numbers, const std::string& name,
                    const std::function<px::Bytes(const Person&)>& entry) {
    px::FileSpec s;
    // An empty name selects type 5, the single-field kind listed by its field's name; otherwise
    // type 8 is written with the name stored in it.
    s.file_type = name.empty() ? 5 : 8;
    s.fields = std::move(fields);
    s.key_fields = static_cast<uint16_t>(s.fields.size() - 1);
    s.field_numbers = std::move(numbers);
    s.first_indexed_field = static_cast<uint8_t>(s.field_numbers.front());
    s.index_name = name;
    // Entries follow the order of the people, not that of the key. That is enough here, since each
    // of these orders is refused.
    for (const Person& p : kPeople) s.records.push_back(entry(p));
    return px::Build(s);
  };
  const px::Field code{0x04, 4, "Code"};
  const px::Field block{0x03, 2, "Blk Num"};
  struct Case {
    const char* what;
    const char* extension;
    px::Bytes file;
    const char* name;
    const char* fields;
  };
  const std::vector<Case> cases = {
      {"City was A8", ".X03",
       written({{0x01, 8, "City"}, code, block}, {3, 2, 3}, "",
               [](const Person& p) {
                 return px::Record({px::Alpha(p.city, 8), px::Long(p.code), px::Short(1)});
               }),
       "City", "City"},
      {"Name was a number", ".XG0",
       written(
           {{0x01, 10, "City"}, {0x06, 8, "Name"}, code, block}, {3, 2, 2, 4}, "ByCityName",
           [](const Person& p) {
             // The first key field still agrees with the table and only the second has changed,
             // from a 10-byte Alpha to an 8-byte number, so comparing just the first field would
             // miss it.
             return px::Record({px::Alpha(p.city, 10), px::Double(p.code), px::Long(p.code), px::Short(1)});
           }),
       "ByCityName", "City;Name"},
      {"the key Code was a short", ".XG1",
       written({{0x01, 10, "Name"}, {0x03, 2, "Code"}, block}, {2, 2, 3}, "iName",
               [](const Person& p) {
                 // Here the indexed field is unchanged; it is the entry's copy of the primary key
                 // that has 2 bytes where the table's Code has 4.
                 const auto short_code = static_cast<int16_t>(p.code);
                 return px::Record({px::Alpha(p.name, 10), px::Short(short_code), px::Short(1)});
               }),
       "iName", "Name"},
  };
  for (const Case& c : cases) {
    auto table = px::Open(px::Build(Table()), {{c.extension, c.file}});
    ASSERT_EQ(table->indexes().size(), 2u) << c.what;
    EXPECT_EQ(table->indexes()[1].name, c.name) << c.what;
    EXPECT_EQ(table->indexes()[1].fields, c.fields) << c.what;
    const EngineError e = Thrown([&] { table->OpenCursor(1); });
    EXPECT_EQ(e.status(), engine::status::kIndexOutOfDate) << c.what;
    const std::string context = std::string("File: /mem/T") + c.extension;
    EXPECT_EQ(e.texts(), (std::vector<std::string>{"Index is out of date.", context})) << c.what;
    // A damaged chain as well: the damage is what is reported.
    px::Bytes damaged = c.file;
    damaged[2048] = 9;
    auto both = px::Open(px::Build(Table()), {{c.extension, damaged}});
    EXPECT_EQ(Thrown([&] { both->OpenCursor(1); }).status(), engine::status::kCorruptIndex) << c.what;
  }
}

// A large table's orders are built on lent threads, each kind of index: the
// same orders as on one thread.
TEST(ParadoxIndex, OrdersBuiltOnLentThreadsAreTheOrdersOfOne) {
  constexpr int32_t kRecords = 70000;
  constexpr int kPerBlock = 50;
  // Keyed on Name, in mixed case; Code counts the records.
  px::FileSpec t;
  t.file_type = 0;
  t.key_fields = 1;
  t.fields = {{0x01, 10, "Name"}, {0x04, 4, "Code"}};
  t.records_per_block = kPerBlock;
  // Odd numbers get "nm" and even ones "Nm", so folding changes every name. The number keeps names
  // distinct once folded, and the longest, such as "nm69999", fits the 10 bytes.
  auto name = [](int32_t k) { return (k % 2 ? "nm" : "Nm") + std::to_string(k); };
  for (int32_t k = 0; k < kRecords; ++k)
    t.records.push_back(px::Record({px::Alpha(name(k), 10), px::Long(k)}));
  // Visits each record once in a scattered order, provided the step shares no factor with 70000,
  // as is true of 7919, 104729 and 3. With step 7919, i = 9 gives 71271 % 70000 = 1271. The
  // product is taken in 64 bits because 69999 * 104729 exceeds an int32_t.
  auto shuffled = [&](int32_t step) {
    std::vector<int32_t> order(kRecords);
    for (int32_t i = 0; i < kRecords; ++i) order[i] = static_cast<int32_t>((int64_t{i} * step) % kRecords);
    return order;
  };
  // Records count from 0 here, unlike the codes in BlockOf: k = 69999 lies in block 69999 / 50 + 1
  // = 1400.
  auto block = [&](int32_t k) { return px::Short(static_cast<int16_t>(k / kPerBlock + 1)); };
  // Maintained, on Code: found by the exact key.
  px::FileSpec by_code;
  by_code.file_type = 8;
  by_code.fields = {{0x04, 4, "Code"}, {0x01, 10, "Name"}, {0x03, 2, "Blk Num"}};
  by_code.key_fields = 2;
  by_code.field_numbers = {2, 2, 3};
  by_code.index_name = "ByCode";
  for (int32_t k : shuffled(7919))
    by_code.records.push_back(px::Record({px::Long(k), px::Alpha(name(k), 10), block(k)}));
  // Case-insensitive, on Name, its copy of the key upper-cased: found by the folded key.
  px::FileSpec folded;
  folded.file_type = 8;
  folded.fields = {{0x01, 10, "Name"}, {0x01, 10, "Name"}, {0x03, 2, "Blk Num"}};
  folded.key_fields = 2;
  folded.field_numbers = {1, 2, 3};
  folded.index_name = "iName";
  folded.index_flags = 0x01;
  for (int32_t k : shuffled(104729)) {
    std::string upper = name(k);
    // Only the two letters need folding; the rest of the name is digits.
    upper[0] = 'N';
    upper[1] = 'M';
    folded.records.push_back(px::Record({px::Alpha(upper, 10), px::Alpha(upper, 10), block(k)}));
  }
  // Not maintained, on Code: found by block and offset.
  px::FileSpec by_place;
  by_place.file_type = 3;
  by_place.fields = {{0x04, 4, "Code"}, {0x04, 4, "Tup No"}, {0x03, 2, "Blk Num"}, {0x03, 2, "Tup Offset"}};
  by_place.key_fields = 3;
  by_place.field_numbers = {2, 2, 3, 4};
  by_place.first_indexed_field = 2;
  for (int32_t k : shuffled(3)) {
    // Tuple numbers start at 1 while k starts at 0, and a record is 10 + 4 = 14 bytes long. For k
    // = 127 that gives tuple 128, block 3 and offset 27 * 14 = 378.
    by_place.records.push_back(px::Record(
        {px::Long(k), px::Long(k + 1), block(k), px::Short(static_cast<int16_t>(k % kPerBlock * 14))}));
  }
  const std::map<std::string, px::Bytes> files = {
      {".X02", px::Build(by_place)}, {".XG0", px::Build(by_code)}, {".XG1", px::Build(folded)}};
  const px::Bytes db = px::Build(t);
  auto alone = px::Open(db, files);
  // A second table over the same bytes; it alone gets threads, so any difference in the walks
  // comes from building the order on them.
  auto lent = px::Open(db, files);
  base::WorkerPool pool(nullptr, 4);
  pool.Grow(4);
  lent->LendThreads([&](std::size_t count, const std::function<void(std::size_t)>& task) {
    pool.ParallelFor(count, task);
  });
  ASSERT_EQ(alone->indexes().size(), 4u);
  // Starts at 1 to pass over the primary index and cover the three built from files.
  for (std::size_t index = 1; index < 4; ++index) {
    SCOPED_TRACE(alone->indexes()[index].name);
    const testing_support::Rows one = testing_support::WalkWhole(*alone, index);
    // Checks the single-threaded walk first, so that two equally short results cannot pass as
    // agreement.
    ASSERT_EQ(one.size(), static_cast<std::size_t>(kRecords));
    EXPECT_TRUE(testing_support::WalkWhole(*lent, index) == one);
  }
}

// An .X file is listed by the field its extension names even when its contents are unreadable, as
// the "unreadable header" case above shows. An .XG file has its name and fields inside, so with
// zeros there is nothing to list.
TEST(ParadoxIndex, UnreadableCompositeIndexIsNotListed) {
  auto table = px::Open(px::Build(Table()), {{".XG3", px::Bytes(300, 0)}, {".X07", px::Bytes(300, 0)}});
  EXPECT_EQ(table->indexes().size(), 1u) << "only the primary index; .X07 names no field of the table";
}

TEST(ParadoxIndex, AskingForAnIndexThatIsNotThereFails) {
  // This table has only its primary index, at position 0, so 3 is past the end of the list.
  auto table = px::Open(px::Build(Table()));
  const EngineError e = Thrown([&] { table->OpenCursor(3); });
  EXPECT_EQ(e.status(), engine::status::kNoSuchIndex);
}

// Goes through the engine and real files in a scratch folder, where the names differ in letter
// case in both the base name and the extension.
TEST(ParadoxIndex, CompanionsAreFoundInAnyLetterCase) {
  testing_support::ScratchDir dir;
  dir.Write("people.db", px::Build(Table()));
  dir.Write("PEOPLE.x03", Maintained(5, Key::kCity, {3, 2, 3}, {4, 2, 5, 1, 3}));
  dir.Write("People.Xg1", Maintained(8, Key::kUpperName, {2, 2, 3}, {1, 2, 3, 4, 5}, "iName", 0x01));
  engine::Engine engine;
  auto table = engine.OpenTable(dir.Path("people.db"), engine::TableKind::kParadox);
  // The primary index, City from the .x03 file and iName from the .Xg1 file; the missing XG0 does
  // not stop XG1 from being found.
  ASSERT_EQ(table->indexes().size(), 3u);
  EXPECT_EQ(Codes(*table, 1), Strings({4, 2, 5, 1, 3}));
  EXPECT_EQ(Codes(*table, 2), Strings({1, 2, 3, 4, 5}));
  // Reading leaves the folder as it was: no lock or index files appear.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 3u);
}

}  // namespace
