// Encrypted Paradox tables: the password's check value, the unscrambling of
// data blocks and blob files, and what opening tells for a password that is
// missing, wrong or right.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/engine_error.h"
#include "engine/paradox/px_blob.h"
#include "engine/paradox/px_blocks.h"
#include "engine/paradox/px_cipher.h"
#include "engine/paradox/px_header.h"
#include "tests/support/px_builder.h"
#include "tests/support/thrown.h"

namespace px = testing_support::px;
using engine::EngineError;
namespace paradox = engine::paradox;

namespace {

using testing_support::Thrown;

uint32_t Checksum(std::string_view password) {
  return paradox::PasswordChecksum(
      {reinterpret_cast<const unsigned char*>(password.data()), password.size()});
}

TEST(ParadoxPassword, ChecksumsAreThoseTheWritersStore) {
  // Check values of tables encrypted with these passwords.
  const std::vector<std::pair<std::string, uint32_t>> cases = {
      {"secret", 0x6E25449Au},
      {"Secret", 0xAF2EC438u},
      {"a", 0x35FFEEABu},
      {"Geheim-7", 0x1472714Du},
      {"Five", 0x8B265729u},
      {"a much longer pass phrase", 0xB7AC368Au},
      {"\xAF\xA0\xE0\xAE\xAB\xEC", 0x8B1C7952u},  // "пароль" in cp866
  };
  for (const auto& [password, key] : cases) EXPECT_EQ(Checksum(password), key) << password;
  EXPECT_EQ(Checksum(""), 0u);
  EXPECT_EQ(Checksum(std::string(256, 'x')), 0u);
  EXPECT_NE(Checksum(std::string(255, 'x')), 0u);
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string TextAt(const std::vector<unsigned char>& record, std::size_t at, std::size_t n) {
  std::string text(record.begin() + static_cast<std::ptrdiff_t>(at),
                   record.begin() + static_cast<std::ptrdiff_t>(at + n));
  return text.substr(0, text.find('\0'));
}

// The engine's own encrypted tables (their password is unknown): with the key
// each header stores, their blocks chain and their records and memos read as
// other readers show them. This is what holds the cipher's tables to the
// engine's, beyond the check values above.
TEST(ParadoxPassword, TheEnginesEncryptedFilesUnscrambleWithTheirStoredKey) {
  const std::string dir =
      std::string(LUMTABRA_SHARED_DIR) + "/corpus/paradox/leonhad__paradoxdriver/src/test/resources/encrypt/";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no shared corpus";
  struct Case {
    const char* file;
    std::size_t text_at;  // of the record's Alpha field
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"encrypted.db", 4, {"Value 1", "Value 2", "Value 3", "Last one"}},
      {"encrypted35.db", 8, {"Test 1", "Test2"}},
      {"encryptedmemo.db", 1, {"The PARADOX File Structure", "This is stale and you may wish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = ReadFile(dir + c.file);
    const engine::bytes::ByteView file(bytes);
    const paradox::Header h = paradox::ParseHeader(file, c.file, paradox::FileRole::kTable);
    ASSERT_EQ(h.key, 0x0A25E09Au);
    const auto cipher = paradox::Cipher::ForBlocks(h.key, h.header_size, h.block_size);
    const paradox::Chain chain = paradox::WalkChain(file, h, nullptr, &cipher);
    EXPECT_FALSE(chain.broken);
    ASSERT_EQ(chain.records, h.records);
    ASSERT_EQ(chain.records, c.texts.size());
    std::vector<unsigned char> record(h.record_size);
    for (std::size_t r = 0; r < c.texts.size(); ++r) {
      cipher.Decipher(file, chain.blocks[0].first_record + r * h.record_size, record);
      EXPECT_EQ(TextAt(record, c.text_at, c.texts[r].size()), c.texts[r]);
    }
    if (std::string(c.file) != "encryptedmemo.db") continue;
    // The .mb is scrambled whole; both memos lead to blocks of their length.
    const auto mb_bytes = ReadFile(dir + "encryptedmemo.mb");
    const paradox::BlobFile mb(engine::bytes::ByteView(mb_bytes), h.key);
    EXPECT_TRUE(mb.encrypted());
    for (std::size_t r = 0; r < 2; ++r) {
      cipher.Decipher(file, chain.blocks[0].first_record + r * h.record_size, record);
      paradox::BlobPointer p;
      ASSERT_TRUE(paradox::ReadBlobPointer(record, p));  // the memo is the only field
      EXPECT_GT(p.length, p.leader);
      EXPECT_TRUE(paradox::ResolvesIn(mb, p));
    }
  }
}

// Keyed on Name, a memo in the .mb, two records to a block.
px::FileSpec Notes(uint8_t version, const std::vector<uint32_t>& locators) {
  px::FileSpec s;
  s.version = version;
  s.file_type = 0;
  s.key_fields = 1;
  s.fields = {{0x01, 10, "Name"}, {0x03, 2, "Age"}, {0x0C, 12, "Note"}};
  const char* names[] = {"Ann", "Bob", "Cyd", "Dan", "Eve"};
  for (int i = 0; i < 5; ++i) {
    const uint32_t length = i < 2 ? 600u : 0u;
    s.records.push_back(px::Record({px::Alpha(names[i], 10), px::Short(static_cast<int16_t>(i * 10 - 20)),
                                    px::BlobField(12, "", i < 2 ? locators[i] : 0, length)}));
  }
  s.records_per_block = 2;
  return s;
}

std::vector<std::string> Rows(engine::TableSource& t) {
  std::vector<std::string> rows;
  auto cursor = t.OpenCursor(std::nullopt);
  while (cursor->Next()) {
    std::string row;
    for (std::size_t c = 0; c < t.columns().size(); ++c) row += px::Show(cursor->Get(c)) + " ";
    rows.push_back(row);
  }
  return rows;
}

TEST(ParadoxPassword, TheRightPasswordReadsWhatThePlainTableHolds) {
  px::MbBuilder mb;
  const std::vector<uint32_t> locators = {mb.AddSingle(std::string(600, 'a')),
                                          mb.AddSingle(std::string(600, 'b'))};
  for (uint8_t version : {4, 12}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const px::Bytes plain = px::Build(Notes(version, locators));
    auto plain_table = px::Open(plain, {{".MB", mb.bytes()}});
    const auto expected = Rows(*plain_table);
    ASSERT_EQ(expected.size(), 5u);
    const px::Bytes encrypted = px::Encrypted(plain, "Geheim-7");
    // Both the engine's way (the .mb scrambled too) and a writer's that
    // leaves the .mb plain.
    engine::OpenOptions memo_plain;
    memo_plain.memo_texts = true;
    const auto expected_memos = Rows(*px::Open(plain, {{".MB", mb.bytes()}}, memo_plain));
    ASSERT_NE(expected_memos[0].find(std::string(600, 'a')), std::string::npos);
    for (const px::Bytes& blobs : {px::EncryptedMb(mb.bytes(), "Geheim-7"), mb.bytes()}) {
      auto table = px::Open(encrypted, {{".MB", blobs}}, px::WithPassword("Geheim-7"));
      EXPECT_EQ(Rows(*table), expected);
      EXPECT_EQ(table->exact_count(), 5);
      // Memo texts come unscrambled from the .mb.
      engine::OpenOptions memo = px::WithPassword("Geheim-7");
      memo.memo_texts = true;
      EXPECT_EQ(Rows(*px::Open(encrypted, {{".MB", blobs}}, memo)), expected_memos);
    }
  }
}

TEST(ParadoxPassword, AMissingOrWrongPasswordFailsNamingTheTable) {
  const px::Bytes encrypted = px::Encrypted(px::Build(Notes(12, {0, 0})), "Geheim-7");
  struct Case {
    const char* what;
    engine::OpenOptions options;
    uint16_t status;
    const char* text;
  };
  auto too_long = std::make_shared<base::Password>();
  for (int i = 0; i < 300; ++i) too_long->Append('x');
  engine::OpenOptions overlong;
  overlong.password = too_long;
  const char* kInvalid = "Invalid password given.";
  const std::vector<Case> cases = {
      {"none",
       {},
       engine::status::kPasswordRequired,
       "Insufficient table rights for operation. Password required."},
      {"another case", px::WithPassword("geheim-7"), engine::status::kInvalidPassword, kInvalid},
      {"a byte more", px::WithPassword("Geheim-7 "), engine::status::kInvalidPassword, kInvalid},
      {"empty", px::WithPassword(""), engine::status::kInvalidPassword, kInvalid},
      {"longer than any", overlong, engine::status::kInvalidPassword, kInvalid},
  };
  for (const Case& c : cases) {
    const EngineError e = Thrown([&] { px::Open(encrypted, {}, c.options); });
    EXPECT_EQ(e.status(), c.status) << c.what;
    EXPECT_EQ(e.texts(), (std::vector<std::string>{c.text, "Table: /mem/T.DB"})) << c.what;
  }
  // A password given for a plain table changes nothing.
  auto plain = px::Open(px::Build(Notes(12, {0, 0})), {}, px::WithPassword("Geheim-7"));
  EXPECT_EQ(Rows(*plain).size(), 5u);
}

TEST(ParadoxPassword, AnEncryptedFileCutShortReadsItsWholeChunksThenFails) {
  const px::Bytes encrypted = px::Encrypted(px::Build(Notes(12, {0, 0})), "a");
  // Blocks of 1 KiB after a 2 KiB header: cut the second block inside its
  // first chunk, past its first record's bytes.
  px::Bytes cut(encrypted.begin(), encrypted.begin() + 2048 + 1024 + 100);
  auto table = px::Open(cut, {}, px::WithPassword("a"));
  auto cursor = table->OpenCursor(std::nullopt);
  int read = 0;
  const EngineError e = Thrown([&] {
    while (cursor->Next()) ++read;
  });
  EXPECT_EQ(read, 2);  // the first block's; the cut chunk's bytes are lost
  EXPECT_EQ(e.status(), engine::status::kCorruptFile);
}

}  // namespace
