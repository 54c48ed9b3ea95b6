#pragma once
#include <QSerialPort>

#include "acquisition/serial_port.h"

// The logger's line on QSerialPort, read without blocking. A line that goes
// away makes QSerialPort report ReadError over and over while the port stays
// "open", so the first ReadError or ResourceError closes it and marks it lost.
class QtSerialPort : public QObject, public SerialPort {
  Q_OBJECT
 public:
  explicit QtSerialPort(QString programFolder, QObject* parent = nullptr);
  void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
  // Every port number opens this device instead (a recording without a
  // window given a device on its command line).
  void SetDevicePath(const QString& device) { devicePath_ = device; }

  void Close() override;
  bool Open(int portNumber, const QString& settingsText) override;
  bool IsOpen() const override;
  QByteArray ReadAvailable() override;
  bool LineLost() const override { return lost_; }
  QString DeviceName() const override { return device_; }
  QString ErrorText() const override { return error_; }
  bool AccessDenied() const override { return denied_; }

 private:
  void OnError(QSerialPort::SerialPortError error);
  QString programFolder_;
  QString devicePath_;
  QSerialPort port_;
  QString device_;
  QString error_;
  QByteArray pending_;
  bool lost_ = false;
  bool denied_ = false;
};
