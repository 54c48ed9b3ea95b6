// Any bytes as a CSV or MSL log: reading must not crash, every row it makes
// must be a reading line the replot takes, and what it read must come back
// unchanged once written as MSL and read again (after the first reading has
// put the rows in the program's own form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/reading_line.h"
#include "files/exchange_file.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}

std::optional<ExchangeRead> Again(const ExchangeRead& read) {
  ExchangeRecording recording;
  recording.lines = ReadingLinesOfLog(read.log);
  recording.comments = read.comments;
  recording.fuelType = read.lambda ? 5 : 0;
  return ReadExchangeFile(MslBytes(recording));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<ExchangeRead> first = ReadExchangeFile(bytes);
  if (!first) return 0;
  Check(first->log.isEmpty() || first->log.endsWith(QStringLiteral("\r\n")));
  Check(ReplotLines(first->log).size() == first->rows);
  for (const QString& line : ReplotLines(first->log)) Check(ParseReplotLine(line).hasPair);

  const std::optional<ExchangeRead> second = Again(*first);
  Check(second.has_value());
  const std::optional<ExchangeRead> third = Again(*second);
  Check(third.has_value());
  Check(third->rows == second->rows);
  Check(third->lambda == second->lambda);
  Check(third->log == second->log);
  Check(third->comments == second->comments);
  return 0;
}
