// The application itself (its entry, window procedure and jobs) on the
// desktop host, in-process, driven through the real widgets as a user would:
// the Decode File dialog's entries, and the main window closed while a
// decode job writes its first part.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "core/appstate.h"
#include "decoder/job/decode_job.h"
#include "platform/api.h"
#include "platform/app_name.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/hosts/qt/qt_host.h"
#include "platform/hosts/qt/qt_widgets.h"
#include "platform/testing.h"
#include "resources/resource_ids.h"
#include "shell/shell.h"

namespace {

QAction* MenuItem(const QString& menuTitle, const QString& itemTitle) {
  QMainWindow* w = platform::QtWindowOf(appState.hMainWnd);
  if (w == nullptr) return nullptr;
  for (QAction* m : w->menuBar()->actions()) {
    if (m->menu() == nullptr || m->text() != menuTitle) continue;
    for (QAction* a : m->menu()->actions())
      if (a->text() == itemTitle) return a;
  }
  return nullptr;
}

// A dialog or message box standing over the application, if any.
QWidget* StandingDialog() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) return modal;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QDialog*>(w) != nullptr) return w;
  return nullptr;
}

// Closes a dialog as its Cancel or Esc would.
void Dismiss(QWidget* w) {
  if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  else w->close();
}

// The program's run with what it needs of its own: a scratch directory as
// the current directory (holding only what the run reads and writes), a
// configuration directory with a settings file, a fresh layer and the
// application's state as at start-up, the desktop host, and standard error
// caught in a file.
class AppRun {
 public:
  explicit AppRun(const QByteArray& settings) {
    platform::ResetLayerForTests();
    platform::SetApplicationName("Ondrix", "ondrix");
    platform::SetHelpFilePlaces({std::string(ONDRIX_SOURCE_DIR) + "/docs/"});
    ResetAppState();
    StartDecodeJob();
    StartDecodeInput(nullptr);
    appState.hInstance = MakeInstanceHandle(1);
    platform::RegisterResourceModule(appState.hInstance, OndrixResources());
    QFile ini(own_.filePath("ondrix.ini"));
    if (ini.open(QIODevice::WriteOnly)) ini.write(settings);
    ini.close();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) oldConfig_ = old;
    hadConfig_ = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(own_.path()).constData(), 1);
    savedCwd_ = platform::CurrentDirectory();
    platform::SetCurrentDirectory(QFile::encodeName(dir_.path()).constData());
    int argc = 1;
    static char name[] = "ondrix";
    static char* argv[] = {name, nullptr};
    host_ = platform::MakeQtHost(argc, argv);
    platform::SetHost(host_.get());
  }
  ~AppRun() {
    platform::SetHost(nullptr);
    host_.reset();
    platform::ResetLayerForTests();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::SetCurrentDirectory(savedCwd_.c_str());
    if (hadConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QStringList Listing() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

  // WinMain as the program calls it; gives its exit code, and what it wrote
  // to standard error in `err`.
  int Run(const QString& commandLine, QByteArray* err) {
    std::string text = QFile::encodeName(commandLine).toStdString();
    QString errPath = own_.filePath("stderr.out");
    std::fflush(stderr);
    int saved = ::dup(STDERR_FILENO);
    int fd = ::open(QFile::encodeName(errPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    int status = WinMain(appState.hInstance, nullptr, text.data(), SW_SHOWNORMAL);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile file(errPath);
    if (file.open(QIODevice::ReadOnly)) *err = file.readAll();
    file.remove();
    return status;
  }

  // Whether this process writes a file in the scratch directory now: an
  // output, unnamed until complete, shows among its descriptors as a deleted
  // file of the directory (a named temporary file as one of its hidden names).
  bool WriteInProgress() const {
    QString prefix = QDir(dir_.path()).canonicalPath() + "/";
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files)) {
      QString target = QFile::symLinkTarget(fds.filePath(fd));
      if (!target.startsWith(prefix)) continue;
      if (target.endsWith(" (deleted)") || target.contains(".ondrix-")) return true;
    }
    return false;
  }

 private:
  QTemporaryDir dir_, own_;
  std::string savedCwd_, oldConfig_;
  bool hadConfig_ = false;
  std::unique_ptr<platform::Host> host_;
};

QByteArray RandomBytes(qsizetype n, quint32 seed) {
  QByteArray bytes(n, Qt::Uninitialized);
  QRandomGenerator gen(seed);
  for (char& c : bytes) c = static_cast<char>(gen.bounded(256));
  return bytes;
}

struct Attachment {
  QByteArray name, type, bytes;
};

// A mail with a text body and Base64 attachments, shaped as mail programs
// write it: CRLF lines, 76-character Base64 lines, each attachment with its
// type's name parameter and an attachment disposition with the file name.
QByteArray Mail(const std::vector<Attachment>& attachments) {
  QByteArray mail =
      "From: Someone <someone@example.org>\r\nTo: you@example.org\r\nSubject: the files\r\n"
      "Date: Thu, 24 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"------------b0undary\"\r\n\r\n"
      "This is a multi-part message in MIME format.\r\n"
      "--------------b0undary\r\nContent-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: 7bit\r\n\r\nHere they are.\r\n\r\n";
  for (const Attachment& a : attachments) {
    mail += "--------------b0undary\r\nContent-Type: " + a.type + "; name=\"" + a.name + "\"\r\n" +
            "Content-Disposition: attachment; filename=\"" + a.name + "\"\r\n" +
            "Content-Transfer-Encoding: base64\r\n\r\n";
    QByteArray body = a.bytes.toBase64();
    for (qsizetype i = 0; i < body.size(); i += 76) mail += body.mid(i, 76) + "\r\n";
    mail += "\r\n";
  }
  return mail + "--------------b0undary--\r\n";
}

}  // namespace

class AppTest : public QObject {
  Q_OBJECT

 private slots:
  // The folder of mails is not shown empty: the dialog opens on the entry
  // that lists every decoded extension, with All Files next.
  void decodeFileOpensOnEveryDecodedExtension() {
    AppRun app("[Options]\nautoclose=0\nautodecode=1\n");
    enum Stage { kAsk, kAsked, kAnswered } stage = kAsk;
    QStringList filters;
    QString selected;
    bool opens = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* w = StandingDialog()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && stage == kAsked) {
          filters = d->nameFilters();
          selected = d->selectedNameFilter();
          opens = d->acceptMode() == QFileDialog::AcceptOpen;
          stage = kAnswered;
        }
        Dismiss(w);
      } else if (stage == kAsk) {
        if (QAction* decode = MenuItem("&File", "&Decode File")) {
          stage = kAsked;
          QTimer::singleShot(0, decode, &QAction::trigger);
        }
      } else if (stage == kAnswered) {
        // The dialog has been answered: the user ends the program.
        if (QMainWindow* main = platform::QtWindowOf(appState.hMainWnd)) main->close();
      }
    });
    poll.start(20);
    // Ends the run whatever happens, so no test waits for ever (gone with
    // the case, so it never reaches a later one).
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {
      if (QWidget* w = StandingDialog()) Dismiss(w);
      if (QMainWindow* main = platform::QtWindowOf(appState.hMainWnd)) main->close();
    });
    bound.start(60000);
    QByteArray err;
    app.Run(QString(), &err);
    poll.stop();

    QVERIFY2(stage == kAnswered && opens, "no Open dialog");
    QVERIFY2(filters.size() >= 2, qPrintable(filters.join(" | ")));
    // Shown by its description (the patterns hidden); listed with its patterns.
    QVERIFY2(filters[0].startsWith(selected + " ("), qPrintable(selected + " is not " + filters[0]));
    QCOMPARE(filters[0].section('(', -1).chopped(1).split(' '),
             (QStringList{"*.eml", "*.mbox", "*.txt", "*.b64", "*.enc", "*.ync", "*.yenc", "*.uue", "*.uu", "*.hqx",
                          "*.msg", "*.p7m", "*.tnef", "winmail.dat"}));
    QVERIFY2(filters[1].startsWith("All Files"), qPrintable(filters[1]));
    QCOMPARE(filters[1].section('(', -1), QStringLiteral("*.*)"));
  }

  void closingTheWindowDuringADecodeJob_data() {
    QTest::addColumn<bool>("autoDecode");
    QTest::newRow("Auto Decode off") << false;
    QTest::newRow("Auto Decode on") << true;
  }

  // The part being written is finished, no dialog opens afterwards (no
  // Save As, no message box), the rest is not written, one line on standard
  // error, exit status 1.
  void closingTheWindowDuringADecodeJob() {
    QFETCH(bool, autoDecode);
    AppRun app(autoDecode ? "[Options]\nautoclose=0\nautodecode=1\n" : "[Options]\nautoclose=0\nautodecode=0\n");
    // Large enough that the job pumps the window's events many times while
    // the first part is written.
    const QByteArray big = RandomBytes(24 << 20, 7);
    QFile mail(app.Path("mail.eml"));
    QVERIFY(mail.open(QIODevice::WriteOnly));
    mail.write(Mail({{"big.bin", "application/octet-stream", big},
                     {"notes.txt", "text/plain", "the notes\r\n"},
                     {"more.bin", "application/octet-stream", RandomBytes(5000, 8)}}));
    mail.close();

    int saveAsBeforeClose = 0;
    bool closed = false;
    QStringList listingAtClose;
    QStringList dialogsAfterClose;
    // Runs on every pass of the event loop, which the job's pumping reaches
    // while it writes: the first sight of an output being written closes the
    // window, as its close box does.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QWidget* w = StandingDialog()) {
        auto* save = qobject_cast<QFileDialog*>(w);
        if (closed || save == nullptr || save->acceptMode() != QFileDialog::AcceptSave) {
          dialogsAfterClose << QStringLiteral("%1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle());
          Dismiss(w);
          return;
        }
        ++saveAsBeforeClose;
        static_cast<QDialog*>(save)->accept();  // the proposed name, as the Save button takes it
        return;
      }
      if (!closed && app.WriteInProgress()) {
        closed = true;
        // The output being written has no name yet, or a hidden one.
        listingAtClose = app.Listing().filter(QRegularExpression("^(?!\\.ondrix-)"));
        if (QMainWindow* main = platform::QtWindowOf(appState.hMainWnd)) main->close();
      }
    });
    watch.start(0);
    // A run that never sees its first part written is ended, so no test
    // waits for ever (gone with the case, so it never reaches a later one).
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {
      if (QMainWindow* main = platform::QtWindowOf(appState.hMainWnd)) main->close();
    });
    bound.start(120000);
    QByteArray err;
    int status = app.Run(app.Path("mail.eml"), &err);
    watch.stop();

    QVERIFY2(closed, "the first part was never seen being written");
    QCOMPARE(listingAtClose, (QStringList{"mail.eml"}));
    QCOMPARE(saveAsBeforeClose, autoDecode ? 0 : 1);
    QVERIFY2(dialogsAfterClose.isEmpty(), qPrintable(dialogsAfterClose.join(", ")));
    QCOMPARE(app.Listing(), (QStringList{"big.bin", "mail.eml"}));
    QFile written(app.Path("big.bin"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == big);
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.endsWith('\n') && err.contains("closed") && err.contains("2 more parts"), err.constData());
    QCOMPARE(status, 1);
  }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
