// The safe write that replaces nothing (TakenPolicy::kKeep): whatever
// stands at the target's name, from before the open or made while the file
// is written, stays as it was, byte for byte, and the commit says the name
// is taken; the same complete file then goes under another name of the same
// directory without its bytes being written again. A free name takes the
// file at the first commit, with no look at it. No temporary file is left
// behind in any case, nor a descriptor open on the directory.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/safe_write.h"
#include "platform/testing.h"
#include "tests/platform/layer_fixture.h"

namespace {

int gLooks = 0;

}  // namespace

// The looks at a name the layer makes, counted by definitions in this test
// program, which the layer's calls bind to before the C library's.
extern "C" int lstat(const char* path, struct stat* st) {
  using Lstat = int (*)(const char*, struct stat*);
  static Lstat real = reinterpret_cast<Lstat>(::dlsym(RTLD_NEXT, "lstat"));
  ++gLooks;
  return real(path, st);
}

extern "C" int stat(const char* path, struct stat* st) {
  using Stat = int (*)(const char*, struct stat*);
  static Stat real = reinterpret_cast<Stat>(::dlsym(RTLD_NEXT, "stat"));
  ++gLooks;
  return real(path, st);
}

namespace {

using platform::SafeWriteOpenResult;
using testing_support::ListDir;
using testing_support::OpenFilesIn;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Strings = std::vector<std::string>;

enum class Standing {
  kNothing,
  kFile,          // the user's file, with a mode of its own
  kLinkToFile,    // a link to a file elsewhere
  kDanglingLink,  // a link to a name that does not exist
  kDirectory,
  kTheInput,      // a hard link to the input the write keeps
};

struct KeepCase {
  const char* label;
  Standing standing;
};

const KeepCase kKeepCases[] = {
    {"Free", Standing::kNothing},
    {"AFile", Standing::kFile},
    {"ALinkToAFile", Standing::kLinkToFile},
    {"ADanglingLink", Standing::kDanglingLink},
    {"ADirectory", Standing::kDirectory},
    {"TheInput", Standing::kTheInput},
};

struct KeepParam {
  KeepCase c;
  bool plantedAfterOpen;  // made between the open and the commit
  bool unnamed;           // the file system offers unnamed temporary files
  bool part;              // a job's part (names checked when taken), or an output checked at the open
};

void PrintTo(const KeepParam& p, std::ostream* os) { *os << p.c.label; }

std::vector<KeepParam> KeepParams() {
  std::vector<KeepParam> params;
  for (const KeepCase& c : kKeepCases)
    for (bool after : {false, true})
      for (bool unnamed : {true, false})
        for (bool part : {true, false})
          if (!(after && c.standing == Standing::kNothing)) params.push_back({c, after, unnamed, part});
  return params;
}

platform::SafeWritePolicy KeepPolicy(bool part) {
  platform::SafeWritePolicy policy = part ? platform::kPartFilePolicy : platform::kOutputFilePolicy;
  policy.taken = platform::TakenPolicy::kKeep;
  return policy;
}

platform::FileId IdOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

class KeepTest : public layer_test::LayerTest, public testing::WithParamInterface<KeepParam> {
 protected:
  std::string Path(const std::string& name) const { return *dir / name; }

  void Plant(Standing standing) {
    const std::string target = Path("out/part.bin");
    switch (standing) {
      case Standing::kNothing:
        break;
      case Standing::kFile:
        WriteFile(target, "the user's bytes");
        ASSERT_EQ(::chmod(target.c_str(), 04751), 0);
        break;
      case Standing::kLinkToFile:
        ASSERT_EQ(::symlink(Path("elsewhere.txt").c_str(), target.c_str()), 0);
        break;
      case Standing::kDanglingLink:
        ASSERT_EQ(::symlink(Path("not-yet").c_str(), target.c_str()), 0);
        break;
      case Standing::kDirectory:
        ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
        WriteFile(target + "/inside", "kept");
        break;
      case Standing::kTheInput:
        ASSERT_EQ(::link(Path("mail.txt").c_str(), target.c_str()), 0);
        break;
    }
  }

  // What stood at out/part.bin stands there still, as it was.
  void ExpectKept(Standing standing) {
    const std::string target = Path("out/part.bin");
    struct stat st;
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    char link[256] = {};
    switch (standing) {
      case Standing::kNothing:
        break;
      case Standing::kFile:
        EXPECT_EQ(ReadFile(target), "the user's bytes");
        EXPECT_EQ(st.st_mode & 07777, 04751u);
        break;
      case Standing::kLinkToFile:
      case Standing::kDanglingLink:
        ASSERT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_GT(::readlink(target.c_str(), link, sizeof link - 1), 0);
        EXPECT_EQ(std::string(link), Path(standing == Standing::kLinkToFile ? "elsewhere.txt" : "not-yet"));
        break;
      case Standing::kDirectory:
        EXPECT_EQ(ListDir(target), Strings{"inside"});
        break;
      case Standing::kTheInput:
        EXPECT_EQ(ReadFile(target), "the input");
        EXPECT_EQ(st.st_nlink, 2u);
        break;
    }
    EXPECT_EQ(ReadFile(Path("elsewhere.txt")), "the user's own file");
    EXPECT_EQ(ReadFile(Path("mail.txt")), "the input");
    EXPECT_FALSE(testing_support::Exists(Path("not-yet")));
  }
};

TEST_P(KeepTest, ATakenNameIsKeptAndTheFileGoesUnderTheNextOne) {
  const KeepParam& p = GetParam();
  platform::SetUnnamedTemporaryFilesForTests(p.unnamed);
  ASSERT_EQ(::mkdir(Path("out").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("other").c_str(), 0755), 0);
  WriteFile(Path("elsewhere.txt"), "the user's own file");
  WriteFile(Path("mail.txt"), "the input");
  platform::FileId kept[] = {IdOf(Path("mail.txt")), IdOf(Path("mail.txt"))};
  if (!p.plantedAfterOpen) Plant(p.c.standing);
  const std::string bytes = testing_support::RandomBytes(3000, 7);
  mode_t savedMask = ::umask(022);
  platform::SafeWrite w;
  ASSERT_EQ(platform::SafeWriteOpen(&w, Path("out/part.bin").c_str(), KeepPolicy(p.part), kept, 2),
            SafeWriteOpenResult::kOpened);
  ::umask(savedMask);
  ASSERT_TRUE(platform::SafeWriteBytes(&w, bytes.data(), bytes.size()));
  if (p.plantedAfterOpen) Plant(p.c.standing);
  // Only a complete file may be given another name.
  EXPECT_FALSE(platform::SafeWriteRetarget(&w, Path("out/part (2).bin").c_str()));

  bool committed = platform::SafeWriteCommit(&w);
  if (p.c.standing == Standing::kNothing) {
    ASSERT_TRUE(committed);
    EXPECT_EQ(w.refused, SafeWriteOpenResult::kOpened);
    EXPECT_EQ(ReadFile(Path("out/part.bin")), bytes);
    EXPECT_EQ(ListDir(Path("out")), Strings{"part.bin"});
    EXPECT_EQ(OpenFilesIn(Path("out")), 0);
    return;
  }
  ASSERT_FALSE(committed);
  EXPECT_EQ(w.refused, SafeWriteOpenResult::kNameTaken);
  ExpectKept(p.c.standing);

  // Another directory is not the same complete file's to take; the write
  // waits as it was.
  EXPECT_FALSE(platform::SafeWriteRetarget(&w, Path("other/part.bin").c_str()));
  // The next name is taken too: kept, and the file waits again.
  WriteFile(Path("out/part (2).bin"), "the second");
  ASSERT_TRUE(platform::SafeWriteRetarget(&w, Path("out/part (2).bin").c_str()));
  EXPECT_FALSE(platform::SafeWriteCommit(&w));
  EXPECT_EQ(w.refused, SafeWriteOpenResult::kNameTaken);
  EXPECT_EQ(ReadFile(Path("out/part (2).bin")), "the second");
  ASSERT_TRUE(platform::SafeWriteRetarget(&w, Path("out/part (3).bin").c_str()));
  ASSERT_TRUE(platform::SafeWriteCommit(&w));
  EXPECT_EQ(w.refused, SafeWriteOpenResult::kOpened);
  EXPECT_EQ(platform::SafeWriteTarget(w), Path("out/part (3).bin"));

  EXPECT_EQ(ReadFile(Path("out/part (3).bin")), bytes);
  struct stat st;
  ASSERT_EQ(::lstat(Path("out/part (3).bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_nlink, 1u);
  ExpectKept(p.c.standing);
  EXPECT_EQ(ListDir(Path("out")), (Strings{"part (2).bin", "part (3).bin", "part.bin"}));
  EXPECT_TRUE(ListDir(Path("other")).empty());
  EXPECT_EQ(OpenFilesIn(Path("out")), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, KeepTest, testing::ValuesIn(KeepParams()),
                         [](const testing::TestParamInfo<KeepParam>& i) {
                           return std::string(i.param.c.label) + (i.param.plantedAfterOpen ? "MadeAfterOpen" : "BeforeOpen") +
                                  (i.param.unnamed ? "Unnamed" : "Named") + (i.param.part ? "Part" : "Output");
                         });

class KeepPendingTest : public layer_test::LayerTest, public testing::WithParamInterface<bool> {};

// A write that waits for another name and is given up leaves nothing: no
// temporary file, no descriptor, the name as it was.
TEST_P(KeepPendingTest, AWaitingWriteCancelledLeavesNothing) {
  platform::SetUnnamedTemporaryFilesForTests(GetParam());
  const std::string target = *dir / "part.bin";
  WriteFile(target, "old");
  platform::SafeWrite w;
  ASSERT_EQ(platform::SafeWriteOpen(&w, target.c_str(), KeepPolicy(true)), SafeWriteOpenResult::kOpened);
  ASSERT_TRUE(platform::SafeWriteBytes(&w, "new", 3));
  ASSERT_FALSE(platform::SafeWriteCommit(&w));
  ASSERT_EQ(w.refused, SafeWriteOpenResult::kNameTaken);
  platform::SafeWriteCancel(&w);
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(Listing(), Strings{"part.bin"});
  EXPECT_EQ(OpenFilesIn(dir->path()), 0);
}

// A write that replaces nothing makes no look at a free name: the kernel's
// link or rename tells a free name from a taken one.
TEST_P(KeepPendingTest, AFreeNameCostsNoLook) {
  platform::SetUnnamedTemporaryFilesForTests(GetParam());
  for (bool part : {true, false}) {
    SCOPED_TRACE(part ? "part" : "output");
    const std::string target = *dir / (part ? "part.bin" : "output.bin");
    platform::SafeWrite w;
    gLooks = 0;
    ASSERT_EQ(platform::SafeWriteOpen(&w, target.c_str(), KeepPolicy(part)), SafeWriteOpenResult::kOpened);
    ASSERT_TRUE(platform::SafeWriteBytes(&w, "new", 3));
    ASSERT_TRUE(platform::SafeWriteCommit(&w));
    EXPECT_EQ(gLooks, 0);
    EXPECT_EQ(ReadFile(target), "new");
  }
  EXPECT_EQ(Listing(), (Strings{"output.bin", "part.bin"}));
}

INSTANTIATE_TEST_SUITE_P(Files, KeepPendingTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Unnamed" : "Named"; });

}  // namespace
