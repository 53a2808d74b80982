#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "decoder/job/decode_job.h"
#include "platform/api.h"
#include "platform/app_name.h"
#include "platform/testing.h"
#include "resources/resource_ids.h"
#include "core/bar.h"
#include "core/helpers.h"
#include "tests/support/dir_names.h"

namespace fuzzing {

namespace {

std::string root;

void RemoveRoot() {
  std::error_code ec;
  if (!root.empty()) std::filesystem::remove_all(root, ec);
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

void MakeMainWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = appState.hInstance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = "B64WIN";
  wc.lpszClassName = "B64WIN";
  RegisterClass(&wc);
  appState.hMainWnd = CreateWindow("B64WIN", "Ondrix", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                   CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr, appState.hInstance,
                                   nullptr);
  ShowWindow(appState.hMainWnd, SW_SHOWNORMAL);
}

void Walk(const std::string& dir, const std::string& prefix, std::vector<std::string>* out) {
  for (const std::string& name : Names(dir)) {
    std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out->push_back(prefix + name + "/");
      Walk(path, prefix + name + "/", out);
    } else {
      out->push_back(prefix + name + (S_ISREG(st.st_mode) ? "" : "/?"));
    }
  }
}

}  // namespace

void Require(bool ok, const char* what, const std::string& detail) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "  concerning: \"%s\"\n", detail.c_str());
  std::abort();
}

const std::string& ScratchRoot() {
  if (root.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ondrix-fuzz-XXXXXX").string();
    Require(::mkdtemp(tmpl.data()) != nullptr, "a scratch directory could be made");
    root = tmpl;
    std::atexit(RemoveRoot);
  }
  return root;
}

void MakeDir(const std::string& path) { Require(::mkdir(path.c_str(), 0700) == 0, "a scratch directory was made"); }

std::string FreshDir(const std::string& name) {
  std::string path = ScratchRoot() + "/" + name;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  MakeDir(path);
  return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Require(f != nullptr, "a scratch file could be written");
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Names(const std::string& dir) { return testing_support::DirectoryNames(dir); }

std::vector<std::string> Tree(const std::string& dir) {
  std::vector<std::string> out;
  Walk(dir, "", &out);
  return out;
}

Session::Session(bool withWindow) {
  platform::ResetLayerForTests();
  platform::SetApplicationName("Ondrix", "ondrix");  // as the program's start-up does
  ResetAppState();
  StartDecodeJob();
  StartDecodeInput(nullptr);
  appState.hInstance = MakeInstanceHandle(1);
  platform::RegisterResourceModule(appState.hInstance, OndrixResources());
  host_ = std::make_unique<platform::ScriptedHost>();
  savedCwd_ = platform::CurrentDirectory();
  if (withWindow) MakeMainWindow();
}

Session::~Session() {
  for (Stream** s : {&appState.decodeIn, &appState.decodeOut, &appState.encodeIn, &appState.encodeOut}) {
    if (*s != nullptr) platform::StreamDiscard(*s);
    *s = nullptr;
  }
  platform::SetCurrentDirectory(savedCwd_.c_str());
  platform::ResetLayerForTests();
  host_.reset();
}

void Session::OpenDecodeInput(const std::string& path) {
  appState.decodeIn = platform::StreamOpen(path.c_str(), "rb");
  Require(appState.decodeIn != nullptr, "the scratch input opens");
  StartDecodeInput(appState.decodeIn);
}

bool Session::StreamsClosed() {
  return appState.decodeIn == nullptr && appState.decodeOut == nullptr && appState.encodeIn == nullptr &&
         appState.encodeOut == nullptr;
}

int RunDecodeJob(const std::string& path, std::size_t maxCalls) {
  appState.bytesPerStep = appState.stepCounter = 0;
  appState.inputDone = appState.inputOpen = appState.partEnded = 0;
  appState.progressSteps = 0;
  StartDecodeJob();
  CopyWhole(appState.currentFile, path.c_str(), kPathSize);
  std::size_t calls = 0;
  while (appState.inputDone == 0) {
    StartDecodePart();
    Require(++calls <= maxCalls, "every call of the decode loop reads on (no hang)");
  }
  FinishDecodeJob();  // as the shell ends a job: the split messages left incomplete said
  return static_cast<int>(calls);
}

}  // namespace fuzzing
