// Files written whole or not at all. The bytes go to a temporary file beside
// the target; SafeWriteCommit puts the complete file in place under the
// target's name in one step, SafeWriteCancel drops it. Until the commit the
// name keeps whatever it held.
//
// Each use states its policies: what a symbolic link at the target's name
// means, which mode the new file gets, and whether its bytes are synced to
// the disk before they take the name. The temporary file is unnamed where
// the file system allows it: complete, it is linked under the target's name
// when that name is free, and otherwise named only until a rename puts it in
// place. The checks of the target's name (a directory there, a file that
// must not be replaced, another user's entry in a sticky directory) run at
// the open, or, for the many outputs of a job whose names are most likely
// free, only when the link finds the name taken; a write that replaces
// nothing (TakenPolicy::kKeep) needs none. A named temporary file is
// removed when the program is ended by SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM or SIGPROF, so no temporary file
// outlives its write; SIGXFSZ is ignored, so a write past the file-size
// limit fails as on a full disk.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class LinkPolicy {
  // The link itself is replaced by the new file, in its own directory, and
  // nothing is written through it: a link planted under an output's name
  // must not aim the output at a file of the planter's choice.
  kReplace,
  // The file the link names is replaced and the link stays.
  kFollow,
};

enum class ModePolicy {
  // 0666 less the umask, whatever the replaced file had: its setuid, setgid
  // and execute bits must not pass to bytes from elsewhere.
  kNew,
  // The replaced file's permissions; 0600 for a file made new.
  kKeep,
};

// When the target's name is looked at and checked.
enum class NameCheck {
  // By one look when the write opens: a name that is refused is refused
  // before a byte is written.
  kAtOpen,
  // Only when it proves taken: the commit links the complete file under the
  // name, which the kernel refuses where anything stands (a link, a
  // directory, a file); only then are the look and the checks made, and a
  // name they refuse is refused by the commit. A free name costs no look.
  kWhenTaken,
};

// What the commit does where the target's name is taken.
enum class TakenPolicy {
  // What stands there is replaced, as the name's checks allow.
  kReplace,
  // Nothing is replaced: the commit puts the file only under a free name,
  // which the kernel itself tells (a link, or a rename that refuses to
  // replace), so no look at the name is made and no check of it is needed.
  // A name found taken refuses the file as kNameTaken, and the complete
  // file waits for another name (SafeWriteRetarget) and a commit again.
  kKeep,
};

struct SafeWritePolicy {
  LinkPolicy link;
  ModePolicy mode;
  bool sync;  // the bytes reach the disk before the new file takes the name
  NameCheck check = NameCheck::kAtOpen;
  // A run of these writes into one directory takes unnamed files opened
  // ahead for it (platform/internal/unnamed_reserve.h).
  bool openAhead = false;
  TakenPolicy taken = TakenPolicy::kReplace;
};

// Job outputs. They are not synced: a crash loses at most a file the job
// would write again, and a sync per part costs more than the part.
inline constexpr SafeWritePolicy kOutputFilePolicy{LinkPolicy::kReplace, ModePolicy::kNew, false};
// The parts of a decode job: many outputs, most under names that are free,
// where a look before each would cost about a seventh of a small part's
// time (ext4: some 5 of 40 microseconds), and the open of each a fifth.
inline constexpr SafeWritePolicy kPartFilePolicy{LinkPolicy::kReplace, ModePolicy::kNew, false, NameCheck::kWhenTaken,
                                                 true};
// The settings file: people keep it as a link into a folder of their own and
// choose its mode; a crash must not cost them their settings.
inline constexpr SafeWritePolicy kSettingsFilePolicy{LinkPolicy::kFollow, ModePolicy::kKeep, true};

// A file's identity: device and inode, both 0 for none.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

enum class SafeWriteOpenResult {
  kOpened,
  kCannotOpen,   // a missing or unwritable directory, a directory at the name, a name that cannot be replaced
  kNamesKept,    // the name is one of the files that must not be replaced
  kNameTaken,    // TakenPolicy::kKeep: something stands at the name, and stays
};

// The files whose names a write with NameCheck::kWhenTaken keeps until its
// commit; a write given more checks its name at the open.
inline constexpr std::size_t kMaxKeptLater = 2;

struct SafeWrite {
  int fd = -1;
  std::string directory;  // absolute, with its trailing '/'
  std::string name;       // the final name within it
  std::string tempPath;   // the named temporary file; empty while unnamed
  SafeWritePolicy policy{};
  int pendingSlot = -1;   // where the signal handler finds tempPath
  bool linkFirst = false;  // the commit first links the file under the name, which may be free
  bool checkLater = false;  // the name's checks wait until the link finds it taken
  FileId kept[kMaxKeptLater];
  std::size_t keptCount = 0;
  // kOpened, or why the commit's checks refused the name.
  SafeWriteOpenResult refused = SafeWriteOpenResult::kOpened;
  std::int64_t written = 0;
  // The end of the space set aside ahead of the writes, past the file's
  // length; 0 for none, -1 once the file system refused it. A refusal may
  // still have set some aside: once any was asked for, the commit gives
  // back what the writes did not take.
  std::int64_t setAside = 0;
  bool cutAtCommit = false;
  // Why the open, a write or the commit failed: the system's reason (an
  // errno value), or the kernel's for a name the checks refused as it would
  // (EISDIR, EPERM); 0 where no system call failed (a name that must not be
  // replaced).
  int error = 0;
  // TakenPolicy::kKeep: the file is final (cut to its length, synced, and,
  // named, closed); a commit after a name found taken goes on from there.
  bool complete = false;
};

// Opens the temporary file for `path` (relative paths against the current
// directory of this moment). `kept` lists up to `keptCount` files that the
// target's name must not be (an input being read): they are checked with
// the other checks of the name, at the open or when the name proves taken.
// With NameCheck::kWhenTaken, or TakenPolicy::kKeep, the open refuses only
// a directory that cannot take the file.
SafeWriteOpenResult SafeWriteOpen(SafeWrite* w, const char* path, const SafeWritePolicy& policy,
                                  const FileId* kept = nullptr, std::size_t keptCount = 0);
// The checks of the target's name, made now by a look at it: kOpened when
// the name is free or may be replaced, else what the open gives for it.
// *error, when given, gets the kernel's reason for a refusal (see `error`).
// Always kOpened for a write that replaces nothing: no name refuses it.
SafeWriteOpenResult SafeWriteCheckName(const SafeWrite& w, int* error = nullptr);
// Writes all of `data` to the temporary file; false on a write error.
// Once a file is large, space is set aside ahead of its writes: a write
// into space the file system already holds for the file costs it a quarter
// less than one for which it must find room page by page (ext4's delayed
// allocation). The file's length stays what was written; the commit gives
// back the space the writes did not take. Not for a file that replaces
// another found at the open (see SafeWriteCommit).
bool SafeWriteBytes(SafeWrite* w, const void* data, std::size_t n);
// Syncs as the policy says, closes and puts the file in place. False when any of
// it failed; the temporary file is then gone and the name keeps what it held.
// With NameCheck::kWhenTaken, `refused` then tells whether the name's checks
// refused it. With TakenPolicy::kKeep, a name found taken gives false with
// `refused` kNameTaken and leaves the write pending, its temporary file
// whole: SafeWriteRetarget and a commit again, or SafeWriteCancel.
bool SafeWriteCommit(SafeWrite* w);
// A write that a commit found its name taken for goes under `path` instead
// (relative to the current directory of this moment), in the same
// directory, without its bytes being written again. False when it is no
// such write, or `path` names another directory or no file name; the write
// stays pending as it was.
bool SafeWriteRetarget(SafeWrite* w, const char* path);
// Closes and removes the temporary file.
void SafeWriteCancel(SafeWrite* w);
// The absolute path of the final name.
inline std::string SafeWriteTarget(const SafeWrite& w) { return w.directory + w.name; }

}  // namespace platform
