#pragma once
// The OBD-II adapter's dialogue: an ELM327-compatible adapter on a second
// serial line, whose speed is found by trying, which is reset and set up, asked
// which PIDs the car supports, and then polled for rpm, load and throttle every
// round (manifold pressure, speed and coolant every fifth), as fast as it
// answers up to ten rounds a second. Everything runs on the port's signals and two timers: nothing
// here ever waits, so the logger's read is never held up by the adapter, nor the adapter by it. An
// adapter that goes away, and a car that stops answering (ignition off), are tried again once a
// second for as long as it runs.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

#include "acquisition/obd_answer.h"
#include "acquisition/reconnect.h"
#include "base/engine_values.h"

class Clock;
class ObdPort;

class ObdAdapter : public QObject {
  Q_OBJECT
 public:
  enum class State {
    Stopped,     // not started, or stopped
    Connecting,  // finding the speed, resetting, setting up, asking for the supported PIDs
    Polling,     // values are coming
    NoVehicle,   // the adapter answers but the car does not (ignition off); asking again
    Lost,        // no adapter on the line (unplugged, not answering); trying again
  };
  Q_ENUM(State)

  // How long each kind of answer may take before the adapter counts as gone.
  struct Timing {
    int probeMilliseconds = 1000;    // ATI at one speed
    int resetMilliseconds = 5000;    // ATZ
    int commandMilliseconds = 2000;  // the other AT commands
    // A request for data: any of them may make the adapter search the car's
    // protocol again or wake a K-line bus, several seconds per protocol tried,
    // and its progress reports only arrive with the answer.
    int requestMilliseconds = 20000;
    // The next try for a lost adapter or a silent car: as often as for a lost logger.
    int retryMilliseconds = Reconnect::kRetryMilliseconds;
  };

  // The adapter's speeds, most common first; the first that answers ATI is kept.
  static constexpr std::array<qint32, 5> kBauds = {38400, 115200, 9600, 230400, 500000};
  // Of the channels, the first three are read every round, the others every this many.
  static constexpr int kSlowEvery = 5;
  // A round begins at most this often: ten rounds a second give every
  // reading of the logger (five to twelve a second) values at most a tenth
  // old, and an adapter that answers faster is not kept busy for nothing.
  static constexpr int kRoundMilliseconds = 100;
  // This many answers in a row without a value mean the car stopped answering.
  static constexpr int kFailuresForNoVehicle = 3;

  ObdAdapter(ObdPort* port, Clock& clock, QObject* parent = nullptr);
  ~ObdAdapter() override;

  void SetTiming(const Timing& timing) { timing_ = timing; }

  // Starts talking to the adapter on `device`, or on port number
  // `portNumber` as the program's port rules find it (looked up again at every
  // try, so a ports/comN link that changes is followed). A running adapter is
  // stopped first.
  void Start(const QString& device);
  void Start(const QString& programFolder, int portNumber);
  // Closes the line and forgets the car; the values already kept stay.
  void Stop();

  State CurrentState() const { return state_; }

  // For each channel, the newest value that had arrived by `monotonicSeconds`
  // (the program's Clock) and is no older than a second; the rest missing.
  EngineValues ValuesAt(double monotonicSeconds) const { return history_.At(monotonicSeconds); }

  // What was found: the device tried last, the speed and identity of the
  // adapter, the PIDs the car supports (1..0x40), and whether the car takes
  // several PIDs in one request.
  QString DeviceName() const { return device_; }
  qint32 Baud() const { return baud_; }
  QByteArray Identity() const { return identity_; }
  bool IsSupported(quint8 pid) const;
  bool UsesMultiPidRequests() const { return multi_ == Multi::Yes; }
  // Why the adapter was last taken for lost.
  QString ErrorText() const { return error_; }

  // Rounds finished and data requests answered since Start.
  qint64 Rounds() const { return rounds_; }
  qint64 RequestsAnswered() const { return requestsAnswered_; }

 signals:
  void StateChanged(ObdAdapter::State state);
  // An answer brought values, arrived at `monotonicSeconds`.
  void ValuesArrived(double monotonicSeconds);

 private:
  using Handler = void (ObdAdapter::*)(const QByteArray& text);
  enum class Multi { Unknown, Yes, No };

  void Begin();
  void Send(const QByteArray& command, int timeoutMilliseconds, Handler handler);
  void OnReadyRead();
  void OnTimeout();
  void SetState(State state);

  void TryBaud();
  void OnProbe(const QByteArray& text);
  void OnReset(const QByteArray& text);
  void SendSetUp();
  void OnSetUp(const QByteArray& text);
  void AskSupported();
  void OnSupported(const QByteArray& text);
  void OnSupportedMore(const QByteArray& text);
  void StartPolling();
  void NextRound();
  void NextRequest();
  void OnPoll(const QByteArray& text);
  void LoseVehicle();
  void LoseAdapter(const QString& why);
  void Retry();

  ObdPort* port_;
  Clock& clock_;
  Timing timing_;
  std::function<QString()> findDevice_;
  QTimer answerTimer_;
  QTimer retryTimer_;
  QTimer paceTimer_;  // holds the next round until kRoundMilliseconds after the last began
  double roundBegan_ = 0;
  obd::AnswerSplitter splitter_;

  State state_ = State::Stopped;
  quint64 session_ = 0;  // counts Stops, so a handler can tell it was stopped under it
  QString device_;
  QString error_;
  QByteArray command_;  // the command whose answer is awaited; empty: none
  Handler handler_ = nullptr;

  int baudIndex_ = 0;
  bool probeRepeated_ = false;
  int setUpIndex_ = 0;
  qint32 baud_ = 0;
  QByteArray identity_;
  quint64 supported_ = 0;  // bit 63 stands for PID 1, bit 0 for PID 0x40

  Multi multi_ = Multi::Unknown;
  QList<QList<quint8>> requests_;  // the rest of this round, one request each
  QList<quint8> asked_;            // the PIDs of the request awaiting its answer
  int roundIndex_ = 0;
  int failures_ = 0;
  qint64 rounds_ = 0;
  qint64 requestsAnswered_ = 0;

  EngineHistory history_;
};
