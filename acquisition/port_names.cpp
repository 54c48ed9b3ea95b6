/*
 * Turns a chosen port number into the device it opens, and a settings text such as "9600,N,8,1"
 * into checked line settings; LineSettingsFor supplies the text that ParseLineSettings reads.
 */
#include "acquisition/port_names.h"

#include <QFileInfo>
#include <QStringList>

#include "base/paths.h"

QString PortDeviceName(const QString& programFolder, int portNumber) {
#ifdef Q_OS_WIN
  Q_UNUSED(programFolder);
  return QStringLiteral("COM%1").arg(portNumber);
#else
  const QString linked = JoinPath(programFolder, QStringLiteral("\\ports\\com%1").arg(portNumber));
  const QFileInfo info(linked);
  // isSymLink keeps a link whose target is missing, because exists follows the link; the open then
  // reports the missing device.
  if (info.exists() || info.isSymLink()) return linked;
  // Port 6 gives /dev/ttyACM1; a number outside 1..16 falls through to an empty name.
  if (portNumber >= 1 && portNumber <= 4)
    return QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
  if (portNumber >= 5 && portNumber <= 8)
    return QStringLiteral("/dev/ttyACM%1").arg(portNumber - 5);
  if (portNumber >= 9 && portNumber <= 16) return QStringLiteral("/dev/ttyS%1").arg(portNumber - 9);
  return QString();
#endif
}

LineSettings ParseLineSettings(const QString& text) {
  LineSettings settings;
  const QStringList parts = text.split(u',');
  if (parts.size() != 4) return settings;
  bool baudOk = false, dataOk = false, stopOk = false;
  settings.baud = parts[0].trimmed().toInt(&baudOk);
  const QString parity = parts[1].trimmed().toUpper();
  settings.dataBits = parts[2].trimmed().toInt(&dataOk);
  settings.stopBits = parts[3].trimmed().toInt(&stopOk);
  // A parity field longer than one letter becomes '?', which the check below rejects; lower case
  // is accepted, so "9600,e,7,2" is valid.
  settings.parity = parity.size() == 1 ? parity[0].toLatin1() : '?';
  settings.valid = baudOk && dataOk && stopOk && settings.baud > 0 &&
                   QByteArray("NEOMS").contains(settings.parity) && settings.dataBits >= 5 &&
                   settings.dataBits <= 8 && (settings.stopBits == 1 || settings.stopBits == 2);
  return settings;
}

QString LineSettingsFor(qint16 loggerModel) {
  return loggerModel == 100 ? QStringLiteral("19200,N,8,1") : QStringLiteral("9600,N,8,1");
}
