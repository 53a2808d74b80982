#include "decoder/job_endings.h"

#include "decoder/decoder.h"
#include "resources/resource_ids.h"
#include "core/helpers.h"

void ShowDecodeMessage(unsigned id, const char* caption) {
  if (FolderJobTakesMessage(id, caption)) return;
  LoadString(appState.hInstance, id, appState.messageText, kMessageSize);
  MessageBox(nullptr, appState.messageText, caption, MB_OKCANCEL);
}

void FinishInput() {
  if (appState.decodeIn != nullptr) platform::StreamClose(appState.decodeIn);
  appState.decodeIn = nullptr;
  appState.inputOpen = 0;
  appState.jobBusy = 0;
  appState.inputDone = 1;
}

void GiveUpInput(unsigned id, const char* caption) {
  ShowDecodeMessage(id, caption);
  FinishInput();
}

bool CloseAfterInput() {
  // A folder job closes the application once, after its last input.
  if (appState.autoClose != 1 || decodeJob.folder.running != 0) return false;
  DestroyWindow(appState.hMainWnd);
  PostQuitMessage(0);
  return true;
}

void EndWithoutPart() {
  // After a decoded part this is the normal end of the input.
  if (appState.partEnded == 0) ShowDecodeMessage(IDS_NO_DATA, appState.currentFile);
  FinishInput();
  if (decodeJob.folder.running == 0) appState.progressSteps = 0;  // one bar over all of a folder's mails
  if (CloseAfterInput()) return;
  RestoreTitle();
}
