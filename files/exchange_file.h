#pragma once
// Recordings in the formats that tuners' other tools read: CSV (RFC 4180) for
// spreadsheets and the tab-separated MSL text log that engine-computer log
// viewers open. Both are written from the reading lines of a recording and
// read back into reading lines, so an exported file replots like a data file.
// Bytes in, bytes out; numbers always with a decimal point.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "base/engine_values.h"

enum class ExchangeFormat { Csv, Msl, Txt };

// "csv", "msl", "txt" (any case); nothing for another word.
std::optional<ExchangeFormat> ExchangeFormatNamed(const QString& name);
// The usual extension, without the dot.
QString ExchangeExtension(ExchangeFormat format);

// What an export writes: the recording and the few facts its title carries.
struct ExchangeRecording {
  QStringList lines;  // reading lines: time, three blanks, reading text
  QString comments;   // the user's comments, lines ended by CR LF (or CR)
  qint16 fuelType = 0;
  qint16 loggerModel = 0;
  QDateTime date;
  QString programName;
  // The engine's values beside each line (`engine[i]` beside `lines[i]`), or
  // none. Each channel that has a value in some line gets a column, named and
  // with its unit as engine-tuning log viewers expect (EngineChannelName).
  QList<EngineValues> engine;
};

// One reading line as the exchange formats hold it: the time, the value as a
// number text ("" when the reading is not a number) and the status ("Error",
// "T" for a sensor still warming, other text as it stands, "" for a reading).
struct ExchangeRow {
  QString time;
  QString value;
  QString status;
};
ExchangeRow ExchangeRowFor(const QString& readingLine);

// The reading lines of a log text (each ended by CR LF), the way the replot
// takes them; lines without a time are left out.
QStringList ReadingLinesOfLog(const QString& log);
// The rows a replot of `log` shows: up to the first line without a time, each
// reading written as the replot writes it back.
QStringList ReplotRowsOfLog(const QString& log);

QByteArray CsvBytes(const ExchangeRecording& recording);
QByteArray MslBytes(const ExchangeRecording& recording);
// Any of the three; txt is the export file's format (rows and CR LF).
QByteArray ExchangeBytes(ExchangeFormat format, const ExchangeRecording& recording);

// What reading a CSV or MSL found: the log as the data file's log section
// holds it, the comments from MARK lines, and whether the values are lambda.
struct ExchangeRead {
  QString log;
  QString comments;
  bool lambda = false;
  int rows = 0;
  // The values of the engine columns (RPM, Load, TPS, MAP, Speed, CLT) beside
  // each row, one entry a row; empty when the file has none of them.
  QList<EngineValues> engine;
};

// Reads a CSV (comma or semicolon) or tab-separated MSL with a time column
// and a column named AFR, AFR1, Lambda or Lambda1 (case ignored, a unit in
// brackets after the name allowed). Title lines before the names and a units
// line after them are passed over. Numbers have a decimal point, or a decimal
// comma throughout the time and reading columns. A reading with more than two
// decimals is rounded to two. Nothing when the bytes are no such table or
// its numbers cannot be read for sure; then `refusal` (when given) gets one
// line saying why ("no Time and AFR/Lambda columns found", or the line of
// the file and the number that could not be read). Engine columns come back
// in `engine`; a cell that is no number is a missing value.
std::optional<ExchangeRead> ReadExchangeFile(const QByteArray& bytes, QString* refusal = nullptr);
