// The settings file: any bytes as ondrix.ini in a private configuration
// directory. Loading gives bounded texts and flags that match them; a toggle
// that writes reads back as written and leaves every other setting reading
// as it was; so does a directory text written by the Directories dialog.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "shell/shell_internal.h"

namespace {

std::string configDir;

struct Snapshot {
  WORD autoClose, autoDecode;
  std::string dirs[4];
  bool operator==(const Snapshot&) const = default;
};

std::string ReadText(const char* section, const char* key) {
  char buffer[kPathSize];
  GetPrivateProfileString(section, key, "", buffer, kPathSize, kSettingsFile);
  return buffer;
}

Snapshot Read() {
  return {static_cast<WORD>(GetPrivateProfileInt("Options", "autoclose", 0, kSettingsFile)),
          static_cast<WORD>(GetPrivateProfileInt("Options", "autodecode", 0, kSettingsFile)),
          {ReadText("Directories", "dinputdir"), ReadText("Directories", "doutputdir"),
           ReadText("Directories", "einputdir"), ReadText("Directories", "eoutputdir")}};
}

std::string OneLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

void CheckLoaded() {
  const char* dirs[] = {appState.encInputDir, appState.encOutputDir, appState.decInputDir, appState.decOutputDir};
  const WORD flags[] = {appState.encInputDirEmpty, appState.encOutputDirEmpty, appState.decInputDirEmpty,
                        appState.decOutputDirEmpty};
  for (int i = 0; i < 4; ++i) {
    fuzzing::Require(::strnlen(dirs[i], kPathSize) < kPathSize, "a directory text fits a path");
    fuzzing::Require(flags[i] == (dirs[i][0] == 0 ? 1 : 0), "each empty flag matches its text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configDir = fuzzing::FreshDir("config");
  ::setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = configDir + "/ondrix.ini";
  fuzzing::WriteFile(path, data, size);
  fuzzing::Session session(false);

  LoadSettings();
  CheckLoaded();
  Snapshot before = Read();
  fuzzing::Require(appState.autoClose == before.autoClose && appState.autoDecode == before.autoDecode,
                   "the options load as the reader reads them");

  // A toggle writes only for 0 and 1, and the value then reads back.
  WORD was = appState.autoClose;
  ToggleOption(OptionId::kAutoClose);
  Snapshot afterToggle = Read();
  if (was > 1) {
    fuzzing::Require(appState.autoClose == was, "a hand-edited value is left alone");
    fuzzing::Require(afterToggle == before, "and nothing is written");
  } else {
    before.autoClose = static_cast<WORD>(1 - was);
    fuzzing::Require(appState.autoClose == before.autoClose, "the toggle flips the option");
    fuzzing::Require(afterToggle == before, "the toggle reads back, and the other settings as before");
  }

  // The Directories dialog's OK: texts taken from the input itself, so that
  // blanks, quotes and stray bytes at the edges are tried too.
  // The output text is the one loaded, which may hold a line end: an entry
  // is one line, so it is written up to there.
  std::string text(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
  text = OneLine(text.c_str());  // a dialog text ends at its first NUL
  std::string output = appState.decOutputDir;
  SaveDirectoryPair(kDirModeDecoding, text.c_str(), output.c_str());
  Snapshot afterSave = Read();
  before.dirs[0] = text;
  before.dirs[1] = OneLine(output);
  fuzzing::Require(afterSave == before, "a directory text reads back as written, and the rest as before");
  RefreshDirectoryFlags();
  CheckLoaded();
  return 0;
}
