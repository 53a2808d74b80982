#include "tests/support/test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/api.h"
#include "platform/app_name.h"
#include "platform/testing.h"
#include "resources/resource_ids.h"
#include "core/appstate.h"
#include "core/bar.h"
#include "tests/support/dir_names.h"

namespace testing_support {

ScratchDir::ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ondrix-test-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  path_ = made ? made : "";
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::vector<std::string> ListDir(const std::string& path) { return DirectoryNames(path); }

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string JunkSettingsLines(std::size_t size) {
  std::string junk;
  std::string line = "; " + std::string(60, 'x') + " \x01\xff not an entry\n";
  while (junk.size() + line.size() < size) junk += line;
  return junk + std::string(size - junk.size() - 1, ';') + "\n";
}

std::string RunCommand(const std::string& command, const std::string& input, int* exitCode) {
  ScratchDir tmp;
  WriteFile(tmp / "in", input);
  std::string full = "(" + command + ") < '" + tmp.path() + "/in' > '" + tmp.path() + "/out' 2>/dev/null";
  int rc = std::system(full.c_str());
  if (exitCode) *exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return ReadFile(tmp / "out");
}

void AppTest::SetUp() {
  platform::ResetLayerForTests();
  // What the program's start-up hands the layer, but for the help file's
  // place: the source tree's.
  platform::SetApplicationName("Ondrix", "ondrix");
  platform::SetHelpFilePlaces({std::string(ONDRIX_SOURCE_DIR) + "/docs/"});
  ResetAppState();
  appState.hInstance = instance;
  platform::RegisterResourceModule(appState.hInstance, OndrixResources());
  host = std::make_unique<platform::ScriptedHost>();
  dir = std::make_unique<ScratchDir>();
  savedCwd = platform::CurrentDirectory();
  platform::SetCurrentDirectory(dir->path().c_str());
}

void AppTest::TearDown() {
  for (Stream** s : {&appState.decodeIn, &appState.decodeOut, &appState.encodeIn, &appState.encodeOut}) {
    if (*s != nullptr) platform::StreamDiscard(*s);
    *s = nullptr;
  }
  platform::SetCurrentDirectory(savedCwd.c_str());
  host.reset();
  dir.reset();
  platform::ResetLayerForTests();
}

namespace {
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}
}  // namespace

std::vector<std::string> AppTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : host->messageBoxes) texts.push_back(box.text);
  return texts;
}

std::vector<std::string> AppTest::BoxCaptions() const {
  std::vector<std::string> captions;
  for (const auto& box : host->messageBoxes) captions.push_back(box.caption);
  return captions;
}

HWND AppTest::MakeMainWindow(WNDPROC_T proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc ? proc : PlainProc;
  wc.hInstance = appState.hInstance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = "B64WIN";
  wc.lpszClassName = "B64WIN";
  RegisterClass(&wc);
  HWND h = CreateWindow("B64WIN", "Ondrix", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr, appState.hInstance, nullptr);
  appState.hMainWnd = h;
  ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

}  // namespace testing_support
