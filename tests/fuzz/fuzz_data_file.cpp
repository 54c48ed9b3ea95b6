// Any bytes as a data file: reading must not crash, the fields must be filled
// only as far as the reading got, and a file that read well must write back to
// one that reads to the same recording.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/file_io.h"
#include "files/data_file.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const DataFileRead first = ReadDataFile(bytes);
  using Reached = DataFileRead::Reached;
  if (first.badTag) Check(first.reached == Reached::Nothing && first.errorNumber == 0);
  if (first.reached < Reached::Comments) Check(first.comments.isEmpty());
  if (first.reached < Reached::Log) Check(first.log.isEmpty());
  // A fuel without a name fails where it is read, before either section.
  if (first.errorNumber == kErrSubscriptOutOfRange) Check(first.reached == Reached::ChannelCount);
  // The reader hands every break of a section over as CR LF, so no lone CR remains.
  Check(!QString(first.log).remove(QStringLiteral("\r\n")).contains(u'\r'));
  Check(!QString(first.comments).remove(QStringLiteral("\r\n")).contains(u'\r'));
  if (!first.ok()) {
    Check(first.badTag || first.errorNumber == kErrReadPastEnd ||
          first.errorNumber == kErrOverflow || first.errorNumber == kErrSubscriptOutOfRange);
    return 0;
  }
  Check(first.reached == Reached::Everything);
  Check(first.fileFuelType >= 0 && first.fileFuelType <= 5);

  DataFileContent content;
  content.loggerModel = first.fileLoggerModel;
  content.channelCount = first.channelCount;
  content.fuelType = first.fileFuelType;
  content.comments = first.comments;
  content.log = first.log;
  const DataFileRead second = ReadDataFile(DataFileBytes(content));
  Check(second.ok());
  Check(second.fileLoggerModel == first.fileLoggerModel);
  Check(second.channelCount == first.channelCount);
  Check(second.fileFuelType == first.fileFuelType);
  // Empty comments are written as one empty line; every log gains the line
  // break the writer puts after the log's own last one.
  Check(second.comments == (first.comments.isEmpty() ? QStringLiteral("\r\n") : first.comments));
  Check(second.log == first.log + QStringLiteral("\r\n"));
  return 0;
}
