// Mail where people keep it: a file known as mail by its first bytes, and the
// directories of a Maildir, where a mail program keeps its messages and no job
// writes.
#pragma once

#include <cstddef>
#include <string>

// How much of a file is looked at to know it as mail.
constexpr std::size_t kMailSniffSize = 64 * 1024;

// True when `text`, the first bytes of a file (only the first kMailSniffSize
// of them count), begins as a saved mail does: with an mbox "From " line, or
// with a block of header fields (a name of characters 33 to 126 other than
// ':', then ':'; folded lines allowed; lines ended by LF or CR LF) that ends
// in an empty line within those bytes and holds one of Return-Path,
// Received, Delivered-To, Message-ID, MIME-Version, From or Date in any
// letter case.
bool LooksLikeMail(const char* text, std::size_t size);
// LooksLikeMail over the first bytes of the file at `path`; false for one
// that cannot be read and for anything but a regular file (the stream refuses
// a FIFO or a directory without waiting).
bool FileLooksLikeMail(const char* path);

// A Maildir: a directory that holds cur/ and new/.
bool IsMaildir(const std::string& dir);
// The directory is a Maildir's cur/, new/ or tmp/ ("" is the current
// directory).
bool IsMailStoreDirectory(const std::string& dir);
// The file at `path` lies in a Maildir's cur/, new/ or tmp/.
bool IsInMaildir(const char* path);
