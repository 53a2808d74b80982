// The text of --help: what the program does, its options grouped by what
// they act on, and its exit statuses. The manual page, the README and the
// shell completions name the same options (tests/console/documents_test.cpp
// holds them to it).
#include "shell/shell.h"

// Hands back the whole help text as one string literal, put together at compile time, so a call
// allocates nothing and cannot fail. The characters live as long as the program: a caller may keep
// the pointer but must neither free it nor write through it.
const char* UsageText() {
  // The pieces join with nothing between them, so each needs its own \n or two lines run together.
  // Option descriptions start after 30 characters: "  -d, --output-directory=DIR" takes 28 and two
  // blanks follow, while "      --json" takes 12 and needs 18. Lines stay within 80 characters,
  // which the --json line already fills. Keep "Usage: ondrix" as the opening: the command-line
  // tests look for it right after the error line of a bad option.
  return "Usage: ondrix [OPTION]... [FILE|FOLDER|-]...\n"
         "Decode saved mail (.eml, mbox, Maildir, MH) and Base64, uuencode or yEnc text\n"
         "into the files it carries; encode any other file as a MIME Base64 attachment\n"
         "(NAME.B64). All the inputs, and the mails of each FOLDER, are one job; - is\n"
         "standard input, read as a mail. With no input, standard input is read when it\n"
         "is a pipe or a file; otherwise the program waits for commands, in the window\n"
         "or at the terminal.\n"
         "\n"
         "Output:\n"
         "  -d, --output-directory=DIR  write every output into DIR (made if missing)\n"
         "  -l, --list                  list the files each input holds; write nothing\n"
         "      --json                  tell each file as a JSON object, one a line (keys:\n"
         "                              input, part, name, type, encoding, size,\n"
         "                              container, action, and path when written)\n"
         "  -q, --quiet                 no status line or progress bar\n"
         "\n"
         "Names and files:\n"
         "      --short-names           8.3 names for this run (long names otherwise)\n"
         "      --overwrite             replace an existing file; without it a new name\n"
         "                              is taken beside it (photo (2).jpg)\n"
         "\n"
         "Modes:\n"
         "      --ask                   ask Save As for each part, on the terminal\n"
         "      --commands              read console commands from standard input\n"
         "      --window                open the window, even from a terminal\n"
         "\n"
         "Other:\n"
         "  -h, --help                  print this help and exit\n"
         "      --version               print the version and exit\n"
         "\n"
         "Given inputs at the console, the program runs their one job and ends: it asks\n"
         "nothing and shows no dialog; messages go to standard error with the system's\n"
         "reason. Standard output lists the absolute path of every file written.\n"
         "\n"
         "Exit status: 0 if all went well, 1 if a file failed or a message was shown,\n"
         "2 for a usage error.\n";
}
