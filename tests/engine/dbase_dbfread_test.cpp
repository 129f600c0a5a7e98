// Cross-check with an independent reader: every corpus table that Debian's
// python3-dbfread opens must read the same values here. Skipped when
// ../shared or /usr/bin/python3 with dbfread is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/engine.h"
#include "engine/engine_error.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads a list of "table<TAB>code page<TAB>our dump" lines from stdin, reads
// each table with dbfread and prints one line per disagreement.
constexpr const char* kCompare = R"PY(
import datetime, struct, sys
import dbfread

CODECS = {0: 'latin1', 620: 'latin1', 895: 'latin1', 10000: 'mac_roman', 10007: 'mac_cyrillic',
          10029: 'mac_latin2', 10006: 'mac_greek', 20866: 'koi8_r', 28592: 'iso8859_2', 65001: 'utf-8'}

def header_flags(path):
    b = open(path, 'rb').read()
    flags, pos = [], 32
    while pos + 32 <= len(b) and b[pos] not in (0x0D, 0x00):
        flags.append(b[pos + 18])
        pos += 32
    return flags

def ours_text(v):
    return bytes.fromhex(v[2:]) if v.startswith('t:') else None

def same(ftype, theirs, ours, cp):
    if ours == 'null':
        return theirs is None or theirs == '' or theirs == b''
    if ftype in 'CV':
        if not isinstance(theirs, str):
            return False
        want = theirs.encode('latin1') if CODECS.get(cp) == 'latin1' else theirs.encode('cp1251', errors='replace')
        return ours_text(ours) == want.split(b'\0')[0]
    if ftype in 'NFBIY' and ours not in ('data',):
        if theirs is None or isinstance(theirs, bool):
            return False
        a, b = float(ours), float(theirs)
        return abs(a - b) <= 1e-9 * max(1.0, abs(b))
    if ftype == 'D':
        return isinstance(theirs, datetime.date) and theirs.isoformat() == ours
    if ftype == 'T':
        if not isinstance(theirs, datetime.datetime):
            return False
        day, ms = ours.split('+')
        theirs_ms = ((theirs.hour * 60 + theirs.minute) * 60 + theirs.second) * 1000 + round(theirs.microsecond / 1000)
        return theirs.date().isoformat() == day and abs(theirs_ms - int(ms)) <= 1
    if ftype == 'L':
        return theirs is (ours == 'T')
    if ours == 'data':
        return theirs is not None and len(theirs) > 0
    return False

for line in sys.stdin:
    table, cp, dump = line.rstrip('\n').split('\t')
    cp = int(cp)
    try:
        db = dbfread.DBF(table, encoding=CODECS.get(cp, 'cp%d' % cp), char_decode_errors='replace',
                         ignore_missing_memofile=True, recfactory=lambda items: [v for _, v in items])
        records = list(db)
        no_memo_file = db.memofilename is None
        fields = db.fields
    except Exception as e:
        print('SKIP\t%s\t%s' % (table, type(e).__name__))
        continue
    flags = header_flags(table)
    ours = [l.rstrip('\n').split('\t') if l != '\n' else [] for l in open(dump)]
    if len(ours) != len(records):
        print('COUNT\t%s\t%d\t%d' % (table, len(ours), len(records)))
        continue
    print('OK\t%s' % table)
    keep = [i for i, f in enumerate(fields) if f.type != '0']
    for r, (mine, theirs) in enumerate(zip(ours, records)):
        for c, i in enumerate(keep):
            f = fields[i]
            # V and Q: dbfread ignores the _NullFlags length bit.
            if f.type in 'VQ0':
                continue
            # A memo file that is missing: a pointer counts as data here.
            if mine[c] == 'data' and no_memo_file and theirs[i] is None:
                continue
            nullable = i < len(flags) and flags[i] & 0x02
            if mine[c] == 'null' and nullable:
                continue
            if not same(f.type, theirs[i], mine[c], cp):
                print('DIFF\t%s\t%d\t%s\t%r\t%r' % (table, r + 1, f.name, mine[c][:60], str(theirs)[:60]))
                break
)PY";

// Writes the rows of the corpus tables the engine can open to text files, has a Python script read
// the same tables with dbfread, and gathers the disagreements it prints. Dump turns text into hex,
// so that tabs, line feeds and raw code page bytes cannot upset the tab-separated lines; other
// values keep the form Show gives them. A list file ties a table to its code page and its dump,
// and it must be complete before the script starts. Of the script's output, SKIP and OK lines
// steer the count, and other lines are differences unless the table is a known exception.
std::string Dump(const engine::Value& v) {
  if (v.type != engine::ValueType::kText) return testing_support::Show(v);
  static const char* hex = "0123456789abcdef";
  std::string out = "t:";
  // The loop variable must be unsigned, or a byte such as 0xE0 could give a negative index into
  // hex. 0xE0 becomes "e0", and an empty text stays "t:", which the script can tell from "null".
  for (unsigned char c : v.text) {
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

TEST(DbaseDbfread, ValuesAgreeWithDbfread) {
  const std::string corpus = testing_support::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << testing_support::NoCorpus();
  // Nonzero when either the interpreter or the module cannot be loaded. It is the same interpreter
  // path that runs the script later.
  if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
    GTEST_SKIP() << "no python3-dbfread";
  testing_support::ScratchDir dir;
  // The script goes into a file because its standard input is taken up by the list of tables.
  dir.Write("compare.py", std::string(kCompare));
  std::string list;
  int n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    std::string ext = entry.path().extension().string();
    if (ext != ".dbf" && ext != ".DBF") continue;
    const std::string path = entry.path().string();
    engine::Engine e;
    std::unique_ptr<engine::TableSource> t;
    try {
      t = e.OpenTable(path, engine::TableKind::kDbase);
    } catch (const engine::EngineError&) {
      // A table the engine refuses has nothing to compare and gets no line in the list.
      continue;
    }
    // Numbered names, since tables in different folders may share a file name.
    const std::string dump = dir.Path("t" + std::to_string(n++) + ".txt");
    // Declared inside the loop, so the stream is flushed and closed before the script opens the
    // dump.
    std::ofstream out(dump, std::ios::binary);
    // No index is asked for: the script pairs rows by position, so they must come in physical
    // order.
    auto cursor = t->OpenCursor(std::nullopt);
    while (cursor->Next()) {
      // One line per row with tabs between cells, such as 1, t:4142 and null. The script checks
      // the number of lines against dbfread's record count before it looks at cells.
      for (std::size_t c = 0; c < t->columns().size(); ++c) out << (c ? "\t" : "") << Dump(cursor->Get(c));
      out << "\n";
    }
    // The language byte's, or the .cpg file's.
    list += path + "\t" + std::to_string(t->text_code_page().code_page) + "\t" + dump + "\n";
  }
  dir.Write("list.txt", list);
  const std::string command =
      "/usr/bin/python3 '" + dir.Path("compare.py") + "' < '" + dir.Path("list.txt") + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // Where dbfread and the house rules part (dbase-truth.md, decisions.md),
  // table -> why.
  const std::map<std::string, std::string> known = {
      {"mazovia.dbf", "dbfread takes a 0x00 deletion byte for deleted; only '*' deletes here"},
      {"stations_with_deleted.dbf", "record length one byte short: the last record does not fit here"},
  };
  int compared = 0;
  std::string differences;
  char line[8192];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string l = line;
    // dbfread could not read this table, so it counts neither as compared nor as a difference.
    if (l.rfind("SKIP", 0) == 0) continue;
    // Printed once the row counts agree and before any cell is compared, so an OK table may still
    // be followed by DIFF lines.
    if (l.rfind("OK", 0) == 0) {
      ++compared;
      continue;
    }
    // Cuts out the text between the first and second tab, then drops the folders. In "COUNT", tab,
    // "/a/b.dbf", tab the tabs are at 5 and 14, so 14 - 5 - 1 = 8 characters are taken, which
    // leaves b.dbf.
    const std::string table =
        fs::path(l.substr(l.find('\t') + 1, l.find('\t', l.find('\t') + 1) - l.find('\t') - 1))
            .filename()
            .string();
    // Matched by file name alone, in whatever folder the table lies.
    if (known.count(table)) continue;
    differences += l;
  }
  // A script that died halfway would print fewer differences, and that must not pass for
  // agreement.
  ASSERT_EQ(pclose(pipe), 0);
  // If dbfread skipped nearly all tables, differences would be empty too; this floor catches that.
  EXPECT_GT(compared, 100);
  EXPECT_EQ(differences, "");
}

}  // namespace
