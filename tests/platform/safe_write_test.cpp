// Whether a safe write syncs its bytes to the disk before the new file takes
// the name, as each use's policy says: the settings file is synced, a job's
// output is not. The program's calls of fsync are counted by a definition of
// fsync in this test program, which the layer's calls bind to before the C
// library's.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "platform/api.h"
#include "tests/platform/layer_fixture.h"

namespace {
int gSyncs = 0;
}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  ++gSyncs;
  return real(fd);
}

namespace {

using testing_support::ReadFile;

class SafeWriteSyncTest : public layer_test::LayerTest {};

TEST_F(SafeWriteSyncTest, TheSettingsFileIsSyncedAndAnOutputIsNot) {
  std::string settings = *dir / "probe.ini";
  gSyncs = 0;
  ASSERT_TRUE(WritePrivateProfileString("Options", "autoclose", "1", settings.c_str()));
  EXPECT_EQ(gSyncs, 1);
  EXPECT_EQ(ReadFile(settings), "[Options]\nautoclose=1\n");

  gSyncs = 0;
  platform::Stream* s = platform::StreamOpen((*dir / "out.bin").c_str(), "wb");
  ASSERT_NE(s, nullptr);
  platform::StreamPuts(s, "bytes");
  ASSERT_TRUE(platform::StreamClose(s));
  EXPECT_EQ(gSyncs, 0);
  EXPECT_EQ(ReadFile(*dir / "out.bin"), "bytes");
}

}  // namespace
