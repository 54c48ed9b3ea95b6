#include "sim/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <iterator>

namespace {

struct Speed {
  int baud;
  speed_t constant;
};
constexpr Speed kSpeeds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {921600, B921600},
};

speed_t SpeedConstant(int baud) {
  for (const Speed& speed : kSpeeds)
    if (speed.baud == baud) return speed.constant;
  return B0;
}

QString SystemError(const char* what) {
  return QStringLiteral("%1: %2").arg(QLatin1String(what), qt_error_string(errno));
}

}  // namespace

bool PseudoTerminal::Fail(const QString& why) {
  error_ = why;
  Close();
  return false;
}

bool PseudoTerminal::Open(int baud, const QString& linkPath) {
  Close();
  error_.clear();
  slavePath_.clear();

  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return Fail(SystemError("posix_openpt"));
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  if (::grantpt(master_) != 0) return Fail(SystemError("grantpt"));
  if (::unlockpt(master_) != 0) return Fail(SystemError("unlockpt"));
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return Fail(SystemError("ptsname_r"));
  slavePath_ = QFile::decodeName(name);

  // The simulator keeps the slave open itself, so its line settings hold
  // between the program's opens and closes. Raw mode from the start: in the
  // default cooked mode the line discipline would turn the CRs of what is sent
  // before the program opens the port into LFs.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return Fail(SystemError("open slave"));
  termios settings{};
  if (::tcgetattr(slave_, &settings) != 0) return Fail(SystemError("tcgetattr"));
  ::cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  if (const speed_t speed = SpeedConstant(baud); speed != B0) ::cfsetspeed(&settings, speed);
  if (::tcsetattr(slave_, TCSANOW, &settings) != 0) return Fail(SystemError("tcsetattr"));

  // The simulator runs on the caller's event loop: a write must never block it.
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
    return Fail(SystemError("fcntl"));

  if (!linkPath.isEmpty() && !MakeLink(linkPath)) return Fail(error_);
  return true;
}

void PseudoTerminal::Close() {
  // Closing the master hangs up the slave: every reader of the port sees the
  // line go away, as when a cable is pulled.
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
  // The link goes with the device, as the system's by-id link of a pulled
  // adapter does.
  RemoveLink();
}

bool PseudoTerminal::KnowsBaud(int baud) { return SpeedConstant(baud) != B0; }

int PseudoTerminal::SlaveBaud() const {
  termios settings{};
  if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) return 0;
  const speed_t speed = ::cfgetospeed(&settings);
  for (const Speed& known : kSpeeds)
    if (known.constant == speed) return known.baud;
  return 0;
}

bool PseudoTerminal::MakeLink(const QString& path) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    error_ = QStringLiteral("Cannot create the folder %1.").arg(info.absolutePath());
    return false;
  }
  const QByteArray encoded = QFile::encodeName(path);
  if (info.isSymLink()) {
    // A link left by an earlier run is replaced; anything else is someone's file.
    if (::unlink(encoded.constData()) != 0) {
      error_ = SystemError("unlink");
      return false;
    }
  } else if (info.exists()) {
    error_ = QStringLiteral("%1 exists and is not a link.").arg(path);
    return false;
  }
  if (::symlink(QFile::encodeName(slavePath_).constData(), encoded.constData()) != 0) {
    error_ = SystemError("symlink");
    return false;
  }
  linkPath_ = path;
  return true;
}

void PseudoTerminal::RemoveLink() {
  if (linkPath_.isEmpty()) return;
  // Another simulator may have taken the name over since; its link stays.
  const QByteArray link = QFile::encodeName(linkPath_);
  char target[256];
  const ssize_t n = ::readlink(link.constData(), target, sizeof target);
  if (n > 0 && QByteArrayView(target, n) == QFile::encodeName(slavePath_))
    ::unlink(link.constData());
  linkPath_.clear();
}
