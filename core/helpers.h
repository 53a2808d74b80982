// Small routines that the shell, the encoder and the decoder share.
#pragma once

#include <string>

#include "core/appstate.h"
#include "platform/message.h"

// Splits a path into drive ("C:" or empty), directory (through its last
// separator), name and extension (from the last '.' after the directory, dot
// included). Both '/' and '\' separate directories on this platform. The
// drive buffer holds 4 bytes, the others kPathSize; no part is longer than
// the path.
void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext);

// The four parts of a path, in buffers of their own sizes.
struct PathParts {
  char drive[4];
  char dir[kPathSize];
  char name[kPathSize];
  char ext[kPathSize];
};
inline void SplitPath(const char* path, PathParts* parts) {
  SplitPath(path, parts->drive, parts->dir, parts->name, parts->ext);
}

// A directory text as a prefix for a file name: with a '/' added unless it
// already ends in a separator ('/' or '\').
std::string WithTrailingSeparator(std::string dir);

// One line of at most 79 bytes from `in`, through its LF or a lone CR, into an 80-byte
// buffer. False at the end of the file or on a read error (the buffer is then
// left as it was).
bool ReadLine(char* buffer, Stream* in);

// The drive and directory of a path; empty for a bare file name.
std::string DirectoryOfPath(const char* path);

// The name standard input is shown by, and its nameless parts are named after.
constexpr char kStandardInputName[] = "stdin";
// `path` is kStandardInputPath: the input is standard input.
bool IsStandardInput(const char* path);
// An input as messages show it and as its nameless parts are named after:
// kStandardInputName for standard input, else `path` itself.
const char* InputShownAs(const char* path);

// True when the file is to be decoded: its extension is .txt, .b64, .enc,
// .eml, .mbox, .ync, .yenc, .uue, .uu, .hqx, .msg, .p7m or .tnef, or its
// name is winmail.dat, in any letter case. Also for a path longer than a
// path buffer.
bool IsEncodedFileName(const char* path);

// Lets at most one pending window message through, without waiting.
void PumpMessages();

// Counts one input unit: a message is let through every 100 units and the bar
// steps every `bytesPerStep` units.
void AdvanceProgress();

// For the Base64 streams' fast loops, which count units in batches: how many
// units can be counted before the next one at which AdvanceProgress has work
// to do (a message to let through, or a step of the bar), that one excluded.
// Counting that many with CountQuietUnits and then calling AdvanceProgress
// for the next unit behaves exactly like calling AdvanceProgress for each.
// A pump at which the queue is idle (platform::QueueIdle) has nothing to let
// through, so the count runs on over up to kQuietPumps of them; the pump
// behind them asks the queue and the host as every pump does. Inline: the
// fast loops ask at every unit at which AdvanceProgress has work to do.
inline constexpr std::uint32_t kQuietPumps = 1000;
inline std::uint32_t QuietProgressUnits() {
  // A message is let through at the unit that brings the counter to 100.
  std::uint32_t toPump = appState.pumpCounter < 100 ? 99u - appState.pumpCounter : 0u;
  // The bar steps at the unit after which the counter equals bytesPerStep.
  // In 32-bit arithmetic this is also right when it already does (bytesPerStep
  // 0 at the start of a job): the counter comes back round after 2^32 units.
  std::uint32_t toStep = appState.bytesPerStep - appState.stepCounter - 1u;
  if (appState.pumpCounter < 100 && toPump < toStep && platform::QueueIdle()) toPump += 100 * kQuietPumps;
  return toPump < toStep ? toPump : toStep;
}
// Counts `n` units, at most what QuietProgressUnits gave: only the counters
// move (the pumps passed over had nothing to let through).
inline void CountQuietUnits(std::uint32_t n) {
  appState.stepCounter += n;
  std::uint32_t pump = appState.pumpCounter + n;
  if (pump >= 100 && n > 0) pump = (appState.pumpCounter + n % 100) % 100;
  appState.pumpCounter = static_cast<WORD>(pump);
}

// The title reads `verb` and `fileName` while a job writes its output.
void SetJobTitle(const char* verb, const char* fileName);
// The title reads "Ondrix" again and the window is repainted with erasing.
void RestoreTitle();
// While a job over a folder runs, the title reads `verb` and `folder`, and
// SetJobTitle and RestoreTitle keep it so; an empty `folder` ends that (the
// title then reads "Ondrix").
void SetFolderTitle(const char* verb, const char* folder);

// Copies `src` whole into a buffer of `size` bytes. False, and `dst` left as
// it was, when it does not fit: for paths, which cut short name another file.
bool CopyWhole(char* dst, const char* src, std::size_t size);
