#pragma once
// The program's own data file: a recording's settings, the user's comments and
// the whole recording log, as 8-bit text lines.
//
//   QMR-AF-UEGO*1.10      tag, compared exactly (case included)
//    0                    logger model, a number field (read, never applied)
//    1                    channel count, a number field
//   2                     fuel type, its digits alone
//   A/F1  (four times)    channel labels
//   ...comments...        whole lines up to the first "-9999"
//   -9999
//   ...recording log...   whole lines up to the next "-9999"
//   -9999
//
// Every line the program writes as a whole ends with CR LF; inside the two
// sections the breaks are the texts' own (an RQ-M9 log has lone CRs). Reading
// turns every break of the two sections into CR LF.

#include <QByteArray>
#include <QString>

#include "base/file_io.h"

inline const QString kDataFileTag =
    QStringLiteral("QMR-") + QStringLiteral("AF-UEGO") + QStringLiteral("*1.10");
inline const QString kSectionEndMarker = QStringLiteral("-9999");
inline const QString kChannelLabel = QStringLiteral("A/F1");

// Stages of LoadSaveAFFile, shown in its failure message.
constexpr int kStageFileHandle = 33;
constexpr int kStageOpenForWriting = 34;
constexpr int kStageWriting = 35;
constexpr int kStageReading = 36;

// Error numbers the reader adds to those of base/file_io.h.
constexpr int kErrOverflow = 6;
constexpr int kErrSubscriptOutOfRange = 9;

// What a recording puts into its data file.
struct DataFileContent {
  qint16 loggerModel = 0;
  qint16 channelCount = 1;
  qint16 fuelType = 0;
  QString comments;
  QString log;  // the RecordingLog text, each line followed by its own break
};

// The file's bytes for `content`. The comments get a closing CR LF only when
// they do not already end with a line break, so a file that is opened and
// saved again is the same file (and empty comments still give one empty line).
QByteArray DataFileBytes(const DataFileContent& content);

// What reading a data file found. The fields are filled as far as the reading
// got; `reached` says how far, so the caller can keep what was read before a
// failure, as the program always has.
struct DataFileRead {
  enum class Reached {
    Nothing,       // the tag was missing or wrong, or the file ended at once
    ChannelCount,  // channelCount was read
    Comments,      // the comments section was begun (comments cleared and filling)
    Log,           // the log section was begun (log cleared and filling)
    Everything,    // both sections read
  };
  bool badTag = false;  // the first field is not exactly kDataFileTag
  int errorNumber = 0;  // 0, or the failure's number (62 ended early, 6 overflow, 9 bad fuel)
  Reached reached = Reached::Nothing;
  qint16 fileLoggerModel = 0;
  qint16 channelCount = 0;
  qint16 fileFuelType = 0;
  QString comments;
  QString log;
  bool ok() const { return !badTag && errorNumber == 0; }
};

// Reads `bytes` as a data file. A fuel type outside 0..5 is a failure with
// number 9 where the fuel field is read, so only the channel count before it
// has been taken.
DataFileRead ReadDataFile(const QByteArray& bytes);

// The data file's stage for a failed write: opening the file for writing, or
// writing its lines (putting the new file in place included).
int WriteStageFor(const FileResult& failure);

// "SaveAFFileEr: " + " 62" + two blanks + " 36".
QString SaveErrorMessage(int errorNumber, int stage);

// The message for a file recorded with another fuel; the names are fuelNames entries.
QString FuelChangeMessage(const QString& fileFuelName, const QString& currentFuelName);

// The message for a first line that is not the tag.
QString BadFileMessage(const QString& programKindName);
