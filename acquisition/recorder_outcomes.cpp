// What a read does when it ends without a frame: the line went away (wait for
// the logger to come back), the patience ran out, or text piled up that holds
// no frame of the chosen model (look for the other model in it).
#include "acquisition/frame_reader.h"
#include "acquisition/port_names.h"
#include "acquisition/reconnect.h"
#include "acquisition/recorder.h"
#include "acquisition/serial_port.h"
#include "base/prompts.h"

namespace {
const QString kNotReceiving = QStringLiteral("Not receiving data.");
const QString kNotInFormat = QStringLiteral("Data is being received, but not in format expected.");
const QString kFormatWarning =
    kNotInFormat + QStringLiteral(
                       "  Click on 'Stop' button to stop this data collection.  Then click on "
                       "Options, then 'A/F Sensor Type' and be sure you've selected the proper "
                       "logger type.");

// A few hundred characters hold dozens of frames of either model: plenty to
// tell one from the other, little to scan on every read.
constexpr qsizetype kRecentTextChars = 320;

qint16 EffectiveModel(qint16 loggerModel) {
  // Any code but the RQ-M9's reads as an RQ-G7.
  return loggerModel == kLoggerRQM9 ? kLoggerRQM9 : kLoggerRQG7;
}
}  // namespace

void Recorder::ConnectReconnect() {
  reconnect_ = new Reconnect(port_, clock_, this);
  connect(reconnect_, &Reconnect::StatusText, this, &Recorder::StatusText);
  connect(reconnect_, &Reconnect::GaveUp, this, &Recorder::EndLostRecording);
}

bool Recorder::WaitingForLogger() const {
  // A Stop or a new Start ends the wait; its timer notices at its next retry.
  return reconnect_->Waiting() && rs_.stopFlag == 0 && lostGeneration_ == generation_;
}

void Recorder::OnLineWentAway() {
  lostGeneration_ = generation_;
  lostDevice_ = port_->DeviceName();
  lostReason_ = port_->ErrorText();
  const quint64 generation = generation_;
  const bool waiting = reconnect_->Begin(
      settings_.comPorts[0], LineSettingsFor(settings_.loggerModel),
      [this, generation] { return rs_.stopFlag == 0 && generation_ == generation; });
  if (!waiting) EndLostRecording();
}

void Recorder::EndLostRecording() {
  // Ends the recording like a read that gets no frame: what was recorded stays.
  rs_.stopFlag = 1;
  prompts_.Message(
      QStringLiteral("The connection to the logger on %1 was lost: %2\r\r"
                     "The recording has been stopped; the readings recorded so far are kept.  "
                     "Check the logger and its cable, then click Start again.")
          .arg(PortText(lostDevice_), lostReason_),
      PromptButtons::Ok, PromptIcon::Warning);
  emit LineLost();
}

std::optional<ModelGuess> Recorder::OtherModelInBuffer() const {
  std::optional<ModelGuess> guess = ModelFittingText(rs_.receiveBuffer);
  if (guess && guess->loggerModel == EffectiveModel(settings_.loggerModel)) return std::nullopt;
  return guess;
}

void Recorder::OnNoFrameInPatience() {
  // A slow logger of the other model brings far fewer than the warning's
  // 5000 characters in a read's patience (about 70 a second at 12 frames).
  const std::optional<ModelGuess> guess =
      rs_.receiveBuffer.size() < kFormatWarningChars ? OtherModelInBuffer() : std::nullopt;
  if (!guess) {
    prompts_.Message(kNotReceiving);
  } else {
    OfferModelSwitch(kNotReceiving, *guess);
  }
  emit GaveUp();
}

void Recorder::OnTextWithoutFrames() {
  if (const std::optional<ModelGuess> guess = OtherModelInBuffer()) {
    OfferModelSwitch(kNotInFormat, *guess);
  } else {
    prompts_.Message(kFormatWarning);
  }
  rs_.formatWarningShown = 1;
  rs_.receiveBuffer.clear();
}

void Recorder::KeepRecentText(const QString& received) {
  if (otherModelAsked_ || EffectiveModel(settings_.loggerModel) != kLoggerRQM9) {
    recentText_.clear();
    return;
  }
  recentText_ += received;
  if (recentText_.size() > kRecentTextChars)
    recentText_.remove(0, recentText_.size() - kRecentTextChars);
}

void Recorder::OnFrameMaybeOfOtherModel() {
  // Without an LF the text is the RQ-M9's own, and nothing needs a closer look.
  if (otherModelAsked_ || !recentText_.contains(u'\n')) return;
  const std::optional<ModelGuess> guess = ModelFittingText(recentText_);
  if (!guess || guess->loggerModel == EffectiveModel(settings_.loggerModel)) return;
  otherModelAsked_ = true;
  recentText_.clear();
  // The frame just cut is a piece of the other model's line, whatever the answer.
  readFoundOtherModel_ = true;
  OfferModelSwitch(kNotInFormat, *guess);
}

void Recorder::OfferModelSwitch(const QString& lead, const ModelGuess& guess) {
  if (switchWithoutAsking_) {
    readFoundOtherModel_ = true;
    emit ModelSwitchAsked(guess.loggerModel);
    return;
  }
  if (prompts_.Message(ModelSwitchQuestion(lead, guess), PromptButtons::YesNo,
                       PromptIcon::Question) == PromptAnswer::Yes)
    emit ModelSwitchAsked(guess.loggerModel);
}
