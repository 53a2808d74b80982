// Standard input and inputs named by a FIFO or a device, decoded as mails:
// the bytes of a mail from Python's email package come out byte for byte
// whatever carries them, nameless parts are named after "stdin" (or the
// FIFO's name) in the current directory, messages are captioned "stdin",
// the file on standard input is never replaced, the copy a pipe is read
// from leaves nothing behind, and a FIFO not named as an input is never
// waited for.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/bar.h"
#include "core/helpers.h"
#include "decoder/job/decode_job.h"
#include "shell/shell_internal.h"
#include "tests/decoder/decoder_test_support.h"
#include "tests/support/pipe_feeder.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;
using testing_support::ListDir;
using testing_support::PipeFeeder;
using testing_support::PipeOnStandardInput;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::StandardInputFrom;
using testing_support::WriteFile;

const std::string kScript = (std::filesystem::path(__FILE__).parent_path() / "../support/piped_mail.py").string();

// The mail's attachments in the tests' current directory (8.3 names).
const Strings kMailFiles{"big.bin", "notes.txt", "report.pdf", "stdin.jpg"};

class StandardInputTest : public DecodeTest {
 protected:
  // A mail of Python's email package with a big part of several MB, made
  // once for the program's run.
  static const std::string& BigMail() {
    static testing_support::ScratchDir where;
    static const std::string path = MakeMail(where / "big.eml", 6 << 20, "");
    return path;
  }
  static std::string MakeMail(const std::string& path, std::size_t big, const std::string& name) {
    int rc = -1;
    RunCommand("python3 '" + kScript + "' make '" + path + "' " + std::to_string(big) + " '" + name + "'", "", &rc);
    EXPECT_EQ(rc, 0) << "python3 cannot write the mail";
    return path;
  }
  // What Python's email says of the files in `dir` against `mail`'s
  // attachments (nameless ones after `base`): "" when they agree.
  static std::string Oracle(const std::string& mail, const std::string& dir, const std::string& base) {
    int rc = -1;
    std::string said =
        RunCommand("python3 '" + kScript + "' check '" + mail + "' '" + dir + "' '" + base + "'", "", &rc);
    return rc == 0 ? "" : said + "(exit " + std::to_string(rc) + ")";
  }
  // A regular file holding `bytes` on descriptor 0, read from `offset`.
  static std::unique_ptr<StandardInputFrom> FileOnStandardInput(const std::string& path, off_t offset = 0,
                                                                int flags = O_RDONLY) {
    int fd = ::open(path.c_str(), flags);
    EXPECT_GE(fd, 0) << path;
    ::lseek(fd, offset, SEEK_SET);
    return std::make_unique<StandardInputFrom>(fd);
  }
  // The files of the current directory with their bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : Listing()) files[name] = Read(name);
    return files;
  }
  void ClearCurrentDirectory() const {
    for (const std::string& name : Listing()) std::filesystem::remove_all(*dir / name);
  }
};

// ---- Every kind of standard input ----

enum class Carrier { kFileAfterWhatWasRead, kPipe, kSocket };

struct CarrierCase {
  const char* label;
  Carrier carrier;
};

const CarrierCase kCarrierCases[] = {
    {"FileAfterWhatWasRead", Carrier::kFileAfterWhatWasRead},
    {"Pipe", Carrier::kPipe},
    {"Socket", Carrier::kSocket},
};

void PrintTo(const CarrierCase& c, std::ostream* os) { *os << c.label; }

class StandardInputCarrierTest : public StandardInputTest, public ::testing::WithParamInterface<CarrierCase> {};

// A file on standard input is read from where it stands: the bytes before
// (here a Base64 picture, which would be decoded) are another reader's.
TEST_P(StandardInputCarrierTest, DecodesTheMailItCarriesByteForByte) {
  const CarrierCase& c = GetParam();
  const std::string mail = ReadFile(BigMail());
  const std::string before = Fixture("scan.b64");
  // The writer is declared first: the readers go before it, so that it
  // ends even when not all it wrote was read.
  std::unique_ptr<PipeFeeder> feeder;
  std::unique_ptr<StandardInputFrom> file;
  std::unique_ptr<PipeOnStandardInput> pipe;
  switch (c.carrier) {
    case Carrier::kFileAfterWhatWasRead:
      file = FileOnStandardInput(Put("mail.eml", before + mail), static_cast<off_t>(before.size()));
      break;
    case Carrier::kPipe:
      pipe = std::make_unique<PipeOnStandardInput>(mail);
      break;
    case Carrier::kSocket: {
      int ends[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
      file = std::make_unique<StandardInputFrom>(ends[0]);
      feeder = std::make_unique<PipeFeeder>(ends[1], mail);
      break;
    }
  }
  host->titles.clear();
  RunJob(kStandardInputPath);
  EXPECT_EQ(Oracle(BigMail(), dir->path(), "stdin"), "");
  EXPECT_EQ(Listing(), kMailFiles);
  EXPECT_TRUE(host->messageBoxes.empty()) << BoxTexts()[0];
  ExpectInputClosed();
  // The bar runs over the mail's bytes, not those before it.
  EXPECT_EQ(appState.bytesPerStep, mail.size() / kBarDivisor);
  EXPECT_EQ(host->titles.at(0), "decoding stdin");
}

INSTANTIATE_TEST_SUITE_P(StandardInput, StandardInputCarrierTest, ::testing::ValuesIn(kCarrierCases),
                         [](const ::testing::TestParamInfo<CarrierCase>& info) { return info.param.label; });

// A pipe that ends part-way gives what the same bytes in a file give, and
// the parts it held whole come out as Python's email decodes them.
TEST_F(StandardInputTest, APipeThatEndsMidPartGivesWhatAFileOfItsBytesGives) {
  const std::string mail = ReadFile(BigMail());
  std::map<std::string, std::string> whole;
  const std::vector<std::vector<OraclePart>> parts = PythonParts({BigMail()});
  for (const OraclePart& part : parts.at(0))
    if (part.attachment) whole[part.named ? part.name : "stdin.jpg"] = part.body;
  auto at = [&mail](const std::string& text, long past) {
    std::size_t found = mail.find(text);
    EXPECT_NE(found, std::string::npos) << text;
    return static_cast<std::size_t>(static_cast<long>(found) + past);
  };
  const std::size_t boundary = mail.find("\n--", at("filename=\"report.pdf\"", 0)) + 1;
  struct Cut {
    const char* label;
    std::size_t size;
    Strings wholeBefore;
  };
  const Cut cuts[] = {
      {"in the PDF's Base64", at("filename=\"report.pdf\"", 500), {}},
      {"in the boundary after the PDF", boundary + 6, {"report.pdf"}},
      {"in the quoted-printable text", at("filename=\"notes.txt\"", 300), {"report.pdf"}},
      {"in the big part's header", at("filename=\"big.bin\"", -30), {"notes.txt", "report.pdf", "stdin.jpg"}},
      {"in the big part's Base64", at("filename=\"big.bin\"", 3 << 20), {"notes.txt", "report.pdf", "stdin.jpg"}},
      {"before the last line feed", mail.size() - 1, {"big.bin", "notes.txt", "report.pdf", "stdin.jpg"}},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.label);
    const std::string bytes = mail.substr(0, cut.size);
    {
      auto file = FileOnStandardInput(Put("cut.eml", bytes));
      RunJob(kStandardInputPath);
    }
    const std::map<std::string, std::string> fromFile = Files();
    const Strings boxesFromFile = BoxTexts(), captionsFromFile = BoxCaptions();
    for (const std::string& name : cut.wholeBefore) EXPECT_EQ(fromFile.at(name), whole.at(name)) << name;
    ClearCurrentDirectory();
    host->messageBoxes.clear();
    {
      PipeOnStandardInput pipe(bytes);
      RunJob(kStandardInputPath);
    }
    EXPECT_EQ(Files(), fromFile);
    EXPECT_EQ(BoxTexts(), boxesFromFile);
    EXPECT_EQ(BoxCaptions(), captionsFromFile);
    ExpectInputClosed();
    ClearCurrentDirectory();
    host->messageBoxes.clear();
  }
}

// What goes wrong with standard input is captioned "stdin": nothing in it,
// a read that fails (while its bytes are copied, or from a file opened for
// writing only), or nothing there to read.
TEST_F(StandardInputTest, StandardInputThatGivesNoMailIsCaptionedStdin) {
  ASSERT_EQ(::mkdir((*inputs / "folder").c_str(), 0700), 0);
  const std::string mail = Put("mail.eml", ReadFile(BigMail()));
  struct Case {
    const char* label;
    std::function<std::shared_ptr<void>()> give;
    const char* message;
  };
  auto writeEnd = []() -> std::shared_ptr<void> {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    return std::make_shared<StandardInputFrom>(ends[1]);
  };
  const Case cases[] = {
      {"an empty pipe", [] { return std::make_shared<PipeOnStandardInput>(""); }, "No Data to Decode"},
      {"a pipe's write end", writeEnd, "Unable to Read Input File"},
      {"a file opened for writing", [&] { return std::shared_ptr<void>(FileOnStandardInput(mail, 0, O_WRONLY)); },
       "Unable to Read Input File"},
      {"a directory",
       [&] { return std::make_shared<StandardInputFrom>(::open((*inputs / "folder").c_str(), O_RDONLY)); },
       "Unable to Open Input File"},
      {"closed", [] { return std::make_shared<StandardInputFrom>(-1); }, "Unable to Open Input File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host->messageBoxes.clear();
    {
      auto given = c.give();
      RunJob(kStandardInputPath);
    }
    EXPECT_EQ(BoxTexts(), Strings{c.message});
    EXPECT_EQ(BoxCaptions(), Strings{"stdin"});
    EXPECT_TRUE(Listing().empty());
    ExpectInputClosed();
  }
}

// `ondrix - < mail.eml` in the directory of mail.eml: an output under the
// file's own name, named by the mail or after "stdin", would replace the
// input being read; it is refused, as for a file named as the input.
TEST_F(StandardInputTest, TheFileOnStandardInputIsNeverReplaced) {
  appState.keepExisting = 0;  // an output replaces a file of its name, as in the window
  struct Case {
    const char* file;
    const char* namedInMail;
  };
  for (const Case& c : {Case{"mail.eml", "mail.eml"}, Case{"stdin.jpg", ""}}) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadFile(MakeMail(*inputs / "made.eml", 0, c.namedInMail));
    WriteFile(*dir / c.file, bytes);
    host->messageBoxes.clear();
    {
      auto file = FileOnStandardInput(*dir / c.file);
      RunJob(kStandardInputPath);
    }
    EXPECT_EQ(BoxTexts(), Strings{"Unable to Overwrite Input File"});
    EXPECT_EQ(Read(c.file), bytes);
    ExpectInputClosed();
    ClearCurrentDirectory();
  }
}

// The copy of a pipe's bytes is an unnamed file of the temporary directory:
// gone, and no descriptor left on it, however the job ended.
TEST_F(StandardInputTest, TheCopyOfAPipeLeavesNothingBehind) {
  const std::string mail = ReadFile(BigMail());
  testing_support::ScratchDir temporary;
  // $TMPDIR is the scratch directory for the test's length.
  struct TemporaryDirectory {
    explicit TemporaryDirectory(const std::string& path) {
      if (const char* value = std::getenv("TMPDIR")) saved = value;
      ::setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryDirectory() {
      if (saved.has_value()) ::setenv("TMPDIR", saved->c_str(), 1);
      else ::unsetenv("TMPDIR");
    }
    std::optional<std::string> saved;
  } temporaryDirectory(temporary.path());
  struct Case {
    const char* label;
    std::string bytes;
    bool readFails;
  };
  for (const Case& c : {Case{"a whole mail", mail, false}, Case{"a mail cut short", mail.substr(0, 5000), false},
                        Case{"an empty pipe", "", false}, Case{"a read that fails", "", true}}) {
    SCOPED_TRACE(c.label);
    {
      std::unique_ptr<PipeOnStandardInput> pipe;
      std::unique_ptr<StandardInputFrom> writeEnd;
      if (c.readFails) {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);
        writeEnd = std::make_unique<StandardInputFrom>(ends[1]);
      } else {
        pipe = std::make_unique<PipeOnStandardInput>(c.bytes);
      }
      RunJob(kStandardInputPath);
      EXPECT_EQ(testing_support::OpenFilesIn(temporary.path()), 0);
      EXPECT_EQ(ListDir(temporary.path()), Strings{});
    }
    ClearCurrentDirectory();
  }
}

// ---- Inputs named by a FIFO or a device ----

// Named as an input (the command line's RunJobFor), a FIFO or a device is a
// mail, decoded from its bytes without a look at them first (a name without
// an extension would otherwise be encoded). Its nameless parts are named
// after it in the current directory, never beside it in /dev or a FIFO's
// folder; /dev/stdin is named after "stdin" even when it is a regular file.
TEST_F(StandardInputTest, AFifoOrDeviceNamedAsAnInputIsDecodedWithoutALookFirst) {
  const std::string mail = ReadFile(BigMail());
  const std::string fifo = *inputs / "p";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  enum class Writer { kNone, kFifo, kPipeOnStandardInput, kFileOnStandardInput };
  struct Case {
    const char* label;
    std::string path;
    Writer writer;     // where the mail comes from
    std::string base;  // of the nameless part; "" for no mail
  };
  const Case cases[] = {
      {"a FIFO", fifo, Writer::kFifo, "p"},
      {"/dev/stdin on a pipe", "/dev/stdin", Writer::kPipeOnStandardInput, "stdin"},
      {"/dev/stdin on a file", "/dev/stdin", Writer::kFileOnStandardInput, "stdin"},
      {"/dev/null", "/dev/null", Writer::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host->messageBoxes.clear();
    host->titles.clear();
    {
      std::unique_ptr<PipeFeeder> writer;
      std::unique_ptr<PipeOnStandardInput> pipe;
      std::unique_ptr<StandardInputFrom> file;
      if (c.writer == Writer::kFifo) writer = std::make_unique<PipeFeeder>(fifo, mail);
      if (c.writer == Writer::kPipeOnStandardInput) pipe = std::make_unique<PipeOnStandardInput>(mail);
      if (c.writer == Writer::kFileOnStandardInput) file = FileOnStandardInput(BigMail());
      ResetJobState(window);
      RunJobFor(c.path.c_str());
    }
    if (c.base.empty()) {
      EXPECT_EQ(BoxTexts(), Strings{"No Data to Decode"});
      EXPECT_EQ(BoxCaptions(), Strings{c.path});
      EXPECT_TRUE(Listing().empty());
    } else {
      EXPECT_TRUE(host->messageBoxes.empty()) << BoxTexts()[0];
      EXPECT_EQ(Oracle(BigMail(), dir->path(), c.base), "");
      Strings files{"big.bin", "notes.txt", c.base + ".jpg", "report.pdf"};
      std::sort(files.begin(), files.end());
      EXPECT_EQ(Listing(), files);
      EXPECT_EQ(host->titles.at(0), "decoding " + c.base);
    }
    EXPECT_EQ(ListDir(inputs->path()), Strings{"p"});
    for (const char* beside : {"/dev/stdin.jpg", "/dev/null.jpg"}) {
      EXPECT_FALSE(testing_support::Exists(beside)) << beside;
      std::filesystem::remove(beside);
    }
    ExpectInputClosed();
    ClearCurrentDirectory();
  }
}

// A FIFO that was not named as an input (one taken from a folder's list,
// dropped or chosen in the Open dialog) is not opened: its writer would
// keep the job waiting. Its writer here is never read.
TEST_F(StandardInputTest, AFifoNotNamedAsAnInputIsNeverWaitedFor) {
  const std::string fifo = *inputs / "pipe.eml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (bool inFolderJob : {false, true}) {
    SCOPED_TRACE(inFolderJob ? "listed in a folder job" : "dropped or chosen");
    host->messageBoxes.clear();
    PipeFeeder writer(fifo, ReadFile(BigMail()));
    ResetJobState(window);
    if (inFolderJob) {
      StartFolderJob(1);
      ASSERT_TRUE(TakeFolderInput(fifo.c_str()));
      DecodeInputParts();
      EXPECT_EQ(folderJob.inputsUnread, 1u);
      EXPECT_EQ(folderJob.firstUnread, fifo);
      folderJob = FolderJob{};
    } else {
      ASSERT_TRUE(BeginDecodeInput(fifo.c_str()));
      DecodeCurrentFile();
      EXPECT_EQ(BoxTexts(), Strings{"Unable to Open Input File"});
      EXPECT_EQ(BoxCaptions(), Strings{fifo});
    }
    EXPECT_FALSE(writer.Done());
    EXPECT_TRUE(Listing().empty());
    ExpectInputClosed();
  }
}

}  // namespace
}  // namespace decoder_tests
