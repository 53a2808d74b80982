// What a listing run tells of each file an input carries (AppState::
// listMode): a part the decode job writes or would write, a file inside a
// container, or the encoded file of an input that is encoded. The jobs make
// the records; the shell prints each as one line on standard output.
#pragma once

#include <cstdint>
#include <string>

struct PartRecord {
  std::string input;       // the input's path as the job was given it
  std::uint32_t part = 0;  // 1-based, in the order the job finds the input's files
  std::string name;        // the file name it is written under (in an empty directory, for a listing)
  std::string type;        // its media type in small letters, without parameters
  std::string encoding;    // its transfer encoding in small letters
  std::uint64_t size = 0;  // its bytes as written
  std::string container;   // the name of the file it is inside; empty when none
  bool encoded = false;    // the encode job's output, not a decoded part
  std::string path;        // the absolute path written; empty when nothing is written
};

// The run lists its inputs' files and writes none (--list, with or without
// --json).
bool ListsOnly();
// Each file written is told as a record in place of its bare path (--json).
bool TellsWrittenRecords();

// The record as the run's list mode prints it, without a line end:
//
// kListText: input, part, name, type, encoding and size apart by tabs, and
// the container for a file inside one. A tab, line feed or carriage return
// inside a text is written \x09, \x0a, \x0d, so that the line keeps its
// fields; at a terminal the host escapes the rest as it does paths.
//
// kListJson: one JSON object with the keys input, part, name, type,
// encoding, size, container (null when none), action ("decode" or
// "encode") and, for a file written, path. Its strings are UTF-8: a byte
// that is no part of valid UTF-8 is the text \xNN (in the JSON source
// "\\xNN"), and the control characters (C0, DEL, C1) and the bidirectional
// controls are JSON escapes, so the line reads alike in a pipe and at a
// terminal.
std::string RecordLine(const PartRecord& record);
std::string RecordTextLine(const PartRecord& record);
std::string RecordJsonLine(const PartRecord& record);
