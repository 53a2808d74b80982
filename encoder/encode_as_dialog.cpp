// The Encode As dialog: where the encoded file goes.
#include <algorithm>
#include <cstring>

#include "encoder/encode_parts.h"
#include "resources/resource_ids.h"
#include "core/filters.h"
#include "core/helpers.h"

bool AskEncodeOutput(const char* name, std::string& outputPath) {
  char filter[kFilterSize];
  if (!LoadFilterList(IDS_ENCODE_AS_FILTER, filter)) return false;

  std::string proposed = std::string(name) + ".B64";
  // Room for any answer, and for the proposed name whole.
  std::string file(std::max<std::size_t>(kDialogPathSize, proposed.size() + 1), '\0');
  std::memcpy(file.data(), proposed.c_str(), proposed.size() + 1);

  OPENFILENAME ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = appState.hMainWnd;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;  // the Base64 pair
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = appState.encOutputDir;
  ofn.lpstrTitle = "Encode As";
  // No overwrite question: an existing file of that name is replaced.
  ofn.Flags = OFN_PATHMUSTEXIST;
  // Cancel, or a dialog that fails, keeps the default output: the job goes on.
  if (GetSaveFileName(&ofn)) outputPath = file.c_str();
  return true;
}
