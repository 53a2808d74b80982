#include "tests/decoder/decoder_test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "decoder/base64_body.h"
#include "decoder/decoder.h"
#include "platform/api.h"
#include "core/helpers.h"

namespace decoder_tests {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64(const std::string& bytes, std::size_t lineLength, const std::string& lineEnd) {
  std::string flat;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    flat += kAlphabet[(n >> 18) & 63];
    flat += kAlphabet[(n >> 12) & 63];
    flat += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    flat += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  if (lineLength == 0) return flat;
  std::string text;
  for (std::size_t i = 0; i < flat.size(); i += lineLength) text += flat.substr(i, lineLength) + lineEnd;
  return text;
}

std::string Base64Decode(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const char* p = std::strchr(kAlphabet, c);
    if (c == 0 || p == nullptr) continue;
    bits = (bits << 6) | static_cast<unsigned>(p - kAlphabet);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

std::string Fixture(const std::string& name) {
  std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  std::string path = (here / "fixtures" / name).string();
  EXPECT_TRUE(testing_support::Exists(path)) << path;
  return testing_support::ReadFile(path);
}

std::string EncodedFile(const std::string& name, const std::string& type, const std::string& bytes) {
  return "Mime-Version: 1.0\r\nContent-Type: " + type + "; name=\"" + name +
         "\"\r\nContent-Transfer-Encoding: Base64\r\nContent-Disposition: attachment; filename=\"" + name +
         "\"\r\n\r\n" + Base64(bytes, 72);
}

std::string ToLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

namespace {
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}
}  // namespace

std::vector<std::vector<OraclePart>> PythonParts(const std::vector<std::string>& paths) {
  std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "name_oracle.py";
  std::string command = "python3 '" + script.string() + "'";
  for (const std::string& p : paths) command += " '" + p + "'";
  std::vector<std::vector<OraclePart>> mails;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return mails;
  }
  std::string out;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  std::vector<OraclePart> parts;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    at = end + 1;
    if (line.empty()) {
      mails.push_back(parts);
      parts.clear();
      continue;
    }
    std::size_t tab = line.find('\t');
    OraclePart part;
    std::string name = line.substr(0, tab);
    part.named = name != "-";
    if (part.named) part.name = FromHex(name);
    part.base64 = line.compare(tab + 1, 2, "b:") == 0;
    part.body = FromHex(line.substr(tab + 3));
    parts.push_back(part);
  }
  EXPECT_EQ(mails.size(), paths.size());
  return mails;
}

bool QuitPosted() {
  bool quit = false;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) quit = true;
    else DispatchMessage(&msg);  // a paint is only taken off by painting
  }
  return quit;
}

LRESULT SilentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

void DecodeTest::SetUp() {
  AppTest::SetUp();
  StartDecodeJob();
  StartDecodeInput();
  window = MakeMainWindow(SilentProc);
  inputs = std::make_unique<testing_support::ScratchDir>();
  appState.decOutputDirEmpty = 1;
  appState.autoDecode = 1;
}

std::string DecodeTest::Put(const std::string& name, const std::string& bytes) {
  std::string path = *inputs / name;
  testing_support::WriteFile(path, bytes);
  return path;
}

void DecodeTest::OpenInput(const std::string& bytes) {
  std::string path = Put("input.txt", bytes);
  StartDecodeInput();
  appState.decodeIn = platform::StreamOpen(path.c_str(), "rb");
  ASSERT_NE(appState.decodeIn, nullptr);
}

int DecodeTest::RunJob(const std::string& path) {
  // As the shell's job start clears them.
  appState.bytesPerStep = appState.stepCounter = 0;
  appState.inputDone = appState.inputOpen = appState.partEnded = 0;
  appState.progressSteps = 0;
  StartDecodeJob();
  CopyWhole(appState.currentFile, path.c_str(), kPathSize);
  int calls = 0;
  while (appState.inputDone == 0 && calls < 1000000) {
    StartDecodePart();
    ++calls;
  }
  return calls;
}

// The plain loop of the body stream, one call per character, against which
// the decoder's own loop is checked on inputs of every kind.
// The decoder's classes of bytes, written out from the rule rather than
// taken from its table: control characters and DEL (with or without the top
// bit) are dropped, the alphabet and '=' (likewise) belong to a body, every
// other byte ends it.
bool Dropped(unsigned char c) { return ((c + 1) & 0x7F) <= 32; }
int ValueOf(unsigned char c) {
  const char* k = std::strchr(kAlphabet, c & 0x7F);
  return k == nullptr || (c & 0x7F) == 0 ? -1 : static_cast<int>(k - kAlphabet);
}
bool EndsBody(unsigned char c) { return !Dropped(c) && ValueOf(c) < 0 && (c & 0x7F) != '='; }

ModelBody DecodeByRule(const std::string& in, std::size_t start) {
  ModelBody body;
  std::size_t pos = start;
  bool lineStart = true, padClosed = false;
  constexpr int kLineEnds = -2;
  auto next = [&]() -> int {  // the next significant byte, -1 at the end, or kLineEnds
    for (;;) {
      if (lineStart && in.compare(pos, 5, "From ") == 0) return kLineEnds;
      lineStart = false;
      if (pos == in.size()) return -1;
      unsigned char c = static_cast<unsigned char>(in[pos++]);
      if (c == '\r' && pos < in.size() && in[pos] == '\n') continue;
      if (c == '\r' || c == '\n') {
        if (padClosed) return pos == in.size() ? -1 : kLineEnds;
        lineStart = true;
      } else if (!Dropped(c)) {
        return c;
      }
    }
  };
  std::uint32_t bits = 0;
  int count = 0, phase = 0;
  int c = next();
  for (;;) {
    if (c == kLineEnds) body.end = ModelBody::kLine;
    body.stop = pos;
    if (c < 0) return body;
    if (EndsBody(static_cast<unsigned char>(c))) {
      body.end = ModelBody::kCharacter;
      return body;
    }
    phase = (phase + 1) % 4;
    if (int v = ValueOf(static_cast<unsigned char>(c)); v >= 0) {
      bits = (bits << 6) | static_cast<std::uint32_t>(v);
      if ((count += 6) >= 8) body.output += static_cast<char>((bits >> (count -= 8)) & 0xFF);
    } else if (phase == 0) {
      padClosed = true;
    }
    c = next();
    body.units.push_back(static_cast<std::int64_t>(pos));
  }
}

namespace {

constexpr int kBodyEnds = -3;  // a line end or a "From " line ends the body

// NextEncodedChar with the body's line rules: -1 at the end of the input
// (`inputDone` set), kBodyEnds at the end of the line on which a pad
// completed a group (`padClosed`) or before a line that begins with "From ".
int NextBodyChar(bool& lineStart, bool padClosed) {
  Stream* in = appState.decodeIn;
  for (;;) {
    if (lineStart) {
      lineStart = false;
      if (platform::StreamLookAhead(in, 5) >= 5 && std::memcmp(platform::StreamReadable(in).data(), "From ", 5) == 0) return kBodyEnds;
    }
    int c = platform::StreamGetc(in);
    if (c < 0) {
      appState.inputDone = 1;
      return -1;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && platform::StreamLookAhead(in, 1) > 0 && platform::StreamReadable(in)[0] == '\n') continue;
      if (!padClosed) {
        lineStart = true;
        continue;
      }
      if (platform::StreamLookAhead(in, 1) > 0) return kBodyEnds;
      appState.inputDone = 1;
      return -1;
    }
    if (((c + 1) & 0x7F) > 32) return c;
  }
}

}  // namespace

void ReferenceBody() {
  appState.pumpCounter = 0;
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  int table[128];
  for (int& v : table) v = -2;
  for (int k = 0; k < 64; ++k) table[static_cast<unsigned char>(alphabet[k])] = k;
  table['='] = -1;
  bool lineStart = true, padClosed = false;
  int phase = 0;  // significant characters of the current group
  int c = NextBodyChar(lineStart, padClosed);
  if (c == kBodyEnds) appState.partEnded = 1;
  if (c < 0) return;
  for (;;) {
    int v = table[c & 0x7F];
    if (v == -2) {
      appState.partEnded = 1;
      return;
    }
    phase = (phase + 1) % 4;
    if (v >= 0) PutBits(static_cast<unsigned>(v), 6);
    else if (phase == 0) padClosed = true;
    c = NextBodyChar(lineStart, padClosed);
    if (c == kBodyEnds) appState.partEnded = 1;
    AdvanceProgress();
    if (c < 0) return;
  }
}

}  // namespace decoder_tests
