// The xbase64 side of the stand-alone index tests: fills the empty tables
// xbase_peer.pl made and keeps .ndx and .ntx files up to date record by
// record, as an application of the library would.
//   xbase64_peer DIR
//
// xbase64 3.1.2 as built for 64-bit systems misreads its own files in two
// places; the definitions below take the place of the library's (the
// library calls them through its symbol table, so a program's own win).
#include <xbase64/xbase64.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The 32-bit numbers of the files land in 64-bit longs whose upper half the
// library leaves unset.
xbLong xbXBase::GetLong(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
xbULong xbXBase::GetULong(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
xbULong xbXBase::GetHBFULong(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (xbULong{u[0]} << 24) | (xbULong{u[1]} << 16) | (xbULong{u[2]} << 8) | u[3];
}

// The .ntx header is read with the width of a long between its fields, so
// every field after the first offsets comes from 8 bytes too far; read it
// field by field at the offsets the format gives.
xbShort xbNtx::GetHeadNode() {
  if (!indexfp) return XB_NOT_OPEN;
  if (std::fseek(indexfp, 0, SEEK_SET) != 0) return XB_SEEK_ERROR;
  if (std::fread(Node, XB_NTX_NODE_SIZE, 1, indexfp) != 1) return XB_READ_ERROR;
  xbXBase& x = *dbf->xbase;
  HeadNode.Signature = static_cast<xbUShort>(x.GetShort(Node));
  HeadNode.Version = static_cast<xbUShort>(x.GetShort(Node + 2));
  HeadNode.StartNode = static_cast<xbLong>(x.GetULong(Node + 4));
  HeadNode.UnusedOffset = x.GetULong(Node + 8);
  HeadNode.KeySize = static_cast<xbUShort>(x.GetShort(Node + 12));
  HeadNode.KeyLen = static_cast<xbUShort>(x.GetShort(Node + 14));
  HeadNode.DecimalCount = static_cast<xbUShort>(x.GetShort(Node + 16));
  HeadNode.KeysPerNode = static_cast<xbUShort>(x.GetShort(Node + 18));
  HeadNode.HalfKeysPerNode = static_cast<xbUShort>(x.GetShort(Node + 20));
  std::memcpy(HeadNode.KeyExpression, Node + 22, sizeof HeadNode.KeyExpression);
  HeadNode.KeyExpression[sizeof HeadNode.KeyExpression - 1] = 0;
  for (char* c = HeadNode.KeyExpression; *c; ++c)
    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  HeadNode.Unique = static_cast<unsigned char>(Node[278]);
  return XB_NO_ERROR;
}

namespace {

void Check(xbXBase& x, xbShort rc, const std::string& what) {
  if (rc == XB_NO_ERROR) return;
  std::fprintf(stderr, "xbase64_peer: %s failed (%d)\n", what.c_str(), rc);
  x.DisplayError(rc);
  std::exit(2);
}

struct Index {
  const char* file;
  const char* key;
  bool unique;
  bool ntx;
};

// Opens `table` in `dir` with `indexes`, then appends `rows` (the fields
// after RECNO, "" for a blank), deleting every record `deleted` says.
template <class Rows, class Deleted>
void Fill(xbXBase& x, const std::string& dir, const char* table, const std::vector<Index>& indexes,
          const std::vector<const char*>& fields, std::size_t count, Rows rows, Deleted deleted) {
  xbDbf d(&x);
  d.AutoLockOff();
  Check(x, d.OpenDatabase((dir + "/" + table).c_str()), table);
  std::vector<std::unique_ptr<xbIndex>> open;
  for (const Index& i : indexes) {
    open.emplace_back(i.ntx ? static_cast<xbIndex*>(new xbNtx(&d)) : new xbNdx(&d));
    const std::string path = dir + "/" + i.file;
    xbShort rc =
        i.ntx ? static_cast<xbNtx*>(open.back().get())
                    ->CreateIndex(path.c_str(), i.key, i.unique ? XB_UNIQUE : XB_NOT_UNIQUE, XB_OVERLAY)
              : static_cast<xbNdx*>(open.back().get())
                    ->CreateIndex(path.c_str(), i.key, i.unique ? XB_UNIQUE : XB_NOT_UNIQUE, XB_OVERLAY);
    Check(x, rc, i.file);
  }
  char buffer[64];
  for (std::size_t r = 0; r < count; ++r) {
    d.BlankRecord();
    std::snprintf(buffer, sizeof buffer, "%zu", r + 1);
    d.PutField("RECNO", buffer);
    const std::vector<std::string> values = rows(r);
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (!values[f].empty()) d.PutField(fields[f], values[f].c_str());
    }
    Check(x, d.AppendRecord(), std::string(table) + " record " + std::to_string(r + 1));
    if (deleted(r)) {
      Check(x, d.DeleteRecord(), "delete");
      Check(x, d.PutRecord(d.GetCurRecNo()), "put deleted");
    }
  }
  d.CloseDatabase();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: xbase64_peer DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  xbXBase x;
  char buffer[64];
  // 400 records of distinct names and quantities (the library mis-splits a
  // page full of equal keys), blank dates, every 25th deleted.
  Fill(
      x, dir, "a.dbf",
      {{"a_name.ndx", "NAME", false, false},
       {"a_qty.ndx", "QTY", false, false},
       {"a_day.ndx", "DAY", false, false},
       {"a_namecity.ndx", "NAME+CITY", false, false},
       {"a_uqty.ndx", "QTY", true, false},
       {"a_name.ntx", "NAME", false, true},
       {"a_qty.ntx", "QTY", false, true},
       {"a_day.ntx", "DAY", false, true},
       {"a_namecity.ntx", "NAME+CITY", false, true},
       {"a_uname.ntx", "NAME", true, true}},
      {"NAME", "CITY", "QTY", "DAY"}, 400,
      [&](std::size_t r) {
        static const char* names[] = {"Ivanov", "Petrov",    "alpha",   "Alpha",
                                      "Zeta",   "  leading", "Sidorov", "beta"};
        static const char* cities[] = {"Moscow", "Tver", "", "Kazan", "Omsk"};
        std::vector<std::string> v;
        std::snprintf(buffer, sizeof buffer, "%s %03zu", names[r % 8], (r * 113) % 400);
        v.emplace_back(buffer);
        v.emplace_back(cities[r % 5]);
        v.emplace_back(std::to_string(static_cast<long>((r * 37) % 401) - 200));
        std::snprintf(buffer, sizeof buffer, "%04zu%02zu%02zu", 1901 + (r * 13) % 199, 1 + r % 12,
                      1 + r % 28);
        v.emplace_back(r % 11 == 3 ? "" : buffer);
        return v;
      },
      [](std::size_t r) { return r % 25 == 24; });
  // 30 records of repeated and blank names: one .ntx page, two .ndx pages.
  Fill(
      x, dir, "b.dbf", {{"b_name.ntx", "NAME", false, true}, {"b_name.ndx", "NAME", false, false}}, {"NAME"},
      30,
      [](std::size_t r) {
        static const char* names[] = {"Petrov", "",     "alpha", "Alpha",  "Petrov",
                                      "",       "Zeta", "beta",  "Petrov", "  x"};
        return std::vector<std::string>{names[r % 10]};
      },
      [](std::size_t r) { return r % 7 == 6; });
  Fill(
      x, dir, "c.dbf", {{"c_name.ntx", "NAME", false, true}, {"c_name.ndx", "NAME", false, false}}, {"NAME"},
      0, [](std::size_t) { return std::vector<std::string>{""}; }, [](std::size_t) { return false; });
  return 0;
}
