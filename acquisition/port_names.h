#pragma once
// Port numbers 1..16 are what the user chooses and what the settings keep.
// This turns a number into a device and a settings text into line settings.
#include <QString>

// The port numbers the user may choose.
constexpr int kFirstPort = 1;
constexpr int kLastPort = 16;

// Windows: COMn. Linux: <programFolder>/ports/comN when that entry exists (a
// link to a device, the way Wine's dosdevices are kept); otherwise the fixed
// table 1-4 -> /dev/ttyUSB0-3, 5-8 -> /dev/ttyACM0-3, 9-16 -> /dev/ttyS0-7.
QString PortDeviceName(const QString& programFolder, int portNumber);

struct LineSettings {
  qint32 baud = 0;
  char parity = 'N';  // N, E, O, M or S
  int dataBits = 8;
  int stopBits = 1;  // 1 or 2
  bool valid = false;
};

// "19200,N,8,1" -> 19200 baud, no parity, 8 data bits, 1 stop bit.
LineSettings ParseLineSettings(const QString& text);

// The settings text of a logger model: "19200,N,8,1" for RQ-M9 (100), else "9600,N,8,1".
QString LineSettingsFor(qint16 loggerModel);
