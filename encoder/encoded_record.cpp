// The encode job's output told as a record for the run's list mode: the
// encoded file's name, the media type its header declares, and its size,
// which follows from the input's.
#include <algorithm>

#include "core/helpers.h"
#include "encoder/base64_kernel.h"
#include "encoder/encode_parts.h"

std::uint64_t EncodedFileSize(const char* fileName, const char* ext, std::uint64_t inputSize) {
  std::string header = MimeHeaderLines(fileName, ext);
  // Every line end of the header and of the body is written CR LF.
  std::uint64_t size = header.size() + static_cast<std::uint64_t>(std::count(header.begin(), header.end(), '\n'));
  // The characters of the body, pads aside: 4 for each whole group of
  // three bytes, 2 or 3 for a last group of one or two.
  std::uint64_t rest = inputSize % 3;
  std::uint64_t chars = inputSize / 3 * 4 + (rest == 0 ? 0 : rest + 1);
  std::uint64_t pads = (4 - chars % 4) % 4;
  // A line ends after every 72nd character (the pads never end one), and
  // one more line end closes the body.
  std::uint64_t lineEnds = chars / kEncodedLineLength + 1;
  return size + chars + pads + 2 * lineEnds;
}

PartRecord EncodedRecord(const char* inputPath, const std::string& outputPath, std::uint64_t size) {
  PathParts input;
  SplitPath(inputPath, &input);
  PartRecord record;
  record.input = inputPath;
  record.part = 1;
  std::size_t slash = outputPath.find_last_of('/');
  record.name = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
  std::string type = ContentTypeFor(input.ext);
  record.type = type.substr(0, type.find(';'));
  record.encoding = "base64";
  record.size = size;
  record.encoded = true;
  return record;
}
