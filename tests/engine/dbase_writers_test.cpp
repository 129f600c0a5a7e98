// Tables written at test time by a real writer (Debian's python3-dbf): dBASE
// III with a memo, FoxPro 2 with memo and General fields, Visual FoxPro with
// nulls, and a Clipper long character field. Skipped when /usr/bin/python3
// lacks the dbf module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "engine/engine.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

// A Python script writes four tables into a scratch folder, and the test below opens each of them
// with the engine and compares record counts and cell texts. The script takes that folder as its
// first argument and the folder of its pydbf_tables helper as its second, so the command line must
// keep this order.
constexpr const char* kWrite = R"PY(
import datetime, decimal, functools, sys
import dbf
sys.path.insert(0, sys.argv[2])
sys.dont_write_bytecode = True  # nothing written into the source tree
import pydbf_tables
D, DT, N = datetime.date, datetime.datetime, dbf.Null
make = functools.partial(pydbf_tables.make, sys.argv[1])

make('db3m.dbf', 'NAME C(12); QTY N(6,2); DAY D; OK L; NOTE M',
     [('Иван', 1.5, D(2024, 2, 29), True, 'мемо'), ('', None, None, None, ''),
      ('Удалён', 2, D(2000, 1, 1), False, 'x'), ('  lead', -0.25, D(1, 1, 1), False, 'plain')],
     'db3', 0x26, deleted=(2,))
make('fpm.dbf', 'CODE C(6); RATE F(10,3); NOTE M; BLOB G',
     [('A', 1.25, 'Привет', b'\x00\x01'), ('B', None, '', b'')], 'fp', 0x65, memo_size=64)
make('vfp.dbf', 'NAME C(10) NULL; CNT I; DBL B; PRICE Y; STAMP T NULL; NOTE M NULL',
     [('Да', 7, 2.5, decimal.Decimal('19.99'), DT(2024, 3, 1, 12, 30, 45), 'memo'),
      (N, -1, 0.0, 0, N, N)], 'vfp', 0xC9)
make('clp.dbf', 'ID N(4,0); LONGTEXT C(300)', [(1, 'Щ' * 300)], 'clp', 0xC9)
)PY";

using Rows = std::vector<std::vector<std::string>>;

TEST(DbaseWriters, TablesWrittenByPythonDbfReadBack) {
  // A missing interpreter fails the command just as a missing module does, so both lead to the
  // skip, before a folder is made.
  if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0) GTEST_SKIP() << "no python3-dbf";
  testing_support::ScratchDir dir;
  dir.Write("write.py", std::string(kWrite));
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir.Path("write.py") + "' '" + dir.path().string() + "' '" +
                         LUMTABRA_SOURCE_DIR + "/tests/support'")
                            .c_str()),
            0);
  // The literals here are UTF-8, while the engine delivers Windows-1251.
  auto w = [](const char* utf8) { return base::Utf8ToCp1251(utf8); };
  struct Case {
    const char* file;
    // The plain count includes deleted records and the exact count leaves them out: db3m.dbf has
    // four records with the one at position 2 deleted, hence 4 and 3, and three rows.
    int64_t plain, exact;
    Rows rows;
  };
  // The time 12:30:45 shows as 45045 seconds times 1000, and 19.99 shows the digits of its nearest
  // double.
  const Case cases[] = {
      {"db3m.dbf",
       4,
       3,
       {{w("Иван"), "1.5", "2024-02-29", "T", "data"},
        {"null", "null", "null", "null", "null"},
        {"lead", "-0.25", "0001-01-01", "F", "data"}}},  // the writer drops leading blanks
      {"fpm.dbf", 2, 2, {{"A", "1.25", "data", "data"}, {"B", "null", "null", "null"}}},
      {"vfp.dbf",
       2,
       2,
       {{w("Да"), "7", "2.5", "19.989999999999998", "2024-03-01+45045000", "data"},
        {"null", "-1", "0", "0", "null", "null"}}},
      {"clp.dbf", 1, 1, {{"1", std::string(300, '\xD9')}}},
  };
  engine::Engine e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.Path(c.file);
    auto t = e.OpenTable(path, engine::TableKind::kDbase);
    EXPECT_EQ(t->plain_count(), c.plain);
    EXPECT_EQ(t->exact_count(), c.exact);
    EXPECT_EQ(testing_support::ReadAll(*t), c.rows);
  }
}

}  // namespace
