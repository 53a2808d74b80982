// The Save As dialog that asks where one decoded part goes.
#include <algorithm>
#include <cstring>

#include "decoder/decoder.h"
#include "resources/resource_ids.h"
#include "core/filters.h"
#include "core/helpers.h"

SaveAnswer AskOutputPath(std::string& outputPath) {
  char filter[kFilterSize];
  if (!LoadFilterList(IDS_SAVE_FILTER, filter)) return kSaveNoFilter;

  // Room for any answer, and for the proposed path whole.
  std::size_t fileSize = std::max<std::size_t>(kDialogPathSize, outputPath.size() + 1);
  std::string file(fileSize, '\0');
  std::memcpy(file.data(), outputPath.c_str(), outputPath.size() + 1);
  std::string fileTitle(kDialogPathSize, '\0');
  std::string initialDir = outputPath;

  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = appState.hMainWnd;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = decodeJob.detectedType;  // the sniffed type's entry; 0 shows the first
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrFileTitle = fileTitle.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
  ofn.lpstrInitialDir = initialDir.c_str();
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  if (!GetSaveFileName(&ofn)) return kSaveCancelled;
  outputPath = file.c_str();
  return kSaveChosen;
}
