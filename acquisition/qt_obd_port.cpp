#include "acquisition/qt_obd_port.h"

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {
// An adapter's answers are short and read at once; this only bounds what a
// babbling line could pile up.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// The adapter's answers end with its ">" prompt, and arrive a few bytes at a
// time: woken for each piece, the program would spend several wake-ups on
// every answer, and polling as fast as the adapter answers would cost a
// noticeable share of a core. In canonical mode with ">" as an end of line,
// the system's line discipline holds the bytes until a prompt (or a line
// feed) is in, so the port wakes the program about once per answer. Nothing
// else of canonical mode may touch the bytes: no erase or kill characters,
// no end of file, no signals, no echo, no flow control, no CR or NL mapping.
// The bytes arrive exactly as sent, only in fewer pieces.
bool WakeAtPrompts(int handle) {
#ifdef Q_OS_UNIX
  termios settings{};
  if (handle < 0 || ::tcgetattr(handle, &settings) != 0) return false;
  settings.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                        IXANY | IMAXBEL | IUTF8);
  settings.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT | ECHOKE | ISIG | IEXTEN |
                        NOFLSH | TOSTOP);
  settings.c_lflag |= ICANON;
  settings.c_oflag &= ~OPOST;
  for (const int special : {VINTR, VQUIT, VERASE, VKILL, VEOF, VEOL2, VSTART, VSTOP, VSUSP,
                            VREPRINT, VDISCARD, VWERASE, VLNEXT})
    settings.c_cc[special] = _POSIX_VDISABLE;
  settings.c_cc[VEOL] = '>';
  return ::tcsetattr(handle, TCSANOW, &settings) == 0;
#else
  Q_UNUSED(handle);
  return false;
#endif
}
}  // namespace

QtObdPort::QtObdPort(QObject* parent) : ObdPort(parent) {
  port_.setReadBufferSize(kReadBufferBytes);
  connect(&port_, &QSerialPort::readyRead, this, &ObdPort::ReadyRead);
  connect(&port_, &QSerialPort::errorOccurred, this, &QtObdPort::OnError);
}

bool QtObdPort::Open(const QString& device) {
  Close();
  error_.clear();
  port_.setPortName(device);
  if (!port_.open(QIODevice::ReadWrite)) {
    error_ = port_.errorString();
    return false;
  }
  // A pseudo-terminal takes these and ignores them; a refusal is not worth
  // failing the open for, the adapter's answer will tell.
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  WakeAtPrompts(int(port_.handle()));
  port_.clear(QSerialPort::AllDirections);
  return true;
}

void QtObdPort::Close() {
  if (port_.isOpen()) port_.close();
}

bool QtObdPort::IsOpen() const { return port_.isOpen(); }

bool QtObdPort::SetBaud(qint32 baud) {
  if (!port_.isOpen()) return false;
  const bool set = port_.setBaudRate(baud);
  WakeAtPrompts(int(port_.handle()));
  // Bytes that came at the old speed are noise at the new one.
  port_.clear(QSerialPort::AllDirections);
  port_.readAll();
  return set;
}

bool QtObdPort::Write(QByteArrayView bytes) {
  if (!port_.isOpen()) return false;
#ifdef Q_OS_UNIX
  // A command is a few bytes and the line's output buffer is empty between
  // commands, so it goes straight out. Through QSerialPort it would wait for
  // a write notifier, whose switching on and off costs the event loop two
  // extra wake-ups for every command; only what the line did not take goes that way.
  qsizetype written = 0;
  if (port_.bytesToWrite() == 0) {
    const ssize_t n = ::write(int(port_.handle()), bytes.data(), size_t(bytes.size()));
    if (n > 0) written = n;
  }
  bytes = bytes.sliced(written);
  if (bytes.isEmpty()) return true;
#endif
  return port_.write(bytes.data(), bytes.size()) == bytes.size();
}

QByteArray QtObdPort::ReadAll() { return port_.isOpen() ? port_.readAll() : QByteArray(); }

void QtObdPort::OnError(QSerialPort::SerialPortError error) {
  if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
      error != QSerialPort::ResourceError)
    return;
  if (!port_.isOpen()) return;
  // The system's text here is whatever errno last held, which would mislead.
  error_ = QStringLiteral("The device went away (was the adapter unplugged?)");
  port_.close();
  emit Lost();
}
