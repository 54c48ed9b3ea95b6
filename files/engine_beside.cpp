/*
 * Moves a recording's engine values between a ReadingLog and the bytes of the companion file
 * beside its data file, and keeps the adapter's port choice in an INI settings file. Saving builds
 * the companion from the log's rows and writes it. When there is nothing to write, a stale
 * companion is removed, but only if it begins with the companion header. Opening reads the
 * companion back and pairs its values with the rows by their texts. The port choice is written as
 * "None", a number or a device path, and ParseEngineSource reads those same forms back.
 */
#include "files/engine_beside.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "acquisition/port_names.h"
#include "base/engine_file.h"
#include "base/reading_log.h"

namespace {
const QString kEnginePortKey = QStringLiteral("EngineData/Port");
const QString kNone = QStringLiteral("None");

// Only the program's own companion files are ever removed: the first line
// tells one from a file of the user's that happens to have the name.
bool IsCompanionFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = EngineCompanionHeader();
  // Only the header's length is read, so a file shorter than the header compares unequal and is
  // never removed.
  return file.read(header.size()) == header;
}
}  // namespace

QByteArray EngineBytesOfLog(const ReadingLog& log) {
  if (!log.HasEngine()) return {};
  QByteArray bytes;
  for (qsizetype row = 0; row < log.Count(); ++row)
    bytes += EngineCompanionRow(log.Row(row)->text(), log.Engine(row));
  // When no row adds any bytes, the result is empty rather than a lone header, so SaveEngineBeside
  // removes a stale companion instead of writing one.
  if (bytes.isEmpty()) return {};
  return EngineCompanionHeader() + bytes;
}

void ApplyEngineToLog(ReadingLog& log, const QByteArray& companion) {
  // Returns early only when there is nothing to apply and nothing to clear; otherwise every row is
  // set, so an empty companion wipes the values the log held.
  if (companion.isEmpty() && !log.HasEngine()) return;
  QStringList lines;
  lines.reserve(log.Count());
  for (qsizetype row = 0; row < log.Count(); ++row) lines += log.Row(row)->text();
  const QList<EngineValues> values = EngineValuesOf(companion, lines);
  for (qsizetype row = 0; row < log.Count(); ++row)
    log.SetEngine(row, row < values.size() ? values[row] : EngineValues{});
}

FileResult SaveEngineBeside(const QString& dataPath, const QByteArray& companion) {
  const QString path = EngineCompanionPath(dataPath);
  if (!companion.isEmpty()) return SaveWholeFile(path, companion);
  FileResult result;
  // A missing file, or one that does not start with the header, leaves the result as it was
  // constructed.
  if (!QFileInfo::exists(path) || !IsCompanionFile(path)) return result;
  QFile stale(path);
  if (!stale.remove()) {
    result.errorNumber = kErrPathFileAccess;
    result.reason = stale.errorString();
  }
  return result;
}

QByteArray ReadEngineBeside(const QString& dataPath) {
  QByteArray bytes;
  // Any read failure, including a companion that does not exist, gives empty bytes.
  if (!ReadWholeFile(EngineCompanionPath(dataPath), bytes).ok()) return {};
  return bytes;
}

QString EngineNotSavedText(const QString& dataPath, const FileResult& result) {
  return QStringLiteral(
             "The data file was saved, but its engine data could not be written beside it:\n\n") +
         EngineCompanionPath(dataPath) + QStringLiteral("\n\n") + result.reason;
}

EngineSource ReadEngineSource(const QString& iniPath) {
  const QSettings settings(iniPath, QSettings::IniFormat);
  // A missing key reads as "None"; a value the parser rejects becomes the default, no source.
  return ParseEngineSource(settings.value(kEnginePortKey, kNone).toString())
      .value_or(EngineSource{});
}

bool WriteEngineSource(const QString& iniPath, const EngineSource& source) {
  QSettings settings(iniPath, QSettings::IniFormat);
  settings.setValue(kEnginePortKey, EngineSourceText(source));
  // sync() comes first so that a failed write shows in status().
  settings.sync();
  return settings.status() == QSettings::NoError;
}

QString EngineSourceText(const EngineSource& source) {
  // A device path takes precedence over a port number.
  if (!source.device.isEmpty()) return source.device;
  if (source.portNumber == 0) return kNone;
  return QString::number(source.portNumber);
}

std::optional<EngineSource> ParseEngineSource(const QString& text) {
  const QString value = text.trimmed();
  if (value.compare(kNone, Qt::CaseInsensitive) == 0 || value == QStringLiteral("0"))
    return EngineSource{};
  bool number = false;
  const int port = value.toInt(&number);
  if (number) {
    // A number outside kFirstPort..kLastPort is rejected; for example, "17" gives nothing.
    if (port < kFirstPort || port > kLastPort) return std::nullopt;
    return EngineSource{QString(), port};
  }
  // Text that is not a number must be an absolute path, so "COM3" gives nothing.
  if (!value.startsWith(u'/')) return std::nullopt;
  return EngineSource{value, 0};
}
