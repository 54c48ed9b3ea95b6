#include "app/headless_recording.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <cerrno>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "acquisition/obd_adapter.h"
#include "acquisition/port_names.h"
#include "acquisition/reconnect.h"
#include "acquisition/serial_port.h"
#include "base/clock.h"
#include "base/engine_file.h"
#include "base/file_io.h"
#include "base/fuel_settings.h"
#include "base/paths.h"
#include "base/program_folders.h"
#include "base/prompts.h"
#include "base/settings_file.h"
#include "files/data_file.h"
#include "files/engine_beside.h"

QString SavePlaceProblem(const QString& path) {
  const QFileInfo file(path);
  if (file.isDir()) return QStringLiteral("it is a folder");
  if (file.exists()) {
#ifdef Q_OS_UNIX
    // The save writes an existing file in place where its folder takes no new
    // file, so the file's own access decides.
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0) return qt_error_string(errno);
#endif
    return QString();
  }
  // A new file: the folder must take one. A file made and dropped at once
  // answers for every reason at the same time (no folder, no right, a
  // read-only disk).
  const QDir folder = file.absoluteDir();
  if (!folder.exists()) return qt_error_string(ENOENT);
  QTemporaryFile probe(folder.filePath(QStringLiteral(".AFDataLogger-XXXXXX")));
  if (!probe.open()) return probe.errorString();
  return QString();
}

QString FallbackSavePath(const QString& folder, const QString& wanted, const QDateTime& now) {
  QString base = QFileInfo(wanted).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("recording");
  const QString stamped = base + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QDir dir(folder);
  QString path = dir.filePath(stamped + QStringLiteral(".qmr"));
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = dir.filePath(QStringLiteral("%1-%2.qmr").arg(stamped).arg(n));
  return path;
}

HeadlessRecording::HeadlessRecording(HeadlessOptions options, SerialPort* port, Prompts& prompts,
                                     Clock& clock, QTextStream& out, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      port_(port),
      prompts_(prompts),
      clock_(clock),
      recorder_(st_, port, prompts, clock, options_.workFolder),
      out_(out) {
  connect(&recorder_, &Recorder::LineLogged, this,
          [this](const QString& line, double, const QString&, const EngineValues& engine) {
            engineRows_ += EngineCompanionRow(line, engine);
            OnLine(line);
          });
  recorder_.SetEngineSource(options_.engineSource.value_or(EngineSource{}));
  if (ObdAdapter* adapter = recorder_.EngineAdapter())
    connect(adapter, &ObdAdapter::StateChanged, this,
            [this, adapter](ObdAdapter::State state) { TellEngineState(*adapter, state); });
  // Nobody is there to answer the switch question: the text on the line tells
  // the model better than a setting or an option does.
  recorder_.SetSwitchModelWithoutAsking(true);
  connect(&recorder_, &Recorder::ModelSwitchAsked, this,
          [this](qint16 loggerModel) { foundModel_ = loggerModel; });
  recorder_.SetNamePortByDevice(!options_.portDevice.isEmpty());
  // A logger in a car is lost for a moment as often as a window's is. With no
  // label to show it, the loss and the return are one line each on standard
  // error; a wait of 0 leaves the exit code as the only word of a lost line.
  recorder_.reconnect().SetPatienceSeconds(options_.reconnectSeconds);
  connect(&recorder_.reconnect(), &Reconnect::StatusText, this, [this](const QString& text) {
    if (!text.isEmpty()) prompts_.Message(text, PromptButtons::Ok, PromptIcon::Information);
  });
}

void HeadlessRecording::Start() {
  // A recording that cannot be saved is better not begun: say so at once.
  if (!options_.saveFile.isEmpty()) {
    if (const QString problem = SavePlaceProblem(options_.saveFile); !problem.isEmpty()) {
      prompts_.Message(
          QStringLiteral("The recording cannot be saved to %1: %2.  Nothing was recorded.")
              .arg(options_.saveFile, problem));
      finished_ = true;
      QTimer::singleShot(0, this, [this] { emit Finished(kExitCannotSave); });
      return;
    }
  }
  // The settings as the window would start with them; the options are for
  // this run only and are never written back.
  QByteArray bytes;
  if (ReadWholeFile(JoinPath(options_.settingsFolder, kSettingsFileFragment), bytes).ok())
    ReadSettingsText(bytes, st_);
  if (options_.portNumber) st_.comPorts[0] = *options_.portNumber;
  if (options_.loggerModel) st_.loggerModel = *options_.loggerModel;
  st_.fuelType = KnownFuel(options_.fuelType.value_or(kFuelGasoline));
  FillFuelTable(st_.fuelFactors, st_.fuelNames);
  st_.channelCount = kAFChannelCount;

  // The first frame only starts the clock, as it starts the window's chart.
  const Recorder::StartResult started = recorder_.Start();
  if (started == Recorder::StartResult::Refused)
    prompts_.Message(AnotherRecorderText(recorder_.RefusedBy()) +
                     QStringLiteral("  Nothing was recorded."));
  if (started != Recorder::StartResult::Started) {
    finished_ = true;
    const int exitCode =
        started == Recorder::StartResult::Refused ? kExitAnotherRecorder : kExitPortNotOpened;
    QTimer::singleShot(0, this, [this, exitCode] { emit Finished(exitCode); });
    return;
  }
  if (foundModel_ && !SwitchToFoundModel()) return Finish(kExitPortNotOpened);
  if (recorder_.StopFlag() == 1 && !stopAsked_) return Finish(kExitLoggerLost);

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
  // The wait for a lost logger gave up between two passes.
  if (recorder_.StopFlag() == 1) return Finish(kExitLoggerLost);
  {
    const Recorder::PassMark mark(recorder_);
    if (recorder_.RecordingActive() == 0)
      recorder_.SetTimeZero(recorder_.LiveClock());
    else
      recorder_.ReadAndLogReading();
  }
  if (foundModel_ && !SwitchToFoundModel()) return Finish(kExitPortNotOpened);
  if (stopAsked_) return Finish(kExitRecorded);
  // The read gave up or the line went away; its message is on standard error.
  if (recorder_.StopFlag() == 1) Finish(kExitLoggerLost);
}

void HeadlessRecording::TellEngineState(const ObdAdapter& adapter, ObdAdapter::State state) {
  // One line when values begin to come and one when they stop; the retries
  // in between say nothing new.
  QString text;
  if (state == ObdAdapter::State::Polling)
    text = QStringLiteral("Engine data: the OBD-II adapter on %1 answers (%2 baud).")
               .arg(adapter.DeviceName())
               .arg(adapter.Baud());
  else if (state == ObdAdapter::State::Lost)
    text = QStringLiteral("Engine data: no OBD-II adapter answers on %1 (%2); trying again.")
               .arg(adapter.DeviceName(), adapter.ErrorText());
  else if (state == ObdAdapter::State::NoVehicle)
    text = QStringLiteral(
        "Engine data: the car does not answer the OBD-II adapter (ignition off?); asking again.");
  if (text.isEmpty() || state == toldEngineState_) return;
  toldEngineState_ = state;
  prompts_.Message(text, PromptButtons::Ok, PromptIcon::Information);
}

void HeadlessRecording::OnLine(const QString& line) {
  log_ += line + recorder_.FrameDelimiter();
  if (outputClosed_) return;
  out_ << line << Qt::endl;
  // A reader that ended first (tee stopped by the same Ctrl+C, head -n 3)
  // takes nothing more; the recording itself is not its business.
  if (out_.status() == QTextStream::Ok) return;
  outputClosed_ = true;
  prompts_.Message(QStringLiteral(
      "Standard output was closed; the recording goes on without printing its lines."));
}

bool HeadlessRecording::SwitchToFoundModel() {
  const qint16 found = *std::exchange(foundModel_, std::nullopt);
  prompts_.Message(QStringLiteral("The logger sends %1 frames (%2 baud), not those of the %3 %4: "
                                  "recording as %1.")
                       .arg(LoggerModelName(found))
                       .arg(ParseLineSettings(LineSettingsFor(found)).baud)
                       .arg(LoggerModelName(st_.loggerModel),
                            options_.loggerModel ? QStringLiteral("given with --model")
                                                 : QStringLiteral("of the settings file")));
  st_.loggerModel = found;
  // The line at the found model's own speed; the recording's clock runs on.
  return recorder_.ReopenPort();
}

void HeadlessRecording::Finish(int exitCode) {
  if (finished_) return;
  finished_ = true;
  if (tick_) tick_->stop();
  recorder_.End();
  if (port_) port_->Close();

  if (!options_.saveFile.isEmpty()) {
    DataFileContent content;
    content.loggerModel = st_.loggerModel;
    content.channelCount = st_.channelCount;
    content.fuelType = st_.fuelType;
    content.log = log_;
    if (!Save(DataFileBytes(content))) exitCode = kExitCannotSave;
  }
  emit Finished(exitCode);
}

bool HeadlessRecording::Save(const QByteArray& bytes) {
  // The engine data beside whichever data file was written; a failure there
  // is told, and the exit code says the save was not whole.
  const auto saveEngine = [this](const QString& dataPath) {
    const QByteArray engine =
        engineRows_.isEmpty() ? QByteArray() : EngineCompanionHeader() + engineRows_;
    const FileResult written = SaveEngineBeside(dataPath, engine);
    if (!written.ok()) prompts_.Message(EngineNotSavedText(dataPath, written));
    return written.ok();
  };
  const FileResult written = SaveWholeFile(options_.saveFile, bytes);
  if (written.ok()) return saveEngine(options_.saveFile);
  // The place was checked at the start, so something changed under the
  // recording (a stick pulled, a disk filled): keep it where the program
  // keeps its data files rather than lose it.
  const QString folder = JoinPath(options_.documentsFolder, kAFDataFolder);
  const QString instead = FallbackSavePath(folder, options_.saveFile,
                                           QDateTime::fromSecsSinceEpoch(clock_.WholeSecondsNow()));
  QDir().mkpath(folder);
  const FileResult kept = SaveWholeFile(instead, bytes);
  const QString failed = QStringLiteral("The recording could not be saved to %1: %2.")
                             .arg(options_.saveFile, written.reason);
  if (kept.ok()) {
    prompts_.Message(failed + QStringLiteral("  It was saved to %1 instead.").arg(instead));
    saveEngine(instead);
  } else
    prompts_.Message(
        failed + QStringLiteral("  Nor could it be saved to %1: %2.").arg(instead, kept.reason));
  return false;
}
