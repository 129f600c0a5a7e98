/*
 * Opens a table through the engine, puts it in the order of a chosen index and walks its records,
 * turning engine errors into EDBEngineError. Open, First and a change of the sort field list share
 * one path: CursorOnFirst fetches a cursor and reads its first record, then StandOn makes that the
 * table's state. From there eof_ and unread_ decide whether Next and TField::value may touch the
 * cursor at all. RecordRun reads a part of the same walk through a cursor of its own.
 */
#include "table/ttable.h"

#include <limits>

#include "base/cp1251.h"
#include "engine/engine_error.h"
#include "table/engine_message.h"
#include "table/field_kinds.h"
#include "table/index_choice.h"
#include "table/table_kind.h"

namespace table {
namespace {

// IndexDefs returns a reference, so a closed table needs an empty list that outlives the call.
const std::vector<engine::IndexDescription> kNoIndexes;

}  // namespace

TTable::TTable(std::string name) : TTable(std::move(name), nullptr) {}

TTable::TTable(std::string name, TableOpener opener) : name_(std::move(name)), opener_(std::move(opener)) {
  if (!opener_) {
    // The options are read when the table is opened, not when the opener is made, so
    // SetOpenOptions affects the next Open.
    opener_ = [this](const std::string& path, engine::TableKind kind) {
      return engine_.Open(path, kind, open_options_);
    };
  }
}

TTable::~TTable() = default;

void TTable::SetTableName(const std::string& path) {
  if (path == table_name_) return;
  // Tested after the comparison above, so setting the same path on an open table passes quietly.
  if (Active()) throw EDatabaseError(name_ + ": Cannot perform this operation on an open dataset");
  table_name_ = path;
}

std::vector<std::string> TTable::TableFiles() const {
  if (table_name_.empty()) return {};
  if (Active()) return files_;
  return engine::TableFiles(table_name_, TableKindFor(table_name_));
}

void TTable::Open() {
  if (Active()) return;
  if (table_name_.empty()) throw EDatabaseError(name_ + ": Missing TableName property");
  // Whatever fails below leaves the table closed as before, with its name and
  // sort field list untouched.
  try {
    // The path goes to the engine whole: cutting it could name another file.
    engine::OpenedTable opened = opener_(table_name_, TableKindFor(table_name_));
    // From here on the order matters: the index lookups and BuildFields use encoding_ and source_,
    // so both must be set first.
    encoding_ = open_options_.text_encoding;
    source_ = std::move(opened.source);
    files_ = std::move(opened.files);
    if (parallel_) source_->LendThreads(parallel_);
    if (!index_name_.empty()) index_ = IndexNamedOrFail(index_name_);
    // With both set, the sort field list wins over the index name, yet the name must still be
    // found or the opening fails on the line above.
    if (!index_field_names_.empty()) index_ = ChooseIndexOrFail(index_field_names_);
    BuildFields();
    StandOn(CursorOnFirst(index_));
  } catch (const engine::EngineError& e) {
    Release();
    throw ToDBEngineError(e);
  } catch (...) {
    // Failed index lookups and errors already converted by CursorOnFirst arrive here; source_ is
    // set by then, and without the release the table would count as open.
    Release();
    throw;
  }
}

// The sort field list is cleared here and not in Release, because a failed Open also calls Release
// and must keep the list.
void TTable::Close() {
  Release();
  index_field_names_.clear();
}

void TTable::Release() {
  // The cursor goes before the source that opened it, the same order in which the destructor drops
  // these members.
  cursor_.reset();
  source_.reset();
  files_.clear();
  fields_.clear();
  index_.reset();
  eof_ = true;
  fresh_ = false;
  unread_.reset();
}

void TTable::BuildFields() {
  UniqueNames names(encoding_);
  const auto& columns = source_->columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto field_class = FieldClassOf(columns[i]);
    // A column without a field class is skipped before it takes a name, so it cannot push a suffix
    // onto a later field.
    if (!field_class) continue;
    // A BCD field's size is its number of decimals.
    const int size = *field_class == FieldClass::TBCDField ? columns[i].scale : columns[i].size;
    TField field(names.Take(columns[i].name), *field_class, columns[i].subtype, size);
    field.table_ = this;
    // The engine's column number, not the field's own: if column 1 of three is skipped, field 1
    // reads column 2.
    field.column_ = i;
    fields_.push_back(std::move(field));
  }
}

std::size_t TTable::ChooseIndexOrFail(const std::string& list) const {
  const auto index = ChooseIndex(source_->indexes(), list, encoding_);
  // The message is Windows-1251 whatever the road.
  const std::string shown = encoding_ == base::TextEncoding::kUtf8 ? base::Utf8ToCp1251(list) : list;
  if (!index) throw EDatabaseError(name_ + ": No index for fields '" + shown + "'");
  return *index;
}

std::size_t TTable::IndexNamedOrFail(const std::string& name) const {
  const auto& indexes = source_->indexes();
  const auto index = IndexNamed(indexes, name, encoding_);
  if (index) return *index;
  const auto shown = [this](const std::string& text) {
    return encoding_ == base::TextEncoding::kUtf8 ? base::Utf8ToCp1251(text) : text;
  };
  std::string names;
  // The qualifier is needed, since plain IndexName inside the class means the member that returns
  // index_name_.
  for (const auto& i : indexes) names += (names.empty() ? "" : ", ") + shown(table::IndexName(i));
  throw EDatabaseError(
      name_ + ": No index named '" + shown(name) + "'; " +
      (names.empty() ? std::string("the table has none") : "the table's indexes are " + names));
}

// Changes none of the table's own members, so a caller that gets an exception still has its old
// cursor and flags. Only a result handed to StandOn takes effect.
TTable::FirstFetch TTable::CursorOnFirst(std::optional<std::size_t> index) {
  FirstFetch fetch;
  // Failing here, the engine refuses the order itself.
  try {
    fetch.cursor = source_->OpenCursor(index);
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
  // A first record the engine cannot deliver fails the walk, not the opening
  // or the switch: the table stays open on it, as after any unreadable record.
  try {
    fetch.eof = !fetch.cursor->Next();
  } catch (const engine::EngineError& e) {
    // The table stands on a record, though an unreadable one, so it is not at the end; the struct
    // starts with eof true.
    fetch.eof = false;
    fetch.unread = ToDBEngineError(e);
  }
  return fetch;
}

void TTable::StandOn(FirstFetch fetch) {
  cursor_ = std::move(fetch.cursor);
  eof_ = fetch.eof;
  unread_ = std::move(fetch.unread);
  // An empty table counts as fresh as well, with eof_ set; only an unreadable first record
  // prevents it.
  fresh_ = !unread_;
}

void TTable::FailClosed() const {
  throw EDatabaseError(name_ + ": Cannot perform this operation on a closed dataset");
}

void TTable::SetIndexFieldNames(const std::string& list) {
  // The comparison is exact, so a list that differs only in case fetches the order again.
  if (list == index_field_names_) return;
  if (!Active()) {
    index_field_names_ = list;
    return;
  }
  // Nothing changes until the new order is in hand.
  std::optional<std::size_t> index;
  // Clearing a list on an open table leaves no index in force, even if the table was opened with
  // one chosen by name.
  if (!list.empty()) index = ChooseIndexOrFail(list);
  StandOn(CursorOnFirst(index));
  index_ = index;
  index_field_names_ = list;
}

TField& TTable::Fields(int index) {
  if (index < 0 || index >= FieldCount()) {
    throw EDatabaseError(name_ + ": List index out of bounds (" + std::to_string(index) + ")");
  }
  // The reference holds until Release clears the fields, on Close or after a failed Open.
  return fields_[static_cast<std::size_t>(index)];
}

const std::vector<engine::IndexDescription>& TTable::IndexDefs() const {
  return source_ ? source_->indexes() : kNoIndexes;
}

std::vector<std::string> TTable::Warnings() const {
  if (!source_) return {};
  std::vector<std::string> warnings = source_->warnings();
  // A stand-alone index file with a FOR condition is told of by the engine.
  const auto& indexes = source_->indexes();
  // Relies on the stand-alone file's index being the last in the list: of three indexes, only
  // number 2 can be it.
  const bool standalone = !open_options_.index_file.empty() && index_ && *index_ + 1 == indexes.size();
  if (index_ && indexes[*index_].options.filtered && !standalone) {
    const std::string name = table::IndexName(indexes[*index_]);
    warnings.push_back("the index " +
                       (encoding_ == base::TextEncoding::kUtf8 ? base::Utf8ToCp1251(name) : name) +
                       " has a FOR condition: only the records it holds are read");
  }
  return warnings;
}

engine::TextCodePage TTable::TextCodePage() const {
  return source_ ? source_->text_code_page() : engine::TextCodePage{};
}

void TTable::First() {
  if (!Active()) FailClosed();
  // Fetched afresh, so a walk always starts from what the engine holds now.
  StandOn(CursorOnFirst(index_));
  // Thrown as a copy after StandOn, so unread_ stays set, and Next and the fields raise the same
  // error again.
  if (unread_) throw *unread_;
}

void TTable::Next() {
  if (!Active()) FailClosed();
  if (unread_) throw *unread_;
  if (eof_) return;
  fresh_ = false;
  try {
    // If this throws, eof_ keeps its false, so the table stands on the unreadable record and not
    // past the end.
    eof_ = !cursor_->Next();
  } catch (const engine::EngineError& e) {
    unread_ = ToDBEngineError(e);
    throw *unread_;
  }
}

int32_t TTable::RecordCount() {
  if (!Active()) FailClosed();
  // A count the engine cannot give is no error: the next way of counting, and
  // at last -1, stands in for it.
  const auto count_or_none = [](const auto& count) -> std::optional<int64_t> {
    // A changed file ends the counting with an error; any other engine error becomes nullopt,
    // which lets the caller go on to the next count.
    try {
      return count();
    } catch (const engine::FileChanged& e) {
      // Not a count the engine cannot give, but one it gave wrong.
      throw ToDBEngineError(e);
    } catch (const engine::EngineError&) {
      return std::nullopt;
    }
  };
  std::optional<int64_t> count = count_or_none([this] { return source_->exact_count(); });
  if (!count) count = count_or_none([this] { return source_->plain_count(); });
  if (!count || *count < 0) return -1;
  // Larger counts are capped: 3,000,000,000 comes back as 2,147,483,647.
  if (*count > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(*count);
}

std::optional<int64_t> TTable::HeaderRecordCount() {
  if (!Active()) FailClosed();
  try {
    // Unlike in RecordCount, an engine error is raised here and not turned into a missing count.
    return source_->plain_count();
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
}

Value TField::value() const {
  // A field made by the default constructor has no table and is reported under the name "Table1".
  if (table_ == nullptr || !table_->Active()) {
    throw EDatabaseError((table_ ? table_->Name() : std::string("Table1")) +
                         ": Cannot perform this operation on a closed dataset");
  }
  if (table_->unread_) throw *table_->unread_;
  // After the last record there is no current one: nothing to show.
  if (table_->eof_) return Value::Null();
  try {
    return table_->cursor_->Get(column_);
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
}

void TTable::LendThreads(engine::ParallelFor parallel) {
  parallel_ = std::move(parallel);
  // An open source is told even of an empty value, which withdraws the threads lent before; Open
  // passes on only a non-empty one.
  if (source_) source_->LendThreads(parallel_);
}

std::size_t TTable::Positions() const { return cursor_ ? cursor_->Positions() : 0; }

std::size_t TTable::Position() const { return cursor_ ? cursor_->Position() : 0; }

RecordRun TTable::Run(std::size_t begin, std::size_t end) const {
  if (!Active()) FailClosed();
  // The run gets its own cursor and no member of the table changes, so the table's place in the
  // walk stays where it was.
  std::unique_ptr<engine::Cursor> run = cursor_ ? cursor_->Run(begin, end) : nullptr;
  if (!run) throw EDatabaseError(name_ + ": The walk cannot be cut into runs");
  return RecordRun(std::move(run));
}

void TTable::ReleaseBefore(std::size_t position) {
  if (cursor_) cursor_->ReleaseBefore(position);
}

void TTable::EndWalk(std::optional<EDBEngineError> unread) {
  if (!Active()) return;
  fresh_ = false;
  // cursor_ itself is not moved. Next and TField::value test unread_ and eof_ before they use it,
  // so these flags alone put the table at its end or on the bad record.
  eof_ = !unread;
  unread_ = std::move(unread);
}

bool RecordRun::Next() {
  try {
    on_record_ = cursor_->Next();
  } catch (const engine::EngineError& e) {
    // After a failure there is no current record, so value gives null instead of asking the
    // cursor.
    on_record_ = false;
    throw ToDBEngineError(e);
  }
  return on_record_;
}

Value RecordRun::value(const TField& field) {
  if (!on_record_) return Value::Null();
  try {
    // Only the column number is taken from the field; the table's own eof_ and unread_ play no
    // part in a run.
    return cursor_->Get(field.column_);
  } catch (const engine::EngineError& e) {
    throw ToDBEngineError(e);
  }
}

}  // namespace table
