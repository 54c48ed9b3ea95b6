/*
 * Formats and parses the engine-values companion CSV. Writing turns each reading line that has
 * values into a row keyed by the line's time text, and the whole-file writer puts the header
 * before the rows. Reading splits the bytes into rows and matches each row to the first unfilled
 * reading line with the same time. It looks a short window ahead first and builds a time index
 * only when that fails.
 */
#include "base/engine_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/program_folders.h"

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// Load and throttle show one decimal; every other channel is shown as a whole number.
int DecimalsOf(EngineChannel channel) {
  return channel == EngineChannel::Load || channel == EngineChannel::Throttle ? 1 : 0;
}
}  // namespace

QString EngineChannelName(EngineChannel channel) {
  switch (channel) {
    case EngineChannel::Rpm:
      return QStringLiteral("RPM");
    case EngineChannel::Load:
      return QStringLiteral("Load");
    case EngineChannel::Throttle:
      return QStringLiteral("TPS");
    case EngineChannel::ManifoldPressure:
      return QStringLiteral("MAP");
    case EngineChannel::Speed:
      return QStringLiteral("Speed");
    case EngineChannel::Coolant:
      return QStringLiteral("CLT");
  }
  return {};
}

QString EngineChannelUnit(EngineChannel channel) {
  switch (channel) {
    case EngineChannel::Rpm:
      return QStringLiteral("rpm");
    case EngineChannel::Load:
    case EngineChannel::Throttle:
      return QStringLiteral("%");
    case EngineChannel::ManifoldPressure:
      return QStringLiteral("kPa");
    case EngineChannel::Speed:
      return QStringLiteral("km/h");
    case EngineChannel::Coolant:
      return QStringLiteral("C");
  }
  return {};
}

QString EngineValueText(EngineChannel channel, double value) {
  QString text = QString::number(value, 'f', DecimalsOf(channel));
  // "-0" says more than the value holds.
  if (text == QStringLiteral("-0") || text == QStringLiteral("-0.0")) text.remove(0, 1);
  return text;
}

QString EngineValueFileText(double value) {
  QString text = QString::number(value, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

QString EngineCompanionPath(const QString& dataFilePath) {
  const QFileInfo info(dataFilePath);
  // The raw file's name is compared case-insensitively, and its companion goes in the same folder.
  if (info.fileName().compare(kRawFileName, Qt::CaseInsensitive) == 0)
    return info.dir().filePath(QStringLiteral("TempRAW.engine.csv"));
  return dataFilePath + QStringLiteral(".engine.csv");
}

QString ReadingLineTimeText(const QString& readingLine) {
  const QString trimmed = readingLine.trimmed();
  const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
  // A line with no blank after trimming is all time text.
  return blank < 0 ? trimmed : trimmed.left(blank);
}

QByteArray EngineCompanionHeader() {
  QByteArray header = QByteArrayLiteral("Time");
  for (const EngineChannel channel : kEngineChannels)
    header += ',' + EngineChannelName(channel).toLatin1();
  return header + kCrLf;
}

QByteArray EngineCompanionRow(const QString& readingLine, const EngineValues& engine) {
  // A line whose values are all missing gets no row at all, not a row of empty fields.
  if (engine.IsEmpty()) return {};
  QByteArray row = ReadingLineTimeText(readingLine).toLatin1();
  for (const EngineChannel channel : kEngineChannels) {
    row += ',';
    // Missing and non-finite values leave the field empty, keeping the comma count fixed.
    if (const auto value = engine[channel]; value && std::isfinite(*value))
      row += EngineValueFileText(*value).toLatin1();
  }
  return row + kCrLf;
}

QByteArray EngineCompanionBytes(const QStringList& readingLines,
                                const QList<EngineValues>& engine) {
  QByteArray rows;
  // Only indices present in both lists are paired. If no row comes out, the file is empty, header
  // included.
  for (qsizetype i = 0; i < readingLines.size() && i < engine.size(); ++i)
    rows += EngineCompanionRow(readingLines[i], engine[i]);
  return rows.isEmpty() ? QByteArray() : EngineCompanionHeader() + rows;
}

QList<EngineValues> EngineValuesOf(const QByteArray& companion, const QStringList& readingLines) {
  // One entry per reading line, each starting as empty values; rows only fill entries.
  QList<EngineValues> result(readingLines.size());
  // A companion written with its lines has each row at the next line or a few
  // further on (lines without values have no row), so a row is looked for
  // there first. Only a row that is not found that near asks an index of
  // every line's time, made once, so a garbled companion costs no more than
  // a good one and a good one builds no index at all.
  constexpr qsizetype kNearLines = 64;
  std::optional<QHash<QString, QList<qsizetype>>> linesAt;
  // Scans up to 64 lines from `from`. If that scan reached the last line, the time is absent.
  // Otherwise the index of every line's time is built once; its lists are in ascending line order,
  // so lower_bound picks the first match at or after the scanned window.
  const auto lineWithTime = [&](const QString& time, qsizetype from) -> qsizetype {
    const qsizetype nearEnd = std::min(readingLines.size(), from + kNearLines);
    for (qsizetype line = from; line < nearEnd; ++line)
      if (ReadingLineTimeText(readingLines[line]) == time) return line;
    if (nearEnd == readingLines.size()) return -1;
    if (!linesAt) {
      linesAt.emplace();
      for (qsizetype i = 0; i < readingLines.size(); ++i)
        (*linesAt)[ReadingLineTimeText(readingLines[i])].append(i);
    }
    const auto found = linesAt->constFind(time);
    if (found == linesAt->cend()) return -1;
    const auto at = std::lower_bound(found->cbegin(), found->cend(), nearEnd);
    return at == found->cend() ? -1 : *at;
  };
  const QList<QByteArray> lines = companion.split('\n');
  qsizetype next = 0;  // the first reading line not yet given values
  // Starts at 1 to skip the header, and stops once every reading line is behind `next`. Trimming
  // also drops each row's trailing CR.
  for (qsizetype l = 1; l < lines.size() && next < readingLines.size(); ++l) {
    const QList<QByteArray> fields = lines[l].trimmed().split(',');
    // Rows with the wrong field count or no time are skipped and never fill a line.
    if (fields.size() != kEngineChannelCount + 1 || fields[0].isEmpty()) continue;
    // The row belongs to the first line from here on with its time.
    const qsizetype line = lineWithTime(QString::fromLatin1(fields[0]), next);
    if (line < 0) continue;
    EngineValues values;
    for (int c = 0; c < kEngineChannelCount; ++c) {
      bool ok = false;
      const double value = fields[c + 1].toDouble(&ok);
      // Fields that do not parse, or parse to infinity or NaN, stay missing.
      if (ok && std::isfinite(value)) values.values[c] = value;
    }
    result[line] = values;
    // Later rows only look past this line. With line times 1.0, 1.1 and 1.2 and rows for 1.0 and
    // 1.2, the lines at index 0 and 2 get values and the line at index 1 stays empty.
    next = line + 1;
  }
  return result;
}
