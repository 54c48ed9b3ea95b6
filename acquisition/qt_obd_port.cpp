#include "acquisition/qt_obd_port.h"

namespace {
// An adapter's answers are short and read at once; this only bounds what a
// babbling line could pile up.
constexpr qint64 kReadBufferBytes = 64 * 1024;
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
  // Bytes that came at the old speed are noise at the new one.
  port_.clear(QSerialPort::AllDirections);
  port_.readAll();
  return set;
}

bool QtObdPort::Write(QByteArrayView bytes) {
  if (!port_.isOpen()) return false;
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
