// Mails from strangers: names that try to leave the output directory or
// carry bytes no file name should, very long names and lines, a great many
// parts, and parts that never end. Nothing may land outside the output
// directory, and the work of a job (bytes read from files, polls of the
// window) grows in proportion to the mail, never faster; both are counted,
// not timed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "tests/faults/fault_support.h"

namespace fault_testing {
namespace {

// What a job cost.
struct Work {
  unsigned long long bytesRead;
  unsigned long long polls;  // one per hundred characters of a body
};

// The output directory lies two levels down a scratch tree of its own, where
// a name climbing out of it would land; it is the current directory too,
// where a bare name found in a mail is created. The tree is in memory where
// the machine has it: a hundred thousand parts are a hundred thousand files
// replaced, which on a disk costs most of the test.
class HostileMailTest : public FaultTest {
 public:
  void SetUp() override {
    FaultTest::SetUp();
    const char* tmp = std::getenv("TMPDIR");
    std::string saved = tmp ? tmp : "";
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    tree = std::make_unique<testing_support::ScratchDir>();
    if (tmp) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    ASSERT_FALSE(tree->path().empty());
    for (const char* d : {"a", "a/b", "a/b/out"}) ASSERT_EQ(::mkdir((*tree / d).c_str(), 0700), 0);
    out = *tree / "a/b/out";
    platform::SetCurrentDirectory(out.c_str());
  }
  void TearDown() override {
    FaultTest::TearDown();
    tree.reset();
  }
  std::string Output(const std::string& name) const { return ReadFile(out + "/" + name); }

  // Decodes `mail`, kept as the input file in the output directory.
  Work DecodeMail(const std::string& mail) {
    WriteFile(out + "/" + kInput, mail);
    unsigned long long polls = host->polls;
    unsigned long long bytes = BytesRead();
    Decode(out + "/" + kInput);
    ExpectIdle();
    return {BytesRead() - bytes, host->polls - polls};
  }

  // The files the job wrote. Anything in the scratch tree but files in the
  // output directory fails the test.
  std::vector<std::string> Outputs() {
    std::vector<std::string> files;
    const std::string prefix = "a/b/out/";
    for (const std::string& entry : Tree(tree->path())) {
      if (entry == "a/" || entry == "a/b/" || entry == prefix) continue;
      EXPECT_EQ(entry.compare(0, prefix.size(), prefix), 0) << "outside the output directory: " << entry;
      std::string name = entry.substr(std::min(prefix.size(), entry.size()));
      EXPECT_EQ(name.find('/'), std::string::npos) << "not a plain file: " << entry;
      if (name != kInput) files.push_back(name);
    }
    return files;
  }

  static constexpr const char* kInput = "mail.txt";
  std::unique_ptr<testing_support::ScratchDir> tree;
  std::string out;
};

class HostileNamesTest : public HostileMailTest, public ::testing::WithParamInterface<bool> {};

// Traversal, absolute paths, drive letters, control characters, a NUL, 8-bit
// bytes and names of dots only, each part holding "part N". With the output
// directory set or not, every part lands in it as a plain file; the names
// made only of dots are not taken as names, so those Base64 parts are
// written under the input's name.
TEST_P(HostileNamesTest, StayInTheOutputDirectory) {
  if (GetParam()) DecodeInto(out);
  DecodeMail(Fixture("hostile-names.txt"));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  std::vector<std::string> files = Outputs();
  std::set<std::string> contents;
  for (const std::string& name : files) {
    EXPECT_LE(name.size(), 12u) << name;
    for (char c : name) {
      auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 32 && u != 127 && c != '\\' && c != ':') << "in the name " << name;
    }
    std::string bytes = Output(name);
    EXPECT_EQ(bytes.compare(0, 5, "part "), 0) << name << ": " << bytes;
    contents.insert(bytes);
  }
  EXPECT_EQ(contents.size(), files.size());  // no part written twice
  EXPECT_EQ(files.size(), 12u);              // the twelve parts, two of them under the input's name
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileNamesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "IntoTheSetDirectory" : "UnderBareNames";
                         });

TEST_F(HostileMailTest, NameOfTenThousandCharactersIsCutToAShortName) {
  std::string name = std::string(10000, 'n') + ".gif";
  DecodeMail(Part(name, Base64Lines("picture")) + "--SEP--\r\n");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  EXPECT_EQ(Outputs(), std::vector<std::string>{"nnnnnnnn"});
  EXPECT_EQ(Output("nnnnnnnn"), "picture");
}

// Mails of scale 1 and 10 of one shape, and what their output must be.
struct ScalingCase {
  const char* label;
  std::function<std::string(std::size_t)> mail;
  std::function<void(HostileMailTest*, std::size_t)> check;
};

std::string Body(std::size_t bytes) { return RandomBytes(bytes, static_cast<unsigned>(bytes)); }

std::string OneLine(const std::string& bytes) {
  std::string text = Base64Lines(bytes), line;
  for (char c : text)
    if (c != '\r' && c != '\n') line += c;
  return line;
}

const ScalingCase kScalingCases[] = {
    {"LinesOfAMegabyteAndMore",
     [](std::size_t n) {
       return "X-Junk: " + std::string(n << 20, 'h') + "\r\n" + Part("long.bin", OneLine(Body(n << 20))) +
              "\r\n--SEP--\r\n";
     },
     [](HostileMailTest* t, std::size_t n) {
       EXPECT_TRUE(t->Output("long.bin") == Body(n << 20));
     }},
    {"TensOfThousandsOfParts",
     [](std::size_t n) {
       std::string mail;
       for (std::size_t i = 0; i < n * 10000; ++i) mail += Part("p.bin", "QUJD\r\n");
       return mail + "--SEP--\r\n";
     },
     [](HostileMailTest* t, std::size_t) { EXPECT_EQ(t->Output("p.bin"), "ABC"); }},
    {"PartsKnownBySignatureOnly",
     [](std::size_t n) {
       std::string mail;
       for (std::size_t i = 0; i < n * 10000; ++i) mail += "--SEP\r\n/9j/4AAQ\r\n";
       return mail + "--SEP--\r\n";
     },
     [](HostileMailTest* t, std::size_t) {
       EXPECT_EQ(t->Output("mail.jpg"), std::string("\xff\xd8\xff\xe0\x00\x10", 6));
     }},
    {"PartThatNeverEnds",
     [](std::size_t n) { return Part("endless.bin", Base64Lines(Body(n << 20))); },
     [](HostileMailTest* t, std::size_t n) {
       EXPECT_TRUE(t->Output("endless.bin") == Body(n << 20));
     }},
    {"HeaderBlockThatNeverEnds",
     [](std::size_t n) {
       std::string mail = "--SEP\r\nContent-Type: text/plain; name=\"head.txt\"\r\n";
       for (std::size_t i = 0; i < n * 50000; ++i) mail += "X-Field: value\r\n";
       return mail;
     },
     [](HostileMailTest* t, std::size_t) { EXPECT_EQ(t->Output("head.txt"), ""); }},
    {"NothingToDecode",
     [](std::size_t n) {
       std::string mail;
       for (std::size_t i = 0; i < n * 20000; ++i) mail += "Some text of a letter, with - and : in it.\r\n";
       return mail;
     },
     [](HostileMailTest* t, std::size_t) {
       EXPECT_EQ(t->BoxTexts(), std::vector<std::string>{"No Data to Decode"});
     }},
};

void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.label; }

class ScalingTest : public HostileMailTest, public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(ScalingTest, WorkGrowsInProportionToTheMail) {
  const ScalingCase& c = GetParam();
  Work small = DecodeMail(c.mail(1));
  c.check(this, 1);
  Outputs();
  ClearRecord();
  Work large = DecodeMail(c.mail(10));
  c.check(this, 10);
  Outputs();
  // Ten times the mail: about ten times the work, far from a hundred.
  EXPECT_GE(large.bytesRead, 5 * small.bytesRead);
  EXPECT_LE(large.bytesRead, 15 * small.bytesRead) << small.bytesRead << " then " << large.bytesRead;
  EXPECT_LE(large.polls, 15 * small.polls + 15) << small.polls << " then " << large.polls;
}

INSTANTIATE_TEST_SUITE_P(Faults, ScalingTest, ::testing::ValuesIn(kScalingCases),
                         [](const ::testing::TestParamInfo<ScalingCase>& info) { return info.param.label; });

}  // namespace
}  // namespace fault_testing
