#include "acquisition/headless_recording.h"

#include <QTimer>

#include "acquisition/reconnect.h"
#include "acquisition/serial_port.h"
#include "app/file_io.h"
#include "app/paths.h"
#include "app/prompts.h"
#include "app/settings_file.h"
#include "display/fuel_settings.h"
#include "files/data_file.h"

namespace {
constexpr int kTickMilliseconds = 100;
const QString kSettingsFragment = QStringLiteral("\\AFConfig.qmr");
const QString kRawFileFragment = QStringLiteral("\\TCFiles\\TempRAW.txt");
}  // namespace

HeadlessRecording::HeadlessRecording(HeadlessOptions options, SerialPort* port, Prompts& prompts,
                                     Clock& clock, QTextStream& out, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      port_(port),
      prompts_(prompts),
      recorder_(st_, port, prompts, clock),
      out_(out) {
  connect(&recorder_, &Recorder::LineLogged, this, [this](const QString& line) { OnLine(line); });
  // A logger in a car is lost for a moment as often as a window's is. With no
  // label to show it, the loss and the return are one line each on standard
  // error; a wait of 0 leaves the exit code as the only word of a lost line.
  recorder_.reconnect().SetPatienceSeconds(options_.reconnectSeconds);
  connect(&recorder_.reconnect(), &Reconnect::StatusText, this, [this](const QString& text) {
    if (!text.isEmpty()) prompts_.Message(text, PromptButtons::Ok, PromptIcon::Information);
  });
}

void HeadlessRecording::Start() {
  // The settings as the window would start with them; the options are for
  // this run only and are never written back.
  QByteArray bytes;
  if (ReadWholeFile(JoinPath(options_.settingsFolder, kSettingsFragment), bytes).ok())
    ReadSettingsText(bytes, st_);
  if (options_.portNumber) st_.comPorts[0] = *options_.portNumber;
  if (options_.loggerModel) st_.loggerModel = *options_.loggerModel;
  st_.fuelType = KnownFuel(options_.fuelType.value_or(kFuelGasoline));
  FillFuelTable(st_.fuelFactors, st_.fuelNames);
  st_.channelCount = kAFChannelCount;

  RecordingState& rs = recorder_.state();
  if (st_.recordToFile == 1) recorder_.OpenRawFile(JoinPath(options_.workFolder, kRawFileFragment));
  recorder_.BeginRecording();
  {
    const Recorder::PassMark mark(recorder_);
    rs.stopFlag = 1;
    if (!recorder_.StartComm()) {
      recorder_.CloseRawFile();
      finished_ = true;
      QTimer::singleShot(0, this, [this] { emit Finished(kExitPortNotOpened); });
      return;
    }
    rs.stopFlag = 0;
    // The first frame only starts the clock, as it starts the window's chart.
    recorder_.ReadComm();
  }
  if (rs.stopFlag == 1 && !stopAsked_) return Finish(kExitLoggerLost);

  tick_ = new QTimer(this);
  connect(tick_, &QTimer::timeout, this, &HeadlessRecording::Tick);
  tick_->start(kTickMilliseconds);
  if (options_.seconds > 0)
    QTimer::singleShot(static_cast<int>(options_.seconds * 1000), this, &HeadlessRecording::Stop);
}

void HeadlessRecording::Stop() {
  stopAsked_ = true;
  // A read under way finishes first and its line is kept.
  if (!recorder_.PassRunning()) Finish(kExitRecorded);
}

void HeadlessRecording::Tick() {
  if (finished_ || recorder_.PassRunning()) return;
  if (stopAsked_) return Finish(kExitRecorded);
  RecordingState& rs = recorder_.state();
  // The wait for a lost logger gave up between two passes.
  if (rs.stopFlag == 1) return Finish(kExitLoggerLost);
  {
    const Recorder::PassMark mark(recorder_);
    if (rs.recordingActive == 0)
      recorder_.SetTimeZero(recorder_.LiveClock());
    else
      recorder_.ReadAndLogReading();
  }
  if (stopAsked_) return Finish(kExitRecorded);
  // The read gave up or the line went away; its message is on standard error.
  if (rs.stopFlag == 1) Finish(kExitLoggerLost);
}

void HeadlessRecording::OnLine(const QString& line) {
  log_ += line + recorder_.state().frameDelimiter;
  out_ << line << Qt::endl;
}

void HeadlessRecording::Finish(int exitCode) {
  if (finished_) return;
  finished_ = true;
  if (tick_) tick_->stop();
  recorder_.state().stopFlag = 1;
  recorder_.CloseRawFile();
  if (port_) port_->Close();

  if (!options_.saveFile.isEmpty()) {
    DataFileContent content;
    content.loggerModel = st_.loggerModel;
    content.channelCount = st_.channelCount;
    content.fuelType = st_.fuelType;
    content.log = log_;
    const FileResult written = SaveWholeFile(options_.saveFile, DataFileBytes(content));
    if (!written.ok()) {
      prompts_.Message(QStringLiteral("The recording could not be saved to %1: %2")
                           .arg(options_.saveFile, written.reason));
      exitCode = kExitCannotSave;
    }
  }
  emit Finished(exitCode);
}
