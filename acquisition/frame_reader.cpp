#include "acquisition/frame_reader.h"

#include "base/app_state.h"
#include "base/numeric.h"

namespace {
// Gasoline's air/fuel ratio at lambda 1: the RQ-M9 sends lambda, the program shows A/F.
constexpr double kStoichiometricGasoline = 14.7;
const QString kNotReady = QStringLiteral("Not-R");
const QString kTemperature = QStringLiteral("Temp");

QString LambdaAsAirFuel(const QString& text, double fuelFactor) {
  return FormatByPicture(NumericValue(text) * kStoichiometricGasoline * fuelFactor,
                         QStringLiteral("##.00"));
}
}  // namespace

QString FrameDelimiterFor(qint16 loggerModel) {
  return loggerModel == kLoggerRQM9 ? QStringLiteral("\r") : QStringLiteral("\r\n");
}

std::optional<QString> CutFrame(const QString& buffer, const QString& delimiter) {
  if (delimiter.isEmpty()) return std::nullopt;
  const qsizetype first = buffer.indexOf(delimiter);
  if (first < 0) return std::nullopt;
  const qsizetype second = buffer.indexOf(delimiter, first + 1);
  if (second < 0) return std::nullopt;
  const qsizetype start = first + delimiter.size();
  return buffer.mid(start, second - start);
}

FrameReading ConvertFrame(const QString& frame, qint16 loggerModel, double fuelFactor) {
  if (loggerModel != kLoggerRQM9) return {frame, std::nullopt};
  if (!frame.contains(kNotReady)) return {LambdaAsAirFuel(frame, fuelFactor), QString()};

  // A not-ready report. Only one with a TAB carries a status text and a value
  // worth converting; a bare "Not-R" is shown as it stands, which reads as 0.
  FrameReading result;
  QString marker;
  QString valueText = frame;
  const qsizetype tab = frame.indexOf(u'\t');
  if (tab >= 0) {
    result.status = frame.mid(tab + 1);
    if (frame.contains(kTemperature)) marker = QStringLiteral(" T");
    valueText = LambdaAsAirFuel(frame, fuelFactor);
  }
  result.reading = FormatByPicture(NumericValue(valueText), QStringLiteral("##.000")) + marker +
                   QStringLiteral(" Error");
  return result;
}

std::optional<FrameReading> ReadingFromBuffer(const QString& buffer, const QString& delimiter,
                                              qint16 loggerModel, double fuelFactor) {
  const std::optional<QString> frame = CutFrame(buffer, delimiter);
  if (!frame) return std::nullopt;
  return ConvertFrame(*frame, loggerModel, fuelFactor);
}
