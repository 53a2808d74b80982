// The media types an encoded file's header takes from its extension, read
// by ContentTypeFor (content_type.cpp) and by the tests, which build their
// cases from it.
#pragma once

struct ContentTypeRow {
  const char* codes[4];  // upper case; unused places are null
  const char* mediaType;
};

// Searched from the top, each row's codes from the left; the first code found
// anywhere in the extension decides. The match is case-sensitive on purpose:
// a lower-case ".jpg" finds no row and is sent as octet-stream, which every
// mail program saves under its name unchanged; the same file then always gets
// the same header, whichever release of Ondrix encoded it.
inline constexpr ContentTypeRow kContentTypes[] = {
    {{"JPG"}, "image/jpeg"},
    {{"GIF"}, "image/gif"},
    {{"TXT", "ASC", "UUE", "ENC"}, "text/plain; charset=us-ascii"},
    {{"DOC"}, "application/msword"},
    {{"BMP"}, "image/x-bitmap"},
    {{"TIF"}, "image/tiff"},
    {{"WAV"}, "audio/x-wav"},
    {{"MOV"}, "video/quicktime"},
    {{"MPG"}, "video/mpeg"},
    {{"HTM"}, "text/html; charset=us-ascii"},
    {{"AVI"}, "video/x-msvideo"},
    {{"EPS"}, "application/postscript"},
};
