#pragma once
// The engine's values beside a recording, in a file of their own next to the
// raw file or the data file, so that the format's own files keep their bytes
// exactly and a program that knows nothing of engine data opens them as ever.
//
//   Time,RPM,Load,TPS,MAP,Speed,CLT        header, CR LF
//   12.3,3450,78.4,92.5,,,                 a row: a reading line's time text,
//                                          then each value, empty when missing
//
// A row is written only for a reading line that has engine values, in the
// order of the lines; reading pairs the rows with the lines in order by their
// time text, so a row never lands on a line of another time. Column names and
// units are those engine-tuning log viewers expect.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/engine_values.h"

// "RPM", "Load", "TPS", "MAP", "Speed", "CLT".
QString EngineChannelName(EngineChannel channel);
// "rpm", "%", "%", "kPa", "km/h", "C".
QString EngineChannelUnit(EngineChannel channel);
// A value as the window shows it: rpm and the whole-number channels without
// decimals, load and throttle with one.
QString EngineValueText(EngineChannel channel, double value);
// A value as the files keep it: every digit the adapter gives (rpm comes in
// quarters, load and throttle in 255ths of 100 %) to two decimals, without
// trailing zeros, so nothing recorded is rounded away ("3450.25", "78.43", "100").
QString EngineValueFileText(double value);

// The companion of a data file is the data file's name with ".engine.csv"
// added ("run.qmr" -> "run.qmr.engine.csv"), so two data files never share
// one; the raw file's is "TempRAW.engine.csv" beside "TempRAW.txt".
QString EngineCompanionPath(const QString& dataFilePath);

// The header line, with its CR LF.
QByteArray EngineCompanionHeader();
// One row for the reading line `readingLine` (its time text is the key),
// with its CR LF; empty for values that are all missing.
QByteArray EngineCompanionRow(const QString& readingLine, const EngineValues& engine);
// The whole file for `readingLines` and the values beside each
// (`engine[i]` beside `readingLines[i]`; missing entries are empty). Empty
// when no line has any value: such a recording has no companion.
QByteArray EngineCompanionBytes(const QStringList& readingLines, const QList<EngineValues>& engine);

// The values beside each of `readingLines`, read from a companion's bytes.
// A row whose time text is not the next line's waits for a line with that
// time; rows that find none, rows that are not rows and values that are not
// numbers are missing values, never another line's.
QList<EngineValues> EngineValuesOf(const QByteArray& companion, const QStringList& readingLines);

// The time text of a reading line: up to its first blank.
QString ReadingLineTimeText(const QString& readingLine);
