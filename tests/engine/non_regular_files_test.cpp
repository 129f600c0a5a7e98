// Files in the place of a table or a companion that are not regular files (a
// FIFO, a device, a socket, a folder): refused at once, never waited on, the
// report naming the file and what it is. And a file that will not open for
// another reason says the system's.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/engine.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/px_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::TableKind;
using testing_support::Bytes;
using testing_support::DbfBuilder;
using testing_support::ScratchDir;
namespace px = testing_support::px;

// Puts a special file where a table or one of its companions belongs, opens the table, and checks
// the error texts the engine throws. Each case writes its regular files into a new scratch folder
// first, adds the special one, and opens the table under an alarm. The second test uses paths that
// the system itself refuses, and expects the system's own wording in the same three-part report.
enum class Make { kFifo, kSocket, kFolder, kDevice };

void MakeSpecial(const std::string& path, Make what) {
  switch (what) {
    case Make::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Make::kFolder: ASSERT_TRUE(std::filesystem::create_directory(path)); break;
    // Making a device node needs privileges, so a link to /dev/null stands in for one; the
    // expected "a character device" holds the engine to looking through the link.
    case Make::kDevice: std::filesystem::create_symlink("/dev/null", path); break;
    case Make::kSocket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The path has to be shorter than the array, so that the zeroed address still ends it with a
      // NUL after the copy.
      ASSERT_LT(path.size(), sizeof address.sun_path);
      path.copy(address.sun_path, path.size());
      // bind creates the socket file, and closing the descriptor leaves it in the folder.
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(fd);
      break;
    }
  }
}

TEST(SpecialFiles, AreRefusedAtOnceAsTablesAndAsCompanions) {
  // The version decides which memo companion is looked for: 0x83 goes with t.dbt below, and 0xF5
  // with t.fpt.
  Bytes memo_table = DbfBuilder(0x83, {{"NOTE", 'M', 10}}).Record({"1"}).Build();
  // The table flag 0x01 announces an index file; the t.mdx and t.cdx cases rest on it.
  Bytes indexed = DbfBuilder(0x03, {{"NAME", 'C', 4}}).TableFlags(0x01).Record({"a"}).Build();
  Bytes fox = DbfBuilder(0xF5, {{"NOTE", 'M', 10}}).Record({"1"}).Build();
  px::FileSpec spec;
  spec.fields = {{0x01, 4, "A"}, {0x01, 4, "B"}};
  spec.records = {px::Record({px::Alpha("a", 4), px::Alpha("b", 4)})};
  const Bytes paradox = px::Build(spec);
  const Bytes text = Bytes{'"', 'a', '"', '\r', '\n'};
  // Lies beside the FIFO t.txt as a regular file, so that the table is what gets refused; in the
  // t.sch case the schema is the FIFO.
  const std::string schema = "[T]\r\nFILETYPE=VARYING\r\nField1=A,CHAR,5\r\n";
  struct Case {
    // When this equals `table`, the report labels the path "Table: ", otherwise "File: ".
    std::string special;  // the file that is not a regular one
    Make make;
    const char* what;
    std::map<std::string, Bytes> regular;
    std::string table;
    TableKind kind;
  };
  const Case cases[] = {
      {"t.dbf", Make::kFifo, "a named pipe (FIFO)", {}, "t.dbf", TableKind::kDbase},
      {"t.db", Make::kFifo, "a named pipe (FIFO)", {}, "t.db", TableKind::kParadox},
      {"t.txt",
       Make::kFifo,
       "a named pipe (FIFO)",
       {{"t.sch", Bytes(schema.begin(), schema.end())}},
       "t.txt",
       TableKind::kText},
      {"t.dbf", Make::kSocket, "a socket", {}, "t.dbf", TableKind::kDbase},
      {"t.dbf", Make::kDevice, "a character device", {}, "t.dbf", TableKind::kDbase},
      {"t.dbf", Make::kFolder, "a folder", {}, "t.dbf", TableKind::kDbase},
      {"t.dbt", Make::kFifo, "a named pipe (FIFO)", {{"t.dbf", memo_table}}, "t.dbf", TableKind::kDbase},
      {"t.fpt", Make::kFifo, "a named pipe (FIFO)", {{"t.dbf", fox}}, "t.dbf", TableKind::kDbase},
      {"t.mdx", Make::kFifo, "a named pipe (FIFO)", {{"t.dbf", indexed}}, "t.dbf", TableKind::kDbase},
      {"t.cdx", Make::kDevice, "a character device", {{"t.dbf", indexed}}, "t.dbf", TableKind::kDbase},
      {"t.mdx", Make::kFolder, "a folder", {{"t.dbf", indexed}}, "t.dbf", TableKind::kDbase},
      {"t.mb", Make::kFifo, "a named pipe (FIFO)", {{"t.db", paradox}}, "t.db", TableKind::kParadox},
      {"t.X02", Make::kFifo, "a named pipe (FIFO)", {{"t.db", paradox}}, "t.db", TableKind::kParadox},
      {"t.XG0", Make::kSocket, "a socket", {{"t.db", paradox}}, "t.db", TableKind::kParadox},
      {"t.sch", Make::kFifo, "a named pipe (FIFO)", {{"t.txt", text}}, "t.txt", TableKind::kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.special + " " + c.what);
    ScratchDir dir;
    for (const auto& [name, bytes] : c.regular) dir.Write(name, bytes);
    MakeSpecial(dir.Path(c.special), c.make);
    // A wait in an open would hang the test: the alarm ends it instead.
    alarm(10);
    try {
      engine::Engine().OpenTable(dir.Path(c.table), c.kind);
      ADD_FAILURE() << "opened";
    } catch (const engine::NotRegularFile& e) {
      const std::string label = c.special == c.table ? "Table: " : "File: ";
      EXPECT_EQ(e.texts(),
                (std::vector<std::string>{"Cannot open file.",
                                          std::string("The file is ") + c.what + ", not a regular file.",
                                          label + dir.Path(c.special)}));
    }
    // Cancels the pending alarm, which would otherwise end the whole test program up to ten
    // seconds later, in some other test.
    alarm(0);
  }
}

TEST(SpecialFiles, AFileThatWillNotOpenSaysTheSystemsReason) {
  ScratchDir dir;
  // The link points at its own name, so following it does not end and the system gives up.
  std::filesystem::create_symlink("loop.dbf", dir.Path("loop.dbf"));
  // 300 letters and the extension make a name of 304 bytes, past the usual limit of 255 for one
  // name.
  const std::string long_name = dir.Path(std::string(300, 'n') + ".dbf");
  const std::pair<std::string, std::string> cases[] = {
      {dir.Path("loop.dbf"), "Too many levels of symbolic links."},
      {long_name, "File name too long."},
  };
  for (const auto& [path, reason] : cases) {
    try {
      engine::Engine().OpenTable(path, engine::TableKind::kDbase);
      ADD_FAILURE() << path;
    } catch (const engine::EngineError& e) {
      // The status is the general one for a failed open; the second text alone tells the causes
      // apart.
      EXPECT_EQ(e.status(), engine::status::kCannotOpen);
      EXPECT_EQ(e.texts(), (std::vector<std::string>{"Cannot open file.", reason, "Table: " + path}));
    }
  }
}

}  // namespace
