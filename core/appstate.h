// The one application-wide record of the state that the shell and the jobs
// share and that outlives a single call; the decode job keeps what is its
// own alone in records of its own beside it.
//
// Every routine of the application reads and writes these fields directly.
// Counters are as narrow as the values they hold, except where an input of
// several gigabytes would overflow them (noted at the field).
#pragma once

#include <cstdint>

#include "platform/api.h"

using platform::Stream;

// Paths and directory texts are held whole: this platform's paths run to
// 4095 bytes (PATH_MAX with its NUL), and a path cut shorter names another
// file or directory. A longer path is refused, never cut.
constexpr int kPathSize = 4096;
// The buffer a file dialog hands its answer back in: more than a path, so
// that the job sees, and refuses, an answer too long for it, where a smaller
// buffer would make the dialog drop it as if cancelled.
constexpr int kDialogPathSize = 8 * kPathSize;
constexpr int kMessageSize = 128;  // a message loaded from the string table
constexpr int kTitleSize = 9 + kPathSize;  // "encoding " or "decoding " and a whole file name
constexpr int kLineSize = 80;      // a line read by ReadLine: 79 bytes and the NUL

// What a listing run prints for each file of its inputs (AppState::listMode):
// nothing but the paths written, a tab-separated line, or a JSON object a
// line (core/part_record.h).
enum : WORD { kListNone = 0, kListText = 1, kListJson = 2 };

// The input path that names standard input: always a mail to decode, its
// nameless parts named after "stdin".
constexpr char kStandardInputPath[] = "-";

struct AppState {
  // Job control.
  char currentFile[kPathSize];
  WORD jobBusy;
  WORD inputDone;
  WORD inputOpen;
  WORD partEnded;
  // The main window was closed while a decode job ran: the parts found after
  // that are read past unwritten and counted.
  WORD windowClosedInJob;
  std::uint32_t partsLeft;
  // A job said on standard error that it did less than asked (a container
  // written as it is): the run's exit status is 1.
  WORD troubleSaid;

  // Progress (core/bar.h). `bytesPerStep` is the input length / kBarDivisor.
  // Inputs of kBarDivisor * 65536 bytes and more do not fit 16 bits, so both
  // step counters are 32 bits wide: the bar then still steps in proportion to
  // the input.
  std::uint32_t bytesPerStep;
  std::uint32_t stepCounter;
  std::int16_t progressSteps;  // 0 to kBarSteps
  WORD pumpCounter;            // 0 to 99

  // Settings.
  WORD autoClose;
  WORD autoDecode;
  WORD longNames;  // not 0: decoded names are kept whole, not cut to 8.3
  char encInputDir[kPathSize];
  char encOutputDir[kPathSize];
  char decInputDir[kPathSize];
  char decOutputDir[kPathSize];
  WORD encInputDirEmpty;
  WORD encOutputDirEmpty;
  WORD decInputDirEmpty;
  WORD decOutputDirEmpty;
  WORD dirDialogMode;  // 1: the decoding pair, 0: the encoding pair

  // The run as its command line asks for it, set at start-up before the
  // first job. A console run is one given inputs at the console: it shows
  // no dialog (a message is said on standard error and waits for nothing),
  // asks for each part only with `askParts`, and ends after its job.
  WORD consoleRun;
  WORD askParts;      // the Save As question for each part, on the terminal
  WORD keepExisting;  // an output whose name is taken gets the next free numbered name
  WORD quiet;         // no status line or bar
  // kListText (--list): each file the inputs carry is listed, and nothing
  // is written. kListJson: each is told as a JSON object; with `listOnly`
  // (--list --json) nothing is written either, without it (--json) the
  // files are written as usual and each one's object, with its path, takes
  // the place of the bare path on standard output.
  WORD listMode;
  WORD listOnly;
  // Every output of the run, named or nameless, decoded or encoded, goes
  // here (absolute, made if missing); empty: the places the settings give.
  char runOutputDir[kPathSize];

  // The decode input as it was opened, made absolute: an output that names
  // this file is refused even after a dialog has changed the current
  // directory.
  char decodeInPath[kPathSize];

  // Streams and the bit accumulator.
  Stream* decodeIn;
  Stream* decodeOut;
  Stream* encodeIn;
  Stream* encodeOut;
  std::uint32_t bitBuffer;
  std::int16_t bitCount;
  WORD bitBufferReady;
  WORD outputColumn;
  WORD readerAtEnd;  // the encoder's current request for bits met the end of its input

  // Platform handles and text buffers.
  HINSTANCE hInstance;
  HWND hMainWnd;
  char titleText[kTitleSize];
  char messageText[kMessageSize];
};

extern AppState appState;

// Every field 0 and every text empty, as at start-up.
void ResetAppState();
