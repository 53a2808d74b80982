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
// it cannot be read, with the system's reason in *error when given.
bool ListDirectory(const char* path, std::vector<std::string>* names, int* error = nullptr);
// The current working directory, or "" when it cannot be read.
std::string CurrentDirectory();
bool SetCurrentDirectory(const char* path);
// True when both paths name the same existing file (same device and inode).
bool SameFile(const char* a, const char* b);
// The directory part of a path ("" for a bare name), with its trailing '/'.
std::string DirectoryPart(const std::string& path);
// `path` made absolute against `base` (the current directory when empty).
std::string JoinPath(const std::string& base, const std::string& path);
// Makes directory `path` and any missing directory above it (mode 0777
// less the umask); true when it stands as a directory at the end, errno
// telling why not otherwise.
bool MakeDirectories(const std::string& path);
// `path` (absolute) spelt by its text alone without "." and ".." components
// or doubled separators: no link is resolved, a ".." takes off the component
// before it (the root's is the root), and a trailing '/' stays.
std::string LexicalPath(const std::string& path);
// Directory `dir` (absolute, with its trailing '/') as it is shown: its
// LexicalPath, unless a ".." that follows a link makes that spelling name
// another directory, or none; then the directory's own path, links
// resolved, so that a path shown always names the file it stands for.
std::string ShownDirectory(const std::string& dir);
// The directory of the running program, with its trailing '/'.
std::string ProgramDirectory();

}  // namespace platform
