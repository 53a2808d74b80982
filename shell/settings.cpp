// The settings file "ondrix.ini": read once at start-up, written back by the
// option toggles and the Directories dialog as each one acts.
#include "resources/resource_ids.h"
#include "shell/shell_internal.h"

namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kDirectories = "Directories";

struct OptionEntry {
  WORD* field;
  const char* key;
};

OptionEntry EntryOf(OptionId option) {
  if (option == OptionId::kAutoClose) return {&appState.autoClose, "autoclose"};
  if (option == OptionId::kLongNames) return {&appState.longNames, "longnames"};
  return {&appState.autoDecode, "autodecode"};
}

// A value too long for a path (only a hand-edited file holds one) is read as
// no setting: cut short it would name another directory.
void LoadDirectory(const char* key, char* dir) {
  char value[kPathSize + 1];
  int n = GetPrivateProfileString(kDirectories, key, "", value, sizeof value, kSettingsFile);
  if (n >= kPathSize) value[0] = 0;
  CopyWhole(dir, value, kPathSize);
}

// The message for a settings change the file did not take, captioned with
// the settings file's path.
void SettingsWriteFailed() {
  LoadString(appState.hInstance, IDS_CANT_WRITE_SETTINGS, appState.messageText, kMessageSize);
  platform::SetMessageReason(platform::ProfileWriteError());
  MessageBox(nullptr, appState.messageText, platform::ProfilePath(kSettingsFile).c_str(), MB_OK);
}

// Writes "1" or "0" under the option's key in [Options]. False, with the
// message, when the file cannot be written: the option then keeps its old
// value, as the file does.
bool WriteOption(OptionId option, WORD value) {
  if (WritePrivateProfileString(kOptions, EntryOf(option).key, value ? "1" : "0", kSettingsFile)) return true;
  SettingsWriteFailed();
  return false;
}

}  // namespace

void LoadSettings() {
  // The file may hold any integer; only what a user of the value tests for
  // counts as on, so the 16 bits are kept as they come.
  appState.autoClose = static_cast<WORD>(GetPrivateProfileInt(kOptions, "autoclose", 0, kSettingsFile));
  appState.autoDecode = static_cast<WORD>(GetPrivateProfileInt(kOptions, "autodecode", 0, kSettingsFile));
  // Names are kept as the mail gives them unless the file asks for 8.3.
  appState.longNames = static_cast<WORD>(GetPrivateProfileInt(kOptions, "longnames", 1, kSettingsFile));
  LoadDirectory("dinputdir", appState.decInputDir);
  LoadDirectory("doutputdir", appState.decOutputDir);
  LoadDirectory("einputdir", appState.encInputDir);
  LoadDirectory("eoutputdir", appState.encOutputDir);
  RefreshDirectoryFlags();
}

void ToggleOption(OptionId option) {
  WORD* field = EntryOf(option).field;
  if (*field == 0) {
    if (WriteOption(option, 1)) *field = 1;
  } else if (*field == 1) {
    if (WriteOption(option, 0)) *field = 0;
  }
}

void SaveDirectoryPair(WORD direction, const char* inputDir, const char* outputDir) {
  bool decoding = direction != kDirModeEncoding;
  char* input = decoding ? appState.decInputDir : appState.encInputDir;
  char* output = decoding ? appState.decOutputDir : appState.encOutputDir;
  // The directories take effect for this run whatever the file does; one
  // that the file did not take is said once, so the run's status tells it.
  CopyWhole(input, inputDir, kPathSize);
  bool written = WritePrivateProfileString(kDirectories, decoding ? "dinputdir" : "einputdir", input, kSettingsFile);
  CopyWhole(output, outputDir, kPathSize);
  written = WritePrivateProfileString(kDirectories, decoding ? "doutputdir" : "eoutputdir", output, kSettingsFile) &&
            written;
  if (!written) SettingsWriteFailed();
}

void RefreshDirectoryFlags() {
  appState.encInputDirEmpty = appState.encInputDir[0] == 0;
  appState.encOutputDirEmpty = appState.encOutputDir[0] == 0;
  appState.decInputDirEmpty = appState.decInputDir[0] == 0;
  appState.decOutputDirEmpty = appState.decOutputDir[0] == 0;
}
