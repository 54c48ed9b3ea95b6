#pragma once
// A stand-in for the wideband logger at the far end of the serial line, so the
// program, its tests and its benchmarks can be run without an engine on the
// dyno. It owns a pseudo-terminal: the program opens the slave side as if it
// were the logger's port, and the simulator writes frames into the master side
// at the logger's own pace. Everything runs on the caller's event loop.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "sim/pseudo_terminal.h"

class QSocketNotifier;

class LoggerSimulator : public QObject {
  Q_OBJECT
 public:
  // Logger model numbers, the same ones the program keeps in its settings.
  static constexpr int kRqG7 = 0;
  static constexpr int kRqM9 = 100;

  enum class Mode {
    Normal,      // the model's frames
    Silence,     // the port exists, nothing is ever sent
    Garbage,     // printable noise at the full line speed, never a CR or LF
    OtherModel,  // the other model's frames (the user picked the wrong model)
  };
  Q_ENUM(Mode)

  struct Options {
    int model = kRqG7;
    double framesPerSecond = 12;
    int baud = 0;               // 0: the chosen model's own speed
    double warmupSeconds = -1;  // below 0: that of the logger on the line
    Mode mode = Mode::Normal;
    double unplugAfterSeconds = 0;  // 0: never
    // After an unplug, a new pseudo-terminal this many seconds later at the
    // same link, as a USB adapter comes back under a new name; 0: never.
    double replugAfterSeconds = 0;
    QString linkPath;  // empty: no link to the slave device
    quint64 seed = 1;
    // Where in the engine's driving cycle the run starts, in seconds.
    double startSeconds = 0;
  };

  explicit LoggerSimulator(QObject* parent = nullptr);
  ~LoggerSimulator() override;

  // Opens the pseudo-terminal, makes the link, and starts sending on the
  // caller's event loop. False when something could not be set up; ErrorText()
  // says what. Starting a running simulator stops it first.
  bool Start(const Options& options);
  // Closes the master side (the program sees the line go away) and removes the
  // link if it still leads to this simulator's device. Harmless when stopped.
  void Stop();
  bool IsRunning() const { return line_.IsOpen(); }

  QString SlavePath() const { return line_.SlavePath(); }
  QString ErrorText() const { return error_; }

  // Writes `bytes` to the line at once, ahead of the pacing, so a test can
  // script exactly what the program receives and how it is cut into pieces.
  // False when not running or when the line would not take all of it.
  bool WriteRaw(const QByteArray& bytes);

  // What has gone out so far, raw writes included in the bytes.
  qint64 BytesSent() const { return bytesSent_; }
  qint64 FramesSent() const { return framesSent_; }

  // Where the engine is in its driving cycle now, in seconds: the time base of
  // the frames, which another simulator of the same engine can share. Runs
  // from Start on, through unplugs and replugs.
  double EngineSeconds() const;

  // 9600 for RQ-G7, 19200 for RQ-M9.
  static int DefaultBaud(int model);
  // RQ-M9 reports not-ready while its heater warms the sensor; RQ-G7 has no such report.
  static double DefaultWarmupSeconds(int model);

  // The A/F ratio of the simulated engine `seconds` into a run: idle near
  // stoichiometric, rich under load, lean on overrun, a little sensor noise.
  // The same seed and time always give the same value.
  static double AirFuelRatio(double seconds, quint64 seed);
  // The whole frame, delimiter included, that `model` sends `seconds` into a
  // run: "14.7\r\n" for RQ-G7, "1.000\r" for RQ-M9, whose frames before
  // `warmupSeconds` are not-ready reports instead.
  static QByteArray FrameText(int model, double seconds, quint64 seed, double warmupSeconds);

 signals:
  // Sent after the simulator pulled its own plug (unplugAfterSeconds).
  void Unplugged();
  // Sent when it is back on a new pseudo-terminal (replugAfterSeconds).
  void Replugged();

 private:
  bool OpenLine();
  void CloseLine();
  void Replug();
  void OnTick();
  void Enqueue(qint64 now);
  void SendDue(qint64 now);
  void ScheduleNext(qint64 now);
  void DrainInput();

  Options options_;
  int frameModel_ = kRqG7;
  double warmupSeconds_ = 0;
  qint64 byteNs_ = 0;
  qint64 frameNs_ = 0;
  qint64 unplugAtNs_ = -1;

  PseudoTerminal line_;
  QString error_;
  QSocketNotifier* input_ = nullptr;

  int baud_ = 0;
  QTimer tick_;
  QTimer replug_;
  QElapsedTimer clock_;
  QByteArray pending_;
  qint64 frameIndex_ = 0;
  qint64 lineFreeAtNs_ = 0;
  bool blocked_ = false;
  quint64 garbageState_ = 0;
  qint64 bytesSent_ = 0;
  qint64 framesSent_ = 0;
};
