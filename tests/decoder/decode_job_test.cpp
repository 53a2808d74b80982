// The decode job's outcomes: what each ending leaves in the state, on the
// screen and on disk.
#include <cerrno>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/bar.h"
#include "decoder/mime/mime.h"
#include "decoder/job/decode_job.h"
#include "core/helpers.h"
#include "resources/save_filters.h"
#include "tests/decoder/decoder_test_support.h"

namespace decoder_tests {
namespace {

using Strings = std::vector<std::string>;

class DecodeJobTest : public DecodeTest {
 protected:
  void ExpectWindowEnded(bool ended) {
    EXPECT_EQ(IsWindow(window) == FALSE, ended);
    EXPECT_EQ(QuitPosted(), ended);
  }
};

TEST_F(DecodeJobTest, EncodedFileDecodesToItsBytesAndAutoCloseEndsTheApplication) {
  const std::string payload = testing_support::RandomBytes(1000, 3);
  std::string input = Put("LETTER.TXT", EncodedFile("photo.gif", "image/gif", payload));
  appState.autoClose = 1;
  host->titles.clear();
  EXPECT_EQ(RunJob(input), 1);
  EXPECT_EQ(Read("photo.gif"), payload);
  EXPECT_EQ(Listing(), (Strings{"photo.gif"}));
  EXPECT_TRUE(host->messageBoxes.empty());
  ExpectInputClosed();
  EXPECT_EQ(appState.progressSteps, kBarSteps);
  EXPECT_EQ(host->titles, (Strings{"decoding LETTER.TXT"}));
  ExpectWindowEnded(true);
}

TEST_F(DecodeJobTest, AutoCloseOtherThanOneLeavesTheWindowOpen) {
  std::string input = Put("LETTER.TXT", EncodedFile("photo.gif", "image/gif", "GIF87a"));
  appState.autoClose = 2;
  host->titles.clear();
  RunJob(input);
  ExpectInputClosed();
  EXPECT_EQ(host->titles, (Strings{"decoding LETTER.TXT", "Ondrix"}));
  ExpectWindowEnded(false);
}

TEST_F(DecodeJobTest, EmptyInputHasNoDataToDecode) {
  for (WORD autoClose : {0, 1}) {
    SCOPED_TRACE(autoClose);
    appState.autoClose = autoClose;
    host->messageBoxes.clear();
    std::string input = Put("EMPTY.TXT", "");
    appState.progressSteps = 100;
    RunJob(input);
    EXPECT_EQ(BoxTexts(), (Strings{"No Data to Decode"}));
    EXPECT_EQ(BoxCaptions(), (Strings{input}));
    EXPECT_EQ(host->messageBoxes[0].flags, MB_OKCANCEL);
    ExpectInputClosed();
    EXPECT_EQ(appState.progressSteps, 0);
    EXPECT_TRUE(Listing().empty());
    ExpectWindowEnded(autoClose == 1);
  }
}

TEST_F(DecodeJobTest, TextWithoutNameOrSignatureHasNoDataToDecode) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + " of a letter without attachments.\r\n";
  // A signature more than 48 lines down is not looked for.
  text += "R0lGODdhEAAQAIAAAAAAAP///ywAAAAAEAAQAAACAoQBADs=\r\n";
  std::string input = Put("NOTE.TXT", text);
  RunJob(input);
  EXPECT_EQ(BoxTexts(), (Strings{"No Data to Decode"}));
  ExpectInputClosed();
  EXPECT_TRUE(Listing().empty());
  EXPECT_EQ(testing_support::ListDir(inputs->path()), (Strings{"NOTE.TXT"}));
}

TEST_F(DecodeJobTest, InputThatCannotBeOpened) {
  appState.autoClose = 1;
  std::string input = *inputs / "missing.txt";
  EXPECT_EQ(RunJob(input), 1);
  EXPECT_EQ(BoxTexts(), (Strings{"Unable to Open Input File"}));
  EXPECT_EQ(BoxCaptions(), (Strings{input}));
  EXPECT_EQ(appState.inputDone, 1);
  EXPECT_EQ(appState.inputOpen, 0);
  EXPECT_EQ(appState.jobBusy, 0);
  ExpectWindowEnded(false);
}

TEST_F(DecodeJobTest, BareBase64FileIsNamedBySignatureBesideTheInput) {
  const std::string jpeg = Fixture("picture.jpg");
  std::string input = Put("scan.b64", Fixture("scan.b64"));
  RunJob(input);
  EXPECT_EQ(testing_support::ReadFile(*inputs / "scan.jpg"), jpeg);
  EXPECT_TRUE(host->messageBoxes.empty());
  ExpectInputClosed();
  std::filesystem::remove(*inputs / "scan.jpg");

  // An empty setting whose flag was not yet computed is still empty: the
  // output does not go to the root of the file system.
  appState.decOutputDirEmpty = 0;
  appState.decOutputDir[0] = 0;
  RunJob(input);
  EXPECT_EQ(testing_support::ReadFile(*inputs / "scan.jpg"), jpeg);
  EXPECT_FALSE(testing_support::Exists("/scan.jpg"));
}

TEST_F(DecodeJobTest, OutputDirectorySettingWithOrWithoutItsSeparator) {
  const std::string jpeg = Fixture("picture.jpg");
  testing_support::ScratchDir out;
  for (const std::string& setting : {out.path(), out.path() + "/"}) {
    SCOPED_TRACE(setting);
    std::string input = Put("scan.b64", Fixture("scan.b64"));
    CopyWhole(appState.decOutputDir, setting.c_str(), kPathSize);
    appState.decOutputDirEmpty = 0;
    RunJob(input);
    EXPECT_EQ(testing_support::ReadFile(out / "scan.jpg"), jpeg);
    // A name from the header lines goes there too.
    RunJob(Put("LETTER.TXT", EncodedFile("photo.gif", "image/gif", "GIF87a")));
    EXPECT_EQ(testing_support::ReadFile(out / "photo.gif"), "GIF87a");
    EXPECT_EQ(testing_support::ListDir(out.path()), (Strings{"photo.gif", "scan.jpg"}));
    std::filesystem::remove(out / "photo.gif");
    std::filesystem::remove(out / "scan.jpg");
  }
  EXPECT_TRUE(Listing().empty());
  EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(DecodeJobTest, SaveAsProposesTheNameAndPreselectsTheSniffedFilter) {
  appState.autoDecode = 0;
  std::string input = Put("scan.b64", Fixture("scan.b64"));
  host->AnswerFileDialog(*dir / "chosen.jpg");
  RunJob(input);
  ASSERT_EQ(host->fileDialogs.size(), 1u);
  const auto& d = host->fileDialogs[0];
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.lStructSize, sizeof(OPENFILENAME));
  EXPECT_EQ(d.hwndOwner, window);
  EXPECT_EQ(d.nFilterIndex, 1u);  // JPEG
  EXPECT_EQ(d.file, *inputs / "scan.jpg");
  EXPECT_EQ(d.initialDir, *inputs / "scan.jpg");
  EXPECT_TRUE(d.hasFileTitle);
  EXPECT_FALSE(d.hasTitle);
  EXPECT_EQ(d.flags, 0x806u);
  EXPECT_GE(d.nMaxFile, 256u);
  const std::string filter(
      "JPEG(*.JPG)\0*.jpg\0GIF(*.GIF)\0*.gif\0BMP(*.BMP)\0*.bmp\0WAV(*.WAV)\0*.wav\0ZIP(*.ZIP)\0*.zip\0"
      "MPEG(*.MPG)\0*.mpg\0EXE(*.EXE)\0*.exe\0Postscript(*.EPS)\0*.EPS\0TIFF(*.TIF)\0*.TIF\0"
      "MSWord(*.DOC)\0*.DOC\0MSExcel(*.XLS)\0*.XLS\0PCX(*.PCX)\0*.PCX\0AVI(*.AVI)\0*.AVI\0"
      "PNG(*.PNG)\0*.png\0PDF(*.PDF)\0*.pdf\0GZIP(*.GZ)\0*.gz\0007-Zip(*.7Z)\0*.7z\0RAR(*.RAR)\0*.rar\0"
      "XZ(*.XZ)\0*.xz\0BZIP2(*.BZ2)\0*.bz2\0MP3(*.MP3)\0*.mp3\0Ogg(*.OGG)\0*.ogg\0FLAC(*.FLAC)\0*.flac\0"
      "WebP(*.WEBP)\0*.webp\0All(*.*)\0*.*\0\0",
      443);
  EXPECT_EQ(d.filter, filter);
  EXPECT_EQ(Read("chosen.jpg"), Fixture("picture.jpg"));
  EXPECT_EQ(testing_support::ListDir(inputs->path()), (Strings{"scan.b64"}));

  // A name from the header lines: the entry of its extension, the bare name proposed.
  host->AnswerFileDialog("named.gif");
  RunJob(Put("LETTER.TXT", EncodedFile("photo.gif", "image/gif", "GIF87a")));
  ASSERT_EQ(host->fileDialogs.size(), 2u);
  EXPECT_EQ(host->fileDialogs[1].nFilterIndex, static_cast<DWORD>(kSaveFilterGif));
  EXPECT_EQ(host->fileDialogs[1].file, "photo.gif");
  EXPECT_EQ(host->fileDialogs[1].initialDir, "photo.gif");
  EXPECT_EQ(Read("named.gif"), "GIF87a");
  EXPECT_EQ(Listing(), (Strings{"chosen.jpg", "named.gif"}));
}

TEST_F(DecodeJobTest, SaveAsCancelledOnTheSecondPartKeepsTheFirstAndGivesUp) {
  appState.autoDecode = 0;
  appState.autoClose = 1;
  host->AnswerFileDialog("photo.png");
  host->CancelFileDialog();
  std::string input = Put("thunderbird.eml", Fixture("thunderbird.eml"));
  host->titles.clear();
  EXPECT_EQ(RunJob(input), 2);
  EXPECT_EQ(host->fileDialogs.size(), 2u);
  EXPECT_EQ(host->fileDialogs[1].file, "quarterl.pdf");
  EXPECT_EQ(BoxTexts(), (Strings{"Save Operation Cancelled"}));
  EXPECT_EQ(BoxCaptions(), (Strings{"quarterl.pdf"}));
  EXPECT_EQ(BoxReasons(), std::vector<int>{0});  // no system call failed
  ExpectInputClosed();
  EXPECT_EQ(appState.progressSteps, kBarSteps);  // from the first part; painted empty once done
  EXPECT_EQ(host->titles, (Strings{"decoding thunderbird.eml", "Ondrix"}));
  EXPECT_EQ(Read("photo.png"), Fixture("photo.png"));
  EXPECT_EQ(Listing(), (Strings{"photo.png"}));
  ExpectWindowEnded(false);
}

TEST_F(DecodeJobTest, OutputThatCannotBeOpenedGivesUpTheInput) {
  appState.autoClose = 1;
  std::string missing = *dir / "no such dir";
  CopyWhole(appState.decOutputDir, missing.c_str(), kPathSize);
  appState.decOutputDirEmpty = 0;
  std::string input = Put("LETTER.TXT", EncodedFile("photo.gif", "image/gif", "GIF87a") + "--next\r\n" +
                                            EncodedFile("other.gif", "image/gif", "GIF87a"));
  host->titles.clear();
  EXPECT_EQ(RunJob(input), 1);
  EXPECT_EQ(BoxTexts(), (Strings{"Unable to Open Output File"}));
  EXPECT_EQ(BoxCaptions(), (Strings{missing + "/photo.gif"}));
  EXPECT_EQ(BoxReasons(), std::vector<int>{ENOENT});
  ExpectInputClosed();
  EXPECT_EQ(appState.progressSteps, 0);
  EXPECT_TRUE(host->titles.empty());
  EXPECT_TRUE(Listing().empty());
  ExpectWindowEnded(false);
}

TEST_F(DecodeJobTest, AnOutputThatNamesTheInputIsRefused) {
  const std::string mail = EncodedFile("IN.B64", "application/octet-stream", "payload");
  // A bare name lands in the current directory, which holds the input.
  std::string input = *dir / "IN.B64";
  testing_support::WriteFile(input, mail);
  appState.autoClose = 1;
  RunJob(input);
  EXPECT_EQ(BoxTexts(), (Strings{"Unable to Overwrite Input File"}));
  EXPECT_EQ(BoxCaptions(), (Strings{"IN.B64"}));
  EXPECT_EQ(BoxReasons(), std::vector<int>{0});  // a refusal of the job's own
  ExpectInputClosed();
  EXPECT_EQ(testing_support::ReadFile(input), mail);
  EXPECT_EQ(Listing(), (Strings{"IN.B64"}));
  ExpectWindowEnded(false);

  // Chosen in Save As by another spelling of its path, with the input given
  // relative to a current directory that the dialog then leaves.
  appState.autoDecode = 0;
  host->messageBoxes.clear();
  std::filesystem::create_directory(*dir / "sub");
  std::string inner = *dir / "sub/mail.txt";
  testing_support::WriteFile(inner, EncodedFile("x.gif", "image/gif", "GIF87a"));
  host->AnswerFileDialog(dir->path() + "/sub/../sub/mail.txt");
  RunJob("sub/mail.txt");
  // The dialog's own question whether to replace the file comes first.
  ASSERT_EQ(host->messageBoxes.size(), 2u);
  EXPECT_EQ(BoxTexts()[1], "Unable to Overwrite Input File");
  EXPECT_EQ(testing_support::ReadFile(inner), EncodedFile("x.gif", "image/gif", "GIF87a"));
  EXPECT_EQ(testing_support::ListDir(*dir / "sub"), (Strings{"mail.txt"}));
}

TEST_F(DecodeJobTest, TheLastPartEndingAtABoundaryFindsNothingMoreAndShowsNothing) {
  appState.autoClose = 1;
  std::string input = Put("LETTER.TXT", EncodedFile("a.bin", "application/octet-stream", "first") + "--end--\r\n");
  host->titles.clear();
  EXPECT_EQ(RunJob(input), 2);
  EXPECT_EQ(Read("a.bin"), "first");
  EXPECT_TRUE(host->messageBoxes.empty());
  ExpectInputClosed();
  EXPECT_EQ(appState.progressSteps, 0);
  EXPECT_EQ(host->titles, (Strings{"decoding LETTER.TXT", "Ondrix"}));
  ExpectWindowEnded(true);
}

TEST_F(DecodeJobTest, BodyBeginsBehindTheHeaderBlockOfTheName) {
  const std::string longValue(200, 'v');
  const struct {
    const char* what;
    std::string header;
  } cases[] = {
      {"a field after the one with the file name",
       "Content-Disposition: attachment; filename=\"a.bin\"\r\nContent-Description: the data\r\n"
       "Content-Transfer-Encoding: base64\r\n"},
      {"\"name=\" without any Content-Disposition",
       "Content-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n"},
      {"the file name folded onto a continuation line",
       "Content-Disposition: attachment;\r\n filename=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n"},
      {"the name line longer than 79 bytes",
       "Content-Disposition: attachment; filename=\"a.bin\"; x-note=\"" + longValue + "\"\r\n"
       "Content-Transfer-Encoding: base64\r\n"},
      {"a continuation longer than 79 bytes",
       "Content-Type: application/octet-stream; name=\"a.bin\";\r\n\tx-note=\"" + longValue + "\"\r\n"
       "Content-Transfer-Encoding: base64\r\n"},
      {"the value folded right after \"name=\"",
       "Content-Type: application/octet-stream; name=\r\n \"a.bin\"\r\nX-Attachment-Id: f_1\r\n"
       "Content-Transfer-Encoding: base64\r\n"},
      {"a field with an empty value",
       "Content-Type: application/octet-stream; name=\"a.bin\"\r\nX-Empty:\r\nContent-Transfer-Encoding: base64\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool lf : {false, true}) {
      std::string mail = "--b\r\n" + c.header + "\r\nQUJD\r\nREVG\r\n--b--\r\n";
      RunJob(Put("LETTER.TXT", lf ? ToLf(mail) : mail));
      EXPECT_EQ(Read("a.bin"), "ABCDEF");
      EXPECT_EQ(Listing(), (Strings{"a.bin"}));
      std::filesystem::remove(*dir / "a.bin");
    }
  }
  EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(DecodeJobTest, ANameOnThePartsFirstLineIsSeen) {
  // The first line shows that the input goes on, and is searched as well: a
  // file may begin with the Content-Type line that names its attachment.
  const std::string gif = "R0lGODdhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUQAOw==";
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    std::string input = Put("x.txt", "Content-Type: image/gif; name=\"seen.gif\"" + std::string(end) +
                                         "Content-Transfer-Encoding: base64" + end + end + gif + end);
    RunJob(input);
    EXPECT_EQ(Listing(), (Strings{"seen.gif"}));
    EXPECT_EQ(Read("seen.gif"), Base64Decode(gif));
    EXPECT_FALSE(testing_support::Exists(*inputs / "x.gif"));
    std::filesystem::remove(*dir / "seen.gif");
  }
  EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(DecodeJobTest, NamedPartsInEveryEncodingAreWrittenAndTheTextIsPassedOver) {
  const std::string gif = "R0lGODdhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUQAOw==";
  // Each body holds lines that look like names and signatures; none of them
  // is taken. The text is not written; the named 7bit and 8bit parts are,
  // byte for byte, the line end before each delimiter left out.
  const std::string mail =
      "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: Quoted-Printable\r\n\r\n"
      "<meta name=3D\"viewport\" content=3D\"width=3Ddevice-width\">\r\n<input name=3D\"q\">\r\n" +
      gif + "\r\n"
      "--b\r\nContent-Type: text/plain; name=\"test.txt\"\r\nContent-Transfer-Encoding: 7bit\r\n"
      "Content-Disposition: attachment; filename=\"test.txt\"\r\n\r\nname=\"inner.txt\"\r\n/9j/4AAQ\r\n"
      "Content-Type: image/gif; name=\"prose.gif\"\r\n\r\n" + gif + "\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
      "QUJD\r\n"
      "--b\r\nContent-Type: image/gif; name=\"real.gif\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + gif +
      "\r\n--b--\r\n";
  std::string input = Put("mail.txt", mail);
  RunJob(input);
  EXPECT_EQ(Listing(), (Strings{"data.bin", "real.gif", "test.txt"}));
  EXPECT_EQ(Read("real.gif"), Base64Decode(gif));
  EXPECT_EQ(Read("data.bin"), "QUJD");
  EXPECT_EQ(Read("test.txt"), "name=\"inner.txt\"\r\n/9j/4AAQ\r\nContent-Type: image/gif; name=\"prose.gif\"\r\n\r\n" + gif);
  EXPECT_EQ(testing_support::ListDir(inputs->path()), (Strings{"mail.txt"}));
  EXPECT_TRUE(host->messageBoxes.empty());

  // A line of the text that begins with "--" does not end it: only a
  // boundary the mail declared does.
  std::string reply =
      "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\n--=_b\r\nContent-Type: text/plain\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\nSee below.\r\n\r\n-----Original Message-----\r\n"
      "From: Lena\r\nSubject: TV\r\n\r\nTV tonight?\r\n" + gif + "\r\n--=_b--\r\n";
  RunJob(Put("reply.txt", reply));
  EXPECT_EQ(BoxTexts(), (Strings{"No Data to Decode"}));
  host->messageBoxes.clear();
  EXPECT_EQ(Listing(), (Strings{"data.bin", "real.gif", "test.txt"}));
  EXPECT_EQ(testing_support::ListDir(inputs->path()), (Strings{"mail.txt", "reply.txt"}));
}

// A header block with a MIME field and no Content-Transfer-Encoding is 7bit
// (RFC 2045), at the top level as inside a multipart: a body of letters or
// digits, which the Base64 alphabet holds, comes out as it stands (Python's
// get_payload(decode=True) gives the same bytes).
TEST_F(DecodeJobTest, ABlockWithAMimeFieldAndNoEncodingIs7bit) {
  const struct {
    const char* what;
    std::string mail;
    const char* body;
  } cases[] = {
      {"a named text at the top level", "Content-Type: text/plain; name=\"hello.txt\"\r\n\r\nSalutations\r\n",
       "Salutations\r\n"},
      {"digits, named by the disposition alone",
       "Content-Disposition: attachment; filename=\"hello.txt\"\n\n12345678\n", "12345678\n"},
      {"a mail's header with MIME-Version",
       "From: a@example.org\r\nMIME-Version: 1.0\r\nContent-Type: application/octet-stream; name=\"hello.txt\"\r\n"
       "\r\nQUJD\r\nREVG\r\n",
       "QUJD\r\nREVG\r\n"},
      {"inside a multipart",
       "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
       "--b\r\nContent-Type: text/plain\r\n\r\nHi.\r\n--b\r\nContent-Type: text/plain; name=\"hello.txt\"\r\n\r\nSalutations\r\n--b--\r\n",
       "Salutations"},
      {"digits inside a multipart, an attachment",
       "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: application/octet-stream\n"
       "Content-Disposition: attachment; filename=hello.txt\n\n20261231\n--b--\n",
       "20261231"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunJob(Put("mail.eml", c.mail));
    EXPECT_EQ(Listing(), (Strings{"hello.txt"}));
    EXPECT_EQ(Read("hello.txt"), c.body);
    std::filesystem::remove(*dir / "hello.txt");
  }
  EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(DecodeJobTest, PartsComeOutInTheirOrderNamedOrKnownBySignature) {
  // A nameless part before a named one is found by its signature first; the
  // header lines before it do not count towards the 48 lines the signature
  // search reads.
  const std::string gif = "R0lGODdhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUQAOw==";
  std::string mail;
  for (int i = 0; i < 60; ++i) mail += "Received: from relay" + std::to_string(i) + ".example.net\r\n";
  mail += "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n\r\n" + gif + "\r\n"
          "--b\r\nContent-Type: image/gif; name=\"named.gif\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
          gif + "\r\n--b--\r\n";
  RunJob(Put("order.txt", mail));
  EXPECT_EQ(Listing(), (Strings{"named.gif"}));
  EXPECT_EQ(testing_support::ReadFile(*inputs / "order.gif"), Base64Decode(gif));
  EXPECT_EQ(Read("named.gif"), Base64Decode(gif));
  EXPECT_TRUE(host->messageBoxes.empty());
}

TEST_F(DecodeJobTest, RepeatedNamesAreNumberedAndSaveAsProposesTheNumber) {
  std::string mail = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
  Strings photos;
  for (int n = 101; n <= 103; ++n) {
    std::string photo = "\xff\xd8\xff" + std::to_string(n);
    photos.push_back(photo);
    mail += "--b\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"IMG_20261201_" + std::to_string(n) + ".jpg\"\r\n\r\n" +
            Base64(photo, 76) ;
  }
  mail += "--b--\r\n";
  struct Case {
    bool longNames;
    Strings names;
  } cases[] = {
      {false, {"IMG_2026.jpg", "IMG_20~2.jpg", "IMG_20~3.jpg"}},
      {true, {"IMG_20261201_101.jpg", "IMG_20261201_102.jpg", "IMG_20261201_103.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longNames);
    appState.longNames = c.longNames ? 1 : 0;
    // A file that was there before the job is replaced.
    testing_support::WriteFile(*dir / c.names[0], "old");
    appState.autoDecode = 0;
    host->fileDialogs.clear();
    for (const std::string& name : c.names) host->AnswerFileDialog(*dir / name);
    RunJob(Put("photos.txt", mail));
    ASSERT_EQ(host->fileDialogs.size(), 3u);
    Strings proposed;
    for (const auto& d : host->fileDialogs) proposed.push_back(d.file);
    EXPECT_EQ(proposed, c.names);
    Strings sorted = c.names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Listing(), sorted);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Read(c.names[i]), photos[i]);
    for (const std::string& name : c.names) std::filesystem::remove(*dir / name);
  }
  // With Long Names, the same name twice gets " (2)".
  appState.autoDecode = 1;
  std::string twice =
      "Content-Disposition: attachment; filename=\"a b.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n-\r\n";
  RunJob(Put("twice.txt", twice + twice));
  EXPECT_EQ(Listing(), (Strings{"a b (2).pdf", "a b.pdf"}));
  // Only the dialog's own question about each file that was there before.
  ASSERT_EQ(host->messageBoxes.size(), 2u);
  EXPECT_EQ(BoxTexts()[0], *dir / "IMG_2026.jpg" + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(BoxTexts()[1], *dir / "IMG_20261201_101.jpg" + " already exists.\nDo you want to replace it?");
}

// A mail of `count` Base64 attachments named p00.bin and on; `bytes` gets
// each one's bytes.
std::string ManyPartMail(int count, Strings* bytes) {
  std::string mail =
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"SEP\"\r\n\r\n--SEP\r\n"
      "Content-Type: text/plain\r\n\r\nThe files.\r\n\r\n";
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.bin", i);
    bytes->push_back(testing_support::RandomBytes(1000, static_cast<unsigned>(i)));
    mail += std::string("--SEP\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
                        "Content-Disposition: attachment; filename=\"") +
            name + "\"\r\n\r\n" + Base64(bytes->back(), 76);
  }
  return mail + "--SEP--\r\n";
}

// A job of many parts into an output directory of its own keeps no file
// opened ahead open there while it asks the user: at none of the Save As
// questions with Auto Decode off, the second part's among them, and not at
// the message box of a part that cannot be written with Auto Decode on;
// yet a run of these outputs that asks nothing opens files ahead there.
TEST_F(DecodeJobTest, NoFileOpenedAheadIsOpenInTheOutputDirectoryWhileAJobAsks) {
  const int kParts = 40;
  Strings bytes;
  std::string input = Put("many.txt", ManyPartMail(kParts, &bytes));
  std::string out;  // the output directory of the job being run
  std::vector<int> openInOut, reserved;  // at each question, in order
  host->WhenAsked([&] {
    openInOut.push_back(testing_support::OpenFilesIn(out));
    reserved.push_back(platform::ReservedUnnamedFiles());
  });
  auto startIn = [&](const std::string& name) {
    out = *dir / name;
    ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
    CopyWhole(appState.decOutputDir, out.c_str(), kPathSize);
    appState.decOutputDirEmpty = 0;
    openInOut.clear();
    reserved.clear();
    host->messageBoxes.clear();
  };

  // Nothing asked: the run holds files ahead when the job ends.
  startIn("quiet");
  RunJob(input);
  EXPECT_TRUE(openInOut.empty());
  int held = platform::ReservedUnnamedFiles();
  EXPECT_GT(held, 0) << "a run of " << kParts << " outputs opens files ahead";
  EXPECT_EQ(testing_support::OpenFilesIn(out), held);

  // Auto Decode on, the last part's name taken by a directory: its message
  // box is shown in the middle of the job, before the job ends.
  startIn("blocked");
  ASSERT_EQ(::mkdir((out + "/p39.bin").c_str(), 0755), 0);
  RunJob(input);
  EXPECT_EQ(BoxTexts(), (Strings{"Unable to Open Output File"}));
  EXPECT_EQ(BoxCaptions(), (Strings{out + "/p39.bin"}));
  EXPECT_EQ(openInOut, std::vector<int>{0});
  EXPECT_EQ(reserved, std::vector<int>{0});
  EXPECT_EQ(testing_support::ReadFile(out + "/p38.bin"), bytes[38]);

  // Auto Decode off: a Save As for each part.
  startIn("asked");
  appState.autoDecode = 0;
  host->fileDialogs.clear();
  for (int i = 0; i < kParts; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/p%02d.bin", i);
    host->AnswerFileDialog(out + name);
  }
  RunJob(input);
  EXPECT_EQ(host->fileDialogs.size(), static_cast<std::size_t>(kParts));
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_EQ(openInOut, std::vector<int>(kParts, 0));
  EXPECT_EQ(reserved, std::vector<int>(kParts, 0));
  EXPECT_EQ(testing_support::ReadFile(out + "/p39.bin"), bytes[39]);
  ExpectInputClosed();
}

}  // namespace
}  // namespace decoder_tests
