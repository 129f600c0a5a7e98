// Damaged tables of both formats, each down the whole road a user takes: the
// message the user reads (its first line, and the damaged file named by its
// full path), or the page when the damage is one the engine reads around. No
// case may allocate more than its files' size suggests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/reliability/road.h"
#include "tests/support/allocation_watch.h"

namespace {

using reliability::Bytes;
using reliability::FirstLine;
using reliability::RunRoad;
using reliability::TableFiles;
using testing_support::ScratchDir;

using namespace reliability::messages;

void Put16(Bytes& b, std::size_t at, uint32_t v) {
  b.at(at) = static_cast<unsigned char>(v);
  b.at(at + 1) = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
void Put32BE(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * (3 - i)));
}
void PutText(Bytes& b, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) b.at(at + i) = static_cast<unsigned char>(text[i]);
}

struct Case {
  const char* what;
  std::function<TableFiles()> fixture;
  std::function<void(TableFiles&)> damage;
  // The first line of the message; empty when every page must be made.
  std::string first_line;
  // The file the message names; empty when there is no message.
  std::string named;
  std::size_t pages = 0;  // pages made before the failure, or in all
};

TableFiles Dbase() { return reliability::DbaseFixture(); }
TableFiles Fox() { return reliability::FoxFixture(); }
TableFiles Paradox() { return reliability::ParadoxFixture(); }
// Level 7 (68-byte header, 48-byte descriptors) and Visual FoxPro (a 263-byte
// backlink after the terminator), no companions.
TableFiles Level7() {
  testing_support::DbfBuilder dbf(0x04, {{"NAME", 'C', 8}, {"N", 'I', 4}});
  dbf.Record({"ann", std::string("\x80\0\0\x01", 4)});
  return {"s.dbf", {{"s.dbf", dbf.Build()}}};
}
TableFiles Vfp() {
  testing_support::DbfBuilder dbf(0x30, {{"NAME", 'C', 8}, {"N", 'I', 4}});
  dbf.Record({"ann", std::string("\x01\0\0\0", 4)});
  return {"v.dbf", {{"v.dbf", dbf.Build()}}};
}

// Unkeyed Paradox, 300 one-field records: enough for the page to take its
// room from the table's count.
TableFiles ManyRecords() {
  namespace px = testing_support::px;
  px::FileSpec s;
  s.fields = {{0x04, 4, "Code"}};
  for (int code = 1; code <= 300; ++code) s.records.push_back(px::Long(code));
  return {"M.DB", {{"M.DB", px::Build(s)}}};
}

TableFiles ManyDbaseRecords() {
  testing_support::DbfBuilder dbf(0x03, {{"N", 'N', 4}});
  for (int i = 0; i < 300; ++i) dbf.Record({std::to_string(i)});
  return {"m.dbf", {{"m.dbf", dbf.Build()}}};
}

std::function<void(TableFiles&)> Cut(const std::string& file, std::size_t size) {
  return [file, size](TableFiles& t) { t.files.at(file).resize(size); };
}

// Offsets of the fixtures (tests/reliability/road.h):
// t.dbf: 32-byte header, 3 descriptors, terminator at 128, records of 24 bytes from 129.
// t.mdx: tag header at 2048; leaves at pages 6 and 8; inner root at page 10 (5120).
// f.cdx: tag header at 1024; leaves at 2048 and 2560; inner root at 3072.
// T.DB: header 2048 bytes, blocks of 1 KiB at 2048, 3072, 4096; records of 25 bytes.
// T.MB: header block, then the one blob's block at 4096.
// T.X02: header 2048 bytes, blocks at 2048, 3072, 4096.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // dBASE: the table file cut at each of its structures.
      {"dbf empty", Dbase, Cut("t.dbf", 0), kHeader, "t.dbf"},
      {"dbf inside the fixed header", Dbase, Cut("t.dbf", 31), kHeader, "t.dbf"},
      {"dbf after the fixed header", Dbase, Cut("t.dbf", 32), kHeader, "t.dbf"},
      {"dbf after the first descriptor", Dbase, Cut("t.dbf", 64), kHeader, "t.dbf"},
      {"dbf before the terminator", Dbase, Cut("t.dbf", 128), kHeader, "t.dbf"},
      // Fewer whole records than the header counts: the table reads what is
      // there, and the index that covers three records is out of date.
      {"dbf header alone", Dbase, Cut("t.dbf", 129), kStale, "t.mdx", 1},
      {"dbf inside the first record", Dbase, Cut("t.dbf", 141), kStale, "t.mdx", 1},
      {"dbf after the first record", Dbase, Cut("t.dbf", 153), kStale, "t.mdx", 1},
      {"dbf without its end mark", Dbase, Cut("t.dbf", 201), "", "", 2},
      {"level 7 inside its header", Level7, Cut("s.dbf", 50), kHeader, "s.dbf"},
      {"level 7 inside a descriptor", Level7, Cut("s.dbf", 68 + 48 + 20), kHeader, "s.dbf"},
      {"level 7 header alone", Level7, Cut("s.dbf", 68 + 2 * 48 + 1), "", "", 1},
      {"vfp inside the backlink", Vfp, Cut("v.dbf", 32 + 2 * 32 + 1 + 100), kHeader, "v.dbf"},
      {"vfp header alone", Vfp, Cut("v.dbf", 32 + 2 * 32 + 1 + 263), "", "", 1},
      // Header fields that disagree with each other or the file.
      {"dbf header length past the file", Dbase, [](TableFiles& t) { Put16(t.files.at("t.dbf"), 8, 0xFFF0); },
       kHeader, "t.dbf"},
      {"dbf header length inside the descriptors", Dbase,
       [](TableFiles& t) { Put16(t.files.at("t.dbf"), 8, 80); }, "", "", 2},
      {"dbf record length zero", Dbase, [](TableFiles& t) { Put16(t.files.at("t.dbf"), 10, 0); }, kHeader,
       "t.dbf"},
      {"dbf record length past the file", Dbase,
       [](TableFiles& t) { Put16(t.files.at("t.dbf"), 10, 0xFFFF); }, kStale, "t.mdx", 1},
      {"dbf record count far beyond the file", Dbase,
       [](TableFiles& t) { Put32(t.files.at("t.dbf"), 4, 0xFFFFFFFF); }, "", "", 2},
      {"dbf descriptors without a terminator", Dbase,
       [](TableFiles& t) { t.files.at("t.dbf").at(128) = 'X'; }, "", "", 2},
      {"dbf descriptors running into the records", Dbase,
       [](TableFiles& t) {
         Bytes& b = t.files.at("t.dbf");
         b.at(128) = 'X';
         Put16(b, 8, static_cast<uint32_t>(b.size()));
       },
       kStale, "t.mdx", 1},
      // A column of length zero gets no field; the others still show.
      {"dbf zero-length text field", Dbase, [](TableFiles& t) { t.files.at("t.dbf").at(32 + 16) = 0; }, "",
       "", 2},
      {"dbf zero-length number field", Dbase, [](TableFiles& t) { t.files.at("t.dbf").at(32 + 32 + 16) = 0; },
       "", "", 2},
      {"dbf language driver that maps to nothing", Dbase,
       [](TableFiles& t) { t.files.at("t.dbf").at(29) = 0xEE; }, "", "", 2},
      // Memo files.
      {"dbt empty", Dbase, Cut("t.dbt", 0), "", "", 2},
      {"dbt header alone", Dbase, Cut("t.dbt", 512), "", "", 2},
      {"dbt cut inside a block", Dbase, Cut("t.dbt", 520), "", "", 2},
      {"memo pointer past the dbt", Dbase,
       [](TableFiles& t) { PutText(t.files.at("t.dbf"), 129 + 14, "   9999999"); }, "", "", 2},
      {"dbt block length past the file", Dbase,
       [](TableFiles& t) { Put32(t.files.at("t.dbt"), 512 + 4, 0x7FFFFFFF); }, "", "", 2},
      {"fpt block size zero", Fox, [](TableFiles& t) { Put16(t.files.at("f.fpt"), 6, 0); }, "", "", 2},
      {"fpt block length past the file", Fox,
       [](TableFiles& t) { Put32BE(t.files.at("f.fpt"), 512 + 4, 0x7FFFFFFF); }, "", "", 2},
      {"memo pointer past the fpt", Fox,
       [](TableFiles& t) { PutText(t.files.at("f.dbf"), 97 + 1 + 8, "  99999999"); }, "", "", 2},
      // Index files: a tag list that cannot be read leaves no index; a damaged
      // tree fails when its order is asked for.
      {"mdx empty", Dbase, Cut("t.mdx", 0), "", "", 1},
      {"mdx header alone", Dbase, Cut("t.mdx", 512), "", "", 1},
      {"mdx without its tag's pages", Dbase, Cut("t.mdx", 3072), kIndex, "t.mdx", 1},
      {"mdx tag count beyond the tag table", Dbase,
       [](TableFiles& t) { Put16(t.files.at("t.mdx"), 28, 0xFFFF); }, "", "", 1},
      {"mdx root pointing at itself", Dbase, [](TableFiles& t) { Put32(t.files.at("t.mdx"), 5120 + 8, 10); },
       kIndex, "t.mdx", 1},
      // The tag header read as a node would hold four entries for three
      // records: the damage is told, not the count.
      {"mdx root pointing at its tag header", Dbase,
       [](TableFiles& t) { Put32(t.files.at("t.mdx"), 2048, 4); }, kIndex, "t.mdx", 1},
      {"mdx child outside the file", Dbase,
       [](TableFiles& t) { Put32(t.files.at("t.mdx"), 5120 + 24, 0xFFFFFF); }, kIndex, "t.mdx", 1},
      {"mdx leaf entry count past its page", Dbase,
       [](TableFiles& t) { Put32(t.files.at("t.mdx"), 3072, 0xFFFF); }, kIndex, "t.mdx", 1},
      {"cdx empty", Fox, Cut("f.cdx", 0), "", "", 1},
      {"cdx without its tag directory", Fox, Cut("f.cdx", 2048), "", "", 1},
      {"cdx leaf whose right sibling is itself", Fox,
       [](TableFiles& t) { Put32(t.files.at("f.cdx"), 2048 + 8, 2048); }, kIndex, "f.cdx", 1},
      {"cdx leaf whose right sibling is outside the file", Fox,
       [](TableFiles& t) { Put32(t.files.at("f.cdx"), 2048 + 8, 0x7FFFFF00); }, kIndex, "f.cdx", 1},
      {"cdx inner child pointing at itself", Fox,
       [](TableFiles& t) { Put32BE(t.files.at("f.cdx"), 3072 + 12 + 8 + 4, 3072); }, kIndex, "f.cdx", 1},
      {"cdx tag root outside the file", Fox,
       [](TableFiles& t) { Put32(t.files.at("f.cdx"), 1024, 0x7FFFFF00); }, kIndex, "f.cdx", 1},

      // Paradox: the table file cut at each of its structures.
      {"db empty", Paradox, Cut("T.DB", 0), kHeader, "T.DB"},
      {"db inside the fixed header", Paradox, Cut("T.DB", 0x57), kHeader, "T.DB"},
      {"db after the fixed header", Paradox, Cut("T.DB", 0x78), kHeader, "T.DB"},
      {"db inside the field names", Paradox, Cut("T.DB", 0x200), kHeader, "T.DB"},
      {"db inside the first block's header", Paradox, Cut("T.DB", 2051), kFile, "T.DB"},
      {"db after the first block", Paradox, Cut("T.DB", 3072), kFile, "T.DB"},
      {"db last block cut after its record", Paradox, Cut("T.DB", 4096 + 6 + 25), "", "", 3},
      // Header fields that disagree.
      {"db header size past the file", Paradox, [](TableFiles& t) { Put16(t.files.at("T.DB"), 2, 0xF800); },
       kHeader, "T.DB"},
      {"db record size not the fields' sum", Paradox, [](TableFiles& t) { Put16(t.files.at("T.DB"), 0, 24); },
       kHeader, "T.DB"},
      {"db record count far beyond the file", Paradox,
       [](TableFiles& t) { Put32(t.files.at("T.DB"), 6, 0x7FFFFFFF); }, "", "", 3},
      {"db block count far beyond the file", Paradox,
       [](TableFiles& t) { Put16(t.files.at("T.DB"), 0x0A, 0xFFFF); }, "", "", 3},
      // Block chains.
      {"db chain cycles back to the first block", Paradox,
       [](TableFiles& t) { Put16(t.files.at("T.DB"), 4096, 1); }, kFile, "T.DB"},
      {"db block links to itself", Paradox, [](TableFiles& t) { Put16(t.files.at("T.DB"), 2048, 1); }, kFile,
       "T.DB"},
      {"db block links outside the file", Paradox,
       [](TableFiles& t) { Put16(t.files.at("T.DB"), 3072, 999); }, kFile, "T.DB"},
      {"db first block outside the file", Paradox,
       [](TableFiles& t) { Put16(t.files.at("T.DB"), 0x0E, 999); }, kFile, "T.DB"},
      {"db block's record count past the block", Paradox,
       [](TableFiles& t) { Put16(t.files.at("T.DB"), 2048 + 4, 0x7F00); }, kFile, "T.DB"},
      {"db field name without its end", Paradox,
       [](TableFiles& t) {
         Bytes& b = t.files.at("T.DB");
         for (std::size_t i = 0x78; i < 2048; ++i) {
           if (b[i] == 0) b[i] = 'x';
         }
       },
       kHeader, "T.DB"},
      {"db zero-length field", Paradox, [](TableFiles& t) { t.files.at("T.DB").at(0x78 + 3) = 0; }, kHeader,
       "T.DB"},
      {"db code page that maps to nothing", Paradox,
       [](TableFiles& t) { Put16(t.files.at("T.DB"), 0x6A, 0x1234); }, "", "", 3},
      // The blob file.
      {"mb empty", Paradox, Cut("T.MB", 0), "", "", 3},
      {"mb header alone", Paradox, Cut("T.MB", 4096), "", "", 3},
      {"mb blob cut short", Paradox, Cut("T.MB", 4096 + 12), "", "", 3},
      {"blob pointer past the mb", Paradox,
       [](TableFiles& t) { Put32(t.files.at("T.DB"), 2048 + 6 + 25 + 14 + 1, 0x7FFFFFFF); }, "", "", 3},
      // The secondary index.
      {"x02 empty", Paradox, Cut("T.X02", 0), kIndex, "T.X02", 2},
      {"x02 header alone", Paradox, Cut("T.X02", 2048), kIndex, "T.X02", 2},
      {"x02 chain cycles", Paradox, [](TableFiles& t) { Put16(t.files.at("T.X02"), 4096, 1); }, kIndex,
       "T.X02", 2},
      {"x02 block links to itself", Paradox, [](TableFiles& t) { Put16(t.files.at("T.X02"), 2048, 1); },
       kIndex, "T.X02", 2},
      {"x02 block links outside the file", Paradox,
       [](TableFiles& t) { Put16(t.files.at("T.X02"), 2048, 999); }, kIndex, "T.X02", 2},
  };
  return cases;
}

std::size_t TotalSize(const TableFiles& t) {
  std::size_t n = 0;
  for (const auto& [name, bytes] : t.files) n += bytes.size();
  return n;
}

TEST(DamagedTables, SoundFixturesMakeAPageInEveryOrder) {
  struct Sound {
    TableFiles files;
    std::size_t pages;
  };
  for (const Sound& s : {Sound{Dbase(), 2}, Sound{Fox(), 2}, Sound{Paradox(), 3}}) {
    SCOPED_TRACE(s.files.table);
    ScratchDir dir;
    reliability::WriteAll(dir, s.files);
    const auto r = RunRoad(dir.Path(s.files.table));
    EXPECT_EQ(r.failure, "");
    EXPECT_EQ(r.pages, s.pages);
  }
}

void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  TableFiles t = c.fixture();
  c.damage(t);
  ScratchDir dir;
  reliability::WriteAll(dir, t);
  reliability::RoadResult r;
  const std::size_t largest = testing_support::LargestAllocation([&] { r = RunRoad(dir.Path(t.table)); });
  EXPECT_EQ(FirstLine(r.failure), c.first_line) << r.failure;
  if (!c.named.empty()) {
    EXPECT_NE(r.failure.find(": " + dir.Path(c.named)), std::string::npos) << r.failure;
  }
  EXPECT_EQ(r.pages, c.pages);
  // Whole files and pages may be held in memory; anything beyond that and a
  // small working margin came from a number the file made up.
  EXPECT_LE(largest, 2 * TotalSize(t) + r.page_bytes + 256 * 1024);
}

TEST(DamagedTables, EachGivesItsMessageOrItsPagesWithinTheFilesSize) {
  for (const Case& c : Cases()) Check(c);
  // Enough records for the page to take its room from the table's count.
  Check({"dbf record count far beyond the file, many records", ManyDbaseRecords,
         [](TableFiles& t) { Put32(t.files.at("m.dbf"), 4, 0x00FFFFFF); }, "", "", 1});
}

// A Paradox header's count sizes nothing beyond what the file's blocks can hold,
// and a header whose blocks are gone is damage, not an empty table.
TEST(DamagedTables, ParadoxCountsThatTheFileCannotHold) {
  const Case cases[] = {
      {"db record count far beyond the file, many records", ManyRecords,
       [](TableFiles& t) { Put32(t.files.at("M.DB"), 6, 0x00FFFFFF); }, "", "", 1},
      {"db header alone", Paradox, Cut("T.DB", 2048), kFile, "T.DB"},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
