#include "engine/dbase/dbase_table.h"

#include <algorithm>

#include "base/case_fold.h"
#include "base/cp1251.h"
#include "base/full_path.h"
#include "engine/dbase/code_pages.h"
#include "engine/dbase/dbase_table_data.h"
#include "engine/dbase/dbf_header.h"
#include "engine/dbase/key_expression.h"
#include "engine/engine_error.h"
#include "engine/io/byte_source.h"

namespace engine::dbase {
namespace {

Column ColumnOf(const FieldDescriptor& f) {
  Column c;
  c.size = f.length;
  switch (f.decoding) {
    case Decoding::kCharacter:
    case Decoding::kVarChar: c.kind = ColumnKind::kText; break;
    case Decoding::kNumber:
      c.kind = ColumnKind::kFloat;
      c.scale = f.decimals;
      break;
    case Decoding::kDate: c.kind = ColumnKind::kDate; break;
    case Decoding::kLogical: c.kind = ColumnKind::kLogical; break;
    case Decoding::kMemo:
      c.kind = ColumnKind::kBlob;
      c.subtype = f.type == 'M'   ? BlobSubtype::kMemo
                  : f.type == 'G' ? BlobSubtype::kDBaseOle
                  : f.type == 'P' ? BlobSubtype::kGraphic
                                  : BlobSubtype::kBinary;
      break;
    case Decoding::kVarBinary: c.kind = ColumnKind::kVarBytes; break;
    case Decoding::kLevel7Int: c.kind = f.type == '+' ? ColumnKind::kAutoInc : ColumnKind::kInt32; break;
    case Decoding::kFoxInt:
      c.kind = (f.flags & 0x0C) == 0x0C ? ColumnKind::kAutoInc : ColumnKind::kInt32;
      break;
    case Decoding::kLevel7Double:
    case Decoding::kFoxDouble: c.kind = ColumnKind::kFloat; break;
    case Decoding::kFoxMoney: c.kind = ColumnKind::kMoney; break;
    case Decoding::kLevel7Timestamp:
    case Decoding::kFoxDateTime: c.kind = ColumnKind::kTimestamp; break;
    case Decoding::kNone: c.kind = ColumnKind::kUnsupported; break;
  }
  return c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return upper(x) == upper(y); });
}

// The same in Windows-1251, for names in other letters than Latin: FoxPro
// writes a Cyrillic field's key in small letters. A '?' stands for a letter
// without a Windows-1251 twin and so matches nothing.
bool SameNameIn1251(std::string_view a, std::string_view b) {
  auto lower = [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) return static_cast<unsigned char>(c + 0x20);
    return c == 0xA8 ? static_cast<unsigned char>(0xB8) : c;  // Ё
  };
  return a.find('?') == std::string_view::npos &&
         std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

// A converted key and a field name alike but for letter case: in UTF-8 by
// Unicode's folding, in Windows-1251 as SameNameIn1251.
bool SameConvertedName(std::string_view a, std::string_view b, base::TextEncoding encoding) {
  if (encoding == base::TextEncoding::kWindows1251) return SameNameIn1251(a, b);
  return a.find('?') == std::string_view::npos && base::FoldCase(a, encoding) == base::FoldCase(b, encoding);
}

// The column that `raw` (a name in the table's code page) names, letter case
// ignored as SameNameIgnoringCase and SameConvertedName ignore it.
std::optional<std::size_t> ColumnNamed(std::string_view raw, const TableData& t) {
  const std::string converted = t.converter.Convert(raw);
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    if (SameNameIgnoringCase(raw, t.header.fields[t.field_of_column[c]].raw_name) ||
        SameConvertedName(converted, t.columns[c].name, t.converter.target())) {
      return c;
    }
  }
  return std::nullopt;
}

// A tag is a field index when its key, without an `alias->` prefix, names one
// field; anything else, and any tag with a FOR condition, is an expression.
IndexDescription Describe(const TagInfo& tag, const TableData& t) {
  IndexDescription d;
  d.name = t.converter.Convert(tag.raw_name);
  d.options.unique = tag.unique;
  d.options.descending = tag.descending;
  d.options.filtered = tag.filtered;
  std::string_view key = tag.raw_key;
  if (const auto arrow = key.find("->"); arrow != std::string_view::npos) key = key.substr(arrow + 2);
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  if (!tag.filtered) {
    if (const auto c = ColumnNamed(key, t)) {
      d.fields = t.columns[*c].name;
      return d;
    }
  }
  d.options.expression = true;
  d.expression = t.converter.Convert(tag.raw_key);
  return d;
}

// An index file that is missing or cannot be read leaves `trouble` saying so.
std::unique_ptr<IndexFile> OpenQuietly(const io::SiblingFiles& siblings, const char* extension,
                                       std::unique_ptr<IndexFile> (*open)(std::unique_ptr<io::ByteSource>),
                                       std::string& trouble) {
  std::string why;
  std::unique_ptr<IndexFile> index;
  try {
    auto file = siblings.Open(extension);
    if (!file) why = "is missing";
    if (file && !(index = open(std::move(file)))) why = "holds no tag list that can be read";
  } catch (const NotRegularFile&) {
    throw;
  } catch (const FileChanged&) {
    throw;
  } catch (const EngineError& e) {
    why = "cannot be read (" + OpenTrouble(e) + ")";
  }
  if (!index) {
    trouble = std::string("the production index (") + extension + ") " + why +
              ": the table is read without indexes";
  }
  return index;
}

// The production index opens with the table only when header byte 28 says so.
// A flagged index that is missing or whose tag list cannot be read leaves the
// table without indexes: the data stays readable.
std::unique_ptr<IndexFile> OpenProductionIndex(const DbfHeader& h, const io::SiblingFiles& siblings,
                                               bool foxpro, std::string& trouble) {
  if (!(h.table_flags & 0x01)) return nullptr;
  const bool fox = foxpro || h.version == 0xF5 || h.dialect == Dialect::kVisualFoxPro;
  // A .cdx stands in only for a missing .mdx, not for one that cannot be read.
  if (!fox && siblings.PathOf(".MDX")) return OpenQuietly(siblings, ".MDX", OpenMdx, trouble);
  if (!fox && !siblings.PathOf(".CDX")) return OpenQuietly(siblings, ".MDX", OpenMdx, trouble);
  return OpenQuietly(siblings, ".CDX", OpenCdx, trouble);
}

// The stand-alone index file the user named, checked against the table: one
// whose key names a field the table lacks was made for another table.
std::unique_ptr<IndexFile> OpenStandalone(const std::string& path, const TableData& t) {
  bool known = false;
  std::unique_ptr<IndexFile> index = OpenStandaloneIndex(io::MapFile(path, false), known);
  if (!known) throw MakeError(status::kForeignIndex, "Foreign index file format.", "File", path);
  if (!index) throw MakeError(status::kCorruptIndex, "Corrupt index.", "File", path);
  for (const std::string_view name : FieldNamesIn(index->tags()[0].raw_key)) {
    if (!ColumnNamed(name, t))
      throw MakeError(status::kForeignIndex, "Foreign index file format.", "File", path);
  }
  return index;
}

// The file name of `path`, in Windows-1251, to name its index by.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return base::Utf8ToCp1251(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Whether `order` names a record of the table twice. A tag that does so is
// out of date whatever its count: its walk would repeat that record.
bool RepeatsARecord(const std::vector<uint32_t>& order, uint64_t records) {
  std::vector<bool> seen(records + 1, false);
  for (const uint32_t r : order) {
    if (r == 0 || r > records) continue;
    if (seen[r]) return true;
    seen[r] = true;
  }
  return false;
}

class DbaseTable : public TableSource {
 public:
  explicit DbaseTable(std::shared_ptr<TableData> t) : t_(std::move(t)), walks_(t_->indexes.size()) {}

  const std::vector<Column>& columns() const override { return t_->columns; }
  const std::vector<IndexDescription>& indexes() const override { return t_->indexes; }

  // With a stand-alone index file the table is read in its order.
  std::unique_ptr<Cursor> OpenCursor(std::optional<std::size_t> index) override {
    if (!index && t_->standalone) index = t_->indexes.size() - 1;
    if (!index) return MakeDbaseCursor(t_, nullptr);
    if (*index >= t_->indexes.size()) {
      throw MakeError(status::kNoSuchIndex, "Index does not exist.", "Table", t_->path());
    }
    if (!walks_[*index]) walks_[*index] = Walked(*index);
    return MakeDbaseCursor(t_, walks_[*index]);
  }

  std::optional<int64_t> exact_count() override {
    if (!exact_) {
      int64_t live = 0;
      for (uint64_t n = 0; n < t_->header.records; ++n) live += t_->Deleted(n) ? 0 : 1;
      t_->CheckUnchanged();
      exact_ = live;
    }
    return exact_;
  }

  std::optional<int64_t> plain_count() override { return static_cast<int64_t>(t_->header.records); }

  std::vector<std::string> warnings() const override {
    std::vector<std::string> all = t_->warnings;
    if (t_->memo_unread.load(std::memory_order_relaxed)) {
      all.push_back("the memo file " + base::Utf8ToCp1251(io::FileNameOf(t_->memo.path())) +
                    " holds memos that run past its end: they show as \"(MEMO)\"");
    }
    return all;
  }
  TextCodePage text_code_page() const override { return t_->code_page; }

 private:
  // The records of index `index` in its order, deleted ones among them, once
  // its entries are found to cover the table.
  std::shared_ptr<const std::vector<uint32_t>> Walked(std::size_t index) const {
    const bool standalone = t_->standalone && index == t_->indexes.size() - 1;
    const IndexFile& file = standalone ? *t_->standalone : *t_->index_file;
    const std::size_t tag_number = standalone ? 0 : index;
    const TagInfo& tag = file.tags()[tag_number];
    const auto fail = [&](uint16_t status, const char* text) {
      return MakeError(status, text, "File", file.path());
    };
    std::vector<uint32_t> order;
    try {
      order = file.Walk(tag_number);
    } catch (const DamagedIndex&) {
      throw fail(status::kCorruptIndex, "Corrupt index.");
    }
    const uint64_t records = t_->header.records;
    const auto outside = [records](uint32_t r) { return r == 0 || r > records; };
    // A file the user named that leads past the table was made for another.
    if (standalone && std::any_of(order.begin(), order.end(), outside)) {
      throw fail(status::kCorruptIndex, "Corrupt index.");
    }
    // A tag that no longer covers the table would drop or repeat records.
    const bool miscounted = tag.filtered ? false
                            : tag.unique ? order.size() > records
                                         : order.size() != records;
    if (miscounted || RepeatsARecord(order, records))
      throw fail(status::kIndexOutOfDate, "Index is out of date.");
    std::erase_if(order, outside);
    return std::make_shared<const std::vector<uint32_t>>(std::move(order));
  }

  std::shared_ptr<TableData> t_;
  std::optional<int64_t> exact_;
  // Each tag is walked once; its record order serves every later cursor.
  std::vector<std::shared_ptr<const std::vector<uint32_t>>> walks_;
};

}  // namespace

std::unique_ptr<TableSource> OpenDbaseTable(std::unique_ptr<io::ByteSource> data,
                                            std::unique_ptr<io::SiblingFiles> siblings, bool foxpro,
                                            const OpenOptions& options) {
  const bytes::ByteView view(data->bytes());
  DbfHeader header;
  try {
    header = ReadDbfHeader(view, data->path());
  } catch (const bytes::OutOfRange&) {
    throw MakeError(status::kCorruptHeader, "Corrupt table/index header.", "Table", data->path());
  }
  io::ThrowIfChanged(data.get(), "Table");
  std::vector<std::string> warnings;
  if (header.header_records > header.records) {
    warnings.push_back("the header counts " + std::to_string(header.header_records) +
                       " records but the file holds " + std::to_string(header.records) +
                       "; only those are read");
  }
  std::string memo_trouble;
  MemoFile memo = OpenMemoFile(header.version, *siblings, memo_trouble);
  const bool has_memos = std::any_of(header.fields.begin(), header.fields.end(),
                                     [](const FieldDescriptor& f) { return f.decoding == Decoding::kMemo; });
  if (has_memos && !memo_trouble.empty()) warnings.push_back(memo_trouble);
  auto t = std::make_shared<TableData>(std::move(data), std::move(header), std::move(memo));
  t->code_page = ChosenCodePage(options, TableCodePage(t->header.language_driver, *siblings));
  t->converter = base::CodePageConverter(t->code_page.code_page, options.text_encoding);
  t->binary_converter = base::CodePageConverter(0, options.text_encoding);
  t->memo_texts = options.memo_texts;
  t->blob_bytes = options.blob_bytes;
  for (std::size_t i = 0; i < t->header.fields.size(); ++i) {
    if (static_cast<int>(i) == t->header.null_flags_field) continue;
    Column c = ColumnOf(t->header.fields[i]);
    c.name = t->converter.Convert(t->header.fields[i].raw_name);
    t->columns.push_back(std::move(c));
    t->field_of_column.push_back(i);
  }
  std::string index_trouble;
  t->index_file = OpenProductionIndex(t->header, *siblings, foxpro, index_trouble);
  if (!index_trouble.empty()) warnings.push_back(index_trouble);
  t->warnings = std::move(warnings);
  if (t->index_file) {
    for (const TagInfo& tag : t->index_file->tags()) t->indexes.push_back(Describe(tag, *t));
  }
  if (!options.index_file.empty()) {
    const std::string path = base::FullPath(options.index_file);
    t->standalone = OpenStandalone(path, *t);
    IndexDescription d = Describe(t->standalone->tags()[0], *t);
    d.name = FileNameOf(path);
    if (t->standalone->tags()[0].filtered) {
      t->warnings.push_back("the index file " + d.name +
                            " has a FOR condition: only the records it holds are read");
    }
    t->indexes.push_back(std::move(d));
  }
  return std::make_unique<DbaseTable>(std::move(t));
}

}  // namespace engine::dbase
