// Ground for the encoder's tests: a main window, inputs in the scratch
// directory, and the encoded file taken apart.
#pragma once

#include <string>
#include <vector>

#include "encoder/encode_parts.h"
#include "encoder/encoder.h"
#include "platform/api.h"
#include "core/helpers.h"
#include "tests/support/test_support.h"

namespace encoder_tests {

using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::WriteFile;

// What the main window was sent in the middle of a job.
struct Delivery {
  WORD jobBusy;
  std::int64_t bytesRead;  // of the encode input when the message arrived
};
inline std::vector<Delivery> deliveries;

inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) {
    std::int64_t read = appState.encodeIn ? platform::StreamTell(appState.encodeIn) : -1;
    deliveries.push_back({appState.jobBusy, read});
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class EncodeTest : public testing_support::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    deliveries.clear();
    window = MakeMainWindow(RecordingProc);
    appState.encOutputDirEmpty = 1;  // beside the input, as with no setting
  }

  std::string Path(const std::string& name) const { return *dir / name; }
  std::string Put(const std::string& name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
    return Path(name);
  }
  // Encodes `bytes` as `name` with the dialog cancelled; gives the file written
  // beside it (its name's extension replaced by .B64).
  std::string EncodeBytes(const std::string& bytes, const std::string& name = "DATA.BIN") {
    std::string path = Put(name, bytes);
    EXPECT_TRUE(EncodeFile(path.c_str()));
    std::string stem = name.substr(0, name.find_last_of('.'));
    return ReadFile(Path(stem + ".B64"));
  }

  HWND window = nullptr;
};

// The body of an encoded file: what follows the first empty line.
inline std::string BodyOf(const std::string& encoded) {
  std::size_t end = encoded.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : encoded.substr(end + 4);
}
inline std::string HeaderOf(const std::string& encoded) {
  std::size_t end = encoded.find("\r\n\r\n");
  return end == std::string::npos ? encoded : encoded.substr(0, end + 4);
}

}  // namespace encoder_tests
