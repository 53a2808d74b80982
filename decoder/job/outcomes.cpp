// What a decode job has to tell, recorded for its runner, and the ways a
// step ends its input.
#include "decoder/job/outcomes.h"

#include "core/helpers.h"
#include "resources/resource_ids.h"

void RecordOutcome(unsigned id, const char* caption, int reason) {
  decodeJob.outcomes.push_back({id, caption, false, reason});
}

void RecordWarning(unsigned id, const char* caption) { decodeJob.outcomes.push_back({id, caption, true}); }

std::vector<Outcome> TakeOutcomes() {
  std::vector<Outcome> taken;
  taken.swap(decodeJob.outcomes);
  return taken;
}

void FinishInput() {
  // A joined message or a signed mail's content ends inside the input that
  // holds it, which goes on.
  if (decodeInput.depth > 0) return;
  if (appState.decodeIn != nullptr) platform::StreamClose(appState.decodeIn);
  appState.decodeIn = nullptr;
  appState.inputOpen = 0;
  appState.jobBusy = 0;
  appState.inputDone = 1;
}

void GiveUpInput(DecodeStep& step, unsigned id, const char* caption, int reason) {
  RecordOutcome(id, caption, reason);
  FinishInput();
  step.input = InputState::kStopped;
}

void EndWithoutPart(DecodeStep& step) {
  // After a decoded part this is the normal end of the input. A nested
  // mail's end is not its input's: the input's own end decides.
  if (appState.partEnded == 0 && decodeInput.depth == 0) RecordOutcome(IDS_NO_DATA, InputShownAs(appState.currentFile));
  FinishInput();
  step.input = InputState::kEnded;
  step.noFurtherPart = true;
  step.titleToRestore = true;
}
