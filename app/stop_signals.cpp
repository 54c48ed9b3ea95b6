/*
 * Forwards SIGINT, SIGTERM and SIGHUP to the event loop through a Unix socket pair. The handler
 * writes one byte to one end, and a QSocketNotifier on the other end wakes the loop, which drains
 * the bytes and emits StopAsked. The pair and the handlers are process-wide. On other platforms
 * the object never emits.
 */
#include "app/stop_signals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler may only write to a descriptor; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  // write() may be called from a signal handler. The end is non-blocking, so if its buffer is full
  // the byte is dropped rather than stalling the handler; bytes already waiting still wake the
  // loop.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}
}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  // If the pair cannot be made, no notifier or handler is installed and the signals keep their
  // default action.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Reads until a short read, so several signals arriving before the loop runs give a single
    // StopAsked.
    while (::read(signalPipe[1], bytes, sizeof bytes) == sizeof bytes) {
    }
    emit StopAsked();
  });
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int stop : kStopSignals) ::sigaction(stop, &action, nullptr);
}

StopSignals::~StopSignals() {
  // Puts the default action back, so a signal after destruction ends the process as usual.
  for (const int stop : kStopSignals) ::signal(stop, SIG_DFL);
}
#else
StopSignals::StopSignals(QObject* parent) : QObject(parent) {}
StopSignals::~StopSignals() = default;
#endif
