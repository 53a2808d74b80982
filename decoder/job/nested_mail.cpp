// A mail inside a part of the input (the content of a signed mail): read
// through the same body reader and part search as any input, its parts
// written as the input's own, while the input waits at the part's end.
#include <utility>

#include "decoder/job/outcomes.h"
#include "decoder/job/part_writes.h"

bool DecodeNestedMail(DecodeStep& step, Stream* content) {
  InputRecord outer = std::move(decodeInput);
  StartDecodeInput(content);
  decodeInput.depth = outer.depth + 1;
  decodeInput.inMaildir = outer.inMaildir;
  decodeInput.noDirectory = outer.noDirectory;
  decodeInput.filesRecorded = outer.filesRecorded;
  bool written = false;
  DecodeStep inner;
  do {
    inner = DecodeStep{};
    DecodeNextPart(inner);
    written = written || inner.partWritten;
    step.titleToRestore = step.titleToRestore || inner.titleToRestore;
  } while (inner.input == InputState::kGoesOn);
  outer.filesRecorded = decodeInput.filesRecorded;
  decodeInput = std::move(outer);
  platform::StreamClose(content);
  if (inner.input == InputState::kStopped) {
    // Given up inside (its message recorded): the input is given up with it.
    FinishInput();
    step.input = InputState::kStopped;
    return false;
  }
  // A file of it is a part decoded: the input's end is then no "No Data".
  if (written) appState.partEnded = 1;
  step.partWritten = step.partWritten || written;
  return true;
}
