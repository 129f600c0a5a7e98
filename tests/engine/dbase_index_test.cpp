// Production indexes of dBASE-family tables: which file opens, how tags are
// described, and walking a tag's leaves in key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_error.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::EngineError;
using testing_support::BuildCdx;
using testing_support::BuildMdx;
using testing_support::Bytes;
using testing_support::DbfBuilder;
using testing_support::OpenDbf;
using testing_support::ReadAll;
using testing_support::ScratchDir;
using testing_support::TagPlan;

// Builds small tables and MDX or CDX indexes in memory, opens them through the engine and checks
// which index file is taken, how its tags are described, and what a walk yields or throws. Table
// names record k "r<k>", so the names a walk returns show the record numbers, and NamesOf brings a
// planned record list into the same form. WalkError does the like for walks that must fail. The
// damage tests patch bytes at fixed offsets and so depend on how the builders lay out pages. This
// flag goes into the table header; without it no index is opened.
constexpr uint8_t kHasIndex = 0x01;

// Records 1..n with NAME "r<k>"; every record in `deleted` carries '*'.
Bytes Table(uint8_t version, uint32_t n, const std::vector<uint32_t>& deleted = {}) {
  // City is in mixed case on purpose: the CITY tag's key is " city ", yet its description must
  // show the field as the table spells it. Six characters hold names up to "r99999".
  DbfBuilder b(version, {{"NAME", 'C', 6}, {"City", 'C', 6}});
  b.TableFlags(kHasIndex);
  for (uint32_t k = 1; k <= n; ++k) {
    // A deleted record is still written and keeps its number, so the records after it do not move
    // up.
    b.Record({"r" + std::to_string(k), "c"}, std::find(deleted.begin(), deleted.end(), k) != deleted.end());
  }
  return b.Build();
}

// NAME is the first column, so row[0] tells which record the walk gave.
std::vector<std::string> Names(engine::TableSource& t, std::size_t index) {
  std::vector<std::string> out;
  for (const auto& row : ReadAll(t, index)) out.push_back(row[0]);
  return out;
}

// Starts from 1..n and does nothing but swap, so each number stays in exactly once, and the order
// is the same on every run. For n = 5 the result is 2, 1, 3, 5, 4.
std::vector<uint32_t> Shuffled(uint32_t n) {
  std::vector<uint32_t> v(n);
  std::iota(v.begin(), v.end(), 1);
  for (uint32_t i = 0; i < n; ++i) std::swap(v[i], v[(i * 7 + 3) % n]);
  return v;
}

// Keeps the order and any repeats of the list and leaves out the numbers in skip: {3, 1, 2}
// without {1} gives "r3", "r2".
std::vector<std::string> NamesOf(const std::vector<uint32_t>& records,
                                 const std::vector<uint32_t>& skip = {}) {
  std::vector<std::string> out;
  for (uint32_t r : records) {
    if (std::find(skip.begin(), skip.end(), r) == skip.end()) out.push_back("r" + std::to_string(r));
  }
  return out;
}

// The record lists are the order a walk must follow, whatever the names would sort to: NAMEDESC is
// planned as 2, 1, 3 and must walk just so. The order of the tags counts as well, since
// ExpectDescriptions compares by position.
const std::vector<TagPlan> kTags = {
    {"NAME", "NAME", {3, 1, 2}},
    {"CITY", " city ", {1, 2, 3}},                    // letter case and blanks ignored
    {"UPNAME", "UPPER(NAME)", {2, 3, 1}},             // expression
    {"NAMEDESC", "NAME", {2, 1, 3}, false, true},     // descending
    {"UNIQ", "NAME", {1, 3}, true},                   // unique: may hold fewer
    {"POS", "NAME", {3}, false, false, "NAME>'r2'"},  // FOR: an expression index
    {"ALIAS", "t->NAME", {1, 2, 3}},                  // alias prefix dropped
};

// Shared by the MDX and the CDX test, so one plan must be described alike in both formats. The
// table must have been opened with kTags and hold records 1 to 3.
void ExpectDescriptions(engine::TableSource& t) {
  const auto& ix = t.indexes();
  // Stops the helper here if the counts differ, as the loop below uses one position in ix, want
  // and kTags.
  ASSERT_EQ(ix.size(), kTags.size());
  // Expected description of one tag. For POS the FOR condition turns even a bare field key into an
  // expression: fields is empty, expression is "NAME" and the flag is set.
  struct Want {
    const char* name;
    const char* fields;
    const char* expression;
    bool unique, descending, expression_option;
  };
  const Want want[] = {
      {"NAME", "NAME", "", false, false, false},         {"CITY", "City", "", false, false, false},
      {"UPNAME", "", "UPPER(NAME)", false, false, true}, {"NAMEDESC", "NAME", "", false, true, false},
      {"UNIQ", "NAME", "", true, false, false},          {"POS", "", "NAME", false, false, true},
      {"ALIAS", "NAME", "", false, false, false},
  };
  for (std::size_t i = 0; i < ix.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(ix[i].name, want[i].name);
    EXPECT_EQ(ix[i].fields, want[i].fields);
    EXPECT_EQ(ix[i].expression, want[i].expression);
    EXPECT_EQ(ix[i].options.unique, want[i].unique);
    EXPECT_EQ(ix[i].options.descending, want[i].descending);
    EXPECT_EQ(ix[i].options.expression, want[i].expression_option);
    EXPECT_FALSE(ix[i].options.primary);
    EXPECT_FALSE(ix[i].options.case_insensitive);
    EXPECT_EQ(Names(t, i), NamesOf(kTags[i].records));
  }
}

TEST(DbaseIndex, MdxTagsAreDescribedInTagOrderAndWalkInKeyOrder) {
  auto t = OpenDbf(Table(0x8B, 3), {{".MDX", BuildMdx(kTags)}});
  ExpectDescriptions(*t);
}

TEST(DbaseIndex, CdxTagsAreDescribedInDirectoryOrderAndWalkInKeyOrder) {
  auto t = OpenDbf(Table(0xF5, 3), {{".CDX", BuildCdx(kTags)}});
  ExpectDescriptions(*t);
}

// At 7 entries a leaf, 300 records fill 43 leaves, so the walk has to pass from leaf to leaf many
// times. The deleted records stay in the tag and must drop out of the walk, which leaves 297
// names.
TEST(DbaseIndex, MultiLevelTreesWalkEveryLeafAndSkipDeletedRecords) {
  const std::vector<uint32_t> order = Shuffled(300);
  const std::vector<uint32_t> deleted = {5, 77, 300};
  for (const bool cdx : {false, true}) {
    SCOPED_TRACE(cdx ? "cdx" : "mdx");
    const std::vector<TagPlan> tags = {{"NAME", "NAME", order}};
    auto t = cdx ? OpenDbf(Table(0x30, 300, deleted), {{".CDX", BuildCdx(tags, 7)}})
                 : OpenDbf(Table(0x8B, 300, deleted), {{".MDX", BuildMdx(tags, 7)}});
    EXPECT_EQ(Names(*t, 0), NamesOf(order, deleted));
    // Fails if the first walk left something behind that changes the next one.
    EXPECT_EQ(Names(*t, 0), NamesOf(order, deleted)) << "a second walk of the same tag";
    // The default order stays physical.
    EXPECT_EQ(ReadAll(*t).front()[0], "r1");
  }
}

// The tags in the two index files have different names, so the names alone show which file was
// opened.
TEST(DbaseIndex, WhichIndexFileOpens) {
  const Bytes mdx = BuildMdx({{"FROMMDX", "NAME", {1, 2}}});
  const Bytes cdx = BuildCdx({{"FROMCDX", "NAME", {2, 1}}});
  struct Case {
    const char* what;
    Bytes dbf;
    std::map<std::string, Bytes> siblings;
    // Asks OpenDbf for a FoxPro table where the version byte, 0x03, does not tell.
    bool foxpro;
    std::vector<std::string> names;
  };
  Bytes unflagged = Table(0x8B, 2);
  // Byte 28 of the header holds the table flags; clearing it undoes kHasIndex while the .MDX is
  // still there.
  unflagged[28] = 0;
  // The cuts to 600 bytes end well before page 4, at 4 * 512 = 2048, where the first tag header
  // stands, so the tag list cannot be read.
  const Case cases[] = {
      {"dBASE takes the .mdx", Table(0x8B, 2), {{".MDX", mdx}, {".CDX", cdx}}, false, {"FROMMDX"}},
      {"dBASE without .mdx takes a .cdx", Table(0x03, 2), {{".CDX", cdx}}, false, {"FROMCDX"}},
      {"FoxPro takes the .cdx", Table(0xF5, 2), {{".MDX", mdx}, {".CDX", cdx}}, false, {"FROMCDX"}},
      {"Visual FoxPro takes the .cdx", Table(0x30, 2), {{".MDX", mdx}, {".CDX", cdx}}, false, {"FROMCDX"}},
      {"FoxPro kind takes the .cdx", Table(0x03, 2), {{".MDX", mdx}, {".CDX", cdx}}, true, {"FROMCDX"}},
      {"flag clear: none", unflagged, {{".MDX", mdx}}, false, {}},
      {"flagged but missing: none", Table(0x8B, 2), {}, false, {}},
      {"tag list unreadable: none",
       Table(0x8B, 2),
       {{".MDX", Bytes(mdx.begin(), mdx.begin() + 600)}},
       false,
       {}},
      {"unreadable .mdx: the .cdx does not stand in",
       Table(0x8B, 2),
       {{".MDX", Bytes(mdx.begin(), mdx.begin() + 600)}, {".CDX", cdx}},
       false,
       {}},
      {"FoxPro .cdx only is never used for MDX", Table(0xF5, 2), {{".MDX", mdx}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = OpenDbf(c.dbf, c.siblings, c.foxpro);
    std::vector<std::string> names;
    for (const auto& ix : t->indexes()) names.push_back(ix.name);
    EXPECT_EQ(names, c.names);
    // The records must read in every case: an index that is absent or unreadable costs the table
    // its indexes, not its rows.
    EXPECT_EQ(ReadAll(*t).size(), 2u);
  }
}

// On disk the engine tells a FoxPro table by a FoxPro memo or index file
// beside it, in any letter case: its production index is then the .cdx.
TEST(DbaseIndex, AFoxProFileBesideATableOnDiskMakesTheCdxItsIndex) {
  const Bytes mdx = BuildMdx({{"FROMMDX", "NAME", {1, 2}}});
  const Bytes cdx = BuildCdx({{"FROMCDX", "NAME", {2, 1}}});
  struct Case {
    const char* what;
    // File names exactly as written to disk, in mixed letter case on purpose.
    std::map<std::string, Bytes> beside;
    std::vector<std::string> names;
  };
  // In the last case the .fpt marks the table as FoxPro's, which rules out the .mdx, and there is
  // no .cdx to take, so no index is left.
  const Case cases[] = {
      {"an .mdx alone", {{"t.mdx", mdx}}, {"FROMMDX"}},
      {"an .mdx and a .cdx", {{"t.mdx", mdx}, {"T.Cdx", cdx}}, {"FROMCDX"}},
      {"an .mdx and an .fpt, no .cdx", {{"t.mdx", mdx}, {"t.FPT", Bytes(512, 0)}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, because files from the case before would have a say in which
    // index opens.
    ScratchDir dir;
    // Version 0x03 does not mark the table as FoxPro's, so the files beside it decide.
    dir.Write("t.dbf", Table(0x03, 2));
    for (const auto& [name, bytes] : c.beside) dir.Write(name, bytes);
    // The engine is a temporary that is gone after this statement, while the table is still used
    // below.
    auto t = engine::Engine().OpenTable(dir.Path("t.dbf"), engine::TableKind::kDbase);
    std::vector<std::string> names;
    for (const auto& ix : t->indexes()) names.push_back(ix.name);
    EXPECT_EQ(names, c.names);
  }
}

// In the first case the key A8 AC EF is the small-letter form of the field 88 8C 9F in cp866, and
// the field must come out as C8 CC DF, the same capitals in Windows-1251.
TEST(DbaseIndex, TagKeysNameFieldsInEitherLetterCaseOfWindows1251) {
  struct Case {
    const char* what;
    // The header's language byte, which sets the code page for both the field name and the key.
    uint8_t language;
    std::string field;   // stored bytes
    std::string key;     // stored bytes
    std::string fields;  // described field list, Windows-1251; empty: an expression
  };
  const Case cases[] = {
      {"cp866 capitals, key in small letters", 0x26, "\x88\x8C\x9F", "\xA8\xAC\xEF", "\xC8\xCC\xDF"},
      {"cp1251, key in small letters with yo", 0xC9, "\xA8\xCC", "\xB8\xEC", "\xA8\xCC"},
      // cp1252 U and a umlauts both become '?': no match
      {"letters without a Windows-1251 twin", 0x03, "M\xDC", "m\xE4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfBuilder b(0xF5, {{c.field, 'C', 4}});
    b.Language(c.language).TableFlags(kHasIndex).Record({"a"}).Record({"b"});
    auto t = OpenDbf(b.Build(), {{".CDX", BuildCdx({{"T", c.key, {2, 1}}})}});
    ASSERT_EQ(t->indexes().size(), 1u);
    EXPECT_EQ(t->indexes()[0].fields, c.fields);
    // A key that matches no field is not refused: the tag is still listed, as an expression index.
    EXPECT_EQ(t->indexes()[0].options.expression, c.fields.empty());
  }
}

// Runs the whole walk and throws its rows away. A walk that finishes gives status 0 and no texts;
// exceptions other than EngineError pass through and fail the test.
std::pair<uint16_t, std::vector<std::string>> WalkError(engine::TableSource& t, std::size_t index) {
  try {
    ReadAll(t, index);
  } catch (const EngineError& e) {
    return {e.status(), e.texts()};
  }
  return {0, {}};
}

// A plain tag must hold each of the 3 records exactly once, deleted record 2 included. Unique and
// FOR tags may hold fewer, but no record twice: {1} passes as unique and {3, 3} does not.
TEST(DbaseIndex, TagsThatNoLongerCoverTheTableAreOutOfDate) {
  struct Case {
    TagPlan tag;
    // 0 means the walk must finish without an error.
    uint16_t status;
  };
  const Case cases[] = {
      {{"FEWER", "NAME", {1, 2}}, engine::status::kIndexOutOfDate},
      {{"MORE", "NAME", {1, 2, 3, 3}}, engine::status::kIndexOutOfDate},
      {{"UNIQMORE", "NAME", {1, 2, 3, 1}, true}, engine::status::kIndexOutOfDate},
      // the count is right, the records are not: one would come twice
      {{"REPEAT", "NAME", {1, 2, 2}}, engine::status::kIndexOutOfDate},
      {{"UNIQREP", "NAME", {3, 3}, true}, engine::status::kIndexOutOfDate},
      {{"FORREP", "NAME", {2, 2}, false, false, "NAME='r2'"}, engine::status::kIndexOutOfDate},
      {{"UNIQFEW", "NAME", {1}, true}, 0},
      {{"FORFEW", "NAME", {2}, false, false, "NAME='r2'"}, 0},
      // deleted records stay in a tag and count
      {{"ALL", "NAME", {3, 2, 1}}, 0},
  };
  for (const bool cdx : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.tag.name + (cdx ? " cdx" : " mdx"));
      // With record 2 deleted, the ALL tag still has three entries for three records and passes,
      // though its walk gives two rows.
      auto t = cdx ? OpenDbf(Table(0xF5, 3, {2}), {{".CDX", BuildCdx({c.tag})}})
                   : OpenDbf(Table(0x8B, 3, {2}), {{".MDX", BuildMdx({c.tag})}});
      const auto error = WalkError(*t, 0);
      EXPECT_EQ(error.first, c.status);
      if (c.status != 0) {
        EXPECT_EQ(error.second,
                  (std::vector<std::string>{"Index is out of date.",
                                            cdx ? "File: /tables/t.CDX" : "File: /tables/t.MDX"}));
      }
    }
  }
}

// Records run from 1 to 3, so 0 and 9 are dropped without an error and 3, 1 remain in tag order.
// The FOR condition is needed: in a plain tag neither the four entries nor the two valid ones
// would match three records.
TEST(DbaseIndex, RecordNumbersOutsideTheTableAreLeftOut) {
  auto t = OpenDbf(Table(0x8B, 3), {{".MDX", BuildMdx({{"F", "NAME", {0, 3, 9, 1}, false, false, "X"}})}});
  EXPECT_EQ(Names(*t, 0), NamesOf({3, 1}));
}

// Offsets inside the built files (tests/support/dbf_builder.cpp): the MDX's
// first tag header is page 4, its single leaf page 6; the CDX's first tag
// header is at 1024, its root leaf at 2048.
TEST(DbaseIndex, DamagedTreesFailOnlyWhenTheirOrderIsAsked) {
  // Writes v low byte first, as the index files store their numbers: 5000 is 0x1388 and goes in as
  // 88 13 00 00.
  auto put32 = [](Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    bool cdx;
    // Changes the finished index in place, before the table is opened with it.
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"mdx root past the end", false, [&](Bytes& b) { put32(b, 4 * 512, 0x00FFFFFF); }},
      {"mdx root is page 0", false, [&](Bytes& b) { put32(b, 4 * 512, 0); }},
      {"mdx key count past the page", false, [&](Bytes& b) { put32(b, 6 * 512, 5000); }},
      {"mdx inner page points at itself", false,
       [&](Bytes& b) {
         // One key with two children, at offsets 8 and 24, which both name page 6 itself. A walk
         // that did not notice a page it had already visited would go round without end.
         put32(b, 6 * 512, 1);
         put32(b, 6 * 512 + 8, 6);
         put32(b, 6 * 512 + 24, 6);
       }},
      {"mdx entry length zero", false,
       [&](Bytes& b) {
         // Bytes 18 and 19 of the tag header hold the entry length. With zero, stepping from one
         // entry to the next would never move on.
         b[4 * 512 + 18] = 0;
         b[4 * 512 + 19] = 0;
       }},
      {"cdx root past the end", true, [&](Bytes& b) { put32(b, 1024, 0x7FFFFFF0); }},
      {"cdx leaf is its own right sibling", true, [&](Bytes& b) { put32(b, 2048 + 8, 2048); }},
      {"cdx entries past the node", true, [&](Bytes& b) { b[2048 + 2] = 0xFF; }},
      {"cdx packed width zero", true, [&](Bytes& b) { b[2048 + 23] = 0; }},
      {"cdx inner node without keys", true,
       [&](Bytes& b) {
         // Clearing byte 0 makes the leaf an inner node, and bytes 2 and 3 set its key count to
         // zero, so it has no child to go down to.
         b[2048] = 0;
         b[2048 + 2] = 0;
         b[2048 + 3] = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TagPlan> tags = {{"NAME", "NAME", {3, 2, 1}}};
    Bytes index = c.cdx ? BuildCdx(tags) : BuildMdx(tags);
    c.damage(index);
    auto t = c.cdx ? OpenDbf(Table(0xF5, 3), {{".CDX", index}}) : OpenDbf(Table(0x8B, 3), {{".MDX", index}});
    // The damage lies in the tree and not in the tag list, so the table must open with its tag
    // still listed.
    ASSERT_EQ(t->indexes().size(), 1u);
    // Reading in physical order must work whatever state the index is in.
    EXPECT_EQ(ReadAll(*t).size(), 3u);
    // Asks twice, since a failed walk must not leave a state in which the next one succeeds or
    // fails differently.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(WalkError(*t, 0),
                std::make_pair(engine::status::kCorruptIndex,
                               std::vector<std::string>{
                                   "Corrupt index.", c.cdx ? "File: /tables/t.CDX" : "File: /tables/t.MDX"}));
    }
  }
}

// Damage that also leaves a wrong entry count is told as damage. Two-leaf
// trees: the MDX's leaves are pages 6 and 8 under a root at page 10, its tag
// table ends at 576; the CDX's leaves are at 2048 and 2560 under a root at
// 3072, and the directory's leaf follows at 3584.
TEST(DbaseIndex, DamageWinsOverAWrongEntryCount) {
  auto put32 = [](Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    bool cdx;
    std::function<void(Bytes&)> damage;
  };
  // Several of these also upset the count. With both MDX children set to page 6, the leaf holding
  // 3 and 2 comes twice: four entries for three records, which on its own would read as out of
  // date.
  const Case cases[] = {
      {"mdx root is its own tag header", false, [&](Bytes& b) { put32(b, 4 * 512, 4); }},
      {"mdx both children are one leaf", false, [&](Bytes& b) { put32(b, 10 * 512 + 24, 6); }},
      {"mdx child inside the tag table", false, [&](Bytes& b) { put32(b, 10 * 512 + 24, 1); }},
      {"cdx last leaf runs on into the directory", true, [&](Bytes& b) { put32(b, 2560 + 8, 3584); }},
      {"cdx last leaf runs back to the first", true, [&](Bytes& b) { put32(b, 2560 + 8, 2048); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TagPlan> tags = {{"NAME", "NAME", {3, 2, 1}}};
    // Two entries a leaf split the three records into 2 and 1, which gives the second leaf and the
    // root that the damage needs.
    Bytes index = c.cdx ? BuildCdx(tags, 2) : BuildMdx(tags, 2);
    c.damage(index);
    auto t = c.cdx ? OpenDbf(Table(0xF5, 3), {{".CDX", index}}) : OpenDbf(Table(0x8B, 3), {{".MDX", index}});
    ASSERT_EQ(t->indexes().size(), 1u);
    // The status must be that of a corrupt index and not kIndexOutOfDate, so the tree has to be
    // checked before its entries are counted against the table.
    EXPECT_EQ(WalkError(*t, 0).first, engine::status::kCorruptIndex);
  }
}

}  // namespace
