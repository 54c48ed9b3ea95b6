#include "files/exchange_file.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "base/app_state.h"
#include "base/engine_file.h"
#include "base/fuel_settings.h"
#include "base/numeric.h"
#include "base/reading_line.h"
#include "files/export_file.h"

namespace {

const QByteArray kLineEnd("\r\n");
const QString kError = QStringLiteral("Error");
const QString kWarmingUp = QStringLiteral("T");
// The texts an error reading comes back as: the logger's own form for a
// not-ready frame whose value was not kept.
const QString kErrorReading = QStringLiteral(".000 Error");
const QString kWarmingUpReading = QStringLiteral(".000 T Error");
const QString kMark = QStringLiteral("MARK");
const QString kNoColumns = QStringLiteral("no Time and AFR/Lambda columns found");
// The finer of the two loggers' precisions.
constexpr int kImportedDecimals = 2;

bool IsLambda(qint16 fuelType) { return fuelType == kFuelLambda; }
QString ValueName(qint16 fuelType) {
  return IsLambda(fuelType) ? QStringLiteral("Lambda") : QStringLiteral("AFR");
}

// Other tools read ".8" unevenly; the digits stay as shown, with the zero.
QString WithLeadingZero(const QString& number) {
  if (number.startsWith(u'.')) return u'0' + number;
  if (number.startsWith(QStringLiteral("-.")) || number.startsWith(QStringLiteral("+.")))
    return number.left(1) + u'0' + number.mid(1);
  return number;
}

QString CsvField(const QString& text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') &&
      !text.contains(u'\n'))
    return text;
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// MSL fields are whole tab-separated fields; a TAB or line break inside one
// would shift the columns, so each becomes a blank. A field that begins with
// a quote is quoted as in a CSV, so the quote is read back as text.
QString OneField(QString text) {
  for (QChar& c : text)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return text;
}
QString MslField(QString text) {
  text = OneField(text);
  if (!text.startsWith(u'"')) return text;
  return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QStringList CommentLines(const QString& comments) {
  QString text = comments;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  // The comments end with a line break; what follows it is no line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// RFC 4180 records with `delimiter`, handed to `take` one at a time with the
// line of the file each begins on (the first is 1), until `take` says stop:
// quoted fields may hold the delimiter, doubled quotes and line breaks. CR LF,
// LF or a lone CR ends a record. One record at a time, so a log of hundreds of
// thousands of rows is never held a second time as fields.
void ForEachRecord(const QString& text, QChar delimiter,
                   const std::function<bool(const QStringList&, int)>& take) {
  QStringList record;
  QString field;
  bool quoted = false;
  bool fieldStarted = false;
  bool goOn = true;
  int line = 1;  // where text[i] stands
  int recordLine = 1;
  auto endField = [&] {
    record.append(field);
    field.clear();
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    goOn = take(record, recordLine);
    record.clear();
  };
  // The CR of a CR LF is no line break of its own.
  auto endsLine = [&](qsizetype i) {
    return text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'));
  };
  for (qsizetype i = 0; i < text.size() && goOn; ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c != u'"') {
        field += c;
        if (endsLine(i)) ++line;
      } else if (i + 1 < text.size() && text[i + 1] == u'"') {
        field += c;
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == u'"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
    } else if (c == delimiter) {
      endField();
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endRecord();
      recordLine = ++line;
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (goOn && (fieldStarted || !field.isEmpty() || !record.isEmpty())) endRecord();
}

// A column name without its unit in brackets, lower case: "Time (s)" is "time".
QString BareName(const QString& name) {
  QString bare = name.trimmed().toLower();
  const qsizetype bracket = bare.indexOf(QRegularExpression(QStringLiteral("[\\(\\[]")));
  if (bracket > 0) bare = bare.left(bracket).trimmed();
  return bare;
}

struct Columns {
  int time = -1;
  int value = -1;
  int status = -1;
  bool lambda = false;
  // The column of each engine channel, -1 where there is none.
  std::array<int, kEngineChannelCount> engine{-1, -1, -1, -1, -1, -1};
  bool HasEngine() const {
    for (const int column : engine)
      if (column >= 0) return true;
    return false;
  }
};

// The channels that have a value in some line: the columns an export adds.
QList<EngineChannel> ChannelsWithValues(const QList<EngineValues>& engine) {
  QList<EngineChannel> channels;
  for (const EngineChannel channel : kEngineChannels)
    for (const EngineValues& values : engine)
      if (values[channel]) {
        channels += channel;
        break;
      }
  return channels;
}

QString EngineCell(const QList<EngineValues>& engine, qsizetype line, EngineChannel channel) {
  const std::optional<double> value = engine.value(line)[channel];
  return value ? EngineValueFileText(*value) : QString();
}

std::optional<Columns> ColumnsOf(const QStringList& names) {
  Columns columns;
  int valueRank = 99;
  static const QStringList kValueNames = {QStringLiteral("afr"), QStringLiteral("afr1"),
                                          QStringLiteral("lambda"), QStringLiteral("lambda1")};
  for (int i = 0; i < names.size(); ++i) {
    const QString bare = BareName(names[i]);
    if (columns.time < 0 && (bare == QStringLiteral("time") || bare == QStringLiteral("seconds")))
      columns.time = i;
    else if (columns.status < 0 && bare == QStringLiteral("status"))
      columns.status = i;
    else if (const auto channel = std::find_if(
                 kEngineChannels.begin(), kEngineChannels.end(),
                 [&](EngineChannel c) { return EngineChannelName(c).toLower() == bare; });
             channel != kEngineChannels.end() && columns.engine[int(*channel)] < 0)
      columns.engine[int(*channel)] = i;
    else if (const int rank = static_cast<int>(kValueNames.indexOf(bare));
             rank >= 0 && rank < valueRank) {
      valueRank = rank;
      columns.value = i;
    }
  }
  if (columns.time < 0 || columns.value < 0) return std::nullopt;
  columns.lambda = valueRank >= 2;
  return columns;
}

// "inf" and "nan" are numbers to QLocale but no time or reading of a logger.
// A comma is never a thousands separator here: "0,100" is no 100.
bool IsNumber(const QString& text, double* value = nullptr) {
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double number = c.toDouble(text.trimmed(), &ok);
  if (value) *value = number;
  return ok && std::isfinite(number);
}

// The number text of a field in a file whose decimal mark is `mark`: a comma
// becomes a point. A field that is no number either way stays as it is.
QString NumberText(const QString& field, QChar mark) {
  if (mark != u',' || !field.contains(u',')) return field;
  QString number = field;
  number.replace(u',', u'.');
  return IsNumber(number) ? number : field;
}

// A reading line is one line: a quoted field's line breaks and TABs become blanks.
QString OneLine(QString text) {
  for (QChar& c : text)
    if (c < u' ') c = u' ';
  return text.trimmed();
}

QString ReadingTextFor(const QString& value, const QString& status) {
  const QString number = OneLine(value);
  if (!number.isEmpty()) {
    double v = 0;
    if (!IsNumber(number, &v)) return number;
    // The loggers write one or two decimals; more only make a log look finer
    // than any reading was, and fewer would turn a lambda trace into steps.
    if (IsPlainNumber(number) && DecimalPlaces(number) <= kImportedDecimals) return number;
    return FormatByPicture(v, QStringLiteral("#0.00"));
  }
  const QString state = OneLine(status);
  if (state.compare(kError, Qt::CaseInsensitive) == 0) return kErrorReading;
  if (state == kWarmingUp) return kWarmingUpReading;
  return state;
}

bool IsMark(const QStringList& fields) { return fields.value(0).trimmed().startsWith(kMark); }

// Spreadsheets set to German write "14,7", with `;` or a TAB between the
// columns. A comma in a number of the time or reading column makes it the
// decimal mark of the whole file, but only where no number of those columns
// has a point or a second comma: such a file could as well be writing
// thousands, and a reading a thousand times too large is worse than a
// refusal. Numbers before the first comma or point are whole and read alike
// either way, so the mark can be settled as the rows come.
class DecimalMark {
 public:
  // One text of the time or reading column on `line`; false, with `refusal`
  // saying why, when the file cannot be read safely.
  bool See(const QString& text, int line, QString* refusal) {
    const QString where = QStringLiteral("line %1: \"%2\" ").arg(line).arg(text);
    if (text.contains(u',')) {
      // Text with a comma that is no number without it (a note) is no number at all.
      if (!IsNumber(QString(text).remove(u','))) return true;
      if (text.contains(u'.'))
        return Refuse(where + QStringLiteral("has a comma and a point"), refusal);
      if (text.count(u',') > 1)
        return Refuse(where + QStringLiteral("has more than one comma"), refusal);
      if (pointLine_ > 0)
        return Refuse(
            where + QStringLiteral("has a decimal comma, line %1 a decimal point").arg(pointLine_),
            refusal);
      if (commaLine_ == 0) commaLine_ = line;
    } else if (text.contains(u'.') && IsNumber(text)) {
      if (commaLine_ > 0)
        return Refuse(
            where + QStringLiteral("has a decimal point, line %1 a decimal comma").arg(commaLine_),
            refusal);
      if (pointLine_ == 0) pointLine_ = line;
    }
    return true;
  }
  QChar Mark() const { return commaLine_ > 0 ? QChar(u',') : QChar(u'.'); }

 private:
  static bool Refuse(const QString& why, QString* refusal) {
    *refusal = why;
    return false;
  }
  int commaLine_ = 0;
  int pointLine_ = 0;
};

// Nothing with an empty `refusal` when the records are no table of readings;
// nothing with the reason when they are one that cannot be read safely.
std::optional<ExchangeRead> ReadTable(const QString& text, QChar delimiter, QString* refusal) {
  std::optional<Columns> columns;
  DecimalMark mark;
  bool refused = false;
  ExchangeRead read;
  ForEachRecord(text, delimiter, [&](const QStringList& fields, int line) {
    if (!columns) {
      columns = ColumnsOf(fields);
      if (columns) read.lambda = columns->lambda;
      return true;
    }
    const QString first = fields.value(0);
    if (IsMark(fields)) {
      // "MARK 000 - text": the text is the comment line, empty ones included.
      QString text = first.mid(first.indexOf(kMark) + kMark.size());
      const qsizetype dash = text.indexOf(QStringLiteral(" - "));
      text = dash >= 0 ? text.mid(dash + 3) : text.trimmed();
      read.comments += text + QStringLiteral("\r\n");
      return true;
    }
    for (const int column : {columns->time, columns->value}) {
      if (!mark.See(fields.value(column).trimmed(), line, refusal)) {
        refused = true;
        return false;
      }
    }
    double time = 0;
    // A units line, a blank line, or a line of another tool's own: no row.
    if (!IsNumber(NumberText(fields.value(columns->time), mark.Mark()), &time)) return true;
    const QString reading =
        ReadingTextFor(NumberText(fields.value(columns->value), mark.Mark()),
                       columns->status >= 0 ? fields.value(columns->status) : QString());
    read.log += ReadingLineText(ElapsedTimeText(time), reading) + QStringLiteral("\r\n");
    ++read.rows;
    if (columns->HasEngine()) {
      EngineValues values;
      for (const EngineChannel channel : kEngineChannels) {
        const int column = columns->engine[int(channel)];
        double value = 0;
        if (column >= 0 && IsNumber(NumberText(fields.value(column), mark.Mark()), &value))
          values[channel] = value;
      }
      read.engine += values;
    }
    return true;
  });
  if (!columns || refused) return std::nullopt;
  return read;
}

}  // namespace

std::optional<ExchangeFormat> ExchangeFormatNamed(const QString& name) {
  const QString lower = name.toLower();
  if (lower == QStringLiteral("csv")) return ExchangeFormat::Csv;
  if (lower == QStringLiteral("msl")) return ExchangeFormat::Msl;
  if (lower == QStringLiteral("txt")) return ExchangeFormat::Txt;
  return std::nullopt;
}

QString ExchangeExtension(ExchangeFormat format) {
  switch (format) {
    case ExchangeFormat::Csv:
      return QStringLiteral("csv");
    case ExchangeFormat::Msl:
      return QStringLiteral("msl");
    case ExchangeFormat::Txt:
      break;
  }
  return QStringLiteral("txt");
}

ExchangeRow ExchangeRowFor(const QString& readingLine) {
  const ReplotLine parsed = ParseReplotLine(readingLine);
  ExchangeRow row;
  row.time = QString::number(parsed.time, 'f', 1);
  const QString& reading = parsed.readingText;
  if (IsPlainNumber(reading)) {
    row.value = WithLeadingZero(reading);
  } else if (!reading.isEmpty()) {
    const QStringList words = reading.split(u' ', Qt::SkipEmptyParts);
    if (words.contains(kWarmingUp))
      row.status = kWarmingUp;
    else if (words.contains(kError))
      row.status = kError;
    else
      row.status = reading;
  }
  return row;
}

QStringList ReadingLinesOfLog(const QString& log) {
  QStringList lines;
  for (const QString& line : ReplotLines(log))
    if (ParseReplotLine(line).hasPair) lines.append(line);
  return lines;
}

QStringList ReplotRowsOfLog(const QString& log) {
  QStringList rows;
  for (const QString& line : ReplotLines(log)) {
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) break;
    rows.append(
        ReadingLineText(ElapsedTimeText(parsed.time), ReplotReadingText(parsed.readingText)));
  }
  return rows;
}

QByteArray CsvBytes(const ExchangeRecording& recording) {
  const QList<EngineChannel> channels = ChannelsWithValues(recording.engine);
  QByteArray bytes;
  bytes += "Time (s)," + ValueName(recording.fuelType).toLatin1() + ",Status";
  for (const EngineChannel channel : channels)
    bytes += (u',' + EngineChannelName(channel) + QStringLiteral(" (") +
              EngineChannelUnit(channel) + u')')
                 .toLatin1();
  bytes += kLineEnd;
  for (qsizetype i = 0; i < recording.lines.size(); ++i) {
    const ExchangeRow row = ExchangeRowFor(recording.lines[i]);
    QString text = row.time + u',' + row.value + u',' + CsvField(row.status);
    for (const EngineChannel channel : channels)
      text += u',' + EngineCell(recording.engine, i, channel);
    bytes += text.toLatin1() + kLineEnd;
  }
  return bytes;
}

QByteArray MslBytes(const ExchangeRecording& recording) {
  const QString title = recording.programName + QStringLiteral(": ") +
                        LoggerModelName(recording.loggerModel) + QStringLiteral(" logger, ") +
                        FuelName(recording.fuelType) + QStringLiteral(", ") +
                        recording.date.toString(Qt::ISODate);
  QByteArray bytes;
  bytes += '"' + MslField(title).remove(u'"').toLatin1() + '"' + kLineEnd;
  const QString name = ValueName(recording.fuelType);
  const QList<EngineChannel> channels = ChannelsWithValues(recording.engine);
  QByteArray names = "Time\t" + name.toLatin1() + "\tStatus";
  QByteArray units =
      "s\t" + (IsLambda(recording.fuelType) ? QByteArray("lambda") : QByteArray("AFR")) + "\t";
  for (const EngineChannel channel : channels) {
    names += '\t' + EngineChannelName(channel).toLatin1();
    units += '\t' + EngineChannelUnit(channel).toLatin1();
  }
  bytes += names + kLineEnd;
  bytes += units + kLineEnd;
  // The comments belong to the whole recording, so they stand at its start.
  int mark = 0;
  for (const QString& line : CommentLines(recording.comments))
    bytes += QStringLiteral("MARK %1 - ").arg(mark++, 3, 10, QLatin1Char('0')).toLatin1() +
             OneField(line).toLatin1() + kLineEnd;
  for (qsizetype i = 0; i < recording.lines.size(); ++i) {
    const ExchangeRow row = ExchangeRowFor(recording.lines[i]);
    QString text = row.time + u'\t' + row.value + u'\t' + MslField(row.status);
    for (const EngineChannel channel : channels)
      text += u'\t' + EngineCell(recording.engine, i, channel);
    bytes += text.toLatin1() + kLineEnd;
  }
  return bytes;
}

QByteArray ExchangeBytes(ExchangeFormat format, const ExchangeRecording& recording) {
  switch (format) {
    case ExchangeFormat::Csv:
      return CsvBytes(recording);
    case ExchangeFormat::Msl:
      return MslBytes(recording);
    case ExchangeFormat::Txt:
      break;
  }
  return ExportFileBytes(recording.lines);
}

std::optional<ExchangeRead> ReadExchangeFile(const QByteArray& bytes, QString* refusal) {
  QByteArray body = bytes;
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
  const QString text = QString::fromLatin1(body);
  // A tab-separated log names its columns with tabs; a CSV with commas, or
  // with semicolons where the comma is the decimal mark.
  QString why;
  for (const QChar delimiter : {QChar(u'\t'), QChar(u','), QChar(u';')}) {
    if (std::optional<ExchangeRead> read = ReadTable(text, delimiter, &why)) return read;
    if (!why.isEmpty()) break;
  }
  if (refusal) *refusal = why.isEmpty() ? kNoColumns : why;
  return std::nullopt;
}
