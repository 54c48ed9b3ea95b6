#include "acquisition/qt_serial_port.h"

#include <QFile>
#include <cerrno>
#include <utility>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "acquisition/port_names.h"

namespace {
// The port stays open between recordings and nobody reads it then; beyond
// this the line waits in the system's buffer instead of the program's memory.
constexpr qint64 kReadBufferBytes = 64 * 1024;

bool MayRead(const QString& device) {
#ifdef Q_OS_UNIX
  return ::access(QFile::encodeName(device).constData(), R_OK) == 0 || errno != EACCES;
#else
  Q_UNUSED(device);
  return true;
#endif
}
}  // namespace

QtSerialPort::QtSerialPort(QString programFolder, QObject* parent)
    : QObject(parent), programFolder_(std::move(programFolder)) {
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::OnError);
  port_.setReadBufferSize(kReadBufferBytes);
}

void QtSerialPort::Close() {
  if (port_.isOpen()) port_.close();
}

bool QtSerialPort::Open(int portNumber, const QString& settingsText) {
  Close();
  // Whatever a lost line left behind belongs to the last recording, not this one.
  pending_.clear();
  lost_ = false;
  denied_ = false;
  error_.clear();
  device_ = devicePath_.isEmpty() ? PortDeviceName(programFolder_, portNumber) : devicePath_;
  if (device_.isEmpty()) {
    error_ = QStringLiteral("There is no port number %1.").arg(portNumber);
    return false;
  }
  const LineSettings line = ParseLineSettings(settingsText);
  if (!line.valid) {
    error_ = QStringLiteral("The line settings \"%1\" are not valid.").arg(settingsText);
    return false;
  }
  port_.setPortName(device_);
  if (!port_.open(QIODevice::ReadOnly)) {
    error_ = port_.errorString();
    // QSerialPort also says "permission" when another program holds the
    // port's lock; only the device's own access rights are the user's to fix.
    denied_ = port_.error() == QSerialPort::PermissionError && !MayRead(device_);
    return false;
  }
  QSerialPort::Parity parity = QSerialPort::NoParity;
  switch (line.parity) {
    case 'E':
      parity = QSerialPort::EvenParity;
      break;
    case 'O':
      parity = QSerialPort::OddParity;
      break;
    case 'M':
      parity = QSerialPort::MarkParity;
      break;
    case 'S':
      parity = QSerialPort::SpaceParity;
      break;
    default:
      break;
  }
  // A pseudo-terminal takes most settings and ignores them; a refusal here is
  // not worth failing the open for, the read will tell.
  port_.setBaudRate(line.baud);
  port_.setParity(parity);
  port_.setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits));
  port_.setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  // Bytes the system kept from before this open are old news; readings start
  // with what the logger sends from now on.
  port_.clear(QSerialPort::Input);
  return true;
}

bool QtSerialPort::IsOpen() const { return port_.isOpen(); }

QByteArray QtSerialPort::ReadAvailable() {
  QByteArray data = std::exchange(pending_, QByteArray());
  if (port_.isOpen()) data += port_.readAll();
  return data;
}

void QtSerialPort::OnError(QSerialPort::SerialPortError error) {
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  if (!port_.isOpen()) return;
  // The system's text here is whatever errno last held (often "Inappropriate
  // ioctl for device"), which would only mislead the user.
  error_ = QStringLiteral("The device went away (was the logger or its adapter unplugged?)");
  lost_ = true;
  // What arrived before the line went away is still a reading.
  pending_ += port_.readAll();
  port_.close();
}
