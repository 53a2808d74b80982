// The one loader of file dialog filter lists.
#include "core/filters.h"

#include "core/appstate.h"
#include "resources/save_filters.h"

// The longest list; a text cut by LoadString would lose its separator.
static_assert(sizeof kSaveFilterText <= kFilterSize, "the Save As filter list outgrew its buffer");

bool LoadFilterList(UINT id, char* filter) {
  int length = LoadString(appState.hInstance, id, filter, kFilterSize);
  if (length <= 0) return false;
  char separator = filter[length - 1];
  for (int i = 0; i < length; ++i)
    if (filter[i] == separator) filter[i] = 0;
  return true;
}
