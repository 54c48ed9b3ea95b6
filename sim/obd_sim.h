#pragma once
// A stand-in for an ELM327-compatible OBD-II adapter plugged into a running
// car, on a pseudo-terminal of its own: it answers the adapter's command set
// as the chip and its clones do (echo until ATE0, the ">" prompt,
// "SEARCHING..." before the first answer, supported-PID maps, several PIDs in
// one request where the car's bus allows it) with the values of the simulated
// engine. It only answers at its own speed, so the program must find it, and
// it can be unplugged and the ignition switched off, for the tests.
// Everything runs on the caller's event loop.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

#include "sim/engine_model.h"
#include "sim/pseudo_terminal.h"

class QSocketNotifier;

class ObdSimulator : public QObject {
  Q_OBJECT
 public:
  enum class Bus {
    Can,    // ISO 15765: up to six PIDs in one request, long answers in numbered frames
    KLine,  // ISO 9141 / 14230: one PID per request; a request for more goes unanswered
  };
  Q_ENUM(Bus)

  // The mode 01 PIDs a typical petrol car answers, of those the simulator knows.
  static QList<quint8> DefaultPids();

  struct Options {
    int baud = 38400;  // the adapter's own speed; it answers nothing at another
    Bus bus = Bus::Can;
    QList<quint8> pids = DefaultPids();  // what the car supports, besides the maps
    // A cheap clone: says "ELM327 v2.1" and keeps the spaces after ATS0.
    bool clone = false;
    int answerMilliseconds = 25;    // the car's time to answer a request
    int searchMilliseconds = 1500;  // finding the car's protocol, the first time
    int resetMilliseconds = 500;    // ATZ
    // Where the engine's driving cycle starts, in seconds; or the time base of
    // another simulator of the same engine (the logger's), which then rules.
    double startSeconds = 0;
    std::function<double()> engineSeconds;
    double unplugAfterSeconds = 0;       // 0: never
    double replugAfterSeconds = 0;       // after an unplug, back on a new device; 0: never
    double ignitionOffAfterSeconds = 0;  // 0: never
    double ignitionOffForSeconds = 0;    // then on again after this long; 0: stays off
    QString linkPath;                    // empty: no link to the slave device
  };

  explicit ObdSimulator(QObject* parent = nullptr);
  ~ObdSimulator() override;

  // Opens the pseudo-terminal, makes the link, and answers on the caller's
  // event loop. False when something could not be set up; ErrorText() says
  // what. Starting a running simulator stops it first.
  bool Start(const Options& options);
  // Closes the line (the program sees it go away) and removes the link.
  void Stop();
  bool IsRunning() const { return line_.IsOpen(); }

  QString SlavePath() const { return line_.SlavePath(); }
  QString ErrorText() const { return error_; }

  // Pulls the adapter out of the car's socket: the line goes away, and comes
  // back on a new device at the same link after Options::replugAfterSeconds
  // (if not 0) or at Replug(). The adapter loses power: a replugged one starts
  // afresh, echo on.
  void Unplug();
  bool Replug();
  // The chip hangs (a clone's firmware, a Bluetooth link out of reach): the
  // line stays, but nothing that is sent gets an answer, until it is let go.
  void SetHung(bool hung) { hung_ = hung; }
  // The car stops answering and starts again, as with the ignition key.
  void SetIgnition(bool on);
  bool IgnitionOn() const { return ignitionOn_; }

  // The engine's place in its driving cycle now, in seconds.
  double EngineSeconds() const;

  // Mode 01 requests answered with data, and of them those that asked for several PIDs.
  qint64 RequestsAnswered() const { return requestsAnswered_; }
  qint64 MultiPidAnswers() const { return multiPidAnswers_; }

  // The data bytes of `pid` for the engine in `state`; empty for a PID the
  // simulator does not know.
  static QByteArray PidData(quint8 pid, const engine_model::EngineState& state);

 signals:
  // A command as the adapter took it: upper case, without spaces.
  void CommandReceived(const QByteArray& command);
  void Unplugged();
  void Replugged();
  void IgnitionChanged(bool on);

 private:
  struct Piece {
    qint64 dueNs;
    QByteArray bytes;
  };

  bool OpenLine();
  void PowerUp();
  void OnInput();
  void TakeByte(char byte);
  void Execute(const QByteArray& command);
  void ExecuteAt(const QByteArray& command);
  void ExecuteRequest(const QByteArray& command);
  void Answer(const QByteArray& text, qint64 delayNs);
  QByteArray Frames(const QByteArray& message) const;
  QByteArray Hex(QByteArrayView bytes) const;
  QByteArray Line(const QByteArray& text) const;
  QByteArray SupportedMap(quint8 base) const;
  void Say(const QByteArray& bytes, qint64 delayNs);
  void Flush();
  void OnEvent();

  Options options_;
  PseudoTerminal line_;
  QString error_;
  QSocketNotifier* input_ = nullptr;
  QElapsedTimer clock_;
  QTimer flush_;
  QTimer events_;
  qint64 pieceNs_ = 0;
  std::deque<Piece> out_;

  // The adapter's state, as ATZ leaves it.
  bool echo_ = true;
  bool lineFeeds_ = true;
  bool spaces_ = true;
  bool protocolFound_ = false;
  QByteArray buffer_;
  QByteArray lastCommand_;
  bool busy_ = false;       // a request is being answered: any byte stops it
  bool resetting_ = false;  // input is lost until the banner is out

  bool ignitionOn_ = true;
  bool hung_ = false;
  qint64 unplugAtNs_ = -1;
  qint64 replugAtNs_ = -1;
  qint64 ignitionOffAtNs_ = -1;
  qint64 ignitionOnAtNs_ = -1;
  qint64 requestsAnswered_ = 0;
  qint64 multiPidAnswers_ = 0;
};
