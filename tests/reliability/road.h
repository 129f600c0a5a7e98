// The whole road a table takes in the window, run in this process: open it,
// walk it in its default order and in every index order its description lists,
// form every display text and compose the page. Also the small sound tables
// that the damage cases start from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/exception.h"
#include "page/generate_command.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_dialog.h"

namespace reliability {

using Bytes = std::vector<unsigned char>;

// The first lines of the engine's messages for damaged files, as a user reads them.
namespace messages {
inline constexpr const char* kHeader = "Corrupt table/index header.";
inline constexpr const char* kFile = "Corrupt file - other than header.";
inline constexpr const char* kIndex = "Corrupt index.";
inline constexpr const char* kStale = "Index is out of date.";
}  // namespace messages

// A table and its companions, by file name; `table` names the one to open.
struct TableFiles {
  std::string table;
  std::map<std::string, Bytes> files;
};

class DefaultRegional : public ports::RegionalSettingsSource {
 public:
  ports::RegionalSettings Read() const override { return {}; }
};

struct RoadResult {
  std::string failure;  // the first message a user would read, empty when every page was made
  std::size_t pages = 0;
  std::size_t page_bytes = 0;
};

// One generate command per order: the default one, then every index whose
// fields a sort field list can name. Stops at the first failure.
inline RoadResult RunRoad(const std::string& path) {
  RoadResult result;
  table::TTable table("Table1");
  testing_support::ScriptedDialog open_dialog;
  testing_support::ScriptedDialog save_dialog;
  DefaultRegional regional;
  page::GenerateComponents components{table, open_dialog, save_dialog, regional};
  const auto generate = [&](const std::string& sort) {
    page::EditTexts edits;
    edits[page::kSortEdit] = sort;
    open_dialog.Answer(path);
    save_dialog.Answer("page.html");
    page::GenerateWith(components, edits, [&](const page::PageLines& lines, const std::string&) {
      ++result.pages;
      result.page_bytes += lines.bytes().size();
    });
  };
  try {
    generate("");
    std::vector<std::string> lists;
    for (const auto& index : table.IndexDefs()) {
      if (!index.options.descending && !index.options.expression && !index.fields.empty()) {
        lists.push_back(index.fields);
      }
    }
    for (const auto& list : lists) generate(list);
  } catch (const base::EAbort&) {
    result.failure = "(abort)";
  } catch (const base::Exception& e) {
    result.failure = e.message().empty() ? "(empty message)" : e.message();
  } catch (const std::exception& e) {
    // Not an error of ours: no file named, a text the user cannot act on.
    result.failure = std::string("(not an engine error) ") + e.what();
  }
  return result;
}

// One to four of: a byte changed, a little-endian number made extreme, a run of
// bytes copied from elsewhere in the file, the file cut.
inline void Mutate(Bytes& b, std::mt19937& rng) {
  const auto pick = [&](std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  // Half the places fall in the first 512 bytes, where the headers are.
  const auto place = [&](std::size_t n) {
    return pick(2) == 0 ? pick(std::min<std::size_t>(n, 512)) : pick(n);
  };
  const std::size_t steps = 1 + pick(4);
  for (std::size_t s = 0; s < steps && !b.empty(); ++s) {
    switch (pick(4)) {
      case 0: b[place(b.size())] = static_cast<unsigned char>(pick(256)); break;
      case 1: {
        static const uint32_t extremes[] = {0, 1, 0x7F, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
        const uint32_t v = extremes[pick(std::size(extremes))];
        const std::size_t at = place(b.size());
        for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
          b[at + i] = static_cast<unsigned char>(v >> (8 * i));
        break;
      }
      case 2: {
        const std::size_t from = pick(b.size());
        const std::size_t to = place(b.size());
        const std::size_t n = std::min({pick(64) + 1, b.size() - from, b.size() - to});
        std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(from), n,
                    b.begin() + static_cast<std::ptrdiff_t>(to));
        break;
      }
      default: b.resize(pick(b.size())); break;
    }
  }
}

inline std::string FirstLine(const std::string& message) {
  return message.substr(0, message.find_first_of("\r\n"));
}

inline void WriteAll(const testing_support::ScratchDir& dir, const TableFiles& t) {
  for (const auto& [name, bytes] : t.files) dir.Write(name, bytes);
}

// dBASE IV with a memo and a production index on NAME (records 2, 1, 3); the
// index has an inner root over two leaves so that its pages can point anywhere.
inline TableFiles DbaseFixture() {
  using testing_support::MemoBuilder;
  MemoBuilder memo(MemoBuilder::Layout::kDbt4, 512);
  const uint32_t first = memo.Add("first note");
  const uint32_t third = memo.Add("third note");
  const auto pointer = [](uint32_t block) {
    std::string text = std::to_string(block);
    return std::string(10 - text.size(), ' ') + text;
  };
  testing_support::DbfBuilder dbf(0x8B, {{"NAME", 'C', 8}, {"QTY", 'N', 5, 1}, {"NOTE", 'M', 10}});
  dbf.TableFlags(0x01).Language(0x57);
  dbf.Record({"bob", " 12.5", pointer(first)})
      .Record({"ann", "  3.0", ""})
      .Record({"cyd", " -1.0", pointer(third)});
  return {"t.dbf",
          {{"t.dbf", dbf.Build()},
           {"t.dbt", memo.Build()},
           {"t.mdx", testing_support::BuildMdx({{"NAME", "NAME", {2, 1, 3}}}, 2)}}};
}

// FoxPro 2 with an .fpt memo and a structural .cdx on NAME, two leaves.
inline TableFiles FoxFixture() {
  using testing_support::MemoBuilder;
  MemoBuilder memo(MemoBuilder::Layout::kFpt, 64);
  const uint32_t first = memo.Add("fox note");
  std::string ptr = std::to_string(first);
  ptr = std::string(10 - ptr.size(), ' ') + ptr;
  testing_support::DbfBuilder dbf(0xF5, {{"NAME", 'C', 8}, {"NOTE", 'M', 10}});
  dbf.TableFlags(0x01).Language(0x03);
  dbf.Record({"bob", ptr}).Record({"ann", ""}).Record({"cyd", ""});
  return {"f.dbf",
          {{"f.dbf", dbf.Build()},
           {"f.fpt", memo.Build()},
           {"f.cdx", testing_support::BuildCdx({{"NAME", "NAME", {2, 1, 3}}}, 2)}}};
}

// Paradox 7, keyed on Code, two records to a block (three blocks), a memo in
// the .MB and a non-maintained secondary index on Name in T.X02.
inline TableFiles ParadoxFixture() {
  namespace px = testing_support::px;
  px::MbBuilder mb;
  const uint32_t note = mb.AddSingle("a long note");
  const char* names[] = {"eve", "bob", "dan", "ann", "cyd"};
  px::FileSpec s;
  s.file_type = 0;
  s.key_fields = 1;
  s.fields = {{0x04, 4, "Code"}, {0x01, 10, "Name"}, {0x0C, 11, "Note"}};
  for (int code = 1; code <= 5; ++code) {
    const px::Bytes memo = code == 2 ? px::BlobField(11, "a", note, 11) : px::Blank(11);
    s.records.push_back(px::Record({px::Long(code), px::Alpha(names[code - 1], 10), memo}));
  }
  s.records_per_block = 2;

  // Entries in name order: key, Tup No, Blk Num, Tup Offset.
  px::FileSpec x;
  x.file_type = 3;
  x.fields = {{0x01, 10, "Name"}, {0x04, 4, "Tup No"}, {0x03, 2, "Blk Num"}, {0x03, 2, "Tup Offset"}};
  x.key_fields = 3;
  x.field_numbers = {2, 2, 3, 4};
  x.first_indexed_field = 2;
  x.records_per_block = 2;
  for (int code : {4, 2, 5, 3, 1}) {
    const auto block = static_cast<int16_t>((code - 1) / 2 + 1);
    const auto offset = static_cast<int16_t>((code - 1) % 2 * 25);
    x.records.push_back(
        px::Record({px::Alpha(names[code - 1], 10), px::Long(code), px::Short(block), px::Short(offset)}));
  }
  return {"T.DB", {{"T.DB", px::Build(s)}, {"T.MB", mb.bytes()}, {"T.X02", px::Build(x)}}};
}

}  // namespace reliability
