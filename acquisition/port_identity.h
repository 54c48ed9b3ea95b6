#pragma once
// What each port number is: the device it opens and, where the system knows
// it, the adapter behind it (its USB description, maker, serial number and
// stable /dev/serial/by-id name), so the user can tell which number is the
// logger. Also the binding of a number to one adapter, whatever name the
// system gives it after a replug or a reboot. No widgets here.
#include <QList>
#include <QString>

struct PortIdentity {
  int number = 0;
  QString device;  // what the number opens (a ports/comN link or a /dev name)
  QString target;  // the device node behind it; empty when it is no link or leads nowhere
  bool opens = false;
  bool accessDenied = false;  // exists, but this user may not open it
  QString description;
  QString manufacturer;
  QString serialNumber;
  QString byIdPath;  // the adapter's stable link; empty when the system has none
};

// One line of the port list: the number, the device, what it is.
QString PortIdentityLine(const PortIdentity& port);

// The lines of every port that opens or that this user may not open, one per
// line (CR between them), and the 'dialout' hint after them when any may not
// be opened. Empty when there is nothing to list.
QString PortIdentityList(const QList<PortIdentity>& ports);

// The folder of the stable adapter links: $AFLOG_SERIAL_BY_ID when set (a
// test's own folder), else /dev/serial/by-id.
QString SerialByIdFolder();

// What the system knows of the device of port `number`: its node, the
// adapter's USB facts and its link in `byIdFolder`.
PortIdentity IdentifyPort(int number, const QString& device, bool opens, bool accessDenied,
                          const QString& byIdFolder);

// The entry <workFolder>/ports/comN, which the port mapping honours first.
QString PortLinkPath(const QString& workFolder, int number);

// True when port `number` already leads to `byIdPath` through its link.
bool PortBoundTo(const QString& workFolder, int number, const QString& byIdPath);

// Makes <workFolder>/ports/comN a link to `byIdPath`, replacing a link that
// was there. False, with the reason in `error`, when it cannot.
bool BindPortToAdapter(const QString& workFolder, int number, const QString& byIdPath,
                       QString* error);

// The question that offers the binding after number `number` was chosen.
QString BindQuestion(const PortIdentity& port);
