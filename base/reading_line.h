#pragma once
// The reading line: the elapsed time ("#########.0"), three blanks and the
// reading text, as the recording loop logs it, the list shows it, the data
// file keeps it and the replot and the review cursor read it back. This is
// the one place that writes such a line or takes one apart.

#include <QList>
#include <QString>
#include <QStringList>

// Elapsed seconds (single precision) rounded to tenths, a half going up:
// 0.1 x the whole part of (10 x seconds + 0.5). Negative times round down too.
double ElapsedTenths(float seconds);
// The time readout and the time at the head of a reading line: one decimal,
// no leading zero below one second (".5").
QString ElapsedTimeText(double elapsedTime);
// A reading line: the time text, three blanks, the reading (empty when none came).
QString ReadingLineText(const QString& timeText, const QString& reading);
// The number a reading text stands for, as the needle and the chart take it:
// the number at its start, so ".000 Error" is 0 and "99.9 Error" is 99.9; a
// reading that did not arrive (empty) is 0.
double ReadingValue(const QString& readingText);

// A row's time: the number in its text up to and including the first blank.
double RowTime(const QString& row);
// A row's reading: the number after the first blank and the character behind
// it. A row without a blank has no reading (0).
double RowReading(const QString& row);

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

// The times of the lines a replot of `log` replays, in order: up to the first
// line without a pair of blanks, where the replot stops (ParseReplotLine).
QList<double> ReplotLineTimes(const QString& log);

// True for a reading text that is only a number: sign, digits, point, digits.
bool IsPlainNumber(const QString& text);
// The digits after the point of a plain number's text; 0 without a point.
int DecimalPlaces(const QString& number);

// The reading as the replot writes it back: a plain number with every digit
// it has, laid out as "#0.0" lays a number out (a zero before the point, at
// least one decimal, no plus sign or leading zeros), so ".85" is "0.85" and
// "14" is "14.0"; any other text (an error reading such as ".000 Error", or
// nothing at all when a reading did not arrive) unchanged, so the rebuilt log
// says what was recorded.
QString ReplotReadingText(const QString& readingText);
