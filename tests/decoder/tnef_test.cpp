// The TNEF reader over generated streams (fixtures/make_winmail.py and
// fixtures/make_tnef_corpus.py lay them out from the published format),
// with the generators' own files and Debian's tnef tool as oracles; and the
// same streams cut short at every attribute and with every length field
// changed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "decoder/transfer/tnef.h"
#include "tests/decoder/counting_allocator.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

const std::string& FixtureDir() {
  static const std::string dir = (std::filesystem::path(__FILE__).parent_path() / "fixtures").string();
  return dir;
}

// The generator's output for `options`, made afresh in `dir`.
std::string Generated(const testing_support::ScratchDir& dir, const std::string& options) {
  int rc = -1;
  testing_support::RunCommand("python3 '" + FixtureDir() + "/make_winmail.py' '" + dir.path() + "/w.dat' " + options,
                              "", &rc);
  EXPECT_EQ(rc, 0);
  return testing_support::ReadFile(dir / "w.dat");
}

// One of the generator's files, PDF or TEXT.
std::string GeneratorFile(const char* which) {
  int rc = -1;
  std::string bytes = testing_support::RunCommand(
      "cd '" + FixtureDir() + "' && python3 -c 'import sys, make_winmail; sys.stdout.buffer.write(make_winmail." +
          which + ")'",
      "", &rc);
  EXPECT_EQ(rc, 0);
  return bytes;
}

TnefResult Read(const std::string& bytes, std::vector<TnefFile>& files) {
  return TnefAttachments(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), files);
}

bool HasTnefTool() { return testing_support::Exists("/usr/bin/tnef"); }

// make_tnef_corpus.py's streams, made once for the test program.
class Corpus {
 public:
  static const Corpus& Get() {
    static const Corpus corpus;
    return corpus;
  }
  const std::string& dir() const { return dir_.path(); }
  std::string Stream(const std::string& name) const { return testing_support::ReadFile(dir_ / (name + ".tnef")); }
  std::string File(const std::string& name, std::size_t n) const {
    return testing_support::ReadFile(dir_ / (name + "." + std::to_string(n)));
  }
  // Each length field: true for an attribute's, false for one inside a
  // property list; and its offset.
  std::vector<std::pair<bool, std::size_t>> Lengths(const std::string& name) const {
    std::vector<std::pair<bool, std::size_t>> fields;
    std::istringstream in(testing_support::ReadFile(dir_ / (name + ".lengths")));
    std::string kind;
    std::size_t at;
    while (in >> kind >> at) fields.push_back({kind == "attribute", at});
    return fields;
  }
  bool made() const { return rc_ == 0; }

 private:
  Corpus() {
    testing_support::RunCommand(
        "cd '" + FixtureDir() + "' && python3 make_tnef_corpus.py '" + dir_.path() + "'", "", &rc_);
  }
  testing_support::ScratchDir dir_;
  int rc_ = -1;
};

// ---- The stream's framing, as the tests see it ----

constexpr std::uint32_t kRendData = 0x00069002, kTitle = 0x00018010, kAttachData = 0x0006800F;

std::uint32_t Le32At(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24);
}

void PutLe32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Attribute {
  std::size_t start, end;  // its header's first byte; the byte behind its checksum
  unsigned level;
  std::uint32_t id;
  int attachment;  // the attachment it belongs to; -1 before the first
  std::size_t length() const { return end - start - 11; }
};

// The attributes of a well-formed stream; an attachment begins at
// attAttachRendData, or at the first attachment attribute without one.
std::vector<Attribute> Frame(const std::string& s) {
  std::vector<Attribute> attributes;
  int attachment = -1;
  bool open = false;
  for (std::size_t at = 6; at + 11 <= s.size();) {
    Attribute a{at, at + 11 + Le32At(s, at + 5), static_cast<unsigned char>(s[at]), Le32At(s, at + 1), -1};
    if (a.level == 0) break;  // NUL bytes behind the last attribute
    if (a.level == 2 && (a.id == kRendData || !open)) {
      ++attachment;
      open = true;
    }
    a.attachment = attachment;
    attributes.push_back(a);
    at = a.end;
  }
  return attributes;
}

void FixChecksum(std::string& s, const Attribute& a) {
  std::uint32_t sum = 0;
  for (std::size_t i = a.start + 9; i < a.end - 2; ++i) sum += static_cast<unsigned char>(s[i]);
  s[a.end - 2] = static_cast<char>(sum & 0xFF);
  s[a.end - 1] = static_cast<char>((sum >> 8) & 0xFF);
}

// What holds for whatever the reader is given: each whole file is a run of
// the stream's bytes, all of them together at most as long as it; a file not
// whole has no data and is the last; no name holds a NUL; and the reader
// holds no more memory than the stream's size beside what the files need.
void ExpectSound(const std::string& stream, TnefResult result, const std::vector<TnefFile>& files,
                 std::size_t peak) {
  EXPECT_EQ(result == TnefResult::kFiles, !files.empty());
  std::size_t total = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TnefFile& f = files[i];
    EXPECT_EQ(f.name.find('\0'), std::string::npos) << i;
    if (f.whole) {
      EXPECT_NE(stream.find(f.data), std::string::npos) << i << ": " << f.data.size() << " bytes not in the stream";
    } else {
      EXPECT_TRUE(f.data.empty()) << i << ": a cut file with " << f.data.size() << " bytes";
      EXPECT_EQ(i + 1, files.size()) << i << ": a cut file before others";
    }
    total += f.data.size();
  }
  EXPECT_LE(total, stream.size());
  EXPECT_LE(peak, stream.size() + (std::size_t{64} << 10)) << "bytes held while reading";
}

// Reads `stream`, checks ExpectSound, and gives the result.
TnefResult ReadSoundly(const std::string& stream, std::vector<TnefFile>& files) {
  files.clear();
  files.shrink_to_fit();
  std::size_t before = HeapBytesInUse();
  ResetHeapPeak();
  TnefResult result = Read(stream, files);
  std::size_t peak = HeapBytesPeak() - before;
  ExpectSound(stream, result, files, peak);
  return result;
}

// ---- The corpus ----

struct Expected {
  std::string name;
  bool whole = true;
  // Debian's tnef writes this object's interface identifier ahead of its
  // bytes, which the reader leaves out: the bytes behind it are the object
  // (an embedded message a TNEF stream of its own, an OLE storage).
  bool tnefAddsIid = false;
};

struct CorpusCase {
  const char* stream;
  std::vector<Expected> files;  // the whole ones hold the generator's files, in order
  // Why Debian's tnef unpacks other files or names, or null when it lists
  // and writes the reader's whole files, under the same names (its
  // "tnef-tmp" for none), save a name longer than a file name can be.
  const char* tnefDiffers;
  // The stream is cut and changed by the tests below: each of its
  // attachments is a file, whole, its bytes given by one attribute.
  bool swept;
};

const std::string kTitle150 = [] {
  std::string s;
  while (s.size() < 146) s += "Minutes of the supervisory board meeting ";
  return s.substr(0, 146) + ".txt";
}();
const std::string kTitle320 = [] {
  std::string s;
  while (s.size() < 316) s += "Jahresabschluss und Lagebericht der Gesellschaft ";
  return s.substr(0, 316) + ".pdf";
}();

const CorpusCase kCorpus[] = {
    {"short-titles", {{"REPORT.PDF"}, {"DATA.CSV"}}, nullptr, true},
    {"long-titles", {{kTitle150}, {kTitle320}}, nullptr, true},
    {"unicode-names",
     {{"\xC3\x9C" "berweisung M\xC3\xA4rz.txt"},
      {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\xB7\xD0\xB0 \xD0\xBA\xD0\xB2\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0"
       "\xD0\xBB.docx"},
      {"\xE5\xA0\xB1\xE5\x91\x8A\xE6\x9B\xB8 2026\xE5\xB9\xB4.pdf"}},
     nullptr, true},
    {"several",
     {{"Quarterly report 2026.pdf"}, {"Caf\xC3\xA9 menu.txt"}, {"SCAN0001.JPG"}, {"EMPTY.TXT"}, {"notes.txt"},
      {"Plan f\xFCr 2026.xls"}},
     nullptr, true},
    {"big", {{"backup 2026-01-05.zip"}, {"README.TXT"}}, nullptr, true},
    {"no-name", {{""}, {"AFTER.TXT"}}, nullptr, true},
    {"two-no-names", {{""}, {""}, {"AFTER.TXT"}},
     "tnef lists both files without a name as tnef-tmp, and writes only the first", true},
    {"embedded-message", {{"BUDGET.XLS"}, {"Travel plan", true, true}}, nullptr, true},
    {"ole-object", {{"PICTURE", true, true}}, nullptr, true},
    {"property-types", {{"contract signed.pdf"}}, nullptr, true},
    {"last-data-wins", {{"ORDER.BIN"}, {"LATER.BIN"}}, nullptr, false},
    // One bit of the second file's data changed, its checksum not: the
    // stream breaks off there, as tnef stops there.
    {"bad-checksum", {{"FIRST.TXT"}, {"SECOND.TXT", false}}, nullptr, false},

    {"name-order", {{"eight-bit.txt"}, {"SHORT.TXT"}},
     "tnef takes the last long name in the stream, and an empty one for none", true},
    {"filename-only", {{"FILENAME.TXT"}, {"UNICODE.TXT"}}, "tnef does not read PR_ATTACH_FILENAME", true},
    {"surrogates", {{"\xF0\x9F\x98\x80 a\xEF\xBF\xBD" "b.txt"}},
     "tnef writes each half of a surrogate pair as a character of its own", true},
    {"no-data", {{"REAL.TXT"}}, "tnef writes an empty file for an attachment without data", false},
    {"no-rendering", {{"NOREND.TXT"}, {"SECOND.TXT"}},
     "tnef stops on an assertion at attachment attributes before any attAttachRendData", true},
    {"nul-padding", {{"PADDED.TXT"}}, "tnef stops on an assertion at NUL bytes behind the last attribute", false},
    {"error-code", {{"after the error code.txt"}}, "tnef does not read a PT_ERROR property", true},
};

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.stream; }

class TnefCorpusTest : public ::testing::TestWithParam<CorpusCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(Corpus::Get().made()) << "make_tnef_corpus.py failed"; }
  std::vector<TnefFile> files;
};

// The reader gives the generator's files under the names the rules say.
TEST_P(TnefCorpusTest, GivesTheGeneratorsFiles) {
  const CorpusCase& c = GetParam();
  const std::string stream = Corpus::Get().Stream(c.stream);
  ASSERT_FALSE(stream.empty());
  ASSERT_EQ(ReadSoundly(stream, files), TnefResult::kFiles);
  ASSERT_EQ(files.size(), c.files.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(files[i].name, c.files[i].name);
    EXPECT_EQ(files[i].whole, c.files[i].whole);
    if (c.files[i].whole) {
      EXPECT_TRUE(files[i].data == Corpus::Get().File(c.stream, n++)) << files[i].data.size();
    }
  }
}

// Debian's tnef lists (-t) and writes (-C) the reader's whole files, under
// the same names; it cannot write a name longer than a file name can be.
TEST_P(TnefCorpusTest, AgreesWithDebiansTnefTool) {
  const CorpusCase& c = GetParam();
  if (!HasTnefTool()) GTEST_SKIP() << "no tnef (Debian's package tnef)";
  if (c.tnefDiffers != nullptr) GTEST_SKIP() << "tnef differs here on purpose: " << c.tnefDiffers;
  const std::string path = Corpus::Get().dir() + "/" + c.stream + ".tnef";
  ASSERT_EQ(Read(testing_support::ReadFile(path), files), TnefResult::kFiles);
  ASSERT_EQ(files.size(), c.files.size());
  std::vector<std::string> listed, written;
  std::map<std::string, std::pair<std::string, bool>> ours;  // the bytes, and whether tnef adds the identifier
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].whole) continue;
    std::string name = files[i].name.empty() ? "tnef-tmp" : files[i].name;
    listed.push_back(name);
    if (name.size() <= 255) written.push_back(name);
    ours[name] = {files[i].data, c.files[i].tnefAddsIid};
  }
  std::sort(written.begin(), written.end());

  std::vector<std::string> tnefListed;
  std::istringstream list(testing_support::RunCommand("tnef -t -f '" + path + "' 2>/dev/null", ""));
  for (std::string line; std::getline(list, line);) tnefListed.push_back(line.substr(0, line.find("\t|\t")));
  EXPECT_EQ(tnefListed, listed);

  testing_support::ScratchDir out;
  testing_support::RunCommand("tnef -f '" + path + "' -C '" + out.path() + "' 2>/dev/null", "");
  EXPECT_EQ(testing_support::ListDir(out.path()), written);
  for (const std::string& name : written) {
    std::string theirs = testing_support::ReadFile(out / name);
    const auto& [bytes, addsIid] = ours[name];
    if (addsIid) {
      ASSERT_GE(theirs.size(), 16u) << name;
      EXPECT_EQ(theirs.substr(8, 8), std::string("\xC0\0\0\0\0\0\0\x46", 8)) << name << ": no interface identifier";
      theirs.erase(0, 16);
    }
    EXPECT_TRUE(theirs == bytes) << name << ": tnef " << theirs.size() << " bytes, the reader " << bytes.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, TnefCorpusTest, ::testing::ValuesIn(kCorpus),
                         [](const ::testing::TestParamInfo<CorpusCase>& info) {
                           std::string name = info.param.stream;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// An embedded message is written as the TNEF stream it is: read again, it
// gives its own file, as tnef reads it too once the identifier is off.
TEST(TnefEmbeddedTest, TheEmbeddedMessageIsAStreamOfItsOwn) {
  ASSERT_TRUE(Corpus::Get().made());
  std::vector<TnefFile> outer, inner;
  ASSERT_EQ(Read(Corpus::Get().Stream("embedded-message"), outer), TnefResult::kFiles);
  ASSERT_EQ(outer.size(), 2u);
  ASSERT_EQ(Read(outer[1].data, inner), TnefResult::kFiles);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].name, "itinerary.txt");
  EXPECT_EQ(inner[0].data, "Vienna 09:40, Graz 11:15\r\n");
  if (!HasTnefTool()) GTEST_SKIP() << "no tnef (Debian's package tnef)";
  testing_support::ScratchDir out;
  testing_support::WriteFile(out / "inner.tnef", outer[1].data);
  testing_support::RunCommand("cd '" + out.path() + "' && tnef -f inner.tnef 2>/dev/null", "");
  EXPECT_EQ(testing_support::ReadFile(out / "itinerary.txt"), inner[0].data);
}

// ---- Cut and changed streams ----

// The swept streams of the corpus, with the files each gives whole.
struct Swept {
  std::string name;
  std::string stream;
  std::vector<TnefFile> files;
  std::vector<Attribute> attributes;
};

std::vector<Swept> SweptStreams() {
  std::vector<Swept> swept;
  for (const CorpusCase& c : kCorpus) {
    if (!c.swept) continue;
    Swept s{c.stream, Corpus::Get().Stream(c.stream), {}, {}};
    EXPECT_EQ(Read(s.stream, s.files), TnefResult::kFiles) << c.stream;
    // The changes are measured against the stream as the reader gives it
    // whole, which must be what GivesTheGeneratorsFiles expects of it.
    EXPECT_EQ(s.files.size(), c.files.size()) << c.stream;
    if (s.files.size() != c.files.size()) continue;
    s.attributes = Frame(s.stream);
    swept.push_back(std::move(s));
  }
  return swept;
}

// The title an attachment has before `end`, as the reader takes it.
std::string TitleBefore(const std::string& stream, const std::vector<Attribute>& attributes, int attachment,
                        std::size_t end) {
  std::string title;
  for (const Attribute& a : attributes)
    if (a.attachment == attachment && a.level == 2 && a.id == kTitle && a.end <= end)
      title = stream.substr(a.start + 9, a.length());
  return title.substr(0, title.find('\0'));
}

// A stream cut between two attributes reads as a whole one that ends
// there: the attachments before the cut are given as they are, and the one
// it falls in, when its data came before the cut, with that data. A stream
// cut inside an attribute gives the attachments before that one whole, and
// that one (the one open when the attribute's header does not yet say that
// it begins a new one) not whole, with the name it had so far and no byte
// of data; inside the message's attributes, before any attachment, nothing.
TEST(TnefCutTest, CutAtEveryAttributeAndInsideEach) {
  ASSERT_TRUE(Corpus::Get().made());
  std::vector<TnefFile> files;
  for (const Swept& s : SweptStreams()) {
    SCOPED_TRACE(s.name);
    for (std::size_t cut = 0; cut < 6; ++cut) {
      EXPECT_EQ(ReadSoundly(s.stream.substr(0, cut), files), TnefResult::kUnreadable) << cut;
      EXPECT_TRUE(files.empty());
    }
    for (std::size_t k = 0; k < s.attributes.size(); ++k) {
      const Attribute& a = s.attributes[k];
      // Between attributes: the stream as far as attribute k.
      {
        SCOPED_TRACE("cut ahead of attribute " + std::to_string(k));
        TnefResult result = ReadSoundly(s.stream.substr(0, a.start), files);
        // The attachments all of whose attributes come before the cut, and
        // whether the next one has its data there.
        std::size_t complete = 0;
        while (complete < s.files.size() &&
               std::none_of(s.attributes.begin(), s.attributes.end(), [&](const Attribute& b) {
                 return b.attachment == static_cast<int>(complete) && b.end > a.start;
               }))
          ++complete;
        bool openHasData = std::any_of(s.attributes.begin(), s.attributes.end(), [&](const Attribute& b) {
          return b.attachment == static_cast<int>(complete) && b.end <= a.start && b.level == 2 &&
                 b.id == kAttachData;
        });
        ASSERT_EQ(files.size(), complete + (openHasData ? 1 : 0));
        EXPECT_EQ(result, files.empty() ? TnefResult::kNoFiles : TnefResult::kFiles);
        for (std::size_t i = 0; i < files.size(); ++i) {
          EXPECT_TRUE(files[i].whole) << i;
          EXPECT_TRUE(files[i].data == s.files[i].data) << i;
          if (i < complete) {
            EXPECT_EQ(files[i].name, s.files[i].name) << i;
          }
        }
      }
      // Inside it: in its header, at its data's first and middle byte, in
      // its checksum.
      const std::size_t len = a.length();
      for (std::size_t into : {std::size_t{1}, std::size_t{4}, std::size_t{5}, std::size_t{8}, std::size_t{9},
                               9 + len / 2, 9 + len, 10 + len}) {
        if (into >= a.end - a.start || (into >= 9 && into < 9 + len && len == 0)) continue;
        SCOPED_TRACE("cut " + std::to_string(into) + " bytes into attribute " + std::to_string(k));
        const std::size_t cut = a.start + into;
        TnefResult result = ReadSoundly(s.stream.substr(0, cut), files);
        int owner = a.attachment;
        if (a.level == 2 && a.id == kRendData && into < 5 && a.attachment > 0) owner = a.attachment - 1;
        if (owner < 0) {
          EXPECT_EQ(result, TnefResult::kUnreadable);
          EXPECT_TRUE(files.empty());
          continue;
        }
        ASSERT_EQ(files.size(), static_cast<std::size_t>(owner) + 1);
        for (int i = 0; i < owner; ++i) {
          EXPECT_TRUE(files[i].whole) << i;
          EXPECT_EQ(files[i].name, s.files[i].name) << i;
          EXPECT_TRUE(files[i].data == s.files[i].data) << i;
        }
        EXPECT_FALSE(files[owner].whole);
        bool ownerComplete = std::none_of(s.attributes.begin(), s.attributes.end(), [&](const Attribute& b) {
          return b.attachment == owner && b.end > cut;
        });
        EXPECT_EQ(files[owner].name,
                  ownerComplete ? s.files[owner].name : TitleBefore(s.stream, s.attributes, owner, cut));
      }
    }
  }
}

// Every length field made bigger, smaller and huge. An attribute's length
// so changed leaves the attachments before it as they were; a length
// inside a property list (the attribute's checksum made right, so that the
// reader reads the list) leaves every other attachment as it was, and the
// changed one's bytes inside its attribute.
TEST(TnefCutTest, EveryLengthFieldChanged) {
  ASSERT_TRUE(Corpus::Get().made());
  std::vector<TnefFile> files;
  for (const Swept& s : SweptStreams()) {
    SCOPED_TRACE(s.name);
    for (auto [isAttribute, at] : Corpus::Get().Lengths(s.name)) {
      const std::uint32_t was = Le32At(s.stream, at);
      auto holder = std::find_if(s.attributes.begin(), s.attributes.end(), [&](const Attribute& a) {
        return isAttribute ? a.start + 5 == at : a.start + 9 <= at && at + 4 <= a.end - 2;
      });
      ASSERT_NE(holder, s.attributes.end()) << at;
      for (std::uint32_t now : {was + 1, was + 4, was - 1, std::uint32_t{0}, was + 0x10000, 0x7FFFFFFFu, 0x80000000u,
                                0xFFFFFFFFu, static_cast<std::uint32_t>(s.stream.size() - at)}) {
        if (now == was) continue;
        SCOPED_TRACE((isAttribute ? "attribute length at " : "property length at ") + std::to_string(at) + ": " +
                     std::to_string(was) + " made " + std::to_string(now));
        std::string changed = s.stream;
        PutLe32(changed, at, now);
        if (!isAttribute) FixChecksum(changed, *holder);
        ReadSoundly(changed, files);
        const int mine = holder->attachment;
        for (int i = 0; i < mine; ++i) {
          ASSERT_LT(static_cast<std::size_t>(i), files.size());
          EXPECT_TRUE(files[i].whole && files[i].name == s.files[i].name && files[i].data == s.files[i].data) << i;
        }
        if (isAttribute) continue;
        // The other attachments follow, whether the changed one still
        // holds a file or not.
        const std::size_t after = s.files.size() - static_cast<std::size_t>(mine + 1);
        ASSERT_GE(files.size(), static_cast<std::size_t>(mine < 0 ? 0 : mine) + after);
        ASSERT_LE(files.size(), s.files.size());
        for (std::size_t i = 0; i < after; ++i) {
          const TnefFile& got = files[files.size() - after + i];
          const TnefFile& was = s.files[s.files.size() - after + i];
          EXPECT_TRUE(got.whole && got.name == was.name && got.data == was.data) << "behind it: " << i;
        }
        for (const TnefFile& f : files) EXPECT_TRUE(f.whole);
        // The changed one's bytes, when it still holds a file, are its own,
        // or (a data object among its properties) lie inside the attribute.
        if (mine >= 0 && files.size() == s.files.size()) {
          const std::string holderData = changed.substr(holder->start + 9, holder->length());
          const std::string& got = files[mine].data;
          EXPECT_TRUE(got == s.files[mine].data || holderData.find(got) != std::string::npos)
              << got.size() << " bytes from outside the attribute";
        }
      }
    }
  }
}

// ---- winmail.dat ----

class TnefTest : public ::testing::Test {
 protected:
  std::vector<TnefFile> files;
};

TEST_F(TnefTest, TheCommittedFixtureIsTheGeneratorsOutput) {
  testing_support::ScratchDir dir;
  EXPECT_EQ(Generated(dir, ""), Fixture("winmail.dat"));
}

TEST_F(TnefTest, EachFileUnderItsLongNameElseItsShortName) {
  testing_support::ScratchDir dir;
  struct {
    const char* what;
    std::string bytes;
    const char* pdfName;
    const char* textName;
  } cases[] = {
      {"long names, 8-bit and UTF-16", Fixture("winmail.dat"), "Quarterly report 2026.pdf",
       "\xC3\x9C" "berweisung M\xC3\xA4rz.txt"},
      {"8.3 names only", Generated(dir, "--short-names-only"), "QUARTE~1.PDF", "UBERWE~1.TXT"},
  };
  const std::string pdf = GeneratorFile("PDF"), text = GeneratorFile("TEXT");
  ASSERT_FALSE(pdf.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Read(c.bytes, files), TnefResult::kFiles);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, c.pdfName);
    EXPECT_EQ(files[0].data, pdf);
    EXPECT_TRUE(files[0].whole);
    EXPECT_EQ(files[1].name, c.textName);
    EXPECT_EQ(files[1].data, text);
    EXPECT_TRUE(files[1].whole);
  }
}

// Debian's tnef unpacks the same files under the same names.
TEST_F(TnefTest, AgreesWithDebiansTnefTool) {
  if (!HasTnefTool()) GTEST_SKIP() << "no tnef (Debian's package tnef)";
  testing_support::ScratchDir out;
  int rc = -1;
  testing_support::RunCommand("tnef -f '" + FixtureDir() + "/winmail.dat' -C '" + out.path() + "'", "", &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(Read(Fixture("winmail.dat"), files), TnefResult::kFiles);
  std::vector<std::string> names;
  for (const TnefFile& f : files) {
    names.push_back(f.name);
    EXPECT_EQ(testing_support::ReadFile(out / f.name), f.data) << f.name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(testing_support::ListDir(out.path()), names);
}

TEST_F(TnefTest, StreamsWithoutFilesAndOtherBytes) {
  const std::string winmail = Fixture("winmail.dat");
  // The signature, the key and the three message attributes: a stream
  // whose attachments are cut away.
  constexpr std::size_t kMessageOnly = 6 + (9 + 4 + 2) + (9 + 8 + 2) + (9 + 24 + 2);
  EXPECT_EQ(Read(winmail.substr(0, kMessageOnly), files), TnefResult::kNoFiles);
  EXPECT_TRUE(files.empty());
  std::string notTnef = winmail;
  notTnef[0] ^= 1;  // the signature
  for (const std::string& bytes : {notTnef, std::string(), std::string("\x78\x9F\x3E"), Fixture("invoice.pdf")}) {
    files.push_back({"stale", "x"});
    EXPECT_EQ(Read(bytes, files), TnefResult::kUnreadable) << bytes.size();
    EXPECT_TRUE(files.empty());
  }
}

// The reader prints nothing about a stream, neither on standard output
// (the list of files written) nor on standard error.
TEST_F(TnefTest, TheReaderPrintsNothing) {
  testing_support::ScratchDir dir;
  std::fflush(stdout);
  std::fflush(stderr);
  int saved[2] = {dup(1), dup(2)};
  int capture = open((dir / "printed").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(capture, 0);
  dup2(capture, 1);
  dup2(capture, 2);
  const std::string notTnef = "not a TNEF stream at all";
  TnefResult result = Read(notTnef, files);
  // Cut inside the first file's data.
  TnefResult cut = Read(Fixture("winmail.dat").substr(0, 200), files);
  // Both streams are back where they were.
  std::fputs("out ", stdout);
  std::fflush(stdout);
  std::fputs("err", stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved[0], 1);
  dup2(saved[1], 2);
  close(saved[0]);
  close(saved[1]);
  close(capture);
  EXPECT_EQ(result, TnefResult::kUnreadable);
  EXPECT_EQ(cut, TnefResult::kFiles);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "QUARTE~1.PDF");
  EXPECT_FALSE(files[0].whole);
  EXPECT_EQ(testing_support::ReadFile(dir / "printed"), "out err");
}

}  // namespace
}  // namespace decoder_tests
