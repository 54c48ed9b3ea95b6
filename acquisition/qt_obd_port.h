#pragma once
#include <QSerialPort>

#include "acquisition/obd_port.h"

// The adapter's line on QSerialPort, driven by its readyRead. A line that goes
// away makes QSerialPort report errors over and over while the port stays
// "open", so the first read, write or resource error closes it and reports it lost.
class QtObdPort : public ObdPort {
  Q_OBJECT
 public:
  explicit QtObdPort(QObject* parent = nullptr);

  bool Open(const QString& device) override;
  void Close() override;
  bool IsOpen() const override;
  bool SetBaud(qint32 baud) override;
  bool Write(QByteArrayView bytes) override;
  QByteArray ReadAll() override;
  QString ErrorText() const override { return error_; }

 private:
  void OnError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  QString error_;
};
