#pragma once
// A recording without a screen, for a small computer left running in the car:
// the same recorder, settings file, raw file and data file as the window, with
// every reading line printed to standard output as it is logged and every
// message to standard error.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <optional>

#include "acquisition/obd_adapter.h"
#include "acquisition/reconnect.h"
#include "acquisition/recorder.h"
#include "base/app_state.h"

class Clock;
class Prompts;
class SerialPort;

struct HeadlessOptions {
  QString settingsFolder;  // where AFConfig.qmr is
  QString workFolder;      // where TCFiles is
  // Where AFFiles is: a recording that cannot be saved where asked goes there.
  QString documentsFolder;
  QString portDevice;                 // a device given instead of a port number
  std::optional<qint16> portNumber;   // 1..16; else the settings file's
  std::optional<qint16> loggerModel;  // kLoggerRQG7 or kLoggerRQM9
  std::optional<qint16> fuelType;     // 0..5
  double seconds = 0;                 // 0 records until stopped
  QString saveFile;                   // data file written at the end; none when empty
  // How long a lost logger is waited for; 0 ends the recording at once.
  double reconnectSeconds = Reconnect::kPatienceSeconds;
  // The OBD-II adapter's port; none for no engine data.
  std::optional<EngineSource> engineSource;
};

// Exit codes of a recording without a screen. kExitCannotSave also comes at
// once, before anything is recorded, when the save file's place takes no file.
constexpr int kExitRecorded = 0;
constexpr int kExitCannotSave = 1;
constexpr int kExitPortNotOpened = 2;
// Another program records in the same folder; nothing was touched.
constexpr int kExitAnotherRecorder = 2;
constexpr int kExitLoggerLost = 3;

class HeadlessRecording : public QObject {
  Q_OBJECT
 public:
  HeadlessRecording(HeadlessOptions options, SerialPort* port, Prompts& prompts, Clock& clock,
                    QTextStream& out, QObject* parent = nullptr);

  // Starts the recording; Finished comes when it has ended and been saved.
  void Start();
  // Ends the recording after the read under way (a signal, or --seconds).
  void Stop();

 signals:
  void Finished(int exitCode);

 private:
  void Tick();
  void OnLine(const QString& line);
  // The adapter's state, on standard error when it changes what is recorded.
  void TellEngineState(const ObdAdapter& adapter, ObdAdapter::State state);
  // Takes the model the recorder found on the line: says so, reopens the port
  // at that model's speed and goes on. False when the port will not reopen.
  bool SwitchToFoundModel();
  void Finish(int exitCode);
  // Saves the recording to the save file, or when that fails to a new file in
  // the data folder; false (after saying where it went, if anywhere) on failure.
  bool Save(const QByteArray& bytes);

  HeadlessOptions options_;
  SerialPort* port_;
  Prompts& prompts_;
  Clock& clock_;
  AppState st_;
  Recorder recorder_;
  QTextStream& out_;
  QString log_;  // every line of the recording, each with its delimiter
  // The rows of its engine data file, for the lines that have engine values.
  QByteArray engineRows_;
  bool stopAsked_ = false;
  bool finished_ = false;
  // Standard output went away (its reader ended first): the recording goes
  // on, and its lines go to the raw file and the saved file only.
  bool outputClosed_ = false;
  std::optional<qint16> foundModel_;
  ObdAdapter::State toldEngineState_ = ObdAdapter::State::Stopped;
  class QTimer* tick_ = nullptr;
};

// Why a data file cannot be written at `path`, checked before a recording
// starts so that it does not run in vain: empty when the place takes it.
QString SavePlaceProblem(const QString& path);

// A name in `folder` for a recording that could not be saved as `wanted`:
// its base name and the time, "run-20240518-142233.qmr", never an existing file.
QString FallbackSavePath(const QString& folder, const QString& wanted, const QDateTime& now);
