/*
 * Opens a Paradox table and serves its records in primary-key, chain or secondary-index order.
 * Opening parses the header, checks the password, walks the block chain, describes the columns,
 * then attaches the blob file and the indexes. What it gathers lands in one TableData, which
 * becomes const once the table object takes it and is shared with the cursors. An index is known
 * to callers by its place in indexes(), so the order in which the list is filled matters.
 */
#include "engine/paradox/paradox_table.h"

#include <algorithm>

#include "engine/engine_error.h"
#include "engine/paradox/px_cipher.h"
#include "engine/paradox/px_cursor.h"
#include "engine/paradox/px_errors.h"
#include "engine/paradox/px_header.h"
#include "engine/paradox/px_secondary.h"
#include "engine/paradox/px_table_data.h"

namespace engine::paradox {
namespace {

class ParadoxTable : public TableSource {
 public:
  ParadoxTable(std::shared_ptr<const TableData> data, std::vector<IndexDescription> indexes,
               std::vector<SecondaryIndex> secondary, bool has_primary)
      : data_(std::move(data)),
        indexes_(std::move(indexes)),
        secondary_(std::move(secondary)),
        has_primary_(has_primary) {}

  const std::vector<Column>& columns() const override { return data_->columns; }
  const std::vector<IndexDescription>& indexes() const override { return indexes_; }

  std::unique_ptr<Cursor> OpenCursor(std::optional<std::size_t> index) override {
    // The chain of a keyed table is already in primary-key order.
    if (!index || (has_primary_ && *index == 0)) return std::make_unique<ChainCursor>(data_);
    // The primary index, when there is one, takes place 0 and shifts the rest: index 2 is then
    // secondary_[1], but secondary_[2] in a table without a primary.
    const std::size_t s = *index - (has_primary_ ? 1 : 0);
    if (s >= secondary_.size()) {
      throw MakeError(status::kNoSuchIndex, "Index does not exist.", "Table", data_->path);
    }
    // The order is asked for on each opening and handed to the cursor, not kept here. It uses
    // whatever threads LendThreads has supplied by then.
    return std::make_unique<OrderCursor>(
        data_, std::make_shared<const std::vector<uint32_t>>(secondary_[s].Order(*data_, parallel_)));
  }

  void LendThreads(ParallelFor parallel) override { parallel_ = std::move(parallel); }

  // The records the cursor delivers; unknown when the chain is damaged.
  std::optional<int64_t> exact_count() override {
    if (data_->chain.broken) return std::nullopt;
    return static_cast<int64_t>(data_->chain.records);
  }
  // The header's count, capped by the records the file's blocks could hold, so a
  // damaged count never sizes anything beyond the file.
  std::optional<int64_t> plain_count() override {
    const Header& h = data_->header;
    const uint64_t size = data_->file.size();
    // Keeps the divisions below from dividing by zero and the subtractions from wrapping around.
    if (h.record_size == 0 || h.block_size <= 6 || size <= h.header_size) return int64_t{0};
    const uint64_t blocks = (size - h.header_size + h.block_size - 1) / h.block_size;
    // Six bytes of each block are its head. With a 2048-byte header, 2048-byte blocks and 100-byte
    // records, a 7000-byte file has 3 blocks (the last one cut) of 20 records, so a header that
    // claims 1000 is capped at 60.
    const uint64_t capacity = blocks * ((h.block_size - 6) / h.record_size);
    return static_cast<int64_t>(std::min<uint64_t>(h.records, capacity));
  }

  std::vector<std::string> warnings() const override { return data_->warnings; }
  TextCodePage text_code_page() const override { return data_->code_page; }

 private:
  std::shared_ptr<const TableData> data_;
  std::vector<IndexDescription> indexes_;
  std::vector<SecondaryIndex> secondary_;
  bool has_primary_;
  ParallelFor parallel_;  // for building the secondary indexes' orders
};

// An encrypted table opens only with the password whose check value its
// header holds. The password's bytes stay in the caller's buffer; only that
// value is made of them.
void CheckPassword(const Header& header, const OpenOptions& options, const std::string& path) {
  // No password and a wrong one get different statuses, so a caller can tell asking for the first
  // time from asking again.
  if (!options.password) {
    throw MakeError(status::kPasswordRequired, "Insufficient table rights for operation. Password required.",
                    "Table", path);
  }
  // The length is tested first, so no checksum is made of a password that is too long.
  if (options.password->too_long() || PasswordChecksum(options.password->bytes()) != header.key) {
    throw MakeError(status::kInvalidPassword, "Invalid password given.", "Table", path);
  }
}

}  // namespace

std::unique_ptr<TableSource> OpenParadoxTable(std::unique_ptr<io::ByteSource> data,
                                              std::unique_ptr<io::SiblingFiles> siblings,
                                              const OpenOptions& options) {
  const std::string path = data->path();
  // Moving `data` into the table below moves only the pointer, not the source object, so this view
  // stays valid for as long as the table holds the source.
  const bytes::ByteView file(data->bytes());
  Header header = ParseHeader(file, path, FileRole::kTable);
  // A file that is neither keyed nor an unkeyed table is of some other kind, and is refused before
  // its blocks are read.
  if (!header.keyed() && header.file_type != file_type::kUnkeyedTable)
    throw CorruptHeader(path, FileRole::kTable);
  if (header.encrypted()) CheckPassword(header, options, path);

  // Records where the code page came from; a page named in the options overrides it and is marked
  // as kOption instead.
  const CodePageSource source =
      header.version >= kFirstLevel4Version ? CodePageSource::kParadoxHeader : CodePageSource::kSortOrder;
  auto table = std::make_shared<TableData>(ChosenCodePage(options, {header.code_page, source}), options);
  table->source = std::move(data);
  table->file = file;
  table->path = path;
  // `header` is moved from here, so later steps must read `h` or table->header.
  table->header = std::move(header);
  const Header& h = table->header;
  // Must be set before the walk, which reads block heads through it. A plain table leaves it
  // empty, and WalkChain gets a null pointer.
  if (h.encrypted()) table->cipher = Cipher::ForBlocks(h.key, h.header_size, h.block_size);
  table->chain = WalkChain(table->file, h, table->source.get(), table->cipher ? &*table->cipher : nullptr);
  // A mapped file that shrinks while being read shows zeros, and in a plain table a zero link
  // looks like the chain's proper end. The walk alone would not notice, so this check comes before
  // the chain is relied on.
  io::ThrowIfChanged(table->source.get(), "Table");
  table->columns.reserve(table->header.fields.size());
  for (const FieldSpec& f : table->header.fields) {
    table->columns.push_back(ColumnOf(f, table->converter.Convert(f.name)));
  }
  if (siblings) {
    // A missing or unreadable .mb never stops the table: blobs then tell "holds
    // data" from their pointers alone.
    std::string why = "is missing";
    try {
      table->mb_source = siblings->Open(".MB");
    } catch (const NotRegularFile&) {
      // This one error about the .MB does reach the caller; the handler below turns any other
      // EngineError into the reason given in the warning.
      throw;
    } catch (const EngineError& e) {
      table->mb_source = nullptr;
      why = "cannot be read (" + OpenTrouble(e) + ")";
    }
    if (table->mb_source) table->mb.emplace(bytes::ByteView(table->mb_source->bytes()), h.key);
    // Only memo texts need it: without them a blob's pointer tells enough.
    const bool has_memos = std::any_of(
        table->header.fields.begin(), table->header.fields.end(),
        [](const FieldSpec& f) { return f.type == field_type::kMemo || f.type == field_type::kFmtMemo; });
    if (!table->mb_source && table->memo_texts && has_memos) {
      table->warnings.push_back("the blob file (.MB) " + why +
                                ": memos not held in their records show as \"(MEMO)\"");
    }
  }

  std::vector<IndexDescription> indexes;
  // The same answer decides whether the primary is listed and how OpenCursor numbers the indexes;
  // the two must agree.
  const bool has_primary = table->header.keyed() && table->header.key_fields > 0;
  if (has_primary) {
    IndexDescription primary;
    // The key is the table's first key_fields columns, joined as in "Region;Number".
    for (uint16_t k = 0; k < table->header.key_fields; ++k) {
      if (k > 0) primary.fields += ';';
      primary.fields += table->columns[k].name;
    }
    primary.options.primary = true;
    primary.options.unique = true;
    indexes.push_back(std::move(primary));
  }
  std::vector<SecondaryIndex> secondary;
  if (siblings) secondary = SecondaryIndex::Find(*table, *siblings);
  table->CheckUnchanged();
  // Added in the order of `secondary`, after the primary, because OpenCursor turns a place in this
  // list back into a place in that one. It must also run before `secondary` is moved away.
  for (const SecondaryIndex& s : secondary) indexes.push_back(s.description());
  return std::make_unique<ParadoxTable>(std::move(table), std::move(indexes), std::move(secondary),
                                        has_primary);
}

}  // namespace engine::paradox
