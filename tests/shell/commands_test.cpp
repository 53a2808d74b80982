// The main window's commands, drops and their refusals, each run through the
// real message loop: WinMain with a command line, a scripted user, and what
// the program left behind.
#include <sys/stat.h>

#include "tests/shell/shell_fixture.h"

namespace {

using shell_testing::Attachment;
using shell_testing::Mail;
using shell_testing::ShellTest;
using testing_support::Exists;
using testing_support::ListDir;
using testing_support::RandomBytes;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kPicture = RandomBytes(700, 1);
const std::string kNotes = "Meeting at ten.\r\nBring the slides.\r\n";
// Must stay below kPicture and kNotes: objects at namespace scope in one file are initialised in
// the order they are declared, and this one reads both.
const std::string kMail = Mail({{"dots.png", kPicture}, {"notes.txt", kNotes}});
// Large enough that a job lets many messages through.
const std::string kBig = RandomBytes(60000, 2);

// Builds the list layout that a file dialog's filter has in memory: a NUL after each part and one
// more to end the list. Filter({"All Files(*.*)", "*.*"}) is 14 + 1 + 3 + 1 + 1 = 20 characters
// long.
std::string Filter(std::initializer_list<const char*> parts) {
  std::string f;
  // The NUL is added as a char. Written as the string literal "\0" it would count as an empty C
  // string and add nothing.
  for (const char* p : parts) f += std::string(p) + '\0';
  return f + '\0';
}

// One row of the table in Scenarios(). Runs calls arrange, then WinMain with commandLine, then
// check, so arrange can only queue what the user will do, while check sees only what is left.
struct Scenario {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, or GoogleTest rejects it.
  const char* name;
  // Empty when the program starts idle. Otherwise it names a file relative to the test directory,
  // and that job runs before the scripted commands do.
  std::string commandLine;
  std::function<void(ShellTest&)> arrange;  // files, settings, the user's script
  std::function<void(ShellTest&)> check;    // after WinMain has returned
};
// Cases are named by their name alone in test output.
void PrintTo(const Scenario& c, std::ostream* os) { *os << c.name; }


class CommandScenarioTest : public ShellTest, public ::testing::WithParamInterface<Scenario> {};

// The body shared by the whole table. A failed ASSERT inside arrange or check returns from that
// lambda alone, so the steps after it here still run.
TEST_P(CommandScenarioTest, Runs) {
  const Scenario& s = GetParam();
  // Has to come before Run, which returns only once the program has ended: files, settings and
  // script must be in place by then.
  s.arrange(*this);
  int status = Run(s.commandLine);
  // A scenario that ends with status 1 without showing a box does not fit this table; the closes
  // in the middle of a job, which report on standard error, have tests of their own below.
  EXPECT_EQ(status, host->messageBoxes.empty() ? 0 : 1);  // whether the run showed any message
  s.check(*this);
  // Holds for refused drops as well as for those that became a job: every drop handle must have
  // been released by the end of the run.
  EXPECT_EQ(platform::OpenDropCount(), 0u);
  EXPECT_TRUE(platform::TopLevelWindows().empty());
}

// With Auto Decode on, parts are saved under their own names and no save dialog opens, so
// scenarios that use this need to script no answers for one.
void DecodeSettings(ShellTest& t) { t.WriteSettings("[Options]\nautodecode=1\n"); }

// The lambdas take the fixture by reference, which is sound for queued steps too, because the
// fixture outlives Run. Locals of an arrange lambda do not, and must be captured by value.
std::vector<Scenario> Scenarios() {
  return {
      {"DecodeCommandDecodesTheChosenMail", "",
       [](ShellTest& t) {
         DecodeSettings(t);
         WriteFile(t.Path("mail.txt"), kMail);
         // Commands and dialog answers are queued apart from each other: this answer waits until
         // the command has opened its dialog.
         t.Command(IDM_DECODE);
         t.host->AnswerFileDialog(t.Path("mail.txt"));
       },
       [](ShellTest& t) {
         // An ASSERT, because the next line indexes the list; with no dialog recorded, going on
         // would read beyond its end.
         ASSERT_EQ(t.host->fileDialogs.size(), 1u);
         const auto& d = t.host->fileDialogs[0];
         EXPECT_FALSE(d.save);
         EXPECT_EQ(d.lStructSize, sizeof(OPENFILENAME));
         // Its own list, with saved mail; the Encode As dialog's lacks it. It
         // opens on the entry of every decoded extension, All Files next.
         EXPECT_EQ(d.filter,
                   Filter({"Mail and Encoded Files(*.EML;*.MBOX;*.TXT;*.B64;*.ENC;*.UUE;*.YENC;*.HQX;*.MSG;...)",
                           "*.eml;*.mbox;*.txt;*.b64;*.enc;*.ync;*.yenc;*.uue;*.uu;*.hqx;*.msg;*.p7m;*.tnef;"
                           "winmail.dat",
                           "All Files(*.*)", "*.*", "Base64 Encoded Files(*.B64)", "*.b64", "Text Files(*.TXT)",
                           "*.txt", "Mail Files(*.EML;*.MBOX)", "*.eml;*.mbox", "Outlook Files(*.MSG;*.TNEF;WINMAIL.DAT)",
                           "*.msg;*.tnef;winmail.dat", "uuencode, yEnc and BinHex Files(*.UUE;*.UU;*.YENC;*.YNC;*.HQX)",
                           "*.uue;*.uu;*.yenc;*.ync;*.hqx"}));
         // Filter entries are counted from 1, in pairs of label and patterns, so 1 is the "Mail
         // and Encoded Files" pair.
         EXPECT_EQ(d.nFilterIndex, 1u);
         EXPECT_EQ(d.flags, 0x1800u);
         EXPECT_EQ(d.file, "");
         // Paths are held whole: the buffers take more than a path, so that
         // the job sees, and refuses, one too long for it.
         EXPECT_GT(d.nMaxFile, static_cast<DWORD>(kPathSize));
         EXPECT_GT(d.nMaxFileTitle, static_cast<DWORD>(kPathSize));
         EXPECT_TRUE(d.hasFileTitle);
         EXPECT_FALSE(d.hasTitle);
         EXPECT_EQ(d.initialDir, t.dir->path());  // the current directory, the first time
         EXPECT_EQ(ReadFile(t.Path("dots.png")), kPicture);
         EXPECT_EQ(ReadFile(t.Path("notes.txt")), kNotes);
         EXPECT_STREQ(appState.currentFile, t.Path("mail.txt").c_str());
         // The settings name no directory here, so this value can only come from the file chosen
         // in the dialog.
         EXPECT_STREQ(appState.decInputDir, t.Dir().c_str());
         EXPECT_TRUE(t.host->messageBoxes.empty());
       }},
      {"EncodeCommandEncodesTheChosenFile", "",
       [](ShellTest& t) {
         WriteFile(t.Path("photo.jpg"), kPicture);
         t.Command(IDM_ENCODE);
         t.host->AnswerFileDialog(t.Path("photo.jpg"));
         t.host->CancelFileDialog();  // Encode As: the output goes beside the input
       },
       [](ShellTest& t) {
         // Two dialogs in a fixed order: [0] picks the input, [1] is Encode As.
         ASSERT_EQ(t.host->fileDialogs.size(), 2u);
         const auto& d = t.host->fileDialogs[0];
         EXPECT_FALSE(d.save);
         EXPECT_EQ(d.filter, Filter({"All Files(*.*)", "*.*"}));
         EXPECT_EQ(d.flags, 0x0800u);
         EXPECT_EQ(d.initialDir, t.dir->path());
         EXPECT_TRUE(t.host->fileDialogs[1].save);
         // A starts-with test: searching backwards from position 0 can match only at position 0,
         // and gives npos otherwise.
         EXPECT_EQ(ReadFile(t.Path("photo.B64")).rfind("Mime-Version: 1.0\r\n", 0), 0u);
         EXPECT_STREQ(appState.currentFile, "");  // the encode command leaves it alone
         // Encoding remembers its directory in a field of its own, apart from decInputDir.
         EXPECT_STREQ(appState.encInputDir, t.Dir().c_str());
       }},
      {"EncodeDialogCancelledDoesNothing", "",
       [](ShellTest& t) {
         t.Command(IDM_ENCODE);
         t.host->CancelFileDialog();
       },
       [](ShellTest& t) {
         EXPECT_EQ(t.host->fileDialogs.size(), 1u);
         EXPECT_EQ(ListDir(t.dir->path()), std::vector<std::string>{});
         EXPECT_TRUE(t.host->messageBoxes.empty());
       }},
      {"DecodeDialogCancelledClearsTheBarAndNothingElse", "",
       [](ShellTest& t) {
         // Leaves the state as an earlier job might: 120 steps on the bar, so that there is
         // something for the cancelled command to clear.
         t.Idle([] {
           appState.progressSteps = 120;
           appState.inputDone = 0;
           // Changing the fields draws nothing by itself. The window must be invalidated for the
           // bar to be painted before the first snapshot.
           InvalidateRect(appState.hMainWnd, nullptr, FALSE);
         });
         t.SnapshotBar();
         t.Command(IDM_DECODE);
         t.host->CancelFileDialog();
         t.SnapshotBar();
       },
       [](ShellTest& t) {
         // The first snapshot was taken before the command, the second after the cancel: 120
         // steps, then none.
         EXPECT_EQ(t.bars, (std::vector<int>{120, 0}));
         EXPECT_EQ(appState.progressSteps, 0);
         EXPECT_EQ(t.host->fileDialogs.size(), 1u);
         EXPECT_TRUE(t.host->messageBoxes.empty());
         EXPECT_STREQ(appState.currentFile, "");
         EXPECT_EQ(ListDir(t.dir->path()), std::vector<std::string>{});
       }},
      {"ExitEndsTheProgramAndReleasesHelp", "",
       [](ShellTest& t) {
         t.Command(IDM_EXIT);
         t.Command(IDM_ABOUT);  // never reached
       },
       [](ShellTest& t) {
         // False because the About command was still queued when the loop ended. In a run that the
         // program does not end itself, the script runs out and this is true.
         EXPECT_FALSE(t.host->scriptExhausted);
         EXPECT_TRUE(t.host->dialogsOpened.empty());
         ASSERT_EQ(t.host->helpCalls.size(), 1u);
         EXPECT_EQ(t.host->helpCalls[0].second, HELP_QUIT);
       }},
      {"HelpShowsTheHelpFileAtItsIndex", "", [](ShellTest& t) { t.Command(IDM_HELP); },
       [](ShellTest& t) {
         ASSERT_EQ(t.host->helpCalls.size(), 2u);
         EXPECT_EQ(t.host->helpCalls[0].second, HELP_INDEX);
         const std::string& path = t.host->helpCalls[0].first;
         // 11 is the length of "/ondrix.hlp" with its slash, so the file name is matched as a
         // whole and not as the tail of a longer one.
         EXPECT_EQ(path.substr(path.size() - 11), "/ondrix.hlp");
         EXPECT_TRUE(Exists(path)) << path;
         EXPECT_EQ(t.host->helpCalls[1].second, HELP_QUIT);  // when the window goes
       }},
      {"AboutClosesWithOkEscAndTheCloseBox", "",
       [](ShellTest& t) {
         for (int i = 0; i < 3; ++i) t.Command(IDM_ABOUT);
         // The three handlers are used up in order, one for each About box that opens: OK, Esc,
         // then the close box.
         t.host->OnDialog([](HWND dlg) {
           EXPECT_EQ(platform::DialogOf(dlg).caption, "ABOUT Ondrix");
           EXPECT_FALSE(IsWindowEnabled(appState.hMainWnd));  // the owner is held
           platform::HostDialogCommand(dlg, IDOK);
         });
         t.host->OnDialog([](HWND dlg) { platform::HostDialogCommand(dlg, IDCANCEL); });
         t.host->OnDialog([](HWND dlg) { PostMessage(dlg, WM_CLOSE, 0, 0); });
         // Queued after the three commands, so it runs when the last box has gone and the owner
         // must take input again.
         t.Idle([] { EXPECT_TRUE(IsWindowEnabled(appState.hMainWnd)); });
       },
       [](ShellTest& t) {
         EXPECT_EQ(t.host->dialogsOpened, (std::vector<std::string>{"ABOUTBOX", "ABOUTBOX", "ABOUTBOX"}));
         EXPECT_FALSE(Exists(t.SettingsPath()));
       }},
      {"OptionsToggleAndWriteAtOnce", "",
       [](ShellTest& t) {
         t.Command(IDM_AUTOCLOSE);
         // Checked while the program is still running: settings written only at exit would fail
         // here.
         t.Idle([&t] { EXPECT_EQ(t.Settings(), "[Options]\nautoclose=1\n"); });
         t.Command(IDM_AUTODECODE);
         t.Command(IDM_AUTOCLOSE);
         t.Command(IDM_LONGNAMES);  // on by default: turned off
       },
       [](ShellTest& t) {
         EXPECT_EQ(appState.autoClose, 0);
         EXPECT_EQ(appState.autoDecode, 1);
         EXPECT_EQ(appState.longNames, 0);
         // Auto Close went 0, 1, 0 and keeps its line with the last value. The keys stand in the
         // order in which they were first written.
         EXPECT_EQ(t.Settings(), "[Options]\nautoclose=0\nautodecode=1\nlongnames=0\n");
       }},
      {"DirectoriesDecodingOkStoresWritesAndRefreshes", "",
       [](ShellTest& t) {
         t.Command(IDM_DIRS_DECODING);
         t.host->OnDialog([](HWND dlg) {
           platform::DialogView v = platform::DialogOf(dlg);
           EXPECT_EQ(v.templateName, "DIR");
           EXPECT_EQ(v.caption, "Default Decoding Directories");
           EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_INPUT_DIR));
           // Nothing here creates these directories; the dialog stores the names without asking
           // that they exist.
           platform::HostSetControlText(GetDlgItem(dlg, IDC_INPUT_DIR), "/mail/in");
           platform::HostSetControlText(GetDlgItem(dlg, IDC_OUTPUT_DIR), "/mail/out");
           platform::HostDialogCommand(dlg, IDOK);  // the OK button, or Enter in a field
         });
       },
       [](ShellTest& t) {
         // Both directory commands share the DIR template. This one writes the keys that begin
         // with d, the encoding one those that begin with e.
         EXPECT_EQ(t.Settings(), "[Directories]\ndinputdir=/mail/in\ndoutputdir=/mail/out\n");
         EXPECT_STREQ(appState.decInputDir, "/mail/in");
         EXPECT_EQ(appState.decInputDirEmpty, 0);
         EXPECT_EQ(appState.decOutputDirEmpty, 0);
         // Still 1: OK in the decoding dialog must not touch the encoding directories.
         EXPECT_EQ(appState.encInputDirEmpty, 1);
       }},
      {"DirectoriesEncodingCloseBoxKeepsEverything", "",
       [](ShellTest& t) {
         t.WriteSettings("[Directories]\neinputdir=/keep\n");
         t.Command(IDM_DIRS_ENCODING);
         t.host->OnDialog([](HWND dlg) {
           EXPECT_EQ(platform::DialogOf(dlg).caption, "Default Encoding Directories");
           char text[200];
           GetDlgItemText(dlg, IDC_INPUT_DIR, text, sizeof text);
           EXPECT_STREQ(text, "/keep");
           // Changed before the close, so that a close box acting as OK would show up in the
           // settings and in encInputDir.
           platform::HostSetControlText(GetDlgItem(dlg, IDC_INPUT_DIR), "/changed");
           PostMessage(dlg, WM_CLOSE, 0, 0);  // the close box acts as Cancel
         });
       },
       [](ShellTest& t) {
         EXPECT_EQ(t.host->dialogsOpened, std::vector<std::string>{"DIR"});
         EXPECT_EQ(t.Settings(), "[Directories]\neinputdir=/keep\n");
         EXPECT_STREQ(appState.encInputDir, "/keep");
         EXPECT_EQ(appState.dirDialogMode, kDirModeEncoding);
       }},
      {"DirectoriesFieldIsKeptWholeAndAnEmptiedFieldIsEmpty", "",
       [](ShellTest& t) {
         t.WriteSettings("[Directories]\neoutputdir=/was\n");
         t.Command(IDM_DIRS_ENCODING);
         t.host->OnDialog([](HWND dlg) {
           // A path of 300 characters, which together with its NUL still fits in kPathSize.
           platform::HostSetControlText(GetDlgItem(dlg, IDC_INPUT_DIR), "/" + std::string(299, 'x'));
           platform::HostSetControlText(GetDlgItem(dlg, IDC_OUTPUT_DIR), "");
           platform::HostDialogCommand(dlg, IDOK);
         });
         // Shown whole the next time too.
         t.Command(IDM_DIRS_ENCODING);
         // Runs for the second opening only. It reads the field back into a buffer of kPathSize,
         // since GetDlgItemText cuts the text to the buffer it is given.
         t.host->OnDialog([](HWND dlg) {
           char text[kPathSize];
           GetDlgItemText(dlg, IDC_INPUT_DIR, text, sizeof text);
           EXPECT_EQ(std::string(text), "/" + std::string(299, 'x'));
           platform::HostDialogCommand(dlg, IDCANCEL);
         });
       },
       [](ShellTest& t) {
         const std::string whole = "/" + std::string(299, 'x');
         // The emptied field keeps its key with nothing after the equals sign. It comes first
         // because it was already in the file; einputdir is added behind it.
         EXPECT_EQ(t.Settings(), "[Directories]\neoutputdir=\neinputdir=" + whole + "\n");
         EXPECT_EQ(std::string(appState.encInputDir), whole);
         EXPECT_EQ(appState.encOutputDirEmpty, 1);
       }},
      {"DirectoriesFieldTooLongForAPathKeepsTheDirectory", "",
       [](ShellTest& t) {
         t.WriteSettings("[Directories]\neinputdir=/was\n");
         t.Command(IDM_DIRS_ENCODING);
         t.host->OnDialog([](HWND dlg) {
           // The slash makes this kPathSize + 1 characters, too long even before the NUL is
           // counted.
           platform::HostSetControlText(GetDlgItem(dlg, IDC_INPUT_DIR), "/" + std::string(kPathSize, 'x'));
           platform::HostSetControlText(GetDlgItem(dlg, IDC_OUTPUT_DIR), "/out");
           platform::HostDialogCommand(dlg, IDOK);
         });
       },
       [](ShellTest& t) {
         // Each field is judged by itself: the input directory is refused and keeps "/was", while
         // the output directory from the same OK is stored.
         EXPECT_EQ(t.Settings(), "[Directories]\neinputdir=/was\neoutputdir=/out\n");
         EXPECT_STREQ(appState.encInputDir, "/was");
       }},
      {"EncodeChosenInTheMiddleOfAJobDoesNothing", "big.bin",
       [](ShellTest& t) {
         WriteFile(t.Path("big.bin"), kBig);
         // Runs when the job looks for messages for the first time, so the command reaches the
         // window while the job is under way.
         t.host->AtPoll(1, [] { platform::HostCommand(appState.hMainWnd, IDM_ENCODE); });
         t.host->AtPoll(2, [] { platform::HostCommand(appState.hMainWnd, IDM_DECODE); });
       },
       [](ShellTest& t) {
         // Shows that both commands were really sent during the job; with fewer polls the checks
         // below would pass without testing anything.
         EXPECT_GE(t.host->polls, 2u);
         ASSERT_EQ(t.host->fileDialogs.size(), 1u);  // only the job's own Encode As
         EXPECT_TRUE(t.host->fileDialogs[0].save);
         // No answer was scripted for Encode As, and the output still goes beside the input, as it
         // does after a cancel.
         EXPECT_TRUE(Exists(t.Path("big.B64")));
       }},
      {"DropInTheMiddleOfAJobIsReleasedUntouched", "big.bin",
       [](ShellTest& t) {
         WriteFile(t.Path("big.bin"), kBig);
         WriteFile(t.Path("other.jpg"), kPicture);
         t.host->AtPoll(1, [&t] { platform::HostDropFiles(appState.hMainWnd, {t.Path("other.jpg")}); });
         // By the next poll the drop must already be released: the program may not hold it until
         // the job ends.
         t.host->AtPoll(2, [] { EXPECT_EQ(platform::OpenDropCount(), 0u); });
       },
       [](ShellTest& t) {
         EXPECT_TRUE(Exists(t.Path("big.B64")));
         EXPECT_FALSE(Exists(t.Path("other.B64")));
         // The one dialog is the job's own Encode As. A drop kept for later would have opened a
         // second.
         EXPECT_EQ(t.host->fileDialogs.size(), 1u);
       }},
      // A drop of several is one job of all of them: each decoded or encoded
      // as a drop of it alone would be, the names unique across the job.
      {"SeveralFilesDroppedAreOneJob", "",
       [](ShellTest& t) {
         DecodeSettings(t);
         WriteFile(t.Path("one.eml"), kMail);
         WriteFile(t.Path("photo.jpg"), kPicture);
         // Uses the attachment name of the first mail with other content, so the checks can tell
         // which mail each output came from.
         WriteFile(t.Path("two.eml"), Mail({{"dots.png", kNotes}}));
         t.Drop({t.Path("one.eml"), t.Path("photo.jpg"), t.Path("two.eml")});
         // One answer is enough: of the three files only photo.jpg is encoded, and Auto Decode
         // keeps the two mails from asking.
         t.host->CancelFileDialog();  // Encode As: the output goes beside the input
       },
       [](ShellTest& t) {
         ASSERT_EQ(t.host->fileDialogs.size(), 1u);
         EXPECT_TRUE(t.host->fileDialogs[0].save);
         EXPECT_EQ(ReadFile(t.Path("dots.png")), kPicture);
         EXPECT_EQ(ReadFile(t.Path("notes.txt")), kNotes);
         EXPECT_EQ(ReadFile(t.Path("dots (2).png")), kNotes);  // the second mail's, numbered within the job
         EXPECT_EQ(ReadFile(t.Path("photo.B64")).rfind("Mime-Version: 1.0\r\n", 0), 0u);
         EXPECT_EQ(ListDir(t.dir->path()), (std::vector<std::string>{"dots (2).png", "dots.png", "notes.txt",
                                                                     "one.eml", "photo.B64", "photo.jpg",
                                                                     "two.eml"}));
       }},
      {"DroppedTxtOfPlainProseIsDecodedNotEncoded", "",
       [](ShellTest& t) {
         // The upper-case extension matters: it must be recognised as .txt whatever its case, or
         // the file would be encoded.
         WriteFile(t.Path("letter.TXT"), "Dear friend,\r\nthank you for the flowers.\r\n");
         t.Drop({t.Path("letter.TXT")});
       },
       [](ShellTest& t) {
         ASSERT_EQ(t.host->messageBoxes.size(), 1u);
         EXPECT_EQ(t.host->messageBoxes[0].text, "No Data to Decode");
         EXPECT_EQ(t.host->messageBoxes[0].caption, t.Path("letter.TXT"));
         // No letter.B64 appears, which shows that the file went to the decoder although it held
         // nothing to decode.
         EXPECT_EQ(ListDir(t.dir->path()), std::vector<std::string>{"letter.TXT"});
         // The directory is remembered even when the job finds no data.
         EXPECT_STREQ(appState.decInputDir, t.Dir().c_str());
       }},
      {"DroppedMailIsDecodedAfterTheBarIsReset", "",
       [](ShellTest& t) {
         DecodeSettings(t);
         WriteFile(t.Path("in.Enc"), kMail);
         t.Idle([] { appState.progressSteps = 50; });
         t.Drop({t.Path("in.Enc")});
       },
       [](ShellTest& t) {
         EXPECT_EQ(ReadFile(t.Path("dots.png")), kPicture);
         EXPECT_EQ(ReadFile(t.Path("notes.txt")), kNotes);
         EXPECT_EQ(appState.inputDone, 1);
       }},
      {"DroppedMailboxIsDecoded", "",
       [](ShellTest& t) {
         DecodeSettings(t);
         // A mailbox puts a "From " separator line before each mail, so the mail's headers begin
         // only on the second line.
         WriteFile(t.Path("Saved.MBOX"), "From ann@example.org Mon Dec  1 10:00:00 2026\n" + kMail);
         t.Drop({t.Path("Saved.MBOX")});
       },
       [](ShellTest& t) {
         EXPECT_EQ(ReadFile(t.Path("dots.png")), kPicture);
         EXPECT_EQ(ReadFile(t.Path("notes.txt")), kNotes);
         EXPECT_TRUE(t.host->messageBoxes.empty());
       }},
      {"NextJobStartsFromAClearedState", "",
       [](ShellTest& t) {
         DecodeSettings(t);
         WriteFile(t.Path("mail.txt"), kMail);
         WriteFile(t.Path("prose.txt"), "No attachments here.\r\n");
         t.Command(IDM_DECODE);
         t.host->AnswerFileDialog(t.Path("mail.txt"));
         t.Drop({t.Path("prose.txt")});  // must not count as a later part of the mail
       },
       [](ShellTest& t) {
         // One box for two jobs: the mail decodes without a message, and only the prose that
         // follows has nothing to give.
         ASSERT_EQ(t.host->messageBoxes.size(), 1u);
         EXPECT_EQ(t.host->messageBoxes[0].text, "No Data to Decode");
         EXPECT_EQ(t.host->messageBoxes[0].caption, t.Path("prose.txt"));
       }},
      {"DroppedPathIsTakenWhole", "",
       [](ShellTest& t) {
         // Far longer than a file name, through several long directories.
         std::string deep = t.dir->path();
         // Each round adds 36 characters and makes one directory, as mkdir creates only the last
         // component of a path. From a start of 20 characters, 8 rounds reach 308.
         while (deep.size() < 300) {
           deep += "/a-directory-with-a-rather-long-name";
           ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
         }
         WriteFile(deep + "/file.bin", kPicture);
         t.Drop({deep + "/file.bin"});
         // deep is captured by value because it is gone once arrange returns, long before this
         // step runs. The output is checked here since check cannot know the path.
         t.Idle([deep] { EXPECT_TRUE(Exists(deep + "/file.B64")); });
       },
       [](ShellTest& t) { EXPECT_TRUE(t.host->messageBoxes.empty()); }},
      {"AutoCloseEndsTheProgramAfterACommandLineDecode", "mail.txt",
       [](ShellTest& t) {
         t.WriteSettings("[Options]\nautoclose=1\nautodecode=1\n");
         WriteFile(t.Path("mail.txt"), kMail);
         t.Command(IDM_ABOUT);  // never reached
       },
       [](ShellTest& t) {
         // The message loop never had to wait: the program ended as soon as the job from the
         // command line was done.
         EXPECT_EQ(t.host->waits, 0u);
         EXPECT_TRUE(t.host->dialogsOpened.empty());
         EXPECT_EQ(ReadFile(t.Path("dots.png")), kPicture);
         EXPECT_EQ(ReadFile(t.Path("notes.txt")), kNotes);
       }},
      {"AutoCloseKeepsTheProgramAfterACancelledSave", "mail.txt",
       [](ShellTest& t) {
         t.WriteSettings("[Options]\nautoclose=1\n");
         WriteFile(t.Path("mail.txt"), kMail);
         t.host->CancelFileDialog();
         // Proves that the program still takes commands after the failed job: Auto Decode is off
         // by default, and this turns it on.
         t.Command(IDM_AUTODECODE);
       },
       [](ShellTest& t) {
         ASSERT_EQ(t.host->messageBoxes.size(), 1u);
         EXPECT_EQ(t.host->messageBoxes[0].text, "Save Operation Cancelled");
         EXPECT_GE(t.host->waits, 2u);
         EXPECT_TRUE(t.host->scriptExhausted);
         EXPECT_EQ(appState.autoDecode, 1);
       }},
      {"AutoCloseOfTwoDoesNotEndTheProgram", "mail.txt",
       [](ShellTest& t) {
         t.WriteSettings("[Options]\nautoclose=2\nautodecode=1\n");
         WriteFile(t.Path("mail.txt"), kMail);
       },
       [](ShellTest& t) {
         // Nothing was scripted, so the run could end only because the script had run out. An
         // autoclose value of 1 ends the program; 2 does not.
         EXPECT_TRUE(t.host->scriptExhausted);
         EXPECT_TRUE(Exists(t.Path("notes.txt")));
       }},
      {"ExitInTheMiddleOfAnEncodeJobLetsTheJobFinish", "big.bin",
       [](ShellTest& t) {
         WriteFile(t.Path("big.bin"), kBig);
         t.host->AtPoll(1, [] { platform::HostCommand(appState.hMainWnd, IDM_EXIT); });
       },
       [](ShellTest& t) {
         // The request to end was kept through the job's own pumping: the
         // loop ended at its first message without waiting.
         EXPECT_EQ(t.host->waits, 0u);
         std::string out = ReadFile(t.Path("big.B64"));
         // Base64 turns 3 bytes into 4 characters, so 60000 bytes need 80000 before headers and
         // line ends. A job cut short by the exit would fall below that.
         EXPECT_GT(out.size(), kBig.size() * 4 / 3);
         EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
       }},
  };
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CommandScenarioTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// The close box in the middle of a decode job, with Auto Decode on and off:
// the part being written is finished, no dialog opens after it, the later
// parts are not written (nor left behind as temporary files), one line on
// standard error counts them, and the run ends with status 1.
class CloseMidJobTest : public ShellTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseMidJobTest, FinishesThePartAndWritesNoMore) {
  bool autoDecode = GetParam();
  WriteSettings(autoDecode ? "[Options]\nautodecode=1\n" : "[Options]\nautodecode=0\n");
  // The large part comes first so that the first poll, where the window is closed, falls while it
  // is being written. The two after it are the ones that must be left out.
  WriteFile(Path("mail.b64"), Mail({{"big.bin", kBig}, {"notes.txt", kNotes}, {"more.bin", kPicture}}));
  // With Auto Decode off the first part asks where to be saved. Only that one answer is queued, as
  // no later part may ask.
  if (!autoDecode) host->AnswerFileDialog(Path("big.bin"));
  host->AtPoll(1, [] { platform::HostClose(appState.hMainWnd); });
  ::testing::internal::CaptureStderr();
  int status = Run("mail.b64");
  std::string err = ::testing::internal::GetCapturedStderr();
  // Status 1 although no box is shown: parts that were not written make the run a failure even
  // when the user closed the window.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host->waits, 0u);
  // Off gives one dialog, for big.bin. Asking again for the two later parts would make three.
  EXPECT_EQ(host->fileDialogs.size(), autoDecode ? 0u : 1u);
  EXPECT_TRUE(host->messageBoxes.empty());
  EXPECT_EQ(ReadFile(Path("big.bin")), kBig);
  // The exact listing also catches temporary files left by the parts that were not written.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"big.bin", "mail.b64"}));
  EXPECT_EQ(err, "Ondrix: the window was closed during the job; 2 more parts were not written\n");
  EXPECT_TRUE(platform::TopLevelWindows().empty());
}
INSTANTIATE_TEST_SUITE_P(AutoDecode, CloseMidJobTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

// A folder job counts the parts of every later mail, and says so once at its
// end, even when its last mail has nothing to decode.
TEST_F(ShellTest, CloseMidFolderJobCountsThePartsOfEveryLaterMail) {
  // Auto Decode is on, so the job would go through all the mails without a dialog if it were not
  // closed.
  WriteSettings("[Options]\nautodecode=1\n");
  ASSERT_EQ(::mkdir(Path("box").c_str(), 0700), 0);
  WriteFile(Path("box/a.eml"), Mail({{"big.bin", kBig}, {"notes.txt", kNotes}}));
  WriteFile(Path("box/b.eml"), Mail({{"more.bin", kPicture}}));
  // A mail without attachments adds nothing to the count: notes.txt from a.eml and more.bin from
  // b.eml make 1 + 1 + 0 = 2.
  WriteFile(Path("box/c.eml"), Mail({}));
  host->AtPoll(1, [] { platform::HostClose(appState.hMainWnd); });
  ::testing::internal::CaptureStderr();
  int status = Run("box");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // The empty c.eml must not bring up "No Data to Decode" once the window has been closed.
  EXPECT_TRUE(host->messageBoxes.empty());
  // The output of a folder job lands beside the folder, not in it.
  EXPECT_EQ(ReadFile(Path("big.bin")), kBig);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"big.bin", "box"}));
  EXPECT_EQ(err, "Ondrix: the window was closed during the job; 2 more parts were not written\n");
}

}  // namespace
