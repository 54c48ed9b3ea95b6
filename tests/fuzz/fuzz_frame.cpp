// Any bytes from the line, read as either logger with any fuel: cutting the
// frame and converting it must not crash, and what comes out must hold
// together: a frame never holds its delimiter, an RQ-G7 reading is the frame
// as it stands, and an RQ-M9 reading is a formatted number (with " Error"
// after a not-ready report, whose status is the text after its first TAB).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "acquisition/frame_reader.h"
#include "base/app_state.h"
#include "base/fuel_settings.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the model (low bit) and the fuel (the rest).
  const qint16 model = (data[0] & 1) ? kLoggerRQM9 : kLoggerRQG7;
  const FuelType fuel = static_cast<FuelType>((data[0] >> 1) % kFuelCount);
  const double factor = FuelFactor(fuel);
  const QString buffer = QString::fromLatin1(reinterpret_cast<const char*>(data + 1),
                                             static_cast<qsizetype>(size - 1));
  const QString delimiter = FrameDelimiterFor(model);

  const std::optional<QString> frame = CutFrame(buffer, delimiter);
  const std::optional<FrameReading> reading = ReadingFromBuffer(buffer, delimiter, model, factor);
  Check(frame.has_value() == reading.has_value());
  // The other model's delimiter on the same text must be just as safe.
  (void)ReadingFromBuffer(
      buffer, FrameDelimiterFor(model == kLoggerRQM9 ? kLoggerRQG7 : kLoggerRQM9), model, factor);
  if (!frame) {
    Check(buffer.count(delimiter) < 2);
    return 0;
  }
  Check(!frame->contains(delimiter));
  Check(buffer.contains(delimiter + *frame + delimiter));

  if (model == kLoggerRQG7) {
    Check(reading->reading == *frame);
    Check(!reading->status.has_value());
    return 0;
  }
  const bool notReady = frame->contains(QStringLiteral("Not-R"));
  Check(reading->reading.endsWith(QStringLiteral(" Error")) == notReady);
  if (!notReady) Check(reading->status.has_value() && reading->status->isEmpty());
  const qsizetype tab = frame->indexOf(u'\t');
  if (notReady && tab >= 0) Check(reading->status == frame->mid(tab + 1));
  if (notReady && tab < 0) Check(!reading->status.has_value());
  // The number part holds only what the pictures write. A lambda too big for
  // a double (line noise such as "1D9615") is written as the picture writes
  // infinity; the gauge and the chart read that text as 0.
  const QString number = notReady ? reading->reading.section(u' ', 0, 0) : reading->reading;
  if (number == QStringLiteral("Infinity") || number == QStringLiteral("-Infinity")) return 0;
  for (const QChar c : number) Check(c.isDigit() || c == u'.' || c == u'-');
  Check(number.count(u'.') == 1);
  return 0;
}
