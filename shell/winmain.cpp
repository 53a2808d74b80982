// Start-up: the window class, the main window, the settings, the job the
// command line names, and the message loop.
#include "core/bar.h"
#include "decoder/job/decode_job.h"
#include "encoder/encoder.h"
#include "platform/app_name.h"
#include "platform/msgbox.h"
#include "shell/shell_internal.h"

namespace {

bool RegisterMainClass(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.style = 0;
  wc.lpfnWndProc = WNDPROC;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, kClassName);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = kClassName;
  wc.lpszClassName = kClassName;
  return RegisterClass(&wc) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
  // No sizing border and no maximize box: the size never changes.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  return CreateWindow(kClassName, kAppName, style, CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, kWindowHeight,
                      nullptr, nullptr, instance, nullptr);
}

// A command line too long for a path is refused by its job, never cut.
void RunCommandLineJob(const char* commandLine) {
  if (commandLine == nullptr || commandLine[0] == 0) return;
  RunJobFor(commandLine);
}

// A run given its inputs at the console is a command: it ends with its job,
// as the window's close box would end it.
void EndConsoleRun() {
  if (IsWindow(appState.hMainWnd)) DestroyWindow(appState.hMainWnd);
}

}  // namespace

void IntroduceToLayer() {
  platform::SetApplicationName(kAppName, kProgramName);
  // Beside the program (a build tree), in the data directory beside an
  // installed program, and in the configured one.
  platform::SetHelpFilePlaces({"", std::string("../share/") + kProgramName + "/", std::string(ONDRIX_DATA_DIR) + "/"});
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  appState.hInstance = hInstance;
  if (hPrevInstance == nullptr && !RegisterMainClass(hInstance)) return 0;
  // A command-line text is one path: nothing is split, trimmed or unquoted.
  if (!CopyWhole(appState.currentFile, lpCmdLine, kPathSize)) appState.currentFile[0] = 0;
  appState.hMainWnd = CreateMainWindow(hInstance);
  if (appState.hMainWnd == nullptr) return 0;
  LoadSettings();
  bool runReady = ApplyRunRequest();
  // A run that tells each file written as a record prints no bare path.
  platform::TellOutputPaths(!TellsWrittenRecords());
  ShowWindow(appState.hMainWnd, nCmdShow);
  DragAcceptFiles(appState.hMainWnd, TRUE);
  if (!runReady) {
    // The output directory asked for cannot be made: nothing is run.
    if (appState.consoleRun) EndConsoleRun();
  } else if (!RequestedInputs().empty()) {
    RunInputs(RequestedInputs());
    if (appState.consoleRun) EndConsoleRun();
  } else {
    RunCommandLineJob(lpCmdLine);
  }
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Every message the application shows reports a job that failed or did
  // nothing, as does a job cut short by closing the window: a script reads
  // from the exit status whether all went well.
  if (msg.wParam == 0 && (platform::MessageBoxesShown() > 0 || appState.windowClosedInJob || appState.troubleSaid))
    return 1;
  return static_cast<int>(msg.wParam);
}
