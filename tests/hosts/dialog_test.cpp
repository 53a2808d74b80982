// Dialogs on the desktop: message boxes, the Open and Save As dialogs, and
// the template dialogs "DIR" and "ABOUTBOX" under the layer's modal loop.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/appstate.h"
#include "platform/hosts/qt/qt_widgets.h"
#include "resources/resource_ids.h"
#include "tests/hosts/fixture.h"

using namespace hosttest;

namespace {

// What the dialog procedures saw.
struct DialogRecord {
  std::string input, output;  // read on OK
  // Both ways out of a dialog end it with the same result, so these counts are what tells OK from
  // Cancel. A value of 2 would show a notification delivered twice.
  int oks = 0, cancels = 0;
  // DirProc puts this over the template's own caption while the dialog is being set up.
  std::string caption = "Default Decoding Directories";
} dlg;

// Stands in for an application's dialog procedure. It fills the two fields, the focus and the
// caption on WM_INITDIALOG, and on a command records the outcome in `dlg` before ending the
// dialog. TRUE means the message was handled; everything else goes back to the layer with FALSE.
BOOL DirProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, IDC_INPUT_DIR, "/home/in");
      SetDlgItemText(dialog, IDC_OUTPUT_DIR, "/home/out");
      SetFocus(GetDlgItem(dialog, IDC_INPUT_DIR));
      SetWindowText(dialog, dlg.caption.c_str());
      return TRUE;
    case WM_COMMAND:
      // The whole of wParam is compared, so a command with anything set above the plain identifier
      // falls through to FALSE.
      if (wParam == IDOK) {
        char in[kPathSize], out[kPathSize];
        // The fields are read before EndDialog, while the dialog and its controls still exist. The
        // size passed is that of the whole array, so the text and its terminating null must fit in
        // kPathSize bytes.
        GetDlgItemText(dialog, IDC_INPUT_DIR, in, sizeof in);
        GetDlgItemText(dialog, IDC_OUTPUT_DIR, out, sizeof out);
        dlg.input = in;
        dlg.output = out;
        ++dlg.oks;
        EndDialog(dialog, 1);
        return TRUE;
      }
      // Esc and the close box are expected to arrive here too, as the rows of
      // directoriesDialogFromItsTemplate check. The dialog still ends with 1, so its result alone
      // does not show a cancel.
      if (wParam == IDCANCEL) {
        ++dlg.cancels;
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    // The conditional yields the counter itself, not a copy, so the increment lands in whichever
    // of the two was chosen.
    ++(wParam == IDOK ? dlg.oks : dlg.cancels);
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

// Finds the Qt field behind a control of the dialog opened last. A dialog must be open, since
// back() on an empty list is undefined; the result is null when the control is not a QLineEdit.
QLineEdit* EditOf(int id) {
  return qobject_cast<QLineEdit*>(platform::QtControlOf(GetDlgItem(platform::OpenDialogs().back(), id)));
}

// Leaves a one-byte file at the path, replacing earlier content. The directory must already exist,
// which is why the callers run mkpath first; the file is closed when the QFile goes out of scope.
void Touch(const QString& path) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("x");
}

// A dialog unit is a quarter of the letters' average width, an eighth of the height.
double Letters(const QFontMetrics& m) {
  // Divides by 52.0, the number of letters measured, to keep the fraction. If they take 364 pixels
  // the average is 7.0 and a horizontal dialog unit is 1.75 pixels; whole-number division would
  // shift every expected position.
  return m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
}

// Types a name into the file dialog's name field, as the user would.
void TypeFileName(QFileDialog* d, const QString& name) {
  // "fileNameEdit" is the object name inside Qt's own file dialog. A native dialog has no such
  // child, and then nothing is typed.
  if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(name);
}

// Presses the button of a message box with this role.
void Press(QWidget* modal, QMessageBox::StandardButton which) {
  // Does nothing when the window is not a message box or lacks that button, so the box stays open
  // in that case.
  auto* box = qobject_cast<QMessageBox*>(modal);
  if (box != nullptr && box->button(which) != nullptr) box->button(which)->click();
}

}  // namespace

// The width a title bar needs for `caption`: the text in the bold title
// font and some 100 pixels for the window's icon and buttons.
int TitleWidth(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption) + 100;
}

// The dialog calls block until the dialog is closed, so each case first hands WhenModal a function
// that inspects and answers the dialog, and only then makes the call. The function just copies
// what it sees into locals. The checks come after the call, because a failing QCOMPARE inside the
// function would return from that function only and the case would run on.
class DialogTest : public QObject {
  Q_OBJECT
  HostFixture f;
  // One directory serves the whole test object, not one case, so the file dialog cases each make
  // their own subdirectory in it and do not see each other's files.
  QTemporaryDir tmp;
  // Choosing a file changes the process's current directory, which would otherwise carry over into
  // the next case.
  QString savedCwd;

 private slots:
  // Qt Test calls this before every case and every data row, so the counters in `dlg` start from
  // zero each time.
  void init() {
    f.Start();
    dlg = DialogRecord{};
    savedCwd = QDir::currentPath();
  }
  void cleanup() {
    QDir::setCurrent(savedCwd);
    f.Stop();
  }

  // A caption is shown whole: the window is at least as wide as the caption
  // in the title bar's font and the room its buttons take; on a screen too
  // narrow, a path is shortened at its start and keeps its file name.
  void captionsAreShownWhole_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("fits");
    QTest::newRow("a path") << QStringLiteral("/home/someone/Mail/Saved/quarterly report for the board.eml") << true;
    // 14 characters, then 8 times 23, then 13 make a caption of 211 characters, meant to be wider
    // than the screen the test runs on.
    QTest::newRow("a path longer than the screen")
        << QStringLiteral("/home/someone/") + QStringLiteral("a folder of many words/").repeated(8) +
               QStringLiteral("quarterly.eml")
        << false;
  }
  void captionsAreShownWhole() {
    QFETCH(QString, caption);
    QFETCH(bool, fits);
    QString title;
    int width = 0;
    // Title and width are copied while the box is up; the widget is not to be relied on once
    // MessageBox has returned.
    WhenModal([&](QWidget* w) {
      title = w->windowTitle();
      width = w->width();
      Press(w, QMessageBox::Ok);
    });
    MessageBox(nullptr, "Unable to Open Input File", caption.toUtf8().constData(), MB_OK);
    // The available geometry leaves out panels and docks, so it can be narrower than the screen
    // itself.
    int room = QGuiApplication::primaryScreen()->availableGeometry().width();
    QVERIFY2(width <= room, qPrintable(QString::number(width)));
    if (fits) {
      QCOMPARE(title, caption);
      QVERIFY2(width >= TitleWidth(caption), qPrintable(QString::number(width)));
    } else {
      // U+2026 is the ellipsis. It has to come first, with the file name intact at the end, so the
      // cut was made at the start of the path.
      QVERIFY2(title.startsWith(QChar(0x2026)) && title.endsWith(QStringLiteral("/quarterly.eml")), qPrintable(title));
      // Measured against the shortened title: the window must show whole what is left, not the
      // original caption.
      QVERIFY2(width >= TitleWidth(title), qPrintable(QString::number(width)));
    }
  }

  void directoriesDialogShowsItsCaptionWhole() {
    QString title;
    int width = 0;
    WhenModal([&](QWidget* w) {
      title = w->windowTitle();
      width = w->width();
      // Closing goes through DirProc's cancel branch, which ends the modal loop and lets DialogBox
      // return.
      static_cast<QDialog*>(w)->close();
    });
    DialogBox(Instance(), "DIR", f.window, DirProc);
    QCOMPARE(title, QStringLiteral("Default Decoding Directories"));
    QVERIFY2(width >= TitleWidth(title), qPrintable(QString::number(width)));
  }

  // `button` is Qt's number and `answer` the Windows identifier. The two differ, QMessageBox::Ok
  // being 0x400 and IDOK 1, so each row checks the translation as well as the press.
  void messageBoxesAnswerWithTheButtonPressed_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("buttons");
    QTest::newRow("ok of ok-cancel") << MB_OKCANCEL << int(QMessageBox::Ok) << IDOK << 2;
    QTest::newRow("cancel of ok-cancel") << MB_OKCANCEL << int(QMessageBox::Cancel) << IDCANCEL << 2;
    QTest::newRow("yes") << (MB_YESNO | MB_ICONEXCLAMATION) << int(QMessageBox::Yes) << IDYES << 2;
    QTest::newRow("no") << (MB_YESNO | MB_ICONEXCLAMATION) << int(QMessageBox::No) << IDNO << 2;
    QTest::newRow("ok alone") << MB_OK << int(QMessageBox::Ok) << IDOK << 1;
  }
  void messageBoxesAnswerWithTheButtonPressed() {
    QFETCH(uint, flags);
    QFETCH(int, button);
    QFETCH(int, answer);
    QFETCH(int, buttons);
    QString caption, text;
    int shownButtons = 0;
    bool ownerless = false, modal = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr) return;
      caption = box->windowTitle();
      text = box->text();
      shownButtons = static_cast<int>(box->buttons().size());
      // The call passes a null owner, so the box must have no parent widget and still be modal.
      ownerless = box->parentWidget() == nullptr;
      modal = box->isModal();
      Press(box, QMessageBox::StandardButton(button));
    });
    // The angle brackets and the ampersand must come back from the box exactly as given, which
    // shows that the layer neither escapes nor doubles them.
    int result = MessageBox(nullptr, "Unable to Open Input File <a&b>", "/tmp/mail.txt", flags);
    QCOMPARE(result, answer);
    QCOMPARE(caption, QStringLiteral("/tmp/mail.txt"));
    QCOMPARE(text, QStringLiteral("Unable to Open Input File <a&b>"));
    QCOMPARE(shownButtons, buttons);
    QVERIFY(ownerless);
    QVERIFY(modal);
  }

  // A question's Yes replaces a file: No is its default, which Enter presses.
  void aQuestionIsAnsweredNoByEnter() {
    bool noIsDefault = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr) return;
      noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
      QTest::keyClick(box, Qt::Key_Return);
      // A box that Enter left open is answered, so that nothing waits.
      QPointer<QMessageBox> open = box;
      // Yes is pressed here on purpose: if Enter did not close the box, the result is IDYES and
      // the comparison with IDNO fails instead of passing by luck. The QPointer turns null when
      // the box is deleted, so a timer that fires late touches nothing.
      QTimer::singleShot(2000, [open] {
        if (open && open->isVisible()) Press(open, QMessageBox::Yes);
      });
    });
    int result = MessageBox(nullptr, "/tmp/a.bin already exists.\nDo you want to replace it?", "Save As",
                            MB_YESNO | MB_ICONEXCLAMATION);
    QVERIFY(noIsDefault);
    QCOMPARE(result, IDNO);
  }

  void openDialogShowsTheRequestAndGivesTheChoice() {
    QString dir = QDir(tmp.path()).absoluteFilePath("open");
    QVERIFY(QDir().mkpath(dir));
    Touch(dir + "/mail.txt");
    QByteArray initial = QFile::encodeName(dir);
    // Description and pattern alternate, each ended by a null, and an empty string ends the list.
    // The literal's own terminator supplies that last null.
    const char filter[] = "Base64 Encoded Files(*.B64)\0*.b64\0Text Files(*.TXT)\0*.txt\0All Files(*.*)\0*.*\0";
    char file[4096] = "";
    char title[4096] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = f.window;
    ofn.lpstrFilter = filter;
    // Counted from 1, so 2 is the Text Files pair, which is filters[1] in Qt's list counted from
    // 0.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = initial.constData();
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;

    QString shownTitle, shownDir, selectedFilter;
    QStringList filters;
    bool existing = false, nonNative = false, opens = false;
    WhenModal([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (d == nullptr) return;
      shownTitle = d->windowTitle();
      shownDir = d->directory().absolutePath();
      filters = d->nameFilters();
      selectedFilter = d->selectedNameFilter();
      existing = d->fileMode() == QFileDialog::ExistingFile;
      nonNative = d->testOption(QFileDialog::DontUseNativeDialog);
      opens = d->acceptMode() == QFileDialog::AcceptOpen;
      // Typed without a directory, so the full path checked later shows that the name was resolved
      // against the initial directory.
      TypeFileName(d, "mail.txt");
      // The cast is needed because accept() is protected in QFileDialog but public in QDialog.
      static_cast<QDialog*>(d)->accept();  // as the Open or Save button does
    });
    QVERIFY(GetOpenFileName(&ofn));
    QCOMPARE(shownTitle, QStringLiteral("Open"));
    QCOMPARE(shownDir, dir);
    QCOMPARE(filters.size(), 3);
    // Qt wants the patterns in parentheses after the description, so the layer's " (*.txt)"
    // follows the "(*.TXT)" that is already part of the text.
    QCOMPARE(filters[1], QStringLiteral("Text Files(*.TXT) (*.txt)"));
    QCOMPARE(selectedFilter, QStringLiteral("Text Files(*.TXT)"));  // the description, as written
    QVERIFY(existing && nonNative && opens);
    QCOMPARE(QFile::decodeName(file), dir + "/mail.txt");
    QCOMPARE(QString::fromUtf8(title), QStringLiteral("mail.txt"));
    QCOMPARE(ofn.nFilterIndex, DWORD{2});
    QCOMPARE(QDir::currentPath(), dir);  // the chosen file's directory is current

    // Cancel gives 0 and changes nothing.
    file[0] = 0;
    WhenModal([](QWidget* w) {
      if (auto* d = qobject_cast<QFileDialog*>(w)) d->reject();
    });
    QVERIFY(!GetOpenFileName(&ofn));
    // The byte was cleared before the second call, so a zero here shows that a cancelled dialog
    // wrote no path into the buffer.
    QCOMPARE(file[0], '\0');
  }

  void openDialogFiltersByThePatterns() {
    QString dir = QDir(tmp.path()).absoluteFilePath("filter");
    QVERIFY(QDir().mkpath(dir));
    Touch(dir + "/a.b64");
    Touch(dir + "/b.txt");
    QByteArray initial = QFile::encodeName(dir);
    const char filter[] = "Base64 Encoded Files(*.B64)\0*.b64\0Text Files(*.TXT)\0*.txt\0\0";
    char file[4096] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter;
    // Starts on the first pair so that the index 2 read back afterwards can only come from the
    // switch made in the dialog.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = initial.constData();
    ofn.Flags = OFN_FILEMUSTEXIST;
    int chosenIndex = 0;
    WhenModal([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (d == nullptr) return;
      // Entry 1 counted from 0 is the second pair. Without the switch, b.txt would not match the
      // pattern in force.
      d->selectNameFilter(d->nameFilters().at(1));
      TypeFileName(d, "b.txt");
      static_cast<QDialog*>(d)->accept();  // as the Open or Save button does
    });
    QVERIFY(GetOpenFileName(&ofn));
    chosenIndex = static_cast<int>(ofn.nFilterIndex);
    QCOMPARE(chosenIndex, 2);
    QCOMPARE(QFile::decodeName(file), dir + "/b.txt");
  }

  void saveDialogProposesTheNameAndLeavesTheQuestionToTheLayer() {
    QString dir = QDir(tmp.path()).absoluteFilePath("save");
    QVERIFY(QDir().mkpath(dir));
    Touch(dir + "/PHOTO.GIF");
    // An initial "directory" that names a file: that file's directory, that name.
    QByteArray initial = QFile::encodeName(dir + "/PHOTO.GIF");
    const char filter[] = "JPEG(*.JPG)\0*.jpg\0GIF(*.GIF)\0*.gif\0All(*.*)\0*.*\0";
    char file[4096] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = f.window;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = initial.constData();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

    QString shownTitle, shownDir, proposed, question;
    bool saves = false, noOwnQuestion = false;
    WhenModal([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      if (d == nullptr) return;
      shownTitle = d->windowTitle();
      shownDir = d->directory().absolutePath();
      // If the field is not found, `proposed` stays empty and its comparison fails after the call.
      if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) proposed = name->text();
      saves = d->acceptMode() == QFileDialog::AcceptSave;
      // With this option set Qt does not ask about replacing a file itself; otherwise the user
      // would be asked twice.
      noOwnQuestion = d->testOption(QFileDialog::DontConfirmOverwrite);
      // The layer's own question follows; answer it Yes.
      WhenModal([&](QWidget* box) {
        if (auto* b = qobject_cast<QMessageBox*>(box)) question = b->text();
        Press(box, QMessageBox::Yes);
      });
      // Accepting comes last, after the inner WhenModal is in place. GetSaveFileName then goes on
      // to its question about the existing file, which blocks until someone answers it.
      static_cast<QDialog*>(d)->accept();  // as the Open or Save button does
    });
    QVERIFY(GetSaveFileName(&ofn));
    QCOMPARE(shownTitle, QStringLiteral("Save As"));
    QCOMPARE(shownDir, dir);
    QCOMPARE(proposed, QStringLiteral("PHOTO.GIF"));
    QVERIFY(saves && noOwnQuestion);
    QVERIFY2(question.contains("already exists"), qPrintable(question));
    QCOMPARE(QFile::decodeName(file), dir + "/PHOTO.GIF");
  }

  // Each row is one way a user can leave the dialog, and `ok` says whether DirProc must see it as
  // IDOK or as IDCANCEL.
  void directoriesDialogFromItsTemplate_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Enter in a field") << "enter" << true;
    QTest::newRow("OK button") << "ok" << true;
    QTest::newRow("Alt+O") << "alt-o" << true;
    QTest::newRow("Esc") << "esc" << false;
    QTest::newRow("Cancel button") << "cancel" << false;
    QTest::newRow("close box") << "close" << false;
  }
  void directoriesDialogFromItsTemplate() {
    QFETCH(QString, how);
    QFETCH(bool, ok);
    QString caption, focused, shownOutput;
    QRect editRect, expectedRect;
    bool ownerHeld = false, defaultOk = false;
    int pointSize = 0;
    WhenModal([&](QWidget* w) {
      auto* d = qobject_cast<QDialog*>(w);
      if (d == nullptr) return;
      HWND dialog = platform::OpenDialogs().back();
      caption = d->windowTitle();
      pointSize = d->font().pointSize();
      // While the dialog is up its owner must refuse input; the check after DialogBox makes sure
      // it is enabled again.
      ownerHeld = !IsWindowEnabled(f.window);
      QLineEdit* input = EditOf(IDC_INPUT_DIR);
      QLineEdit* output = EditOf(IDC_OUTPUT_DIR);
      if (input == nullptr || output == nullptr) return;
      // `focused` grows by one word for each step that works, so a failed comparison shows which
      // move of the focus went missing.
      if (d->focusWidget() == input) focused = "input";
      // The procedure moves the focus, and the user moves it back.
      SetFocus(GetDlgItem(dialog, IDC_OUTPUT_DIR));
      if (d->focusWidget() == output) focused += ", output";
      input->setFocus(Qt::MouseFocusReason);
      // The application's focus is the active window's: on a loaded machine
      // the display may make the dialog active a moment after it shows.
      if (QTest::qWaitFor([&] { return GetFocus() == GetDlgItem(dialog, IDC_INPUT_DIR); }, 5000))
        focused += ", input again";
      // The application's SetDlgItemText shows at once.
      SetDlgItemText(dialog, IDC_OUTPUT_DIR, "/srv/out");
      shownOutput = output->text();
      QFontMetrics m(d->font());
      double ux = Letters(m) / 4.0, uy = m.height() / 8.0;
      // The numbers are the field's place and size in dialog units. With letters averaging 8
      // pixels and a height of 16, both units are 2 pixels and the rectangle is 22, 32, 282 by 24.
      // Each value is rounded on its own.
      expectedRect = QRect(qRound(11 * ux), qRound(16 * uy), qRound(141 * ux), qRound(12 * uy));
      editRect = input->geometry();
      auto* okButton = qobject_cast<QPushButton*>(platform::QtControlOf(GetDlgItem(dialog, IDOK)));
      auto* cancelButton = qobject_cast<QPushButton*>(platform::QtControlOf(GetDlgItem(dialog, IDCANCEL)));
      // The ampersand makes O the button's mnemonic, which the Alt+O row depends on.
      defaultOk = okButton != nullptr && okButton->isDefault() && okButton->text() == "&OK";
      // Selecting first makes the typing replace "/home/in" instead of adding to it.
      input->selectAll();
      QTest::keyClicks(input, "/new/in");
      // The picture has to be taken before the key press, which closes the dialog, and one row is
      // enough for it.
      if (how == "enter") d->grab().save(OutputPath("qt-directories.png"));
      if (how == "enter") QTest::keyClick(input, Qt::Key_Return);
      if (how == "ok") okButton->click();
      if (how == "alt-o") QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);
      if (how == "esc") QTest::keyClick(input, Qt::Key_Escape);
      if (how == "cancel") cancelButton->click();
      if (how == "close") d->close();
    });
    // The result is 1 in every row because DirProc ends both ways with 1; the counters below tell
    // them apart.
    int result = DialogBox(Instance(), "DIR", f.window, DirProc);
    QCOMPARE(result, 1);
    QCOMPARE(caption, QStringLiteral("Default Decoding Directories"));
    QCOMPARE(pointSize, 8);
    QCOMPARE(focused, QStringLiteral("input, output, input again"));
    QCOMPARE(shownOutput, QStringLiteral("/srv/out"));
    QCOMPARE(editRect, expectedRect);
    QVERIFY(ownerHeld);
    QVERIFY(defaultOk);
    QVERIFY(IsWindowEnabled(f.window));
    // Exactly one notification is allowed in total: a button that reported twice, or a close that
    // followed an OK with a cancel, would fail here.
    QCOMPARE(dlg.oks, ok ? 1 : 0);
    QCOMPARE(dlg.cancels, ok ? 0 : 1);
    if (ok) {
      QCOMPARE(dlg.input, std::string("/new/in"));
      QCOMPARE(dlg.output, std::string("/srv/out"));
    }
    // Carries out deletions queued with deleteLater, as no event loop runs between the end of the
    // dialog and the checks that nothing is left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(platform::OpenDialogs().empty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void aboutDialogShowsItsIconAndTexts() {
    QImage icon, expected;
    QStringList texts;
    bool okFocused = false;
    QPoint iconAt, expectedAt;
    WhenModal([&](QWidget* w) {
      auto* d = qobject_cast<QDialog*>(w);
      if (d == nullptr) return;
      QFontMetrics m(d->font());
      // The icon's place in the template is 62 by 10 dialog units, turned into pixels with the
      // dialog's own font.
      expectedAt = QPoint(qRound(62 * Letters(m) / 4.0), qRound(10 * m.height() / 8.0));
      // A label with a pixmap is taken for the icon and the others for text, so the test does not
      // depend on the order of the controls.
      for (QLabel* label : d->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
          icon = label->pixmap().toImage();
          iconAt = label->pos();
        } else {
          texts << label->text();
        }
      }
      okFocused = qobject_cast<QPushButton*>(d->focusWidget()) != nullptr;
      d->grab().save(OutputPath("qt-about.png"));
      QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    DialogBox(Instance(), "AboutBox", f.window, AboutProc);
    QCOMPARE(dlg.oks, 1);
    platform::IconView ondico = platform::IconPixels(LoadIcon(Instance(), "ondico"));
    // The sizes are compared first, so that the loop below reads within both images.
    QCOMPARE(icon.size(), QSize(ondico.width, ondico.height));
    // The mask drops the alpha byte that QImage::pixel returns, leaving the colour. The icon's
    // pixels lie row after row: in one 32 wide, the pixel at x 3, y 2 is number 67.
    for (int y = 0; y < ondico.height; ++y)
      for (int x = 0; x < ondico.width; ++x)
        QCOMPARE(icon.pixel(x, y) & 0xFFFFFF, ondico.pixels[static_cast<std::size_t>(y) * ondico.width + x]);
    QCOMPARE(iconAt, expectedAt);
    QVERIFY(texts.contains("Ondrix Version 1.5"));
    QVERIFY(okFocused);
  }
};

QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
