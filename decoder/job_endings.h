// The ways a decode job gives up or finishes its input.
#pragma once

// Shows string-table entry `id` in a message box captioned with `caption`,
// unless a folder job takes it (FolderJobTakesMessage).
void ShowDecodeMessage(unsigned id, const char* caption);
// Closes the input: the shell's loop ends and a new job may start.
void FinishInput();
// A failure that gives up the rest of the input: the message, then the input
// closed. The window stays open whatever Auto Close says.
void GiveUpInput(unsigned id, const char* caption);
// No further part in the input: "No Data to Decode" unless an earlier part
// was decoded, the bar emptied (not in a folder job), and with Auto Close
// the application ends.
void EndWithoutPart();
// Auto Close set to exactly 1 and no folder job running: the job has
// finished its input, so the application ends.
bool CloseAfterInput();
