#include "base/reading_line.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"

namespace {
const QString kTimePicture = QStringLiteral("#########.0");
// Between the time and the reading; the replot looks for the first two of them.
const QString kSeparator = QStringLiteral("   ");
const QString kReplotPair = QStringLiteral("  ");
const QString kLogLineEnd = QStringLiteral("\r\n");

// Only blanks are outer padding; a TAB or a stray LF belongs to the text.
QString TrimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}
}  // namespace

double ElapsedTenths(float seconds) {
  // Tenfold in single precision, as the seconds themselves are held.
  const float tenfold = 10.0f * seconds;
  // Dividing the whole number of tenths by 10 gives the double nearest the
  // tenth (0.3, not 0.30000000000000004), so sums of times stay tidy.
  return std::floor(static_cast<double>(tenfold) + 0.5) / 10.0;
}

QString ElapsedTimeText(double elapsedTime) { return FormatByPicture(elapsedTime, kTimePicture); }

QString ReadingLineText(const QString& timeText, const QString& reading) {
  return timeText + kSeparator + reading;
}

double ReadingValue(const QString& readingText) { return NumericValue(readingText); }

double RowTime(const QString& row) {
  const qsizetype blank = row.indexOf(u' ');
  return NumericValue(blank < 0 ? row : row.left(blank + 1));
}

double RowReading(const QString& row) {
  const qsizetype blank = row.indexOf(u' ');
  if (blank < 0) return 0;
  return NumericValue(TrimBlanks(row.mid(blank + 2)));
}

QStringList ReplotLines(const QString& log) {
  QStringList lines = log.split(kLogLineEnd);
  // The last piece is empty after a final CR LF, or an unfinished line.
  lines.removeLast();
  return lines;
}

ReplotLine ParseReplotLine(const QString& line) {
  ReplotLine parsed;
  const qsizetype pair = line.indexOf(kReplotPair);
  if (pair < 0) return parsed;
  parsed.hasPair = true;
  parsed.time = NumericValue(line.left(pair));
  parsed.readingText = TrimBlanks(line.mid(pair + kReplotPair.size()));
  return parsed;
}

QList<double> ReplotLineTimes(const QString& log) {
  QList<double> times;
  // Straight through the text: a log of hundreds of thousands of lines is
  // not split into lines for this.
  for (qsizetype from = 0, end; (end = log.indexOf(kLogLineEnd, from)) >= 0;
       from = end + kLogLineEnd.size()) {
    const qsizetype pair = log.indexOf(kReplotPair, from);
    if (pair < 0 || pair + kReplotPair.size() > end) break;
    times.append(NumericValue(log.mid(from, pair - from)));
  }
  return times;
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

int DecimalPlaces(const QString& number) {
  const qsizetype point = number.indexOf(u'.');
  return point < 0 ? 0 : static_cast<int>(number.size() - point - 1);
}

QString ReplotReadingText(const QString& readingText) {
  if (!IsPlainNumber(readingText)) return readingText;
  // Written digit for digit rather than through a double, so a reading keeps
  // every decimal it was logged with, however many.
  const bool negative = readingText.startsWith(u'-');
  const qsizetype signLength = negative || readingText.startsWith(u'+') ? 1 : 0;
  const qsizetype point = readingText.indexOf(u'.');
  QString whole =
      point < 0 ? readingText.mid(signLength) : readingText.mid(signLength, point - signLength);
  QString decimals = point < 0 ? QString() : readingText.mid(point + 1);
  qsizetype zeros = 0;
  while (zeros < whole.size() && whole[zeros] == u'0') ++zeros;
  whole.remove(0, zeros);
  // "#0.0": a zero before the point, at least one decimal.
  if (whole.isEmpty()) whole = QStringLiteral("0");
  if (decimals.isEmpty()) decimals = QStringLiteral("0");
  // Negative zero is no negative number.
  const bool zero = whole == QStringLiteral("0") && std::all_of(decimals.cbegin(), decimals.cend(),
                                                                [](QChar c) { return c == u'0'; });
  return (negative && !zero ? QStringLiteral("-") : QString()) + whole + u'.' + decimals;
}
