#include "files/review.h"

#include <cmath>

#include "app/numeric.h"

namespace {
// Only blanks are outer padding; a TAB or a stray LF belongs to the text.
QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}
}  // namespace

double RowTime(const QString& row) {
  const qsizetype blank = row.indexOf(u' ');
  return NumericValue(blank < 0 ? row : row.left(blank + 1));
}

double RowReading(const QString& row) {
  const qsizetype blank = row.indexOf(u' ');
  if (blank < 0) return 0;
  return NumericValue(TrimBlanks(row.mid(blank + 2)));
}

int NearestRow(const QList<double>& rowTimes, double target) {
  if (rowTimes.isEmpty()) return -1;
  int best = 0;
  double bestDistance = kNearestRowStartDistance;
  for (int i = 0; i < rowTimes.size(); ++i) {
    const double distance = std::fabs(rowTimes[i] - target);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int SectionForTime(double t, const float sectionStartTimes[3]) {
  for (int i = 0; i < 3; ++i) {
    const double start = sectionStartTimes[i];
    const double next = sectionStartTimes[(i + 1) % 3];
    if (t > start && (next < start || next == 0 || t < next)) return i;
  }
  return 0;
}

QStringList ReplotLines(const QString& log) {
  QStringList lines = log.split(QStringLiteral("\r\n"));
  // The last piece is empty after a final CR LF, or an unfinished line.
  lines.removeLast();
  return lines;
}

ReplotLine ParseReplotLine(const QString& line) {
  ReplotLine parsed;
  const qsizetype pair = line.indexOf(QStringLiteral("  "));
  if (pair < 0) return parsed;
  parsed.hasPair = true;
  parsed.time = NumericValue(line.left(pair));
  parsed.readingText = TrimBlanks(line.mid(pair + 2));
  return parsed;
}

bool IsPlainNumber(const QString& text) {
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 0;
}

QString ReplotReadingText(const QString& readingText) {
  if (!IsPlainNumber(readingText)) return readingText;
  return FormatByPicture(NumericValue(readingText), QStringLiteral("#0.0"));
}
