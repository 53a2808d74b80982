// The decoder's Save As filter list. One list gives each entry's position
// (the type code a sniffed signature sets, which opens the dialog on that
// entry) and the text of the string-table entry, so the two cannot disagree.
// New entries go before All, which stays last.
#pragma once

// X(name, description, pattern), in the order the dialog lists them.
#define ONDRIX_SAVE_FILTERS(X)             \
  X(Jpeg, "JPEG(*.JPG)", "*.jpg")          \
  X(Gif, "GIF(*.GIF)", "*.gif")            \
  X(Bmp, "BMP(*.BMP)", "*.bmp")            \
  X(Wav, "WAV(*.WAV)", "*.wav")            \
  X(Zip, "ZIP(*.ZIP)", "*.zip")            \
  X(Mpeg, "MPEG(*.MPG)", "*.mpg")          \
  X(Exe, "EXE(*.EXE)", "*.exe")            \
  X(Postscript, "Postscript(*.EPS)", "*.EPS") \
  X(Tiff, "TIFF(*.TIF)", "*.TIF")          \
  X(Word, "MSWord(*.DOC)", "*.DOC")        \
  X(Excel, "MSExcel(*.XLS)", "*.XLS")      \
  X(Pcx, "PCX(*.PCX)", "*.PCX")            \
  X(Avi, "AVI(*.AVI)", "*.AVI")            \
  X(Png, "PNG(*.PNG)", "*.png")            \
  X(Pdf, "PDF(*.PDF)", "*.pdf")            \
  X(Gzip, "GZIP(*.GZ)", "*.gz")            \
  X(SevenZip, "7-Zip(*.7Z)", "*.7z")       \
  X(Rar, "RAR(*.RAR)", "*.rar")            \
  X(Xz, "XZ(*.XZ)", "*.xz")                \
  X(Bzip2, "BZIP2(*.BZ2)", "*.bz2")        \
  X(Mp3, "MP3(*.MP3)", "*.mp3")            \
  X(Ogg, "Ogg(*.OGG)", "*.ogg")            \
  X(Flac, "FLAC(*.FLAC)", "*.flac")        \
  X(Webp, "WebP(*.WEBP)", "*.webp")        \
  X(All, "All(*.*)", "*.*")

// An entry's 1-based position in the list; 0 is no entry (the dialog then
// shows the first).
enum SaveFilter : unsigned short {
  kSaveFilterNone = 0,
#define ONDRIX_SAVE_FILTER_ENTRY(name, description, pattern) kSaveFilter##name,
  ONDRIX_SAVE_FILTERS(ONDRIX_SAVE_FILTER_ENTRY)
#undef ONDRIX_SAVE_FILTER_ENTRY
};

// The string-table text: each description and each pattern followed by the
// separator '|', which is also the text's last character.
#define ONDRIX_SAVE_FILTER_TEXT(name, description, pattern) description "|" pattern "|"
inline constexpr char kSaveFilterText[] = ONDRIX_SAVE_FILTERS(ONDRIX_SAVE_FILTER_TEXT);
#undef ONDRIX_SAVE_FILTER_TEXT
