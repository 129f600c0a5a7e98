// The one interface every table reader implements (dBASE family, Paradox, text
// tables). The table component above sees tables only through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"

namespace engine {

// The kind of a column, one per field class of the table component.
enum class ColumnKind : uint8_t {
  kText,         // Text
  kInt16,        // 16-bit signed integer
  kUInt16,       // 16-bit unsigned integer
  kInt32,        // 32-bit integer (an unsigned one is read as signed)
  kAutoInc,      // 32-bit integer of the auto-increment subtype
  kInt64,        // 64-bit integer
  kFloat,        // floating point
  kMoney,        // floating point of the money subtype
  kBcd,          // binary-coded decimal
  kLogical,      // Logical
  kDate,         // Date
  kTime,         // Time
  kTimestamp,    // date and time
  kBytes,        // bytes, fixed length
  kVarBytes,     // bytes, variable length
  kBlob,         // blob; see BlobSubtype
  kUnsupported,  // a stored type the engine does not present: the column gets no field
};

enum class BlobSubtype : uint8_t {
  kMemo,
  kHugeText,
  kGraphic,
  kBinary,
  kFmtMemo,
  kParadoxOle,
  kDBaseOle,
  kTypedBinary,
  kHugeBinary,
  kOther,
};

struct Column {
  std::string name;  // in the opening's text encoding, as the table names it
  ColumnKind kind = ColumnKind::kUnsupported;
  BlobSubtype subtype = BlobSubtype::kOther;  // for kBlob
  int size = 0;   // declared size: text width, bytes length, stored length of integers
  int scale = 0;  // decimals (BCD, numbers)
};

struct IndexOptions {
  bool primary = false;
  bool unique = false;
  bool descending = false;
  bool case_insensitive = false;
  bool expression = false;
  bool filtered = false;  // a FOR condition: the index holds only some records
};

struct IndexDescription {
  std::string name;    // in the opening's text encoding; empty for a Paradox primary index
  std::string fields;  // key field names joined by ";" (empty for an expression index)
  IndexOptions options;
  std::string expression;  // the key expression of an expression index
};

// Where the code page that a table's texts are read with comes from.
enum class CodePageSource : uint8_t {
  kNone,           // the reader tells none
  kLanguageByte,   // a dBASE header's language driver byte
  kCpgFile,        // the .cpg file beside a dBASE table whose language byte is 0
  kOption,         // named by the user for every table of the run
  kParadoxHeader,  // a Paradox 4.x+ header
  kSortOrder,      // a Paradox 3.x header's sort order
  kCharset,        // a text table's schema: its CHARSET
  kNoCharset,      // a text table's schema without CHARSET: the engine's default driver
};

struct TextCodePage {
  int code_page = 0;  // 0: none, the bytes pass as they are
  CodePageSource source = CodePageSource::kNone;
};

// A forward cursor over the live records, in one order. It starts before the
// first record.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Moves to the next record; false when there is none. Throws EngineError when a
  // record cannot be read, FileChanged when a file of the table was cut short
  // since the walk began (the last record delivered may then be wrong).
  virtual bool Next() = 0;
  // The value of column `column` (position in columns()) in the current record.
  // Texts stay valid until the cursor moves. A cursor is one walk's and is used
  // by one thread at a time; cursors of one table may walk on several threads. Throws EngineError when the
  // value cannot be read.
  virtual Value Get(std::size_t column) = 0;

  // Cutting the walk into runs that several threads walk at once. The walk
  // steps over positions known before it starts (record numbers, places in an
  // index's order), of which some may deliver no record (a deleted one).
  // Positions() == 0: this cursor cannot be cut.
  virtual std::size_t Positions() const { return 0; }
  // A cursor over positions [begin, end) of this walk. It shares the table's
  // bytes and the order, never this cursor's place or buffers, and may walk
  // on another thread while this one and other runs are used; it raises the
  // errors of its records as this walk would at them, and gives no memory
  // back (this walk's ReleaseBefore does). Callable from any thread.
  virtual std::unique_ptr<Cursor> Run(std::size_t begin, std::size_t end) const {
    (void)begin;
    (void)end;
    return nullptr;
  }
  // The position after the record the cursor stands on.
  virtual std::size_t Position() const { return 0; }
  // No run reads the records before `position` again: the bytes of the table
  // that only they need may be given back. Callable from any thread while
  // runs walk, one call at a time.
  virtual void ReleaseBefore(std::size_t position) { (void)position; }
};

// Runs task(i) for every i below `count`, several at once where it can, and
// returns when all have run; rethrows the first exception a task let out.
// Lent by a caller that has threads to spare, for building an index's order.
using ParallelFor = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

class TableSource {
 public:
  virtual ~TableSource() = default;
  virtual const std::vector<Column>& columns() const = 0;
  virtual const std::vector<IndexDescription>& indexes() const = 0;
  // A cursor in the default order (no index) or in the order of indexes()[index].
  // An index whose order cannot be read throws EngineError ("Corrupt index.", ...).
  virtual std::unique_ptr<Cursor> OpenCursor(std::optional<std::size_t> index) = 0;
  // The threads the orders that OpenCursor builds from now on may be built
  // on; an empty one: the calling thread's alone. The lender keeps them
  // until it lends others.
  virtual void LendThreads(ParallelFor parallel) { (void)parallel; }
  // The number of live records, when the engine can tell it.
  virtual std::optional<int64_t> exact_count() = 0;
  // The table's own record count (a dBASE header counts deleted records too).
  virtual std::optional<int64_t> plain_count() = 0;
  // What the opening, and the walks so far, found amiss but read with care,
  // each a lower-case clause in Windows-1251 ("the memo file (.DBT) is
  // missing: ..."): the table is read, yet a page of it may lack what its files
  // were meant to hold. Each is told once, however many records met it.
  virtual std::vector<std::string> warnings() const { return {}; }
  // The code page the table's texts are read with, and where it came from.
  virtual TextCodePage text_code_page() const { return {}; }
};

}  // namespace engine
