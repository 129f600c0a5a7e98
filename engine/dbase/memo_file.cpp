#include "engine/dbase/memo_file.h"

#include "engine/bytes/byte_view.h"
#include "engine/engine_error.h"

namespace engine::dbase {
namespace {

constexpr uint8_t kEndOfMemo = 0x1A;

// A memo file that cannot be read is treated like a missing one: the table
// stays readable and memos with a pointer count as holding data. `why` is
// left empty for a missing file.
std::unique_ptr<io::ByteSource> OpenQuietly(const io::SiblingFiles& siblings, const char* extension,
                                            std::string& why) {
  try {
    return siblings.Open(extension);
  } catch (const NotRegularFile&) {
    throw;
  } catch (const EngineError& e) {
    why = OpenTrouble(e);
    return nullptr;
  }
}

std::string MemoTrouble(const char* extension, const std::string& why) {
  return std::string("the memo file (") + extension + ") " +
         (why.empty() ? "is missing" : "cannot be read (" + why + ")") +
         ": memo fields that point at a block show as holding data";
}

MemoFile Opened(MemoLayout layout, const io::SiblingFiles& siblings, const char* extension,
                std::string& trouble) {
  std::string why;
  auto file = OpenQuietly(siblings, extension, why);
  if (!file) trouble = MemoTrouble(extension, why);
  return MemoFile(layout, std::move(file));
}

}  // namespace

MemoFile::MemoFile(MemoLayout layout, std::unique_ptr<io::ByteSource> file)
    : layout_(layout), file_(std::move(file)) {
  if (!file_) return;
  const bytes::ByteView view(file_->bytes());
  switch (layout_) {
    case MemoLayout::kDbt3:
      // dBASE III headers hold left-over memory past byte 4: the block size is
      // always 512.
      block_size_ = 512;
      break;
    case MemoLayout::kDbt4:
      block_size_ = view.Has(20, 2) ? view.U16LE(20) : 512;
      if (block_size_ == 0) block_size_ = 512;
      break;
    case MemoLayout::kFpt:
      block_size_ = view.Has(6, 2) ? view.U16BE(6) : 512;
      if (block_size_ == 0) block_size_ = 1;
      break;
  }
}

bool MemoFile::HoldsData(const MemoPointer& pointer) const {
  // Text that is not a block number points nowhere, memo file or not.
  if (pointer.kind != MemoPointer::Kind::kBlock) return false;
  if (!file_) return true;
  const bytes::ByteView view(file_->bytes());
  const uint64_t offset = bytes::Mul(pointer.block, block_size_);
  if (offset >= view.size()) return false;
  const auto at = static_cast<std::size_t>(offset);
  switch (layout_) {
    case MemoLayout::kDbt3: return view.U8(at) != kEndOfMemo;
    case MemoLayout::kDbt4:
      if (view.Has(at, 8) && view.U32LE(at) == 0x0008FFFFu) return view.U32LE(at + 4) > 8;
      // A block without the dBASE IV signature: some writers put III-style
      // memos behind a IV-style header.
      return view.U8(at) != kEndOfMemo;
    case MemoLayout::kFpt: return view.Has(at, 8) && view.U32BE(at + 4) > 0;
  }
  return false;
}

MemoBytes MemoFile::Read(const MemoPointer& pointer) const {
  if (pointer.kind != MemoPointer::Kind::kBlock) return {};
  if (!file_) return {MemoBytes::Kind::kUnread, {}};
  const bytes::ByteView view(file_->bytes());
  const uint64_t offset = bytes::Mul(pointer.block, block_size_);
  if (offset >= view.size()) return {};
  const auto at = static_cast<std::size_t>(offset);
  // Up to the end mark, or to the file's end when there is none.
  const auto to_end_mark = [&](std::size_t from) {
    std::string_view rest = view.Chars(from, view.size() - from);
    return MemoBytes{MemoBytes::Kind::kText, rest.substr(0, rest.find(static_cast<char>(kEndOfMemo)))};
  };
  // `length` bytes after the 8-byte block header, all inside the file.
  const auto stored = [&](uint32_t length, MemoBytes::Kind kind) {
    if (length == 0) return MemoBytes{};
    if (!view.Has(at + 8, length)) return MemoBytes{MemoBytes::Kind::kUnread, {}};
    return MemoBytes{kind, view.Chars(at + 8, static_cast<std::size_t>(length))};
  };
  switch (layout_) {
    case MemoLayout::kDbt3: return to_end_mark(at);
    case MemoLayout::kDbt4:
      if (view.Has(at, 8) && view.U32LE(at) == 0x0008FFFFu) {
        const uint32_t length = view.U32LE(at + 4);
        return length <= 8 ? MemoBytes{} : stored(length - 8, MemoBytes::Kind::kText);
      }
      return to_end_mark(at);
    case MemoLayout::kFpt: {
      if (!view.Has(at, 8)) return {};
      // Type 1 holds text; 0 (picture) and 2 (object) hold what no page shows.
      const bool text = view.U32BE(at) == 1;
      return stored(view.U32BE(at + 4), text ? MemoBytes::Kind::kText : MemoBytes::Kind::kOther);
    }
  }
  return {};
}

const std::string& MemoFile::path() const {
  static const std::string kNone;
  return file_ ? file_->path() : kNone;
}

MemoFile OpenMemoFile(uint8_t version, const io::SiblingFiles& siblings, std::string& trouble) {
  switch (version) {
    case 0xF5:
    case 0x30:
    case 0x31:
    case 0x32: return Opened(MemoLayout::kFpt, siblings, ".FPT", trouble);
    case 0x83: return Opened(MemoLayout::kDbt3, siblings, ".DBT", trouble);
    case 0x8B:
    case 0x8C:
    case 0xCB:
    case 0x7B: return Opened(MemoLayout::kDbt4, siblings, ".DBT", trouble);
    default: {
      std::string fpt_why;
      auto fpt = OpenQuietly(siblings, ".FPT", fpt_why);
      if (fpt) return MemoFile(MemoLayout::kFpt, std::move(fpt));
      MemoFile dbt = Opened(MemoLayout::kDbt4, siblings, ".DBT", trouble);
      // Without a .dbt, the .fpt that is there but cannot be read is the one to tell of.
      if (!dbt.present() && !fpt_why.empty()) trouble = MemoTrouble(".FPT", fpt_why);
      return dbt;
    }
  }
}

}  // namespace engine::dbase
