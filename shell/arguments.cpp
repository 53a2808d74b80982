// The command line: GNU options and the inputs of one run.
#include <getopt.h>
#include <sys/stat.h>

#include "shell/shell.h"

namespace {

enum LongOnly : int {
  kJson = 256,
  kShortNames,
  kOverwrite,
  kAsk,
  kCommands,
  kWindow,
  kVersion,
};

const option kOptions[] = {
    {"output-directory", required_argument, nullptr, 'd'},
    {"list", no_argument, nullptr, 'l'},
    {"json", no_argument, nullptr, kJson},
    {"quiet", no_argument, nullptr, 'q'},
    {"short-names", no_argument, nullptr, kShortNames},
    {"overwrite", no_argument, nullptr, kOverwrite},
    {"ask", no_argument, nullptr, kAsk},
    {"commands", no_argument, nullptr, kCommands},
    {"window", no_argument, nullptr, kWindow},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The whole argument text as one path: only when no argument could be an
// option and the joined text names something. A single argument is one
// input either way.
bool IsOneSpacedPath(int argc, char** argv, std::string* path) {
  if (argc < 3) return false;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') return false;
  std::string joined = argv[1];
  for (int i = 2; i < argc; ++i) joined += std::string(" ") + argv[i];
  struct stat st;
  if (::lstat(joined.c_str(), &st) != 0) return false;
  *path = joined;
  return true;
}

// What getopt_long refused, in one line: a missing argument gives ':', an
// unknown option '?' (with the letter in `optopt` for a short one).
std::string Refusal(int c, char** argv) {
  std::string arg = optind > 0 ? argv[optind - 1] : "";
  if (c == ':') {
    if (arg.rfind("--", 0) != 0) arg = std::string("-") + static_cast<char>(optopt);
    return "option '" + arg + "' requires an argument";
  }
  if (optopt != 0) return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  return "unrecognized option '" + arg + "'";
}

}  // namespace

ArgumentsResult ParseArguments(int argc, char** argv, RunRequest* run, std::string* error) {
  *run = RunRequest{};
  std::string spaced;
  if (IsOneSpacedPath(argc, argv, &spaced)) {
    run->inputs.push_back(spaced);
    return ArgumentsResult::kRun;
  }
  bool help = false, version = false;
  // The program says what it refused itself, in its own words and order.
  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once in a process
  for (;;) {
    int c = getopt_long(argc, argv, ":d:lqh", kOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'd':
        if (optarg[0] == 0) {
          *error = "option '-d' requires a directory, not an empty text";
          return ArgumentsResult::kUsageError;
        }
        run->outputDir = optarg;
        break;
      case 'l': run->list = true; break;
      case 'q': run->quiet = true; break;
      case 'h': help = true; break;
      case kJson: run->json = true; break;
      case kShortNames: run->shortNames = true; break;
      case kOverwrite: run->overwrite = true; break;
      case kAsk: run->ask = true; break;
      case kCommands: run->commands = true; break;
      case kWindow: run->window = true; break;
      case kVersion: version = true; break;
      default:
        *error = Refusal(c, argv);
        return ArgumentsResult::kUsageError;
    }
  }
  for (int i = optind; i < argc; ++i) run->inputs.push_back(argv[i]);
  if (help) return ArgumentsResult::kHelp;
  if (version) return ArgumentsResult::kVersion;
  if (run->commands && run->window) {
    *error = "--commands and --window cannot be used together";
    return ArgumentsResult::kUsageError;
  }
  if (run->list && run->window) {
    *error = "--list and --window cannot be used together";
    return ArgumentsResult::kUsageError;
  }
  return ArgumentsResult::kRun;
}
