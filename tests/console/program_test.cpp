// The built program in a terminal-less session: run as a child process with
// the console host, a temporary home and a script on standard input.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tests/console/console_fixture.h"

namespace {

using console_testing::Contains;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ScratchDir;
using testing_support::WriteFile;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("ONDRIX_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "ONDRIX_BUILD_DIR names the build directory";
    program = std::string(build) + "/shell/ondrix";
    ASSERT_TRUE(Exists(program)) << program;
    ASSERT_EQ(::mkdir((home.path() + "/work").c_str(), 0700), 0);
    work = home.path() + "/work/";
  }
  // Runs the program in the work directory; gives its standard output and
  // error, in the order written.
  std::string Run(const std::string& args, const std::string& input) {
    std::string command = "cd " + Quote(work) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME=" +
                          Quote(home.path()) + " " + Quote(program) + " " + args + " 2>&1";
    return RunCommand(command, input, &exitCode);
  }
  void WriteSettings(const std::string& text) {
    ::mkdir((home.path() + "/.config").c_str(), 0700);
    WriteFile(home.path() + "/.config/ondrix.ini", text);
  }
  std::string Settings() { return ReadFile(home.path() + "/.config/ondrix.ini"); }

  ScratchDir home;
  std::string work;
  std::string program;
  int exitCode = -1;
};

TEST_F(ProgramTest, EncodesTheFileGivenOnTheCommandLine) {
  std::string bytes = RandomBytes(3000, 8);
  WriteFile(work + "PHOTO.JPG", bytes);
  std::string output = Run("PHOTO.JPG", "\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Contains(output, "Encode As: " + work)) << output;
  std::string encoded = ReadFile(work + "PHOTO.B64");
  EXPECT_EQ(encoded.rfind("Mime-Version: 1.0\r\nContent-Type: image/jpeg; name=\"photo.jpg\"\r\n", 0), 0u) << encoded;
  EXPECT_FALSE(Exists(home.path() + "/.config/ondrix.ini"));  // nothing is written at exit
}

TEST_F(ProgramTest, ArgumentsAreJoinedIntoOnePath) {
  WriteFile(work + "my photo.jpg", "picture");
  Run("my photo.jpg", "");  // two arguments
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Exists(work + "my photo.B64"));
}

TEST_F(ProgramTest, DecodesTheBundledSampleAndClosesByItself) {
  std::string out = home.path() + "/out/";
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  WriteSettings("[Options]\nautoclose=1\nautodecode=1\n[Directories]\ndoutputdir=" + out + "\n");
  std::filesystem::path sample = std::filesystem::path(__FILE__).parent_path() / "../../samples/sample-mail.txt";
  ASSERT_TRUE(Exists(sample.string())) << sample;
  // A command waits on the input: only Auto Close ends the program before it.
  std::string output = Run(Quote(sample.string()), "about ondrix\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(ListDir(out), (std::vector<std::string>{"ondrix.png", "readme.txt"})) << output;
  EXPECT_EQ(ReadFile(out + "ondrix.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_TRUE(Contains(ReadFile(out + "readme.txt"), "Ondrix"));
  EXPECT_FALSE(Contains(output, "ABOUT")) << output;
}

TEST_F(ProgramTest, ScriptTogglesAnOptionAndExits) {
  std::string output = Run("", "Auto Decode\nexit\nauto close\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Settings(), "[Options]\nautodecode=1\n");
  EXPECT_EQ(output, "");
}

TEST_F(ProgramTest, UnknownCommandIsHintedAndEndOfInputEnds) {
  std::string output = Run("", "make coffee\n");
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Contains(output, "Unknown command \"make coffee\"")) << output;
  EXPECT_TRUE(Contains(output, "auto decode")) << output;
}

}  // namespace
