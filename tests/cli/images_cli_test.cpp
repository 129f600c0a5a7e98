// --images through the program: picture blobs of Paradox and FoxPro tables
// become files beside the page that a real decoder reads (ImageMagick's
// identify), each byte for byte the picture stored; a bare bitmap gains its
// file header, blobs that are no picture keep their kind names, and a write
// that fails fails the table naming the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/cli/run_cli.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
namespace px = testing_support::px;
using cli_testing::Cells;
using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::ScratchDir;

// With -regard-warnings a picture that merely draws a warning fails too, so a slightly damaged
// file does not count as decoded.
bool Decodes(const std::string& path) {
  return std::system(("identify -regard-warnings " + Quote(path) + " >/dev/null 2>&1").c_str()) == 0;
}

// Small pictures of each kind, drawn by ImageMagick; "dib" is "p8.bmp"
// without its 14-byte file header.
class Images : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, and a skip or a failed ASSERT in here keeps the test's
  // body from running.
  void SetUp() override {
    if (std::system("command -v convert >/dev/null && command -v identify >/dev/null") != 0)
      GTEST_SKIP() << "no ImageMagick";
    // The commands are joined by &&, so one that fails makes the whole status nonzero and the
    // ASSERT below catches it.
    const std::string make = "cd " + Quote(dir_.path().string()) +
                             " && convert -size 12x8 gradient:red-blue -strip png:p.png && "
                             "convert -size 12x8 gradient:red-blue -strip jpg:p.jpg && "
                             "convert -size 12x8 gradient:red-blue -strip -colors 16 gif:p.gif && "
                             "convert -size 12x8 gradient:red-blue -strip -type Palette bmp3:p8.bmp && "
                             "convert -size 60x40 gradient:red-blue -strip bmp3:big.bmp";
    ASSERT_EQ(std::system(make.c_str()), 0);
    for (const char* name : {"p.png", "p.jpg", "p.gif", "p8.bmp", "big.bmp"})
      pictures_[name] = dir_.Read(name);
    // Tests that store "dib" expect "p8.bmp" back, so the program has to rebuild the dropped 14
    // bytes exactly.
    pictures_["dib"] = pictures_["p8.bmp"].substr(14);
  }

  // A Paradox graphic blob: its own 8-byte header (kind 1 or 2, the length),
  // then the picture.
  static std::string Graphic(const std::string& picture, char kind = 1) {
    // The braces make a string of four bytes, zeros included; a plain literal would end at the
    // first zero.
    std::string blob = {1, 0, 0, kind};
    // The length goes in lowest byte first: a picture of 300 bytes, 0x12C, gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) blob += static_cast<char>((picture.size() >> (8 * i)) & 0xFF);
    return blob + picture;
  }

  // A new fixture object is made for each test, so tables, pages and picture folders of one test
  // never meet those of another.
  ScratchDir dir_;
  // Keyed by the file names drawn in SetUp, plus "dib". Looking up a misspelt key with [] adds an
  // empty picture instead of failing.
  std::map<std::string, std::string> pictures_;
};

TEST_F(Images, ParadoxGraphicAndBinaryBlobsBecomeFilesADecoderReads) {
  const std::string big = pictures_["big.bmp"];  // in a block of its own, not suballocated
  // Makes sure this picture takes the AddSingle branch below, which starts above 2000 bytes.
  ASSERT_GT(big.size(), 2048u);
  // Each pair is the Photo and the Raw field of one record. In the fourth, a real bitmap inside an
  // OLE object must stay unextracted, and text that merely starts with "BM" must not pass for a
  // bitmap.
  const std::vector<std::pair<std::string, std::string>> blobs = {
      {Graphic(pictures_["p.png"]), pictures_["p.jpg"]},
      {Graphic(big), pictures_["p.gif"]},
      {Graphic(pictures_["dib"]), pictures_["dib"]},
      {Graphic(pictures_["p8.bmp"], 2), "BM but no bitmap"},  // an OLE object, and text
      {pictures_["p.png"], ""},                               // a graphic blob without its header
  };
  px::MbBuilder mb;
  px::FileSpec s;
  s.fields = {{0x03, 2, "Id"}, {0x10, 10, "Photo"}, {0x0D, 10, "Raw"}};
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    // Adds the bytes to the shared blob file and returns the field that points at them by locator
    // and length. Empty bytes give a blank field and add no blob.
    const auto field = [&mb](const std::string& bytes) {
      if (bytes.empty()) return px::Blank(10);
      const uint32_t locator = bytes.size() > 2000 ? mb.AddSingle(bytes) : mb.AddSuballocated({bytes})[0];
      return px::BlobField(10, "", locator, static_cast<uint32_t>(bytes.size()));
    };
    s.records.push_back(
        px::Record({px::Short(static_cast<int16_t>(i + 1)), field(blobs[i].first), field(blobs[i].second)}));
  }
  // The blob file shares the table's stem, and it can be written only now, once every record has
  // added its blobs.
  dir_.Write("shop.db", px::Build(s));
  dir_.Write("shop.mb", mb.bytes());

  const Result r = RunCli(dir_, {"--images", "shop.db"});
  ASSERT_EQ(r.status, 0) << r.err;
  // File names are made of the field name, the record's number and the extension of the format
  // found. A kind name in capitals marks a field that holds something, "(Blob)" an empty one.
  EXPECT_EQ(Cells(dir_.Read("shop.html")),
            "1|<img src=\"shop_files/Photo-1.png\" alt=\"\">|<img src=\"shop_files/Raw-1.jpg\" alt=\"\">\n"
            "2|<img src=\"shop_files/Photo-2.bmp\" alt=\"\">|<img src=\"shop_files/Raw-2.gif\" alt=\"\">\n"
            "3|<img src=\"shop_files/Photo-3.bmp\" alt=\"\">|<img src=\"shop_files/Raw-3.bmp\" alt=\"\">\n"
            "4|(GRAPHIC)|(BLOB)\n"
            "5|<img src=\"shop_files/Photo-5.png\" alt=\"\">|(Blob)\n");
  // Photo files must come out without the 8-byte blob header, and both "dib" blobs as the complete
  // "p8.bmp".
  const std::map<std::string, std::string> want = {{"Photo-1.png", pictures_["p.png"]},
                                                   {"Raw-1.jpg", pictures_["p.jpg"]},
                                                   {"Photo-2.bmp", big},
                                                   {"Raw-2.gif", pictures_["p.gif"]},
                                                   {"Photo-3.bmp", pictures_["p8.bmp"]},
                                                   {"Raw-3.bmp", pictures_["p8.bmp"]},
                                                   {"Photo-5.png", pictures_["p.png"]}};
  std::size_t files = 0;
  // Folder entries come in no fixed order, so each is looked up by name. Names in a folder are
  // unique, so if all are wanted and the count agrees, none is missing.
  for (const auto& entry : fs::directory_iterator(dir_.Path("shop_files"))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    // Has to stop the test on an unexpected file, because want.at(name) would throw.
    ASSERT_TRUE(want.count(name));
    EXPECT_EQ(dir_.Read("shop_files/" + name), want.at(name));
    EXPECT_TRUE(Decodes(entry.path().string()));
  }
  EXPECT_EQ(files, want.size());
  // Without the option nothing changes.
  ASSERT_EQ(RunCli(dir_, {"-o", "plain.html", "shop.db"}).status, 0);
  EXPECT_EQ(
      Cells(dir_.Read("plain.html")),
      "1|(GRAPHIC)|(BLOB)\n2|(GRAPHIC)|(BLOB)\n3|(GRAPHIC)|(BLOB)\n4|(GRAPHIC)|(BLOB)\n5|(GRAPHIC)|(Blob)\n");
}

TEST_F(Images, FoxProGeneralFieldsHoldingPicturesBecomeFiles) {
  testing_support::MemoBuilder memo(testing_support::MemoBuilder::Layout::kFpt, 64);
  testing_support::DbfBuilder b(0xF5, {{"WHAT", 'C', 6}, {"PIC", 'G', 10}});
  for (const char* name : {"p.png", "dib", "p.gif"}) {
    // The field holds the memo's number as decimal text, so each picture has to be added to the
    // memo file before its record can be written.
    b.Record({name, std::to_string(memo.Add(pictures_[name]))});
  }
  b.Record({"text", std::to_string(memo.Add("no picture at all"))});
  // An empty field points at no memo and shows as "(dBaseOle)", while the text memo above shows in
  // capitals.
  b.Record({"none", ""});
  dir_.Write("t.dbf", b.Build());
  dir_.Write("t.fpt", memo.Build());
  // The page's name decides the folder's, escaped in the links.
  fs::create_directories(dir_.Path("out put"));
  const Result r = RunCli(dir_, {"--images", "-o", "out put/my page.htm", "t.dbf"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Links are relative to the page, so "out put/" does not appear in them. The folder takes the
  // page's name without ".htm", and its blank is written %20 in the link but stays a blank on
  // disk.
  EXPECT_EQ(Cells(dir_.Read("out put/my page.htm")),
            "p.png|<img src=\"my%20page_files/PIC-1.png\" alt=\"\">\n"
            "dib|<img src=\"my%20page_files/PIC-2.bmp\" alt=\"\">\n"
            "p.gif|<img src=\"my%20page_files/PIC-3.gif\" alt=\"\">\n"
            "text|(DBASEOLE)\n"
            "none|(dBaseOle)\n");
  EXPECT_EQ(dir_.Read("out put/my page_files/PIC-2.bmp"), pictures_["p8.bmp"]);
  for (const char* name : {"PIC-1.png", "PIC-2.bmp", "PIC-3.gif"}) {
    EXPECT_TRUE(Decodes(dir_.Path(std::string("out put/my page_files/") + name))) << name;
  }
}

TEST_F(Images, AFailedWriteFailsTheTableNamingTheFile) {
  testing_support::MemoBuilder memo(testing_support::MemoBuilder::Layout::kFpt, 64);
  testing_support::DbfBuilder b(0xF5, {{"PIC", 'G', 10}});
  b.Record({std::to_string(memo.Add(pictures_["p.png"]))});
  dir_.Write("t.dbf", b.Build());
  dir_.Write("t.fpt", memo.Build());
  // A folder where the picture's file would go.
  fs::create_directories(dir_.Path("t_files/PIC-1.png"));
  // A folder in the file's place blocks the write even for root, whom file permissions would not
  // stop.
  const Result r = RunCli(dir_, {"--images", "t.dbf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot write picture file t_files/PIC-1.png. Is a directory"), std::string::npos)
      << r.err;
  // No page may be left behind that links to a picture never written.
  EXPECT_FALSE(fs::exists(dir_.Path("t.html")));
  // A file where the folder would go.
  fs::remove_all(dir_.Path("t_files"));
  // Works only after the folder of the same name is removed.
  dir_.Write("t_files", "");
  const Result folder = RunCli(dir_, {"--images", "t.dbf"});
  // Status 1 means that a table failed; the refused '-o -' line below ends with 2.
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("Cannot create folder \"t_files\""), std::string::npos) << folder.err;
  // The page for standard output has nowhere beside it.
  EXPECT_EQ(RunCli(dir_, {"--images", "-o", "-", "t.dbf"}).status, 2);
}

// Real graphic fields: every picture decodes, and OLE objects keep their name.
TEST(ImagesCorpus, EveryCorpusPictureDecodes) {
  const std::string corpus = testing_support::CorpusDir();
  // Pictures are only read here, not drawn, so identify is enough and convert is not asked for.
  if (corpus.empty() || std::system("command -v identify >/dev/null") != 0) GTEST_SKIP() << "no corpus";
  // The count is expected twice, as image links in the page and as files in its folder.
  struct Case {
    const char* table;
    std::size_t pictures;
  };
  for (const Case& c : {Case{"paradox/celebithil__Paradox.pm/BIOLIFE.DB", 28},
                        Case{"paradox/celebithil__Rparadox/inst/extdata/mushrooms.db", 5},
                        Case{"paradox/leonhad__paradoxdriver/src/test/resources/fields/graphic.db", 3},
                        Case{"paradox/leonhad__paradoxdriver/src/test/resources/fields/ole.db", 0},
                        Case{"dbase/ArielVillalona__FoxProDbConnection/Northwind/categories.dbf", 0}}) {
    SCOPED_TRACE(c.table);
    ScratchDir dir;
    // An output path in the scratch folder keeps the page and its pictures out of the corpus,
    // where they would otherwise land beside the table.
    const Result r = RunCli(dir, {"--images", "-o", dir.Path("p.html"), corpus + "/" + c.table});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = dir.Read("p.html");
    std::size_t imgs = 0;
    // The first search insists on the page's own picture folder, later ones take any image tag.
    // Starting at at + 1 keeps a tag from being found twice.
    for (std::size_t at = page.find("<img src=\"p_files/"); at != std::string::npos;
         at = page.find("<img", at + 1)) {
      ++imgs;
    }
    EXPECT_EQ(imgs, c.pictures);
    std::size_t files = 0;
    // Listing a folder that does not exist throws, and a table without pictures may leave none;
    // the count then stays 0, as ole.db expects.
    if (fs::exists(dir.Path("p_files"))) {
      for (const auto& entry : fs::directory_iterator(dir.Path("p_files"))) {
        ++files;
        EXPECT_TRUE(Decodes(entry.path().string())) << entry.path();
      }
    }
    EXPECT_EQ(files, c.pictures);
  }
}

}  // namespace
