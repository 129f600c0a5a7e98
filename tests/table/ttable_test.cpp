/*
 * Exercises a TTable through opening, walking, index switches, counting and closing. Most tests
 * share a fixture whose opener comes from FakeTables: a test registers a table, sets its name and
 * opens it, and may then change the fake's data so that the open table meets new rows, counts or
 * errors on a later call. The test of the table's files reads a real folder instead, and the one
 * for failing counts supplies its own source. Failures arrive as exceptions whose whole message is
 * compared.
 */
#include "table/ttable.h"

#include <gtest/gtest.h>

#include "tests/support/dbf_builder.h"
#include "tests/support/fake_table.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::ColumnKind;
using table::EDatabaseError;
using table::EDBEngineError;
using table::TTable;
using testing_support::AddNames;
using testing_support::FakeData;
using testing_support::FakeError;
using testing_support::FakeTables;

// Reads the first column of every record from the position the table stands on.
std::vector<std::string> Walk(TTable& t) {
  // First rewinds the table, so the result covers the current order from its start wherever the
  // table stood before.
  std::vector<std::string> out;
  for (t.First(); !t.Eof(); t.Next()) out.emplace_back(t.Fields(0).value().text);
  return out;
}

// An exception that is not an E escapes and fails the test, so the type is checked along with the
// text. When nothing is thrown, the marker text shows up as a mismatch.
template <typename E>
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.message();
  }
  return "(nothing thrown)";
}

// Closed means more than inactive: the fields and index definitions of an earlier opening must be
// gone too.
void ExpectClosed(TTable& t) {
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(t.FieldCount(), 0);
  EXPECT_TRUE(t.IndexDefs().empty());
}

class TTableTest : public ::testing::Test {
 protected:
  // Has to stay declared before `t`: members are initialised in this order, and the initialiser of
  // `t` calls tables.Opener().
  FakeTables tables;
  TTable t{"Table1", tables.Opener()};
};

TEST_F(TTableTest, OpensWithoutANameOnlyToFailWithThePrefixedMessage) {
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.Open(); }), "Table1: Missing TableName property");
  ExpectClosed(t);
  // The missing name is caught before the opener is called, so no opening is recorded.
  EXPECT_TRUE(tables.opened.empty());
}

TEST_F(TTableTest, EngineRefusalLeavesTheTableClosedWithNameAndListKept) {
  auto d = AddNames(tables, "/d/locked.db");
  // The third text repeats the first except for letter case, so the message expected below has two
  // lines, not three.
  d->open_error =
      FakeError(engine::status::kTableBusy, {"Table is busy.", "Table: /d/locked.db", "table is busy."});
  t.SetIndexFieldNames("NAME");
  t.SetTableName("/d/locked.db");
  try {
    t.Open();
    FAIL();
  } catch (const EDBEngineError& e) {
    EXPECT_EQ(e.message(), "Table is busy.\r\nTable: /d/locked.db");
    EXPECT_EQ(e.status(), engine::status::kTableBusy);
  }
  ExpectClosed(t);
  EXPECT_EQ(t.TableName(), "/d/locked.db");
  EXPECT_EQ(t.IndexFieldNames(), "NAME");

  // The failed opening left the table closed, which is why the name may be changed at once.
  t.SetTableName("/d/missing.db");
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.Open(); }), "Table does not exist.\r\nTable: /d/missing.db");
  ExpectClosed(t);
}

TEST_F(TTableTest, AFailedOpeningAfterASuccessfulOneLeavesNothingBehind) {
  AddNames(tables, "/d/a.db");
  t.SetTableName("/d/a.db");
  t.Open();
  // Makes sure the first opening really built fields; otherwise the check after the failed one
  // would prove nothing.
  ASSERT_EQ(t.FieldCount(), 2);
  t.Close();
  t.SetTableName("/d/none.db");
  EXPECT_THROW(t.Open(), EDBEngineError);
  ExpectClosed(t);
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.RecordCount(); }),
            "Table1: Cannot perform this operation on a closed dataset");
}

TEST_F(TTableTest, ChoosesTheKindByTheFileNamesExtension) {
  testing_support::ScratchDir dir;
  // Companion files lie beside two of the tables, one of them in capitals, and a folder carries a
  // table's extension. None of this may sway the kind, which comes from the last extension of the
  // file name alone.
  dir.Write("fox.dbf", "");
  dir.Write("fox.fpt", "");
  dir.Write("cdx.DBF", "");
  dir.Write("CDX.CDX", "");
  std::filesystem::create_directory(dir.path() / "with.dbf");
  using engine::TableKind;
  // FoxPro's tables are dBASE ones to the component: the engine tells them by
  // the files beside them.
  const std::pair<std::string, TableKind> cases[] = {
      {"a.db", TableKind::kParadox},     {"a.DB", TableKind::kParadox},
      {"plain.dbf", TableKind::kDbase},  {"PLAIN.DbF", TableKind::kDbase},
      {"fox.dbf", TableKind::kDbase},    {"cdx.DBF", TableKind::kDbase},
      {"notes.txt", TableKind::kText},   {"noext", TableKind::kParadox},
      {"a.xls", TableKind::kParadox},    {"with.dbf/noext", TableKind::kParadox},
      {"a.dbf.db", TableKind::kParadox}, {"a.db.dbf", TableKind::kDbase},
  };
  for (const auto& [name, kind] : cases) {
    t.Close();
    t.SetTableName(dir.Path(name));
    // No table is registered under these paths, so each opening fails, but the fake still records
    // the kind it was asked for.
    EXPECT_THROW(t.Open(), EDBEngineError);
    // An ASSERT, because calling back() on an empty container is undefined.
    ASSERT_FALSE(tables.opened.empty());
    EXPECT_EQ(tables.opened.back().second, kind) << name;
  }
}

// One look into the folder serves the opening and the files it names: a file
// that comes later belongs to the next opening.
TEST(TTableFiles, AnOpenTableNamesTheFilesItsOpeningFound) {
  testing_support::ScratchDir dir;
  // Written to disk as a readable table, since this TTable is built without the fake opener.
  dir.Write("t.dbf", testing_support::DbfBuilder(0x03, {{"NAME", 'C', 4}}).Record({"a"}).Build());
  TTable t;
  t.SetTableName(dir.Path("t.dbf"));
  t.Open();
  // Arrives after the opening, so the open table does not list it. Once closed, TableFiles looks
  // again and finds it, although its name differs from t.dbf in letter case.
  dir.Write("T.DBT", "");
  EXPECT_EQ(t.TableFiles(), std::vector<std::string>{dir.Path("t.dbf")});
  t.Close();
  EXPECT_EQ(t.TableFiles(), (std::vector<std::string>{dir.Path("t.dbf"), dir.Path("T.DBT")}));
}

TEST_F(TTableTest, HandsTheEnginePathsLongerThan260CharactersWhole) {
  // 1 + 300 + 5 = 306 characters, so a path cut at 260 would not equal the recorded one.
  const std::string path = "/" + std::string(300, 'd') + "/t.db";
  AddNames(tables, path);
  t.SetTableName(path);
  t.Open();
  EXPECT_EQ(tables.opened.back().first, path);
  EXPECT_TRUE(t.Active());
}

TEST_F(TTableTest, AListSetWhileClosedOrdersTheOpeningOrMakesItFail) {
  AddNames(tables, "/d/a.db");
  auto plain = tables.Add("/d/plain.db");
  plain->AddColumn("NAME", ColumnKind::kText);

  t.SetTableName("/d/a.db");
  // A list set while the table is closed is not checked until Open, which then finds the NAME
  // index despite the lower case.
  t.SetIndexFieldNames("name");
  t.Open();
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"a", "b", "c"}));

  t.Close();
  // Close has dropped the earlier list, so it is set again. This raises nothing, though the next
  // table has no index; Open is where it fails.
  t.SetIndexFieldNames("NAME");
  t.SetTableName("/d/plain.db");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.Open(); }), "Table1: No index for fields 'NAME'");
  ExpectClosed(t);
  EXPECT_EQ(t.IndexFieldNames(), "NAME");
}

TEST_F(TTableTest, ClosingForgetsTheListSoTheNextTableOpensInItsDefaultOrder) {
  AddNames(tables, "/d/a.db");
  auto plain = tables.Add("/d/plain.db");
  plain->AddColumn("NAME", ColumnKind::kText);
  plain->AddTextRow({"q"});

  t.SetTableName("/d/a.db");
  t.Open();
  t.SetIndexFieldNames("NAME");
  t.Close();
  EXPECT_EQ(t.IndexFieldNames(), "");
  t.SetTableName("/d/plain.db");
  // Had the list survived Close, this opening would fail, as plain.db has no index for NAME.
  t.Open();
  EXPECT_EQ(Walk(t), std::vector<std::string>{"q"});
}

TEST_F(TTableTest, ApplyingAListOnTheOpenTable) {
  auto d = AddNames(tables, "/d/a.db");
  t.SetTableName("/d/a.db");
  t.Open();
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"b", "a", "c"}));  // default order

  t.SetIndexFieldNames("CITY");  // prefix of CITY;NAME
  EXPECT_EQ(t.IndexFieldNames(), "CITY");
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"b", "c", "a"}));

  // A list that fits no index fails and changes nothing.
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.SetIndexFieldNames("NAME; CITY"); }),
            "Table1: No index for fields 'NAME; CITY'");
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.IndexFieldNames(), "CITY");
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"b", "c", "a"}));

  // An index the engine cannot read fails with its report and changes nothing.
  d->index_errors.emplace(
      0, FakeError(engine::status::kIndexOutOfDate, {"Index is out of date.", "File: /d/a.X01"}));
  // The error sits on index 0, the one that NAME picks. It was planted after the opening, so this
  // switch is the first call to meet it.
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.SetIndexFieldNames("NAME"); }),
            "Index is out of date.\r\nFile: /d/a.X01");
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.IndexFieldNames(), "CITY");
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"b", "c", "a"}));

  // The empty list brings the default order back.
  t.SetIndexFieldNames("");
  EXPECT_EQ(t.IndexFieldNames(), "");
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(TTableTest, IndexSwitchFailingDuringOpenClosesTheTable) {
  auto d = AddNames(tables, "/d/a.db");
  d->index_errors.emplace(0, FakeError(engine::status::kCorruptIndex, {"Corrupt index."}));
  t.SetTableName("/d/a.db");
  t.SetIndexFieldNames("NAME");
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.Open(); }), "Corrupt index.");
  // A failed switch on an open table leaves it open in its old order; here there is no earlier
  // state to return to, so the table closes. The list stays set.
  ExpectClosed(t);
  EXPECT_EQ(t.IndexFieldNames(), "NAME");
}

TEST_F(TTableTest, WalksFreshContentAndStopsOnARecordTheEngineCannotDeliver) {
  auto d = AddNames(tables, "/d/a.db");
  t.SetTableName("/d/a.db");
  t.Open();
  EXPECT_FALSE(t.Eof());  // stands on the first record
  EXPECT_EQ(std::string(t.Fields(1).value().text), "x");

  // Added while the table is open: a walk restarted with First has to include it.
  d->AddTextRow({"d", "w"});
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_TRUE(t.Eof());
  t.Next();  // after the last record nothing moves
  EXPECT_TRUE(t.Eof());
  // Past the end a field reads as null instead of throwing.
  EXPECT_TRUE(t.Fields(0).value().is_null());

  // Counting from 0, First delivers record 0, the next call record 1, and the second Next meets
  // the error. The table stays open.
  d->record_errors.emplace(2, FakeError(engine::status::kCorruptFile, {"Corrupt file - other than header."}));
  t.First();
  t.Next();
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.Next(); }), "Corrupt file - other than header.");
  EXPECT_TRUE(t.Active());

  // The key is row 0, column 1: the record itself arrives and only reading that value fails. As
  // the error carries no texts, the message falls back to the status code.
  d->value_errors.emplace(std::pair<std::size_t, std::size_t>{0, 1}, FakeError(0x2303, {}));
  EXPECT_EQ(MessageOf<EDBEngineError>([&] {
              t.First();
              t.Fields(1).value();
            }),
            "BDE error $2303");
}

TEST_F(TTableTest, AnUnreadableFirstRecordFailsTheWalkNotTheOpeningOrTheSwitch) {
  auto d = AddNames(tables, "/d/a.db");
  const std::string corrupt = "Corrupt file - other than header.";
  d->record_errors.emplace(
      0, FakeError(engine::status::kCorruptFile, {corrupt}));  // first stored, first by CITY
  t.SetTableName("/d/a.db");
  t.Open();
  EXPECT_TRUE(t.Active());
  EXPECT_FALSE(t.AtFetchedFirst());  // so a walk fetches again and meets the error
  // Reading a field, moving on and starting over all report the error, while the table stays open.
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.Fields(0).value(); }), corrupt);
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.Next(); }), corrupt);
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.First(); }), corrupt);
  EXPECT_TRUE(t.Active());

  t.SetIndexFieldNames("CITY");
  // The switch takes effect although the same broken record comes first by CITY; the error waits
  // for the next read.
  EXPECT_EQ(t.IndexFieldNames(), "CITY");
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.First(); }), corrupt);
  t.SetIndexFieldNames("NAME");  // a then b: the error comes one record later
  EXPECT_EQ(std::string(t.Fields(0).value().text), "a");
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.Next(); }), corrupt);
  // After the failed move the field repeats the error rather than still showing a, the record
  // before it.
  EXPECT_EQ(MessageOf<EDBEngineError>([&] { t.Fields(0).value(); }), corrupt);
  // A failure is not final: once the record can be read, a walk from First goes through to the
  // end.
  d->record_errors.clear();
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TTableTest, ATableWithoutRecordsIsAtItsEndAtOnce) {
  auto d = tables.Add("/d/empty.dbf");
  d->AddColumn("NAME", ColumnKind::kText);
  t.SetTableName("/d/empty.dbf");
  t.Open();
  EXPECT_TRUE(t.Eof());
  // Rewinding finds no record either, so the table must still be at its end and must not throw.
  t.First();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldCount(), 1);
}

TEST_F(TTableTest, BuildsFieldsForPresentableColumnsWithUniqueNames) {
  auto d = tables.Add("/d/f.db");
  // Of the seven columns three get no field: GONE is unsupported, EMPTY has size 0 and SHORT is a
  // kInt16 of 4 bytes. The four fields left read columns 0, 2, 5 and 6, so field and column
  // numbers differ from field 1 on.
  d->AddColumn("Name", ColumnKind::kText, 10);
  d->AddColumn("GONE", ColumnKind::kUnsupported, 4);
  d->AddColumn("NAME", ColumnKind::kText, 10);
  d->AddColumn("EMPTY", ColumnKind::kText, 0);
  d->AddColumn("SHORT", ColumnKind::kInt16, 4);
  d->AddColumn("AMOUNT", ColumnKind::kBcd, 17);
  d->columns.back().scale = 2;
  d->AddColumn("gone", ColumnKind::kText, 3);
  d->rows.push_back({d->Text("n1"), engine::Value::Integer(1), d->Text("n2"), d->Text(""),
                     engine::Value::Integer(7), engine::Value::Null(), d->Text("g")});
  t.SetTableName("/d/f.db");
  t.Open();
  ASSERT_EQ(t.FieldCount(), 4);
  // GONE had no field, so the later "gone" keeps its name.
  const std::vector<std::string> names{"Name", "NAME_1", "AMOUNT", "gone"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.Fields(i).FieldName(), names[static_cast<std::size_t>(i)]);
  EXPECT_EQ(t.Fields(2).field_class(), table::FieldClass::TBCDField);
  // For this field Size gives the column's scale, 2, and not its size of 17.
  EXPECT_EQ(t.Fields(2).Size(), 2);
  // Each field reads its own column, past the dropped ones.
  EXPECT_EQ(std::string(t.Fields(1).value().text), "n2");
  EXPECT_EQ(std::string(t.Fields(3).value().text), "g");
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.Fields(4); }), "Table1: List index out of bounds (4)");
}

TEST_F(TTableTest, RecordCountIsExactElsePlainElseMinusOne) {
  auto d = AddNames(tables, "/d/a.db");
  t.SetTableName("/d/a.db");
  t.Open();
  // The fake offers neither count yet, and -1 stands for an unknown number.
  EXPECT_EQ(t.RecordCount(), -1);
  // Counts set on the open table show at once, so RecordCount asks anew rather than keeping an
  // earlier answer. Below, the exact 3 outranks the plain 5.
  d->plain_count = 5;
  EXPECT_EQ(t.RecordCount(), 5);
  d->exact_count = 3;
  EXPECT_EQ(t.RecordCount(), 3);
  t.Next();
  // Neither the position nor the order in force affects the count.
  t.SetIndexFieldNames("NAME");
  EXPECT_EQ(t.RecordCount(), 3);
}

// A table without records whose first `failing` ways of counting throw.
class UncountableSource : public engine::TableSource {
 public:
  explicit UncountableSource(int failing) : failing_(failing) {}
  const std::vector<engine::Column>& columns() const override { return columns_; }
  const std::vector<engine::IndexDescription>& indexes() const override { return indexes_; }
  std::unique_ptr<engine::Cursor> OpenCursor(std::optional<std::size_t>) override {
    // Ends at once, which is enough for Open to place the table at its end.
    struct Empty : engine::Cursor {
      bool Next() override { return false; }
      engine::Value Get(std::size_t) override { return engine::Value::Null(); }
    };
    return std::make_unique<Empty>();
  }
  std::optional<int64_t> exact_count() override { return Count(1, 7); }
  std::optional<int64_t> plain_count() override { return Count(2, 9); }

 private:
  std::optional<int64_t> Count(int way, int64_t value) const {
    // Ways fail in order: with 0 failing the exact count gives 7, with 1 only the plain count
    // answers with 9, and with 2 both throw, which leaves RecordCount at -1.
    if (way <= failing_) throw FakeError(engine::status::kCorruptFile, {"cannot count"});
    return value;
  }
  int failing_;
  std::vector<engine::Column> columns_;
  std::vector<engine::IndexDescription> indexes_;
};

TEST(TTableCount, AnEngineFailingToCountFallsBackToThePlainCountThenMinusOne) {
  for (const auto& [failing, count] : {std::pair{0, 7}, std::pair{1, 9}, std::pair{2, -1}}) {
    // The init capture makes a copy with a name of its own, since a structured binding cannot be
    // captured directly before C++20.
    TTable t("Table1", [failing = failing](const std::string&, engine::TableKind) {
      return engine::OpenedTable{std::make_unique<UncountableSource>(failing), {}};
    });
    t.SetTableName("/d/a.db");
    t.Open();
    EXPECT_EQ(t.RecordCount(), count) << failing << " ways failing";
  }
}

TEST_F(TTableTest, TableNameCannotChangeUnderAnOpenTable) {
  AddNames(tables, "/d/a.db");
  t.SetTableName("/d/a.db");
  t.Open();
  t.SetTableName("/d/a.db");  // the same path is no change
  // A different name is refused and not stored, so TableName still names the table that is open.
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.SetTableName("/d/b.db"); }),
            "Table1: Cannot perform this operation on an open dataset");
  EXPECT_EQ(t.TableName(), "/d/a.db");
}

}  // namespace

namespace {

// True while the table stands on a first record it has fetched: after Open, after an index switch
// and after First. Next ends it, and a closed table gives false before opening as well as after.
TEST_F(TTableTest, AtFetchedFirstUntilTheTableMoves) {
  AddNames(tables, "/d/names.db");
  EXPECT_FALSE(t.AtFetchedFirst());
  t.SetTableName("/d/names.db");
  t.Open();
  EXPECT_TRUE(t.AtFetchedFirst());
  t.Next();
  EXPECT_FALSE(t.AtFetchedFirst());
  t.SetIndexFieldNames("NAME");
  EXPECT_TRUE(t.AtFetchedFirst());
  // The table stood on its second record before the switch; the new list moves it to the first
  // record of the new order.
  EXPECT_EQ(t.Fields(0).value().text, "a");
  t.Next();
  t.First();
  EXPECT_TRUE(t.AtFetchedFirst());
  t.Close();
  EXPECT_FALSE(t.AtFetchedFirst());
}

TEST_F(TTableTest, HeaderRecordCountIsThePlainCountAlone) {
  auto d = AddNames(tables, "/d/names.db");
  t.SetTableName("/d/names.db");
  // A closed table throws, whereas an open one without a plain count answers nullopt.
  EXPECT_EQ(MessageOf<EDatabaseError>([&] { t.HeaderRecordCount(); }),
            "Table1: Cannot perform this operation on a closed dataset");
  t.Open();
  EXPECT_EQ(t.HeaderRecordCount(), std::nullopt);
  d->exact_count = 3;
  // The exact count of 3 is no substitute here, although RecordCount would prefer it.
  EXPECT_EQ(t.HeaderRecordCount(), std::nullopt);
  d->plain_count = 4;
  EXPECT_EQ(t.HeaderRecordCount(), std::optional<int64_t>{4});
}

}  // namespace
