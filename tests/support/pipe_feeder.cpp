// Writers at the far end of a pipe or a FIFO, and descriptor 0 put on one.
#include "tests/support/pipe_feeder.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace testing_support {

PipeFeeder::PipeFeeder(int fd, std::string bytes) : bytes_(std::move(bytes)) {
  thread_ = std::thread([this, fd] { Write(fd); });
}

PipeFeeder::PipeFeeder(std::string fifo, std::string bytes) : fifo_(std::move(fifo)), bytes_(std::move(bytes)) {
  thread_ = std::thread([this] {
    int fd;
    do fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) Write(fd);
    else done_ = true;
  });
}

void PipeFeeder::Write(int fd) {
  // A reader that goes before the end makes the write fail with EPIPE; the
  // signal, sent to the writing thread, is kept from ending the tests.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  for (std::size_t at = 0; at < bytes_.size();) {
    ssize_t n = ::write(fd, bytes_.data() + at, bytes_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  done_ = true;
}

PipeFeeder::~PipeFeeder() {
  // A writer still waiting for its reader meets one here, and what it
  // writes is read away until it has closed its end.
  while (!fifo_.empty() && !done_) {
    int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) break;
    char buffer[65536];
    while (!done_) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      if (n <= 0) std::this_thread::yield();
    }
    ::close(fd);
  }
  thread_.join();
}

namespace {

// A copy of descriptor 0 to put back later, not inherited by the commands
// the tests run.
int SaveStandardInput() { return ::fcntl(0, F_DUPFD_CLOEXEC, 3); }

}  // namespace

PipeOnStandardInput::PipeOnStandardInput(std::string bytes, bool nonBlocking) : saved_(SaveStandardInput()) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  ::dup2(ends[0], 0);
  ::close(ends[0]);
  if (nonBlocking) ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
  feeder_ = std::make_unique<PipeFeeder>(ends[1], std::move(bytes));
}

PipeOnStandardInput::~PipeOnStandardInput() {
  // The read end closed first: a writer left with bytes then ends.
  if (saved_ >= 0) ::dup2(saved_, 0);
  else ::close(0);
  if (saved_ >= 0) ::close(saved_);
  feeder_.reset();
}

StandardInputFrom::StandardInputFrom(int fd) : saved_(SaveStandardInput()) {
  if (fd >= 0) {
    ::dup2(fd, 0);
    ::close(fd);
  } else {
    ::close(0);
  }
}

StandardInputFrom::~StandardInputFrom() {
  if (saved_ >= 0) {
    ::dup2(saved_, 0);
    ::close(saved_);
  } else {
    ::close(0);
  }
}

}  // namespace testing_support
