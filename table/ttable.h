// The table component: opens one table through the engine, chooses the index
// that a sort field list names, walks the records and counts them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "engine/engine.h"
#include "engine/table_source.h"
#include "table/value.h"

namespace table {

// Errors the component raises itself; the message is "<component name>: <text>".
class EDatabaseError : public base::Exception {
 public:
  using base::Exception::Exception;
};

// Errors of the engine, without the prefix: the report's distinct texts.
class EDBEngineError : public base::Exception {
 public:
  EDBEngineError(uint16_t status, std::string message, std::vector<std::string> paths = {})
      : base::Exception(std::move(message), std::move(paths)), status_(status) {}
  uint16_t status() const { return status_; }

 private:
  uint16_t status_;
};

enum class FieldClass {
  TStringField,
  TSmallintField,
  TWordField,
  TIntegerField,
  TAutoIncField,
  TLargeintField,
  TFloatField,
  TCurrencyField,
  TBCDField,
  TBooleanField,
  TDateField,
  TTimeField,
  TDateTimeField,
  TBytesField,
  TVarBytesField,
  TMemoField,
  TGraphicField,
  TBlobField,
};

const char* FieldClassName(FieldClass c);

class TTable;
class RecordRun;

class TField {
 public:
  TField() = default;
  TField(std::string name, FieldClass field_class, engine::BlobSubtype subtype, int size)
      : name_(std::move(name)), class_(field_class), subtype_(subtype), size_(size) {}

  const std::string& FieldName() const { return name_; }
  FieldClass field_class() const { return class_; }
  engine::BlobSubtype blob_subtype() const { return subtype_; }
  int Size() const { return size_; }
  // The value in the current record; null once the table is past its last one.
  // Throws EDBEngineError when the engine cannot read it, EDatabaseError on a
  // closed table.
  Value value() const;

 private:
  friend class TTable;
  friend class RecordRun;
  TTable* table_ = nullptr;
  std::size_t column_ = 0;
  std::string name_;
  FieldClass class_ = FieldClass::TStringField;
  engine::BlobSubtype subtype_ = engine::BlobSubtype::kOther;
  int size_ = 0;
};

// The records at a run of places of a table's walk (TTable::Run), read on a
// thread of its own while other runs are read on theirs. A record the engine
// cannot deliver raises its error as the walk would have at it.
class RecordRun {
 public:
  explicit RecordRun(std::unique_ptr<engine::Cursor> cursor) : cursor_(std::move(cursor)) {}

  // Moves to the next record; false when the run has none left. Throws
  // EDBEngineError.
  bool Next();
  // The value of `field` (one of the run's table's fields) in the current
  // record; null past the run's end. Throws EDBEngineError.
  Value value(const TField& field);
  // The place after the current record in the whole walk.
  std::size_t Position() const { return cursor_->Position(); }

 private:
  std::unique_ptr<engine::Cursor> cursor_;
  bool on_record_ = false;
};

// Opens a table file of a kind; throws engine::EngineError. The component uses
// the engine's own unless a test hands it another source of tables.
using TableOpener = std::function<engine::OpenedTable(const std::string& path, engine::TableKind kind)>;

class TTable {
 public:
  explicit TTable(std::string name = "Table1");
  TTable(std::string name, TableOpener opener);
  ~TTable();
  // Fields point back at their table.
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;

  const std::string& Name() const { return name_; }

  // The file opened; changes only when the new path differs.
  const std::string& TableName() const { return table_name_; }
  void SetTableName(const std::string& path);
  // Threads the orders of indexes may be built on, from now until the
  // next call (an empty one: the calling thread alone); the caller keeps them
  // alive as long.
  void LendThreads(engine::ParallelFor parallel);
  // What the next openings are told beyond the path (the command line's
  // choices); the defaults are the window's. Its text encoding is that of the
  // field names, the index descriptions, the texts of values and the sort
  // field list.
  const engine::OpenOptions& OpenOptions() const { return open_options_; }
  void SetOpenOptions(const engine::OpenOptions& options) { open_options_ = options; }
  // The files of the table that TableName names, as the engine finds them: the
  // table file, then its memo, index, blob and schema files. A page must never
  // replace any of them. An open table names those its opening found.
  std::vector<std::string> TableFiles() const;

  // The sort field list in force; setting it on an open table chooses the index
  // and switches to it, on a closed one it is kept for the next Open.
  const std::string& IndexFieldNames() const { return index_field_names_; }
  void SetIndexFieldNames(const std::string& list);

  // An index chosen by its name (IndexName), which every Open that follows
  // reads the table in; unlike the sort field list it outlives Close, as the
  // open options do. Empty for none. An Open that finds no index of the name
  // fails, naming the names the table has.
  const std::string& IndexName() const { return index_name_; }
  void SetIndexName(const std::string& name) { index_name_ = name; }

  void Open();
  // Closing also forgets the sort field list, so no list outlives the opening it
  // was applied to: a list the next table lacks must not make its opening fail.
  void Close();
  bool Active() const { return source_ != nullptr; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index);
  // The open table's indexes in the engine's order; empty when closed.
  const std::vector<engine::IndexDescription>& IndexDefs() const;
  // What the engine found amiss in the open table's files but read with care
  // (a record count larger than the file, a missing memo file or production
  // index, a memo a walk could not read), each a lower-case clause in
  // Windows-1251; empty when closed.
  std::vector<std::string> Warnings() const;
  // The code page the open table's texts are read with, and where it came from.
  engine::TextCodePage TextCodePage() const;

  // A record the engine cannot deliver raises its error here, in Next and in
  // every field's value, and leaves the table open on it; Open and
  // SetIndexFieldNames leave the raising of a first such record to the walk.
  void First();
  // True while the table stands on the first record of the order it fetched
  // last (by Open, SetIndexFieldNames or First), has read it and has not moved
  // since: a walk that starts at once may skip First(), which fetches the order
  // again, a sort of the whole table for some indexes.
  bool AtFetchedFirst() const { return fresh_; }
  bool Eof() const { return eof_; }
  void Next();

  // The walk of the order in force as places (record numbers, places in an
  // index's order), for cutting it into runs read on several threads at once:
  // how many there are, 0 when the walk cannot be cut or the table is closed.
  std::size_t Positions() const;
  // The place after the current record in the walk's places; 0 when the walk
  // has none (Positions() == 0).
  std::size_t Position() const;
  // The places [begin, end) of the walk. Callable from any thread while the
  // table stays open and nothing else uses it.
  RecordRun Run(std::size_t begin, std::size_t end) const;
  // No run reads the records before place `position` again. Callable from
  // any thread while runs are read, one call at a time.
  void ReleaseBefore(std::size_t position);
  // A walk made of runs has ended: the table stands after its last record,
  // or on the record that could not be read, raising `unread` again.
  void EndWalk(std::optional<EDBEngineError> unread);

  // Records in the whole table: exact count, else plain count, else -1. Raises
  // "Cannot perform this operation on a closed dataset" on a closed table, and
  // the engine's error when a file of the table changed while being counted.
  int32_t RecordCount();
  // The count the table's header gives (a dBASE one counts deleted records
  // too), without reading any record; nullopt when there is none. Throws like
  // RecordCount.
  std::optional<int64_t> HeaderRecordCount();

 private:
  friend class TField;
  void Release();
  void BuildFields();
  std::size_t ChooseIndexOrFail(const std::string& list) const;
  std::size_t IndexNamedOrFail(const std::string& name) const;
  struct FirstFetch {
    std::unique_ptr<engine::Cursor> cursor;
    bool eof = true;
    std::optional<EDBEngineError> unread;
  };
  FirstFetch CursorOnFirst(std::optional<std::size_t> index);
  void StandOn(FirstFetch fetch);
  [[noreturn]] void FailClosed() const;

  std::string name_;
  TableOpener opener_;
  std::string table_name_;
  std::string index_field_names_;
  std::string index_name_;
  engine::OpenOptions open_options_;
  engine::ParallelFor parallel_;
  base::TextEncoding encoding_ = base::TextEncoding::kWindows1251;  // the open table's texts
  engine::Engine engine_;
  std::unique_ptr<engine::TableSource> source_;
  std::vector<std::string> files_;  // the open table's
  std::unique_ptr<engine::Cursor> cursor_;
  std::optional<std::size_t> index_;
  std::vector<TField> fields_;
  bool eof_ = true;
  bool fresh_ = false;
  // The record the table stands on could not be read: moving on or reading a
  // value raises this again, and First fetches afresh.
  std::optional<EDBEngineError> unread_;
};

}  // namespace table
