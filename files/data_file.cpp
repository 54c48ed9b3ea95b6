#include "files/data_file.h"

#include "base/app_state.h"
#include "base/numeric.h"
#include "base/text_fields.h"

namespace {

const QByteArray kLineEnd("\r\n");

bool EndsWithLineBreak(const QString& text) {
  // A lone CR is a line end for the reader too; a lone LF is not.
  return text.endsWith(u'\r') || text.endsWith(QStringLiteral("\r\n"));
}

// Reads whole lines into `section` up to the marker, as the program always
// has: every line break becomes CR LF, and a last line without the marker
// after it is kept without a break. False when the data had already ended.
bool ReadSection(TextFieldReader& reader, QString& section) {
  QString line;
  for (;;) {
    if (!reader.ReadWholeLine(line)) return false;
    if (reader.AtEnd() && line != kSectionEndMarker) {
      section += line;
      return true;
    }
    if (reader.AtEnd() || line == kSectionEndMarker) return true;
    section += line;
    section += QStringLiteral("\r\n");
  }
}

}  // namespace

QByteArray DataFileBytes(const DataFileContent& content) {
  QByteArray bytes;
  bytes.reserve(content.log.size() + content.comments.size() + 128);
  bytes += kDataFileTag.toLatin1() + kLineEnd;
  bytes += NumberFieldText(content.loggerModel) + kLineEnd;
  bytes += NumberFieldText(content.channelCount) + kLineEnd;
  bytes += QByteArray::number(content.fuelType) + kLineEnd;
  for (int i = 0; i < 4; ++i) bytes += kChannelLabel.toLatin1() + kLineEnd;
  bytes += content.comments.toLatin1();
  if (!EndsWithLineBreak(content.comments)) bytes += kLineEnd;
  bytes += kSectionEndMarker.toLatin1() + kLineEnd;
  bytes += content.log.toLatin1() + kLineEnd;
  bytes += kSectionEndMarker.toLatin1() + kLineEnd;
  return bytes;
}

DataFileRead ReadDataFile(const QByteArray& bytes) {
  DataFileRead read;
  TextFieldReader reader(bytes);
  auto endedEarly = [&read] {
    read.errorNumber = kErrReadPastEnd;
    return read;
  };

  if (reader.AtEnd()) return endedEarly();
  if (reader.ReadTextField() != kDataFileTag) {
    read.badTag = true;
    return read;
  }

  // Both number fields are 16-bit integers; a bigger number is an overflow.
  bool hadData = false;
  bool fits = true;
  const QString modelField = reader.ReadNumberField(&hadData);
  if (!hadData) return endedEarly();
  read.fileLoggerModel = FieldToInt16(modelField, &fits);
  if (!fits) {
    read.errorNumber = kErrOverflow;
    return read;
  }
  const QString channelField = reader.ReadNumberField(&hadData);
  if (!hadData) return endedEarly();
  read.channelCount = FieldToInt16(channelField, &fits);
  if (!fits) {
    read.errorNumber = kErrOverflow;
    return read;
  }
  read.reached = DataFileRead::Reached::ChannelCount;

  // The fuel field's leading number, halves to even; then four labels nobody reads.
  if (reader.AtEnd()) return endedEarly();
  read.fileFuelType = FieldToInt16(reader.ReadTextField(), &fits);
  if (!fits) {
    read.errorNumber = kErrOverflow;
    return read;
  }
  // Only a damaged file holds a fuel the program has no name or scale for; it
  // fails here, before the comments and the log on screen are touched.
  if (read.fileFuelType < 0 || read.fileFuelType >= kFuelCount) {
    read.errorNumber = kErrSubscriptOutOfRange;
    return read;
  }
  for (int i = 0; i < 4; ++i) {
    if (reader.AtEnd()) return endedEarly();
    reader.ReadTextField();
  }

  read.reached = DataFileRead::Reached::Comments;
  if (!ReadSection(reader, read.comments)) return endedEarly();
  read.reached = DataFileRead::Reached::Log;
  if (!ReadSection(reader, read.log)) return endedEarly();
  read.reached = DataFileRead::Reached::Everything;
  return read;
}

int WriteStageFor(const FileResult& failure) {
  return failure.whileOpening ? kStageOpenForWriting : kStageWriting;
}

QString SaveErrorMessage(int errorNumber, int stage) {
  return QStringLiteral("SaveAFFileEr: ") + QStringLiteral(" %1").arg(errorNumber) +
         QStringLiteral("  ") + QStringLiteral(" %1").arg(stage);
}

QString FuelChangeMessage(const QString& fileFuelName, const QString& currentFuelName) {
  return QStringLiteral("This file was set up for ") + fileFuelName +
         QStringLiteral(" but the program is currently set up for ") + currentFuelName +
         QStringLiteral(".  The program will be changed to ") + fileFuelName +
         QStringLiteral(" to match this data file.");
}

QString BadFileMessage(const QString& programKindName) {
  return QStringLiteral("This is not a ") + programKindName +
         QStringLiteral(" file and can not be used.");
}
