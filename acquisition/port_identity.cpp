/*
 * Builds the text a user sees about serial ports and ties a program port number to one physical
 * adapter. IdentifyPort resolves a device to its real node and collects the system's description
 * and the matching by-id link. PortIdentityLine and PortIdentityList turn those records into
 * aligned lines. PortBoundTo and BindPortToAdapter check and make the ports/comN link, which
 * points at the adapter's by-id path rather than its current device name.
 */
#include "acquisition/port_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

#include "base/paths.h"

namespace {
const QString kNoAccess = QStringLiteral("exists, but your user may not open it");
// Short lines: the input box shows the prompt unwrapped.
const QString kNoAccessHint = QStringLiteral(
    "To use serial ports on Linux your user must be in the 'dialout' group:\rsudo adduser $USER "
    "dialout, then log out and in again.");

// "FT232R USB UART, FTDI, serial A10K3X": what the user reads on the adapter's label.
QString AdapterText(const PortIdentity& port) {
  QStringList parts;
  if (!port.description.isEmpty()) parts << port.description;
  // A manufacturer equal to the description is left out so the line does not say it twice.
  if (!port.manufacturer.isEmpty() && port.manufacturer != port.description)
    parts << port.manufacturer;
  if (!port.serialNumber.isEmpty()) parts << QStringLiteral("serial ") + port.serialNumber;
  return parts.join(QStringLiteral(", "));
}
}  // namespace

QString PortIdentityLine(const PortIdentity& port) {
  // The number is right-aligned in five columns so devices line up: port 3 becomes "    3".
  QString line = QStringLiteral("%1  %2").arg(port.number, 5).arg(port.device);
  if (!port.target.isEmpty() && port.target != port.device)
    line += QStringLiteral(" = ") + port.target;
  // A port the user may not open gets only the access note, without adapter details.
  if (port.accessDenied) return line + QStringLiteral("  ") + kNoAccess;
  const QString adapter = AdapterText(port);
  if (!adapter.isEmpty()) line += QStringLiteral("  ") + adapter;
  if (!port.byIdPath.isEmpty())
    line += QStringLiteral("  (%1)").arg(QFileInfo(port.byIdPath).fileName());
  return line;
}

QString PortIdentityList(const QList<PortIdentity>& ports) {
  QStringList lines;
  bool denied = false;
  for (const PortIdentity& port : ports) {
    // Ports that neither open nor were refused are left out; refused ones stay so the hint below
    // has something to explain.
    if (!port.opens && !port.accessDenied) continue;
    denied = denied || port.accessDenied;
    lines << PortIdentityLine(port);
  }
  // The empty string adds a blank line before the hint, which appears once however many ports were
  // refused.
  if (denied) lines << QString() << kNoAccessHint;
  return lines.join(u'\r');
}

QString SerialByIdFolder() {
  const QString given = qEnvironmentVariable("AFLOG_SERIAL_BY_ID");
  return given.isEmpty() ? QStringLiteral("/dev/serial/by-id") : given;
}

PortIdentity IdentifyPort(int number, const QString& device, bool opens, bool accessDenied,
                          const QString& byIdFolder) {
  PortIdentity port;
  port.number = number;
  port.device = device;
  port.opens = opens;
  port.accessDenied = accessDenied;
  const QFileInfo info(device);
  // canonicalFilePath follows links and is empty when the device does not exist; then only the
  // number, device and flags are filled in.
  const QString node = info.canonicalFilePath();
  if (info.isSymLink()) port.target = node;
  if (node.isEmpty()) return port;

  const QSerialPortInfo system(node);
  if (!system.isNull()) {
    port.description = system.description();
    port.manufacturer = system.manufacturer();
    port.serialNumber = system.serialNumber();
  }
  const QFileInfoList links =
      QDir(byIdFolder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& link : links) {
    // The first entry in the by-id folder that resolves to the same node is taken.
    if (link.canonicalFilePath() != node) continue;
    port.byIdPath = link.absoluteFilePath();
    break;
  }
  return port;
}

QString PortLinkPath(const QString& workFolder, int number) {
  return JoinPath(workFolder, QStringLiteral("\\ports\\com%1").arg(number));
}

bool PortBoundTo(const QString& workFolder, int number, const QString& byIdPath) {
  const QFileInfo link(PortLinkPath(workFolder, number));
  // Bound means the link's stored target equals the by-id path, not merely that both reach the
  // same device.
  return link.isSymLink() && link.symLinkTarget() == QFileInfo(byIdPath).absoluteFilePath();
}

bool BindPortToAdapter(const QString& workFolder, int number, const QString& byIdPath,
                       QString* error) {
  const QString link = PortLinkPath(workFolder, number);
  const QFileInfo info(link);
  if (!QDir().mkpath(info.absolutePath())) {
    *error = QStringLiteral("The folder %1 could not be made.").arg(info.absolutePath());
    return false;
  }
  // Only a link is ours to replace; a file of that name is somebody's.
  if (info.isSymLink() && !QFile::remove(link)) {
    *error = QStringLiteral("The old link %1 could not be removed.").arg(link);
    return false;
  }
  QFile target(byIdPath);
  // The link points at the by-id name, so it keeps reaching this adapter when its device name
  // changes.
  if (!target.link(link)) {
    *error = target.errorString();
    return false;
  }
  return true;
}

QString BindQuestion(const PortIdentity& port) {
  QString adapter = AdapterText(port);
  // Without a system description, the by-id file name is what names the adapter.
  if (adapter.isEmpty()) adapter = QFileInfo(port.byIdPath).fileName();
  return QStringLiteral(
             "Always use this adapter (%1) as Com Port %2?\r\rThe number then follows the adapter "
             "when it comes back under another device name after a replug or a restart.")
      .arg(adapter)
      .arg(port.number);
}
