#include "core/helpers.h"

bool ReadLine(char* buffer, Stream* in) {
  return platform::StreamReadLine(in, buffer, kLineSize - 1) != 0;
}
