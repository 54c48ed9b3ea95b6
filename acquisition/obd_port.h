#pragma once
// The OBD-II adapter's serial line, as the adapter's dialogue uses it: opened
// by device, its speed changed while open (the adapter's speed is found by
// trying), written and read without blocking, and telling by signals when
// bytes arrive and when the line goes away.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class ObdPort : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens `device` for reading and writing, 8N1 without flow control, dropping
  // whatever the system kept from before. False when it cannot be opened;
  // ErrorText() says why.
  virtual bool Open(const QString& device) = 0;
  // Closing a closed port is harmless.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Changes the speed of the open line and drops what arrived at the old one.
  virtual bool SetBaud(qint32 baud) = 0;
  // Queues `bytes` for the line; false when the port is not open.
  virtual bool Write(QByteArrayView bytes) = 0;
  // Everything received and not yet read, without waiting; possibly nothing.
  virtual QByteArray ReadAll() = 0;
  virtual QString ErrorText() const = 0;

 signals:
  // Bytes arrived; ReadAll() has them.
  void ReadyRead();
  // The line went away under the open port (adapter pulled, Bluetooth out of
  // reach); the port is closed already. Sent once per loss.
  void Lost();
};
