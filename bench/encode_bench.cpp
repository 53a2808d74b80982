// The encode job's throughput on a 100 MB file of random bytes, against
// coreutils `base64 -w 72` on the same file. Prints both in MB/s.
//
// Usage: encode_bench [SIZE_MB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "encoder/encoder.h"
#include "platform/hosts/scripted/scripted_host.h"
#include "platform/testing.h"
#include "resources/resource_ids.h"
#include "shell/appstate.h"

namespace {

using Clock = std::chrono::steady_clock;

bool WriteRandomFile(const std::string& path, std::size_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::mt19937_64 gen(2024);
  std::vector<std::uint64_t> block(1 << 16);
  std::size_t left = bytes;
  while (left > 0) {
    for (auto& w : block) w = gen();
    std::size_t n = std::min(left, block.size() * sizeof block[0]);
    if (std::fwrite(block.data(), 1, n, f) != n) break;
    left -= n;
  }
  return std::fclose(f) == 0 && left == 0;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  if (megabytes == 0) megabytes = 100;
  const std::size_t bytes = megabytes * 1000 * 1000;

  std::string tmpl = (std::filesystem::temp_directory_path() / "ondrix-bench-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl;
  const std::string input = dir + "/DATA.BIN";
  if (!WriteRandomFile(input, bytes)) {
    std::fprintf(stderr, "cannot write %s\n", input.c_str());
    return 1;
  }

  // The job as the program runs it, with the Save As dialog cancelled so the
  // output goes beside the input.
  platform::ResetLayerForTests();
  ResetAppState();
  appState.hInstance = MakeInstanceHandle(1);
  platform::RegisterResourceModule(appState.hInstance, OndrixResources());
  platform::ScriptedHost host;
  appState.encOutputDirEmpty = 1;

  Clock::time_point start = Clock::now();
  bool ok = EncodeFile(input.c_str());
  double ondrix = Seconds(start);

  const std::string peerOut = dir + "/peer.b64";
  std::string command = "base64 -w 72 '" + input + "' > '" + peerOut + "'";
  start = Clock::now();
  int rc = std::system(command.c_str());
  double peer = Seconds(start);

  double mb = static_cast<double>(bytes) / 1e6;
  std::printf("input: %zu MB of random bytes\n", megabytes);
  std::printf("ondrix EncodeFile:  %8.1f MB/s  (%.3f s)%s\n", mb / ondrix, ondrix, ok ? "" : "  FAILED");
  std::printf("base64 -w 72:       %8.1f MB/s  (%.3f s)%s\n", mb / peer, peer, rc == 0 ? "" : "  FAILED");

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  platform::ResetLayerForTests();
  return ok && rc == 0 ? 0 : 1;
}
