// The safe write of a job's parts, whose name is looked at only when the
// link of the complete file finds it taken: whatever stands at the name,
// from before the open or planted while the file is written, gets the same
// answer as a look at the open would give. A free name or a replaceable
// entry takes the new file (a link is replaced, never written through); a
// directory or a kept file (the input's file, or the name it was opened by)
// refuses it and stays as it was. No temporary file is left in any case.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/safe_write.h"
#include "platform/testing.h"
#include "tests/platform/layer_fixture.h"

namespace {

using platform::SafeWriteOpenResult;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Strings = std::vector<std::string>;

enum class Standing {
  kNothing,
  kFile,           // a file from before the job
  kLinkToFile,     // a link planted at the name, to a file elsewhere
  kDanglingLink,   // a link to a name that does not exist yet
  kLinkToDir,      // a link to a directory
  kDirectory,
  kInputFile,      // a hard link to the input: the input's own file
  kInputLink,      // the link the input was opened by
};

struct TakenCase {
  const char* label;
  Standing standing;
  SafeWriteOpenResult refused;  // kOpened: the new file takes the name
};

const TakenCase kTakenCases[] = {
    {"Free", Standing::kNothing, SafeWriteOpenResult::kOpened},
    {"FileFromBefore", Standing::kFile, SafeWriteOpenResult::kOpened},
    {"LinkToAFile", Standing::kLinkToFile, SafeWriteOpenResult::kOpened},
    {"DanglingLink", Standing::kDanglingLink, SafeWriteOpenResult::kOpened},
    {"LinkToADirectory", Standing::kLinkToDir, SafeWriteOpenResult::kOpened},
    {"Directory", Standing::kDirectory, SafeWriteOpenResult::kCannotOpen},
    {"TheInputsFile", Standing::kInputFile, SafeWriteOpenResult::kNamesKept},
    {"TheLinkTheInputWasOpenedBy", Standing::kInputLink, SafeWriteOpenResult::kNamesKept},
};

struct TakenParam {
  TakenCase c;
  bool plantedAfterOpen;  // between the open and the commit
  bool unnamed;           // the file system offers unnamed temporary files
};

void PrintTo(const TakenParam& p, std::ostream* os) { *os << p.c.label; }

std::vector<TakenParam> TakenParams() {
  std::vector<TakenParam> params;
  for (const TakenCase& c : kTakenCases)
    for (bool after : {false, true})
      for (bool unnamed : {true, false})
        // The link an input was opened by stood before the job opened anything.
        if (!(after && c.standing == Standing::kInputLink)) params.push_back({c, after, unnamed});
  return params;
}

platform::FileId IdOf(const std::string& path, bool ofLink) {
  struct stat st;
  int r = ofLink ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
  if (r != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

class TakenNameTest : public layer_test::LayerTest, public testing::WithParamInterface<TakenParam> {
 protected:
  std::string Path(const std::string& name) const { return *dir / name; }

  // Puts what the case says at out/part.bin; the input and the files links
  // name live beside the output directory.
  void Plant(Standing standing) {
    const std::string target = Path("out/part.bin");
    switch (standing) {
      case Standing::kNothing:
        break;
      case Standing::kFile:
        WriteFile(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), 04755), 0);
        break;
      case Standing::kLinkToFile:
        ASSERT_EQ(::symlink(Path("elsewhere/.profile").c_str(), target.c_str()), 0);
        break;
      case Standing::kDanglingLink:
        ASSERT_EQ(::symlink(Path("elsewhere/not-yet").c_str(), target.c_str()), 0);
        break;
      case Standing::kLinkToDir:
        ASSERT_EQ(::symlink(Path("elsewhere/dir").c_str(), target.c_str()), 0);
        break;
      case Standing::kDirectory:
        ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
        WriteFile(target + "/inside", "kept");
        break;
      case Standing::kInputFile:
        ASSERT_EQ(::link(Path("mail.txt").c_str(), target.c_str()), 0);
        break;
      case Standing::kInputLink:
        ASSERT_EQ(::symlink(Path("mail.txt").c_str(), target.c_str()), 0);
        break;
    }
  }
};

TEST_P(TakenNameTest, WhatStandsAtThePartsNameGetsTheAnswerOfALookAtTheOpen) {
  const TakenParam& p = GetParam();
  const TakenCase& c = p.c;
  platform::SetUnnamedTemporaryFilesForTests(p.unnamed);
  ASSERT_EQ(::mkdir(Path("out").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("elsewhere/dir").c_str(), 0755), 0);
  WriteFile(Path("elsewhere/.profile"), "the user's own file");
  WriteFile(Path("mail.txt"), "the input");
  const std::string target = Path("out/part.bin");
  // The input as a job opened it: its file, and the name it was opened by,
  // which is the link at the output's name in the last case.
  if (!p.plantedAfterOpen) Plant(c.standing);
  std::string openedBy = c.standing == Standing::kInputLink ? target : Path("mail.txt");
  std::vector<platform::FileId> keptIds{IdOf(Path("mail.txt"), false), IdOf(openedBy, true)};
  mode_t savedMask = ::umask(022);
  platform::SafeWrite w;
  SafeWriteOpenResult opened = platform::SafeWriteOpen(&w, target.c_str(), platform::kPartFilePolicy,
                                                        keptIds.data(), keptIds.size());
  ::umask(savedMask);
  ASSERT_EQ(opened, SafeWriteOpenResult::kOpened);
  ASSERT_TRUE(platform::SafeWriteBytes(&w, "new bytes", 9));
  if (p.plantedAfterOpen) Plant(c.standing);
  // Until the commit the name holds what stood there, and nothing else
  // beside it but a named temporary file.
  if (p.unnamed) {
    EXPECT_EQ(ListDir(Path("out")), c.standing == Standing::kNothing ? Strings{} : Strings{"part.bin"});
  }
  if (c.standing == Standing::kFile) {
    EXPECT_EQ(ReadFile(target), "old");
  }
  bool committed = platform::SafeWriteCommit(&w);

  EXPECT_EQ(committed, c.refused == SafeWriteOpenResult::kOpened);
  EXPECT_EQ(w.refused, c.refused);
  struct stat st;
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  if (committed) {
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(target), "new bytes");
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_nlink, 1u);
  } else if (c.standing == Standing::kDirectory) {
    EXPECT_EQ(ListDir(target), Strings{"inside"});
  } else {
    EXPECT_EQ(ReadFile(target), "the input");
  }
  // What a replaced link named is untouched, and nothing was made through it.
  EXPECT_EQ(ReadFile(Path("elsewhere/.profile")), "the user's own file");
  EXPECT_EQ(ListDir(Path("elsewhere")), (Strings{".profile", "dir"}));
  EXPECT_TRUE(ListDir(Path("elsewhere/dir")).empty());
  EXPECT_EQ(ReadFile(Path("mail.txt")), "the input");
  EXPECT_EQ(ListDir(Path("out")), Strings{"part.bin"});
  EXPECT_EQ(ListDir(dir->path()), (Strings{"elsewhere", "mail.txt", "out"}));
}

INSTANTIATE_TEST_SUITE_P(Names, TakenNameTest, testing::ValuesIn(TakenParams()),
                         [](const testing::TestParamInfo<TakenParam>& i) {
                           return std::string(i.param.c.label) + (i.param.plantedAfterOpen ? "PlantedAfterOpen" : "BeforeOpen") +
                                  (i.param.unnamed ? "Unnamed" : "Named");
                         });

}  // namespace
