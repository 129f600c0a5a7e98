// Tables in the DOS and Windows Latin, Central European and Cyrillic pages and
// in Visual FoxPro, with memos, written at test time by a real writer
// (Debian's python3-dbf), then read by lumtabra-cli and by python3-dbfread
// (peer_cells.py): every field name, text and memo cell of the UTF-8 page
// agrees, and the default page stays the window's. Skipped without the
// writer or the reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/cli/run_cli.h"
#include "tests/support/scratch_dir.h"

namespace {

using cli_testing::Quote;
using cli_testing::Result;
using cli_testing::RunCli;
using testing_support::ScratchDir;

// The arguments are the output folder and the folder of pydbf_tables. language_byte patches header
// byte 29 in place, as mode r+b keeps the rest of the file. In ru1251.dbf offset 64 is the second
// field's descriptor, after the 32-byte header and the first 32-byte descriptor, and its name
// fills 11 bytes padded with zeros: ИМЯ2 becomes ИМЯ, beside the имя the writer made of the first.
// All between the raw string's delimiters is Python, so notes in there need a #.
constexpr const char* kWrite = R"PY(
import functools, os, sys
import dbf
out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
sys.dont_write_bytecode = True  # nothing written into the source tree
import pydbf_tables
make = functools.partial(pydbf_tables.make, out)

def language_byte(name, byte):
    with open(os.path.join(out, name), 'r+b') as f:
        f.seek(29)
        f.write(bytes([byte]))

make('fr1252.dbf', 'NOM C(20); NOTE M',
     [('Blériot', 'Première ligne\r\nDeuxième <b>&</b> "q"   '), ('Paténôtre', ''), ('Géo André', 'a\nb\rc')],
     'db3', 0x03)
make('cz852.dbf', 'JMENO C(20); POZN M', [('Lukášová', 'Ukončení práce\r\n'), ('Žluťoučký kůň', 'úpěl')],
     'db3', 0x64)
make('int850.dbf', 'NOMBRE C(12); NOTA M', [('Ñandú', 'Ça va? ½'), ('Øre', '')], 'fp', 0x02, memo_size=64)
make('us437.dbf', 'BOX C(8); NOTE M', [('½ ¼ ░', '│box│\r\n└──┘')], 'db3', 0x01)
make('ru866.dbf', 'НАЗВАНИЕ C(16); ЗАМЕТКА M', [('Автономный', 'Строка 1\r\nСтрока 2'), ('Ёлка', '')], 'fp', 0x65,
     memo_size=64)
# The writer keeps names in small letters and refuses two alike but for letter
# case: the second is named after.
make('ru1251.dbf', 'ИМЯ C(10); ИМЯ2 C(10); ТЕКСТ M', [('Ёж', 'ёж', 'Привет, мир')], 'db3', 0xC9)
with open(os.path.join(out, 'ru1251.dbf'), 'r+b') as f:
    f.seek(64)
    f.write('ИМЯ'.encode('cp1251').ljust(11, b'\0'))
make('vfp.dbf', 'NAME C(12) NULL; NOTE M NULL', [('Crème', 'brûlée'), (dbf.Null, dbf.Null)], 'vfp', 0x03)
# A table whose language byte is 0 though its texts are cp866, and one whose
# texts are UTF-8 with the .cpg that says so (UTF-8's bytes written as cp1252).
make('nolang866.dbf', 'NAME C(16)', [('Автономный',)], 'db3', 0x65)
language_byte('nolang866.dbf', 0)
make('utf8cpg.dbf', 'NAME C(24); NOTE M',
     [("Côte d'Ivoire".encode('utf-8').decode('cp1252'), 'Ελλάδα\r\nStraße'.encode('utf-8').decode('cp1252'))],
     'db3', 0x03)
language_byte('utf8cpg.dbf', 0)
open(os.path.join(out, 'utf8cpg.cpg'), 'w').write('UTF-8')
)PY";

// googletest makes a new fixture object for each test, so each has its own folder and writes the
// tables afresh. A skip or a failed assertion in SetUp keeps the test body from running.
class WritersPeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The system's interpreter by its full path, because Debian's packages install for it; a
    // python3 earlier in PATH might not see them. Either import failing skips the test.
    if (std::system("/usr/bin/python3 -c 'import dbf, dbfread' 2>/dev/null") != 0) {
      GTEST_SKIP() << "no python3-dbf or python3-dbfread";
    }
    // A folder apart, so that the tables are not mixed with write.py and tables.txt one level up.
    std::filesystem::create_directory(dir.Path("t"));
    dir.Write("write.py", std::string(kWrite));
    ASSERT_EQ(std::system(("/usr/bin/python3 " + Quote(dir.Path("write.py")) + " " + Quote(dir.Path("t")) +
                           " " + Quote(std::string(LUMTABRA_SOURCE_DIR) + "/tests/support"))
                              .c_str()),
              0);
  }
  Result Cli(const std::vector<std::string>& args) { return RunCli(dir, dir.Path("t"), args); }

  ScratchDir dir;
};

TEST_F(WritersPeersTest, EveryTextAndMemoAgreesWithDbfread) {
  std::string tables;
  for (const char* t : {"fr1252.dbf", "cz852.dbf", "int850.dbf", "us437.dbf", "ru866.dbf", "ru1251.dbf",
                        "vfp.dbf", "nolang866.dbf", "utf8cpg.dbf"}) {
    tables += dir.Path(std::string("t/") + t) + "\n";
  }
  dir.Write("tables.txt", tables);
  const std::string command = "/usr/bin/python3 " +
                              Quote(std::string(LUMTABRA_SOURCE_DIR) + "/tests/cli/peer_cells.py") + " " +
                              Quote(LUMTABRA_CLI) + " - - < " + Quote(dir.Path("tables.txt"));
  std::string report;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  // Read to the end before pclose: a script still writing into a closed pipe could be ended by
  // SIGPIPE, and its status would no longer tell how the comparison went.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) report.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << report;
  std::size_t ok = 0;
  for (std::size_t at = 0; (at = report.find("OK\t", at)) != std::string::npos; ++at) ++ok;
  // One OK for each table in the list above, so a table missing from the report shows here even
  // without a DIFF. A table added to the list changes this number.
  EXPECT_EQ(ok, 9u) << report;
  EXPECT_EQ(report.find("DIFF"), std::string::npos) << report;
}

// The same letters as the page shows them: lost to "?" in Windows-1251, whole
// in UTF-8; memos as "(MEMO)" until --memo asks for their texts.
TEST_F(WritersPeersTest, EachRoadShowsTheLettersItCan) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  // The lone \n and \r in "a\nb\rc" each become a break, like the pair \r\n, and the blanks after
  // "q" are dropped. With --memo an empty memo shows as _, and tags in a note survive unless
  // --escape is given. In nolang866.dbf language byte 0 makes the cp866 bytes read as
  // Windows-1251, so А, byte 80 in hex, shows as Ђ until --code-page names the page.
  const Case cases[] = {
      {{"-o", "-", "fr1252.dbf"}, {"<td>Bl?riot</td>", "<td>(MEMO)</td>", "<td>(Memo)</td>"}},
      {{"--encoding", "utf-8", "-o", "-", "fr1252.dbf"},
       {"<td>Blériot</td>", "<td>Paténôtre</td>", "<td>Géo André</td>"}},
      {{"--encoding", "utf-8", "--memo", "--escape", "-o", "-", "fr1252.dbf"},
       {"<td>Première ligne<br>Deuxième &lt;b&gt;&amp;&lt;/b&gt; &quot;q&quot;</td>", "<td>_</td>",
        "<td>a<br>b<br>c</td>"}},
      {{"--encoding", "utf-8", "--memo", "-o", "-", "fr1252.dbf"},
       {"<td>Première ligne<br>Deuxième <b>&</b> \"q\"</td>"}},
      {{"--encoding", "utf-8", "--memo", "-o", "-", "cz852.dbf"},
       {"<td>Lukášová</td>", "<td>Ukončení práce<br></td>"}},
      {{"-o", "-", "--memo", "ru866.dbf"},
       {"<th>\xED\xE0\xE7\xE2\xE0\xED\xE8\xE5</th>",
        "<td>\xD1\xF2\xF0\xEE\xEA\xE0 1<br>\xD1\xF2\xF0\xEE\xEA\xE0 2</td>"}},
      // Two names alike but for letter case, on both roads.
      {{"-o", "-", "ru1251.dbf"}, {"<th>\xE8\xEC\xFF</th>", "<th>\xC8\xCC\xDF_1</th>"}},
      {{"--encoding", "utf-8", "-o", "-", "ru1251.dbf"}, {"<th>имя</th>", "<th>ИМЯ_1</th>"}},
      {{"--encoding", "utf-8", "--memo", "-o", "-", "vfp.dbf"},
       {"<td>Crème</td>", "<td>brûlée</td>", "<td>_</td>"}},
      {{"--encoding", "utf-8", "-o", "-", "nolang866.dbf"}, {"<td>Ђўв®­®¬­л©</td>"}},
      {{"--encoding", "utf-8", "--code-page", "866", "-o", "-", "nolang866.dbf"}, {"<td>Автономный</td>"}},
      {{"--code-page=cp866", "-o", "-", "nolang866.dbf"},
       {"<td>\xC0\xE2\xF2\xEE\xED\xEE\xEC\xED\xFB\xE9</td>"}},
      {{"--encoding", "utf-8", "--memo", "-o", "-", "utf8cpg.dbf"},
       {"<td>Côte d'Ivoire</td>", "<td>Ελλάδα<br>Straße</td>"}},
      {{"-o", "-", "utf8cpg.dbf"}, {"<td>C?te d'Ivoire</td>"}},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.args);
    EXPECT_EQ(r.status, 0) << c.args.back() << r.err;
    for (const std::string& cell : c.shown) {
      // The line break is part of the match, so nothing may follow the cell on its line.
      EXPECT_NE(r.out.find(cell + "\r\n"), std::string::npos) << testing::PrintToString(cell);
    }
  }
  // Three cases in one run: utf8cpg.dbf has language byte 0, yet its .cpg file decides;
  // nolang866.dbf has the same byte and no .cpg; ru866.dbf is known by its language byte.
  const Result info = Cli({"--info", "utf8cpg.dbf", "nolang866.dbf", "ru866.dbf"});
  EXPECT_NE(info.out.find("code page: 65001 (UTF-8), from the .cpg file\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("code page: none (the bytes are taken as Windows-1251), from the language byte\n"),
            std::string::npos);
  EXPECT_NE(info.out.find("code page: 866, from the language byte\n"), std::string::npos);
  // The option wins over the language byte that gave 866 just above, and the name KOI8-R is
  // reported by its number.
  EXPECT_NE(
      Cli({"--info", "--code-page", "KOI8-R", "ru866.dbf"}).out.find("code page: 20866, from --code-page\n"),
      std::string::npos);
}

}  // namespace
