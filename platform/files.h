// File services: lengths, the current directory, identity of two paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The length in bytes of the file at `path`, or -1 when it cannot be learnt.
std::int64_t FileLength(const char* path);
bool FileExists(const char* path);       // anything at all at that path
bool IsDirectory(const char* path);
// A regular file, through a link: never a FIFO or a device, whose open would
// wait or read without end.
bool IsRegularFile(const char* path);
// A FIFO or a character device, through a link: its bytes are read as they
// come, once, and its open may wait for a writer.
bool IsFlowingFile(const char* path);
// A directory of the system's devices or processes: /dev itself, or /proc or
// /sys and any directory below them, by the path `dir` resolves to ("" is
// the current directory). It names what descriptors and devices are, and
// is no place for a file of the user's.
bool IsSystemDirectory(const std::string& dir);
// The names in directory `path` (not "." and ".."), in byte order; false when
// it cannot be read.
bool ListDirectory(const char* path, std::vector<std::string>* names);
// The current working directory, or "" when it cannot be read.
std::string CurrentDirectory();
bool SetCurrentDirectory(const char* path);
// True when both paths name the same existing file (same device and inode).
bool SameFile(const char* a, const char* b);
// The directory part of a path ("" for a bare name), with its trailing '/'.
std::string DirectoryPart(const std::string& path);
// `path` made absolute against `base` (the current directory when empty).
std::string JoinPath(const std::string& base, const std::string& path);
// The directory of the running program, with its trailing '/'.
std::string ProgramDirectory();

}  // namespace platform
