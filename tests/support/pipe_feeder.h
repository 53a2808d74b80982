// The far end of a pipe or a FIFO for tests of inputs read as they come:
// bytes written from a thread of their own, as another program writes them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace testing_support {

class PipeFeeder {
 public:
  // Writes `bytes` into `fd` (a pipe's write end, which the feeder owns and
  // closes after them).
  PipeFeeder(int fd, std::string bytes);
  // Opens the FIFO at `fifo` for writing (waiting for its reader), writes
  // `bytes` and closes it.
  PipeFeeder(std::string fifo, std::string bytes);
  // Waits for the writer. A FIFO that no reader opened is opened and drained
  // here, so that its writer ends; a pipe's readers must be closed before
  // (a write into a pipe without a reader fails, and no SIGPIPE is raised).
  ~PipeFeeder();
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;

  // The writer has ended: its end is closed, or a FIFO's could not be
  // opened. A FIFO's writer ends here only once a reader opened it.
  bool Done() const { return done_; }

 private:
  void Write(int fd);

  std::string fifo_;
  std::string bytes_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A pipe whose read end is descriptor 0 while this lives, written by a
// feeder; `nonBlocking` leaves the read end in non-blocking mode, as a
// caller may hand it over. The earlier descriptor 0 comes back when it goes.
class PipeOnStandardInput {
 public:
  PipeOnStandardInput(std::string bytes, bool nonBlocking = false);
  ~PipeOnStandardInput();
  PipeOnStandardInput(const PipeOnStandardInput&) = delete;
  PipeOnStandardInput& operator=(const PipeOnStandardInput&) = delete;

 private:
  int saved_;
  std::unique_ptr<PipeFeeder> feeder_;
};

// Descriptor 0 is `fd` (taken over) while this lives; the earlier one comes
// back when it goes. A negative `fd` leaves descriptor 0 closed.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(int fd);
  ~StandardInputFrom();
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_;
};

}  // namespace testing_support
