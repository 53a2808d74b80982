// The built program on a virtual X display: a mail given on the command line
// as a launcher gives it (standard input /dev/null) is decoded in the window
// and the program ends by itself (Auto Close, Auto Decode); and a screenshot
// of its window, asked for with --window, in the middle of a long job.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/bar.h"

namespace {

// An X server of its own on a free display, gone with the object.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int devnull = ::open("/dev/null", O_RDWR);
      ::dup2(devnull, STDIN_FILENO);
      ::dup2(devnull, STDOUT_FILENO);
      ::dup2(devnull, STDERR_FILENO);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x360x24", "-nolisten", "tcp",
               "-nolisten", "unix", "-br",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c;
      if (::read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) name_ = QStringLiteral(":") + QString::fromStdString(number);
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      QThread::msleep(10);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // ":N", or empty when no server could be started.
  const QString& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  QString name_;
};

QString Program() { return qEnvironmentVariable("ONDRIX_BUILD_DIR") + QStringLiteral("/shell/ondrix"); }

QByteArray RandomBytes(qsizetype n) {
  QByteArray bytes(n, Qt::Uninitialized);
  QRandomGenerator gen(1234);
  for (char& c : bytes) c = static_cast<char>(gen.bounded(256));
  return bytes;
}

// A small multipart mail: a text part and one Base64 attachment.
void WriteMail(const QString& path, const QString& name, const QByteArray& attachment) {
  QByteArray body = attachment.toBase64();
  QByteArray wrapped;
  wrapped.reserve(body.size() + body.size() / 38 + 16);
  for (qsizetype i = 0; i < body.size(); i += 76) wrapped += body.mid(i, 76) + "\r\n";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("From: someone@example.org\r\nTo: you@example.org\r\nSubject: the file\r\n"
             "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=-=-=\"\r\n\r\n"
             "--=-=-=\r\nContent-Type: text/plain\r\n\r\nHere it is.\r\n\r\n"
             "--=-=-=\r\nContent-Type: application/octet-stream; name=\"" + name.toLatin1() + "\"\r\n"
             "Content-Transfer-Encoding: base64\r\n"
             "Content-Disposition: attachment; filename=\"" + name.toLatin1() + "\"\r\n\r\n");
  file.write(wrapped);
  file.write("--=-=-=--\r\n");
}

// A home of its own with the options on; the program runs in `dir` on `display`.
void Prepare(QProcess* program, const QTemporaryDir& home, const QString& display) {
  QDir(home.path()).mkpath("config");
  QFile ini(home.filePath("config/ondrix.ini"));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write("[Options]\nautoclose=1\nautodecode=1\n");
  ini.close();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.insert("DISPLAY", display);
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_RUNTIME_DIR", home.path());
  // The X keyboard library hands strndup a buffer of exactly n bytes with no
  // NUL: valid C, but refused by the sanitizer's strict string checks, which
  // would keep the desktop from opening in a sanitized build.
  QString asan = env.value("ASAN_OPTIONS");
  if (!asan.isEmpty()) env.insert("ASAN_OPTIONS", asan.replace("strict_string_checks=1", "strict_string_checks=0"));
  program->setProcessEnvironment(env);
  program->setWorkingDirectory(home.path());
  program->setProgram(Program());
}

// The file under `dir` holding exactly `bytes`, or "".
QString FileHolding(const QString& dir, const QByteArray& bytes) {
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString path = it.next();
    QFile file(path);
    if (file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes) return path;
  }
  return {};
}

// The program `pid` has a file open for writing in `dir`: its output, unnamed
// until complete, shows among the process's descriptors as a deleted file of
// that directory (a named temporary file as one of its hidden names).
bool WriteInProgress(const QString& dir, qint64 pid) {
  QString prefix = QDir(dir).canonicalPath() + "/";
  QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& fd : fds.entryList(QDir::System | QDir::Files)) {
    QString target = QFile::symLinkTarget(fds.filePath(fd));
    if (target.startsWith(prefix) && (target.endsWith(" (deleted)") || target.contains(".ondrix-"))) return true;
  }
  return false;
}

// The width of the progress bar in a screenshot, or -1 when none is found.
// A row through the bar reads, from the client area's left edge: the black
// frame, one white column, the black bar (none when empty), white, and the
// frame's right edge, far enough apart for a full bar (a full bar may touch
// that edge). The bar is taken
// where that holds on several rows in a row, so that no text of the menu
// passes for it.
int BarStepsShown(const QImage& image) {
  auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0x000000; };
  auto white = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };
  int lastLeft = -1, lastSteps = -1, rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    int found = -1, left = -1;
    for (int x = 1; x + 1 < image.width() && found < 0; ++x) {
      if (!black(x - 1, y) || !white(x, y)) continue;
      int end = x + 1;
      while (end < image.width() && black(end, y)) ++end;
      int right = end;
      while (right < image.width() && white(right, y)) ++right;
      if (right == end && end - (x + 1) >= kBarSteps) {
        found = kBarSteps;  // a full bar, run into the frame
      } else {
        if (right == end || right >= image.width() || !black(right, y)) continue;
        if (right - (x - 1) < kBarInset + kBarSteps) continue;  // narrower than a full bar needs
        found = end - (x + 1);
      }
      left = x;
    }
    if (found >= 0 && left == lastLeft && found == lastSteps) {
      if (++rows >= 5) return found;
    } else {
      rows = found >= 0 ? 1 : 0;
    }
    lastLeft = left;
    lastSteps = found;
  }
  return -1;
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!QFile::exists(Program())) QSKIP("the program is not built");
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) QSKIP("Xvfb is not installed");
  }

  void decodesTheMailGivenOnTheCommandLineAndEnds() {
    VirtualDisplay display;
    QVERIFY(!display.name().isEmpty());
    QTemporaryDir home;
    QByteArray attachment = RandomBytes(3000);
    WriteMail(home.filePath("mail.txt"), "hello.bin", attachment);
    QProcess program;
    Prepare(&program, home, display.name());
    program.setArguments({home.filePath("mail.txt")});
    program.setStandardInputFile(QProcess::nullDevice());  // as a launcher starts it: the window
    // The loader's trace tells that the desktop host was loaded, which the
    // console, which would decode the mail as well, never does.
    QProcessEnvironment env = program.processEnvironment();
    env.insert("LD_DEBUG", "files");
    program.setProcessEnvironment(env);
    program.start();
    QVERIFY(program.waitForStarted(10000));
    bool ended = program.waitForFinished(60000);
    if (!ended) program.kill();
    QVERIFY2(ended, "the program did not end by itself");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QByteArray err = program.readAllStandardError();
    QVERIFY2(program.exitCode() == 0, err.constData());
    QVERIFY2(err.contains(ONDRIX_QT_MODULE " [0];  dynamically loaded"), "the window was not chosen");
    QVERIFY(!FileHolding(home.path(), attachment).isEmpty());
  }

  void windowInTheMiddleOfALongJob() {
    VirtualDisplay display;
    QVERIFY(!display.name().isEmpty());
    QTemporaryDir home;
    // Large enough that the job still runs a moment after its output opens:
    // the decoder takes a few hundredths of a second for 100 MB.
    QByteArray attachment = RandomBytes(192 << 20);
    WriteMail(home.filePath("big.txt"), "big.bin", attachment);
    QProcess program;
    Prepare(&program, home, display.name());
    program.setArguments({"--window", home.filePath("big.txt")});  // standard input stays a pipe
    program.start();
    QVERIFY(program.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    auto writing = [&] { return WriteInProgress(home.path(), program.processId()); };
    while (!writing() && program.state() == QProcess::Running && clock.elapsed() < 60000) QThread::msleep(1);
    QVERIFY2(writing(), "the job never started writing");
    // The job is held while each picture is taken: a fast machine would
    // otherwise finish it first. The X server keeps what the window showed.
    // A picture taken before the first step reached the screen (a slow or
    // loaded machine) is taken again a moment later, while the job writes.
    pid_t pid = static_cast<pid_t>(program.processId());
    QString shot = QStringLiteral(ONDRIX_TEST_OUTPUT_DIR "/ondrix-mid-job.png");
    bool stillRunning = false, grabbed = false;
    QByteArray grabErrors;
    int steps = -1;
    for (int attempt = 0; attempt < 200; ++attempt) {
      QThread::msleep(15);  // a few steps of the bar
      stillRunning = program.state() == QProcess::Running && writing();
      if (!stillRunning) break;
      ::kill(pid, SIGSTOP);
      QProcess grab;
      grab.setProcessEnvironment(program.processEnvironment());
      grab.start(QStringLiteral(ONDRIX_SCREEN_GRAB), {shot});
      grabbed = grab.waitForFinished(30000) && grab.exitCode() == 0;
      if (!grabbed) grab.kill();
      grabErrors = grab.readAllStandardError();
      ::kill(pid, SIGCONT);
      if (!grabbed) break;
      QImage image(shot);
      steps = image.isNull() ? -1 : BarStepsShown(image);
      if (steps != 0) break;
    }

    bool ended = program.waitForFinished(180000);
    if (!ended) program.kill();
    QVERIFY2(ended, "the program did not end by itself");
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!FileHolding(home.path(), attachment).isEmpty());

    QVERIFY2(stillRunning, "the job ended before the bar was seen to move");
    QVERIFY2(grabbed, grabErrors.constData());
    QVERIFY2(steps >= 0, "no progress bar on the screen");
    QVERIFY2(steps >= 1 && steps <= kBarSteps - 1, qPrintable(QStringLiteral("the bar shows %1 steps").arg(steps)));
  }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
