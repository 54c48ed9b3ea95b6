#include "acquisition/model_finder.h"

#include <QRegularExpression>
#include <QStringList>

#include "acquisition/frame_reader.h"
#include "acquisition/port_names.h"
#include "base/app_state.h"
#include "base/fuel_settings.h"

namespace {
// Two frames are the least that tell a pattern from a chance match.
constexpr qsizetype kFramesNeeded = 2;

// The whole frames of `text` cut by `delimiter`: the piece before the first
// delimiter began before the read listened and the piece after the last is
// still arriving, so neither counts.
QStringList WholeFrames(const QString& text, const QString& delimiter) {
  QStringList pieces = text.split(delimiter);
  if (pieces.size() < 3) return {};
  pieces.removeFirst();
  pieces.removeLast();
  return pieces;
}

bool AllFramesMatch(const QStringList& frames, const QRegularExpression& shape) {
  if (frames.size() < kFramesNeeded) return false;
  for (const QString& frame : frames)
    if (!shape.match(frame).hasMatch()) return false;
  return true;
}

bool FitsRQG7(const QString& text) {
  // A/F from about 6 to 25, "14.7" or "12.85".
  static const QRegularExpression shape(QStringLiteral("^ *\\d{1,2}(\\.\\d{1,2})? *$"));
  return AllFramesMatch(WholeFrames(text, FrameDelimiterFor(kLoggerRQG7)), shape);
}

bool FitsRQM9(const QString& text) {
  // A lone CR ends its frames, so an LF anywhere means the other model.
  if (text.contains(u'\n')) return false;
  static const QRegularExpression shape(QStringLiteral("^(\\d\\.\\d{3}(\\t.*)?|.*Not-R.*)$"));
  return AllFramesMatch(WholeFrames(text, FrameDelimiterFor(kLoggerRQM9)), shape);
}

ModelGuess GuessFor(qint16 model) {
  return {model, ParseLineSettings(LineSettingsFor(model)).baud};
}
}  // namespace

std::optional<ModelGuess> ModelFittingText(const QString& text) {
  if (FitsRQG7(text)) return GuessFor(kLoggerRQG7);
  if (FitsRQM9(text)) return GuessFor(kLoggerRQM9);
  return std::nullopt;
}

QString ModelSwitchQuestion(const QString& lead, const ModelGuess& guess) {
  const QString name = LoggerModelName(guess.loggerModel);
  return lead + QStringLiteral(
                    "\r\rThe data looks like that of an %1 logger at %2 baud.  Switch "
                    "to %1 (Options, 'A/F Sensor Type') and start the recording again?")
                    .arg(name)
                    .arg(guess.baud);
}
