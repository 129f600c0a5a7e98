// Stand-alone index files that the opening is given (.ndx, .ntx, .idx of both
// layouts): the table is read in their order, and a file made for another
// table or before the table last changed is refused with the engine's words.
#include <gtest/gtest.h>

#include <functional>

#include "engine/dbase/key_expression.h"
#include "engine/engine.h"
#include "engine/engine_error.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

using engine::EngineError;
using testing_support::Bytes;
using testing_support::DbfBuilder;
using testing_support::TagPlan;

namespace {

TEST(KeyExpression, NamesTheFieldsItReads) {
  const std::vector<std::pair<std::string, std::vector<std::string_view>>> cases = {
      {"NAME", {"NAME"}},
      {"name+city", {"name", "city"}},
      {"UPPER(NAME)", {"NAME"}},
      {"STR(QTY, 10, 2) + DTOS(DAY)", {"QTY", "DAY"}},
      {"ntx_char->v1", {"v1"}},
      {"FIELD->Engineer_No", {"Engineer_No"}},
      {"DESCEND(NAME)", {"NAME"}},
      {"IIF(OK .AND. .NOT. GONE, 'Y', \"N\")", {"OK", "GONE"}},
      {"LEFT(NAME, 3) + [x-y] + 'it''s'", {"NAME"}},
      {"QTY*1.5E3 + 0x1F", {"QTY"}},
      {"\x88\xac\xef+_X2", {"\x88\xac\xef", "_X2"}},
      {"", {}},
  };
  for (const auto& [expression, names] : cases) {
    EXPECT_EQ(engine::dbase::FieldNamesIn(expression), names) << expression;
  }
}

// Seven records, the fourth deleted; NAME and CITY.
Bytes Table() {
  DbfBuilder b(0x03, {{"NAME", 'C', 8}, {"CITY", 'C', 8}});
  const char* names[] = {"Ann", "Bob", "Cyd", "Dan", "Eve", "Fay", "Gus"};
  // Odd values of i get Oslo, so records 2, 4 and 6 are in Oslo and 1, 3, 5 and 7 in Rome; i == 3
  // is record 4, Dan, as record numbers start at 1.
  for (int i = 0; i < 7; ++i) b.Record({names[i], i % 2 ? "Oslo" : "Rome"}, i == 3);
  return b.Build();
}

// Record numbers counted from 1, spelling Eve, Bob, Gus, Ann, Cyd, Fay, Dan. This is neither the
// physical nor the alphabetical order, so rows in this order must have come from the tree. The
// deleted record 4 is in it too, because a file without its entry is refused as out of date.
const std::vector<uint32_t> kOrder = {5, 2, 7, 1, 3, 6, 4};

std::vector<std::string> Names(engine::TableSource& t, std::optional<std::size_t> index = std::nullopt) {
  std::vector<std::string> names;
  for (const auto& row : testing_support::ReadAll(t, index)) names.push_back(row[0]);
  return names;
}

struct Kind {
  const char* file;
  std::function<Bytes(const TagPlan&)> build;
};

// Every kind, with trees of two levels.
const std::vector<Kind>& Kinds() {
  // The extension must fit the builder: .ndx bytes under an .ntx name are refused as corrupt. With
  // 3 entries to a page, the seven records of the .ndx fill leaf pages 1 to 3 and the root is page
  // 4, a place one of the refusal cases counts on.
  static const std::vector<Kind> kinds = {
      {"order.ndx", [](const TagPlan& t) { return testing_support::BuildNdx(t, 3); }},
      {"ORDER.NTX", [](const TagPlan& t) { return testing_support::BuildNtx(t, 2); }},
      {"order.idx", [](const TagPlan& t) { return testing_support::BuildIdx(t, 3); }},
      {"compact.idx", [](const TagPlan& t) { return testing_support::BuildCompactIdx(t, 3); }},
  };
  return kinds;
}

class StandaloneIndex : public ::testing::Test {
 protected:
  // The index file must be on disk before the opening, which takes it by path in the options,
  // while the table's bytes are handed to OpenDbf directly.
  std::unique_ptr<engine::TableSource> Open(const std::string& file, const Bytes& bytes,
                                            const Bytes& table = Table()) {
    dir_.Write(file, bytes);
    engine::OpenOptions options;
    options.index_file = dir_.Path(file);
    return testing_support::OpenDbf(table, {}, false, options);
  }

  // A refusal may come from the opening or from the first cursor, so both are inside the try. The
  // table is destroyed before this returns, which lets the next case write the same file name
  // again.
  EngineError Refusal(const std::string& file, const Bytes& bytes, const Bytes& table = Table()) {
    try {
      auto t = Open(file, bytes, table);
      t->OpenCursor(std::nullopt);
    } catch (const EngineError& e) {
      return e;
    }
    ADD_FAILURE() << file << ": no engine error";
    return EngineError(0, {});
  }

  testing_support::ScratchDir dir_;
};

TEST_F(StandaloneIndex, EveryKindOrdersTheTableAndIsListedByItsFileName) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.file);
    auto t = Open(k.file, k.build(TagPlan("", "NAME", kOrder)));
    // Dan (4) is deleted.
    EXPECT_EQ(Names(*t), (std::vector<std::string>{"Eve", "Bob", "Gus", "Ann", "Cyd", "Fay"}));
    ASSERT_EQ(t->indexes().size(), 1u);
    EXPECT_EQ(t->indexes()[0].name, k.file);
    EXPECT_EQ(t->indexes()[0].fields, "NAME");
    EXPECT_EQ(Names(*t, 0), Names(*t));
    // Another file: Windows keeps a mapped file from being written over.
    auto expression = Open(std::string("x") + k.file, k.build(TagPlan("", "upper(name)+CITY", kOrder)));
    EXPECT_TRUE(expression->indexes()[0].options.expression);
    EXPECT_EQ(expression->indexes()[0].expression, "upper(name)+CITY");
  }
}

TEST_F(StandaloneIndex, TheProductionIndexKeepsItsTagsBeforeTheFile) {
  DbfBuilder b(0x03, {{"NAME", 'C', 8}, {"CITY", 'C', 8}});
  b.TableFlags(0x01);
  for (const char* n : {"Ann", "Bob", "Cyd"}) b.Record({n, "Oslo"});
  // All three cities are Oslo, so the keys cannot tell the records apart and the order is just the
  // one planned: 3, 1, 2, or Cyd, Ann, Bob.
  dir_.Write("o.ndx", testing_support::BuildNdx(TagPlan("", "CITY", {3, 1, 2})));
  engine::OpenOptions options;
  options.index_file = dir_.Path("o.ndx");
  auto t = testing_support::OpenDbf(
      b.Build(), {{".MDX", testing_support::BuildMdx({{"NAME", "NAME", {2, 1, 3}}})}}, false, options);
  ASSERT_EQ(t->indexes().size(), 2u);
  EXPECT_EQ(t->indexes()[0].name, "NAME");
  EXPECT_EQ(t->indexes()[1].name, "o.ndx");
  EXPECT_EQ(Names(*t), (std::vector<std::string>{"Cyd", "Ann", "Bob"}));
  EXPECT_EQ(Names(*t, 0), (std::vector<std::string>{"Bob", "Ann", "Cyd"}));
}

TEST_F(StandaloneIndex, DescendingFilesReadDescendingWhicheverWayTheirTreeIsKept) {
  // Keys by name: stored ascending (read backwards) or stored descending.
  const std::vector<uint32_t> by_name = {1, 2, 3, 5, 6, 7, 4};
  // Keys in step with by_name: Zed goes with record 4, whose NAME is Dan, but that record is
  // deleted and so absent from the expected rows.
  const std::vector<std::string> ascending = {"Ann", "Bob", "Cyd", "Eve", "Fay", "Gus", "Zed"};
  const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  const std::vector<uint32_t> by_name_down(by_name.rbegin(), by_name.rend());
  const std::vector<std::string> expected = {"Gus", "Fay", "Eve", "Cyd", "Bob", "Ann"};
  // Both plans carry the descending mark (the last argument), so a reader that went by the mark
  // alone would turn the second tree the wrong way.
  const TagPlan up("", "NAME", by_name, false, true);
  const TagPlan down("", "NAME", by_name_down, false, true);
  for (const auto& [file, bytes] : std::vector<std::pair<std::string, Bytes>>{
           {"up.ntx", testing_support::BuildNtx(up, 2, ascending)},
           {"down.ntx", testing_support::BuildNtx(down, 2, descending)},
           {"up.idx", testing_support::BuildCompactIdx(up, 3, ascending)},
           {"down.idx", testing_support::BuildCompactIdx(down, 3, descending)},
       }) {
    auto t = Open(file, bytes);
    EXPECT_TRUE(t->indexes()[0].options.descending) << file;
    EXPECT_EQ(Names(*t), expected) << file;
  }
}

TEST_F(StandaloneIndex, FilteredAndUniqueFilesMayHoldFewerRecords) {
  for (const Kind& k : {Kinds()[1], Kinds()[2], Kinds()[3]}) {
    SCOPED_TRACE(k.file);
    // Records 1, 3, 5 and 7 are in Rome, yet the file leaves out 3, and Cyd is missing from the
    // rows: the entries are read as they stand and the condition is not used to find others.
    auto t = Open(k.file, k.build(TagPlan("", "NAME", {7, 5, 1}, false, false, "CITY = 'Rome'")));
    EXPECT_EQ(Names(*t), (std::vector<std::string>{"Gus", "Eve", "Ann"}));
    ASSERT_EQ(t->warnings().size(), 1u);
    EXPECT_EQ(t->warnings()[0], std::string("the index file ") + k.file +
                                    " has a FOR condition: only the records it holds are read");
  }
  // Two entries for seven records, one for each city. Without the unique mark so short a file
  // would be out of date, like the one of six entries in the refusal cases.
  auto unique = Open("u.ndx", testing_support::BuildNdx(TagPlan("", "CITY", {2, 1}, true)));
  EXPECT_TRUE(unique->indexes()[0].options.unique);
  EXPECT_EQ(Names(*unique), (std::vector<std::string>{"Bob", "Ann"}));
}

TEST_F(StandaloneIndex, FilesOfAnotherTableOrAnOlderOneAreRefusedNamingTheFile) {
  struct Case {
    const char* what;
    std::string file;
    std::function<Bytes()> make;
    uint16_t status;
    const char* text;
  };
  const auto ndx = [](std::vector<uint32_t> order, std::string key = "NAME") {
    return testing_support::BuildNdx(TagPlan("", key, std::move(order)), 3);
  };
  const char* kForeign = "Foreign index file format.";
  const char* kCorrupt = "Corrupt index.";
  const char* kStale = "Index is out of date.";
  const std::vector<Case> cases = {
      {"another kind of file", "order.mdx", [&] { return ndx(kOrder); }, engine::status::kForeignIndex,
       kForeign},
      {"no extension", "order", [&] { return ndx(kOrder); }, engine::status::kForeignIndex, kForeign},
      {"a field the table lacks", "order.ndx", [&] { return ndx(kOrder, "UPPER(NAME)+ZIP"); },
       engine::status::kForeignIndex, kForeign},
      {"a header of another kind", "order.ntx", [&] { return ndx(kOrder); }, engine::status::kCorruptIndex,
       kCorrupt},
      {"an empty file", "order.idx", [] { return Bytes(); }, engine::status::kCorruptIndex, kCorrupt},
      {"a record past the table", "order.ndx",
       [&] {
         // Seven entries for seven records, so the count is right and it is the number 9 that
         // makes the file corrupt rather than out of date.
         return ndx({5, 2, 7, 1, 3, 6, 9});
       },
       engine::status::kCorruptIndex, kCorrupt},
      {"record 0", "order.ndx",
       [&] {
         return ndx({5, 2, 7, 1, 3, 6, 0});
       },
       engine::status::kCorruptIndex, kCorrupt},
      {"a page that leads back to itself", "order.ndx",
       [&] {
         // Pages are 512 bytes and the first entry, with its child page in front, follows a 4-byte
         // count, so the patch below changes the low byte of that page number. A walk that
         // followed it would never reach a leaf.
         Bytes b = ndx(kOrder);
         b[4 * 512 + 4] = 4;  // the root's first child: the root
         return b;
       },
       engine::status::kCorruptIndex, kCorrupt},
      {"fewer entries", "order.ndx",
       [&] {
         // Just the deleted record 4 is left out. No visible row would be lost, yet the file is
         // out of date, since deleted records keep their entries.
         return ndx({5, 2, 7, 1, 3, 6});
       },
       engine::status::kIndexOutOfDate, kStale},
      {"more entries", "order.ndx",
       [&] {
         return ndx({5, 2, 7, 1, 3, 6, 4, 4});
       },
       engine::status::kIndexOutOfDate, kStale},
      {"a record twice", "order.ndx",
       [&] {
         // The count of seven is right, but 6 stands twice and 4 is missing, so comparing counts
         // would not be enough.
         return ndx({5, 2, 7, 1, 3, 6, 6});
       },
       engine::status::kIndexOutOfDate, kStale},
  };
  for (const Case& c : cases) {
    const EngineError e = Refusal(c.file, c.make());
    EXPECT_EQ(e.status(), c.status) << c.what;
    EXPECT_EQ(e.texts(), (std::vector<std::string>{c.text, "File: " + dir_.Path(c.file)})) << c.what;
  }
  // Damage deep in a tree of each kind.
  for (const Kind& k : Kinds()) {
    Bytes b = k.build(TagPlan("", "NAME", kOrder));
    b.resize(b.size() - 512);
    EXPECT_EQ(Refusal(k.file, b).status(), engine::status::kCorruptIndex) << k.file;
  }
}

TEST_F(StandaloneIndex, OnlyDbaseTablesTakeOne) {
  dir_.Write("o.ndx", testing_support::BuildNdx(TagPlan("", "NAME", kOrder)));
  dir_.Write("t.db", testing_support::px::Build([] {
               testing_support::px::FileSpec s;
               s.fields = {{0x01, 8, "NAME"}};
               return s;
             }()));
  engine::OpenOptions options;
  options.index_file = dir_.Path("o.ndx");
  try {
    engine::Engine().Open(dir_.Path("t.db"), engine::TableKind::kParadox, options);
    ADD_FAILURE() << "opened";
  } catch (const EngineError& e) {
    // The same file and options open below on a dBASE table, so the refusal comes from the kind of
    // table.
    EXPECT_EQ(e.texts(),
              (std::vector<std::string>{"Foreign index file format.", "File: " + dir_.Path("o.ndx")}));
  }
  // On a dBASE table the file is among the table's, so no page replaces it.
  dir_.Write("t.dbf", Table());
  const auto opened = engine::Engine().Open(dir_.Path("t.dbf"), engine::TableKind::kDbase, options);
  EXPECT_EQ(opened.files.back(), dir_.Path("o.ndx"));
}

}  // namespace
