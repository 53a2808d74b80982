// The ways a step of the decode job gives up or finishes its input.
#pragma once

#include "decoder/job/decode_job.h"

// Closes the input: `inputDone` is set and a new job may start. Nothing for
// a joined message read inside its input (its reader closes it).
void FinishInput();
// A failure that gives up the rest of the input: the message recorded (with
// the system's reason, when a failed system call caused it), then the input
// closed. Auto Close does not end the program after it.
void GiveUpInput(DecodeStep& step, unsigned id, const char* caption, int reason = 0);
// No further part in the input: "No Data to Decode" unless an earlier part
// was decoded; the input closed and finished.
void EndWithoutPart(DecodeStep& step);
