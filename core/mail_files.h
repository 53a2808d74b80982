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
// True when `text`, the first bytes of a file (only the first kMailSniffSize
// of them count), carries a file the decoder reads out: a line that begins
// "=ybegin " (yEnc), "begin MODE NAME" with MODE three or four octal digits
// (uuencode) or "(This file must be converted with BinHex 4.0)"; or the
// bytes begin with the TNEF signature (78 9F 3E 22), or are a compound file
// (D0 CF 11 E0 A1 B1 1A E1) whose directory, as far as those bytes hold
// it, names the stream "__properties_version1.0" of an Outlook message.
bool HoldsEncodedFile(const char* text, std::size_t size);
// LooksLikeMail or HoldsEncodedFile over the first bytes of the file at
// `path`, read once; false for one that cannot be read and for anything but
// a regular file (the stream refuses a FIFO or a directory without opening
// it: a FIFO's writer loses nothing).
bool FileLooksLikeMail(const char* path);

// A mail by what the input is, never by its bytes: standard input
// (kStandardInputPath), a FIFO or a character device (through links), whose
// first bytes, once read to look at, could not be given back to the job.
bool IsMailByKind(const char* path);

// A Maildir: a directory that holds cur/ and new/.
bool IsMaildir(const std::string& dir);
// `dir` is the same directory (device and inode) as the cur/, new/ or tmp/
// of the Maildir `maildir` ("" is the current directory; false for a
// `maildir` of "" or one that is no Maildir).
bool IsStoreDirectoryOf(const std::string& dir, const std::string& maildir);
// The Maildir whose cur/, new/ or tmp/ the directory `dir` is ("" is the
// current directory), as a path to it; "" when it is none. Looked for above
// the directory as named, above the path it resolves to (links, ".", ".."
// and repeated '/' undone), and above each path at which another mount of
// its file system shows the same directory (the source of a bind mount).
std::string MaildirOfStore(const std::string& dir);
// The directory is a Maildir's cur/, new/ or tmp/: MaildirOfStore finds one.
bool IsMailStoreDirectory(const std::string& dir);
// The file at `path` lies in a Maildir's cur/, new/ or tmp/.
bool IsInMaildir(const char* path);
// The Maildir a job's input lies in (a file of its cur/, new/ or tmp/) or
// is (a folder, `isFolder`: the Maildir itself or one of those three); ""
// when none.
std::string MaildirOfInput(const char* input, bool isFolder);
