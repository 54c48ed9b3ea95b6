#pragma once
// Reading recorded lines back for the replot and the review cursor. A row of
// the reading list and a line of the recording log are both the elapsed time
// ("#########.0"), three blanks and the reading text.

#include <QList>
#include <QString>
#include <QStringList>

// A row's time: the number in its text up to and including the first blank.
double RowTime(const QString& row);
// A row's reading: the number after the first blank and the character behind
// it. A row without a blank has no reading (0).
double RowReading(const QString& row);

// The row nearest in time to `target`: the first row that is strictly closer
// than every row before it, starting from a distance of 100000 seconds, so on
// equal distances the first row wins and with nothing that close row 0 is
// taken. -1 for no rows.
constexpr double kNearestRowStartDistance = 100000.0;
int NearestRow(const QList<double>& rowTimes, double target);

// The chart section a time belongs to, from the elapsed seconds at which each
// section starts: the first section i whose start lies before t and whose
// follower n = (i + 1) mod 3 is older than it, not started yet (0), or starts
// after t. 0 when no section qualifies.
int SectionForTime(double t, const float sectionStartTimes[3]);

// The lines the replot replays: each ended by CR LF, which is not part of it.
// Text after the last CR LF is not a whole line and is left out.
QStringList ReplotLines(const QString& log);

// One log line taken apart for the replot: the time is the number up to the
// first pair of blanks, the reading text what follows that pair without its
// outer blanks. A line without a pair of blanks ends the replot.
struct ReplotLine {
  bool hasPair = false;
  double time = 0;
  QString readingText;
};
ReplotLine ParseReplotLine(const QString& line);

// True for a reading text that is only a number: sign, digits, point, digits.
bool IsPlainNumber(const QString& text);

// The reading as the replot writes it back: a plain number with "#0.0"; any
// other text (an error reading such as ".000 Error", or nothing at all when a
// reading did not arrive) unchanged, so the rebuilt log says what was recorded.
QString ReplotReadingText(const QString& readingText);
