// BinHex 4.0 text to the data fork: every length of fork, every way the
// text's lines and runs may be split, every check that can disagree, and
// files written by macutils' binhex read back as its hexbin reads them.
#include <filesystem>

#include "decoder/names/names.h"
#include "decoder/transfer/binhex.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::WriteFile;

// A BinHex file by RFC 1741's rules, as the tests' own reference: the
// header, both forks with their CRCs, RLE90 runs of 3 to 255 (0x90 itself
// as 0x90 0x00), the 6-bit characters in lines of `lineLength`.
std::string Crc16(const std::string& bytes) {
  std::uint16_t crc = 0;
  for (unsigned char c : bytes) {
    crc ^= static_cast<std::uint16_t>(c << 8);
    for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
  }
  return {static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}

std::string Big32(std::size_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

std::string Stream(const std::string& name, const std::string& data, const std::string& resource) {
  std::string head = std::string(1, static_cast<char>(name.size())) + name + std::string(1, '\0') + "TEXTMACA" +
                     std::string(2, '\0') + Big32(data.size()) + Big32(resource.size());
  return head + Crc16(head) + data + Crc16(data) + resource + Crc16(resource);
}

std::string Rle(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t run = 1;
    while (i + run < s.size() && s[i + run] == s[i] && run < 255) ++run;
    out += s[i];
    if (static_cast<unsigned char>(s[i]) == 0x90) out += '\0';
    if (run >= 3) {
      out += '\x90';
      out += static_cast<char>(run);
    } else {
      run = 1;
    }
    i += run;
  }
  return out;
}

const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

std::string SixBit(const std::string& bytes) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : bytes) {
    bits = bits << 8 | c;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += kAlphabet[bits >> count & 63];
    }
  }
  if (count > 0) out += kAlphabet[bits << (6 - count) & 63];
  return out;
}

std::string BinHexFile(const std::string& name, const std::string& data, const std::string& resource = "",
                       std::size_t lineLength = 64, const std::string& lineEnd = "\n") {
  std::string text = ":" + SixBit(Rle(Stream(name, data, resource))) + ":";
  std::string out = "(This file must be converted with BinHex 4.0)" + lineEnd + lineEnd;
  for (std::size_t at = 0; at < text.size(); at += lineLength) out += text.substr(at, lineLength) + lineEnd;
  return out;
}

struct Decoded {
  BinHexStage stage;
  std::string data;
  std::string name;
};

// Feeds `pieces` in turn to one decoder.
Decoded Decode(const std::vector<std::string>& pieces) {
  BinHexDecoder d;
  std::string bytes;
  Sink sink = MemorySink(&bytes, std::size_t{1} << 30, false);
  for (const std::string& piece : pieces)
    BinHexText(d, reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), sink);
  FinishMemorySink(sink);
  return {d.stage, bytes, d.header.name};
}

Decoded Decode(const std::string& text) { return Decode(std::vector<std::string>{text}); }

// Bytes with runs of every length up to 300, of 0x90 among them, between
// bytes of every value.
std::string Runny(std::size_t n) {
  std::string out;
  unsigned seed = 7;
  while (out.size() < n) {
    seed = seed * 1103515245 + 12345;
    unsigned kind = seed >> 16 & 7;
    unsigned length = (seed >> 20) % 300 + 1;
    char c = kind == 0 ? '\x90' : static_cast<char>(seed >> 8);
    out.append(kind < 3 ? length : 1, c);
  }
  out.resize(n);
  return out;
}

TEST(BinHexTest, CrcIsXmodem) {
  const std::string check = "123456789";
  EXPECT_EQ(BinHexCrc(0, reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0x31C3);
}

TEST(BinHexTest, EveryLengthOfDataForkComesOutWhole) {
  const std::string all = Runny(1200) + testing_support::RandomBytes(800, 3);
  for (std::size_t length = 0; length <= all.size(); length += length < 300 ? 1 : 37) {
    const std::string data = all.substr(all.size() - length);
    for (const std::string& resource : {std::string(), Runny(length % 97)}) {
      Decoded o = Decode(BinHexFile("f.bin", data, resource));
      ASSERT_EQ(o.stage, BinHexStage::kDone) << length;
      ASSERT_TRUE(o.data == data) << length;
      EXPECT_EQ(o.name, "f.bin");
    }
  }
}

TEST(BinHexTest, EverySplitOfTheTextAndEveryLineLengthGiveTheSameFork) {
  const std::string data = Runny(700);
  for (std::size_t lineLength : {1, 2, 3, 4, 5, 63, 64, 65, 1000}) {
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
      const std::string text = BinHexFile("name", data, "rsrc", lineLength, lineEnd);
      Decoded whole = Decode(text);
      ASSERT_EQ(whole.stage, BinHexStage::kDone) << lineLength;
      ASSERT_TRUE(whole.data == data) << lineLength;
    }
  }
  const std::string text = BinHexFile("name", data, "rsrc");
  for (std::size_t at = 0; at <= text.size(); ++at) {
    Decoded o = Decode({text.substr(0, at), text.substr(at)});
    ASSERT_EQ(o.stage, BinHexStage::kDone) << at;
    ASSERT_TRUE(o.data == data) << at;
  }
  // A character at a time: every group, run and CRC split everywhere.
  std::vector<std::string> pieces;
  for (char c : text) pieces.emplace_back(1, c);
  Decoded o = Decode(pieces);
  EXPECT_EQ(o.stage, BinHexStage::kDone);
  EXPECT_TRUE(o.data == data);
}

TEST(BinHexTest, RunsOfTheMarkerByteAndRunsAcrossGroups) {
  for (const std::string& data : {std::string(1, '\x90'), std::string(600, '\x90'), std::string("\x90\x90x\x90", 4),
                                  std::string(255, 'a') + std::string(256, 'a') + std::string(2, 'a')}) {
    Decoded o = Decode(BinHexFile("r", data));
    EXPECT_EQ(o.stage, BinHexStage::kDone);
    EXPECT_TRUE(o.data == data);
  }
}

// Each change to a sound file that a check of the format catches.
TEST(BinHexTest, AnyDisagreementIsBad) {
  const std::string data = Runny(200) + testing_support::RandomBytes(300, 9);
  const std::string good = BinHexFile("f", data, "res");
  ASSERT_EQ(Decode(good).stage, BinHexStage::kDone);
  const std::size_t open = good.find(':');
  const std::string stream = Stream("f", data, "res");
  // The 6-bit text of a stream whose byte `at` is changed.
  auto changed = [&](std::size_t at) {
    std::string s = stream;
    s[at] = static_cast<char>(s[at] ^ 0x01);
    return ":" + SixBit(Rle(s)) + ":\n";
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const std::size_t dataAt = 1 + 1 + 22 - 1;  // behind the header of the one-letter name
  const Case cases[] = {
      {"the name", changed(1)},
      {"the data length", changed(16)},
      {"the header's CRC", changed(dataAt - 1)},
      {"a data byte", changed(dataAt + 250)},
      {"the data fork's CRC", changed(dataAt + data.size() + 1)},
      {"a resource byte", changed(dataAt + data.size() + 3)},
      {"the resource fork's CRC", changed(stream.size() - 1)},
      {"a character outside the alphabet", good.substr(0, open + 100) + "o" + good.substr(open + 100)},
      {"a run with nothing before it", ":" + SixBit(std::string("\x90\x05", 2) + Rle(stream)) + ":\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text).stage, BinHexStage::kBad) << c.what;
  // Cut anywhere, or closed early: never done, never bad.
  for (std::size_t at = open + 1; at + 2 < good.size(); at += 7) {
    std::string cut = good.substr(0, at);
    Decoded o = Decode(cut);
    EXPECT_NE(o.stage, BinHexStage::kDone) << at;
    EXPECT_NE(o.stage, BinHexStage::kBad) << at;
    EXPECT_NE(Decode(cut + ":").stage, BinHexStage::kDone) << at;
  }
}

TEST(BinHexTest, TheTextOpensOnlyAtAColonBeginningALine) {
  const std::string data = "data fork";
  const std::string file = BinHexFile("n", data);
  Decoded o = Decode("Some prose: with a colon\nand more :here\n" + file);
  EXPECT_EQ(o.stage, BinHexStage::kDone);
  EXPECT_EQ(o.data, data);
  EXPECT_EQ(Decode("no text at all\n").stage, BinHexStage::kBeforeText);
}

// macutils' binhex writes each file; hexbin -d reads its data fork back
// into a directory; the decoder gives the same bytes and the Mac name.
TEST(BinHexTest, MacutilsFilesOfManySizesAndNames) {
  if (std::system("command -v binhex >/dev/null && command -v hexbin >/dev/null") != 0)
    GTEST_SKIP() << "macutils (binhex, hexbin) is not installed: scripts/deps.sh lists it among the test packages";
  testing_support::ScratchDir scratch;
  struct Named {
    std::string macName;  // Mac OS Roman bytes
    std::string utf8;
  };
  const Named names[] = {
      {"notes.txt", "notes.txt"},
      {"Budget 2026 final.xls", "Budget 2026 final.xls"},
      {"\x8a" "ber Gr\x9f\xa7" "e.txt", "\xc3\xa4" "ber Gr\xc3\xbc\xc3\x9f" "e.txt"},
      {"Caf\x8e \xa5 r\xe9sum\x8e.pdf", "Caf\xc3\xa9 \xe2\x80\xa2 r\xc3\x88sum\xc3\xa9.pdf"},
  };
  const std::size_t sizes[] = {0, 1, 2, 3, 4, 47, 48, 49, 255, 256, 1000, 4096, 65537};
  int n = 0;
  for (const Named& name : names) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(name.utf8 + " " + std::to_string(size));
      const std::string data = size % 2 == 0 ? Runny(size) : testing_support::RandomBytes(size, unsigned(size));
      const std::string dir = scratch.path() + "/" + std::to_string(n++);
      std::filesystem::create_directories(dir + "/hexbin");
      std::filesystem::create_directories(dir + "/in");
      WriteFile(dir + "/in/" + name.macName, data);
      int rc = -1;
      RunCommand("cd '" + dir + "/in' && binhex -d * > ../file.hqx && cd ../hexbin && hexbin -d -n got ../file.hqx",
                 "", &rc);
      ASSERT_EQ(rc, 0);
      const std::string text = ReadFile(dir + "/file.hqx");
      ASSERT_TRUE(ReadFile(dir + "/hexbin/got.data") == data) << "hexbin";
      Decoded o = Decode(text);
      ASSERT_EQ(o.stage, BinHexStage::kDone);
      EXPECT_TRUE(o.data == data);
      EXPECT_EQ(ToUtf8(o.name, "MACINTOSH"), name.utf8);
    }
  }
}

}  // namespace
}  // namespace decoder_tests
