#pragma once
// The logger's serial line, as the frame reader and the port choice use it.
#include <QByteArray>
#include <QString>

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Closing a closed port is harmless.
  virtual void Close() = 0;
  // Opens port number `portNumber` (1..16) with a line settings text such as
  // "19200,N,8,1". False when it cannot be opened; ErrorText() says why.
  virtual bool Open(int portNumber, const QString& settingsText) = 0;
  virtual bool IsOpen() const = 0;
  // Everything received and not yet read, at once, without waiting; possibly nothing.
  virtual QByteArray ReadAvailable() = 0;
  // True once the line has gone away under an open port (adapter pulled,
  // simulator closed). The port is then already closed.
  virtual bool LineLost() const = 0;
  // The device the last Open tried, and the system's reason for the last failure.
  virtual QString DeviceName() const = 0;
  virtual QString ErrorText() const = 0;
  // True when the last Open failed because this user may not open the device
  // (on Linux: not in the group that owns serial devices).
  virtual bool AccessDenied() const = 0;
};
