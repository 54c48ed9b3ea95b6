#pragma once
// The recording itself, apart from any window: the logger's port, the frame
// reader's loop and its patience, a pass (read a frame, stamp it with its
// elapsed time, make its log line, keep it in the raw file) and the state of
// a recording. The window shows what it reports; the recorder without a
// screen prints it. Nothing here touches a widget.
#include <QFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "acquisition/model_finder.h"
#include "acquisition/recording_guard.h"
#include "base/app_state.h"
#include "base/engine_values.h"

class Clock;
class ObdAdapter;
class ObdPort;
class Prompts;
class Reconnect;
class SerialPort;

// Text that piles up without ever making a frame is the wrong logger or the
// wrong speed; past this many characters the user is told, once.
inline constexpr qsizetype kFormatWarningChars = 5000;
// The read's patience, in 10-ms units (3.5 s): long enough for an RQ-M9 line
// at 19200 baud to bring 5000 characters when the wrong model is chosen, so
// the format warning comes before the give-up.
constexpr qint32 kReadPatiencePolls = 349;
// A pass every tenth of a second: the time stamps are tenths.
constexpr int kTickMilliseconds = 100;

// What a recording changes as it runs. Flags hold 0 or 1. Only the recorder
// writes it; everyone else reads it through the recorder's accessors.
struct RecordingState {
  qint16 stopFlag = 0;             // 0 while recording; 1 idle or stop asked
  qint16 recordingActive = 0;      // 0 until the time base of this recording or replay is set
  float startTimer = 0;            // live clock at elapsed time 0
  double elapsedTime = 0;          // seconds of the latest reading, a multiple of 0.1
  QString lastLine;                // the latest reading line
  std::unique_ptr<QFile> rawFile;  // open from Start to Stop while recordToFile is 1

  // The read gives up (pollBudget + 1) x 10 ms after it began without a frame.
  // Fixed, not measured: the read sleeps on the port and a clock, so its time
  // does not depend on the machine's speed.
  qint32 pollBudget = kReadPatiencePolls;
  QString frameDelimiter;  // CR for RQ-M9, CR LF otherwise; also ends log lines
  QString receiveBuffer;   // text received by the current read and not yet used
  QString currentReading;  // the latest reading as shown
  qint16 formatWarningShown = 0;
};

// Where the engine data of a recording come from: an OBD-II adapter on a
// device given by its path, on a port number as the logger's ports are
// numbered, or none at all.
struct EngineSource {
  QString device;
  int portNumber = 0;  // 1..16; 0 with no device: no adapter
  bool IsNone() const { return device.isEmpty() && portNumber == 0; }
  bool operator==(const EngineSource&) const = default;
};

class Recorder : public QObject {
  Q_OBJECT
 public:
  // `settings` supplies the logger model, port number, fuel and the raw-file
  // switch as the user has them at the moment of each read. `workFolder`
  // holds TCFiles, where the raw file is kept.
  Recorder(AppState& settings, SerialPort* port, Prompts& prompts, Clock& clock, QString workFolder,
           QObject* parent = nullptr);
  ~Recorder() override;

  enum class StartResult {
    Started,        // the port is open and the first read has ended (it may have given up)
    PortNotOpened,  // the user was told why; nothing is recorded
    Refused,        // another program records in this folder (RefusedBy); nothing was touched
  };
  // Begins a recording. An interrupted recording a dead program left in the
  // folder is moved aside first (the user is told where), never written
  // over; then the folder's recording lock is taken, or the Start is refused
  // while another program that still runs holds it. Then the raw file is made
  // afresh when it is kept (an earlier one closed) and marked as a recording
  // in progress, `prepare` runs (the window empties its log, list and chart
  // there), the live clock, the elapsed time and the delimiter start over,
  // the port is opened and a first reading taken. That reading is not
  // logged; it starts the chart. The whole of it counts as a pass: a tick that
  // falls due inside it starts nothing.
  StartResult Start(const std::function<void()>& prepare = {});
  // The process id of the program holding the lock that refused the last
  // Start (0 when it could not be told).
  qint64 RefusedBy() const { return refusedBy_; }
  // Another program that still runs records in this folder: its process id
  // (0 when it cannot be told). Nothing while this recorder holds the lock.
  std::optional<qint64> RecordingElsewhere();
  // Stop asked for: stopFlag is set at once. While a pass is running the rest
  // waits for its end, so its line is logged first: false, and
  // TakePendingStop says when the stop can finish. Otherwise the recording
  // ends now, its raw file closed when it is kept, its mark cleared and the
  // lock let go, and true.
  bool Stop();
  // A recording that ended by itself (its read gave up, its logger was lost,
  // a Start answered with a save halted it) clears its mark and lets the lock
  // go here; its raw file stays open until Stop or the next Start.
  void ReleaseIfEnded();
  // True (once for each stop asked for during a pass) when such a stop can
  // finish now.
  bool TakePendingStop();
  // Runs `finish` for every pending stop even though a pass is marked
  // running: a Start inside a read first finishes the stops asked before it.
  template <typename Finish>
  void FinishPendingStopsNow(Finish finish) {
    if (stopsPending_ == 0) return;
    const bool running = std::exchange(passRunning_, false);
    while (TakePendingStop()) finish();
    passRunning_ = running;
  }
  // stopFlag alone, as a Start answered with a save sets it: a running
  // recording ends at the next tick, its raw file left open until the next
  // Start.
  void Halt() { rs_.stopFlag = 1; }
  // The program ends: whatever runs stops at once, the raw file is closed,
  // the mark cleared and the lock let go.
  void End();
  // The program is set up and idle: no recording, nothing received waiting.
  void GoIdle();

  // Opens the logger's port; false (after telling the user why) when it cannot.
  bool StartComm();
  // Opens the port again for a recording that goes on (at another model's
  // speed); false, the recording stopped, when it will not open.
  bool ReopenPort();
  // Waits for one frame and makes it the current reading. It ends with a
  // frame, or after the patience with "Not receiving data." (or with the
  // model found in the text received), or when the port closes under it
  // (quietly, unless the line went away: then the wait for the logger begins).
  // A frame cut from text that holds the other model's frames asks, once a
  // recording, whether to switch to that model.
  // While it waits the window's events run; it sleeps until one comes (port
  // data among them) or the patience runs out.
  void ReadComm();
  // True while a recording waits for its lost logger to come back; its
  // passes then log nothing.
  bool WaitingForLogger() const;
  // The wait for a lost logger, whose patience a recording without a window
  // sets to 0 and a test may shorten.
  Reconnect& reconnect() { return *reconnect_; }

  // How long the last read waited, in the 10-ms units of the patience: the
  // whole pollBudget + 1 when it gave up.
  qint32 LastReadPolls() const { return lastReadPolls_; }
  // The read's patience in 10-ms units; a test may shorten it.
  void SetPollBudget(qint32 polls) { rs_.pollBudget = polls; }
  // The user chose a logger model: the text that fits no frame is worth one
  // more warning.
  void AllowFormatWarning() { rs_.formatWarningShown = 0; }

  // The live clock in seconds since the last Start.
  float LiveClock() const;
  // The first point of a recording or a replay sets elapsed time 0 here.
  void SetTimeZero(float liveClock);
  // A replot begins: its lines end with CR LF, and its first point lays the
  // chart out.
  void BeginReplay();
  // A replotted reading becomes the latest: its time, its reading text and
  // its line, which is returned.
  const QString& ReplayReading(double seconds, const QString& readingText);

  // One pass's read: a frame is read, stamped and logged (LineLogged). False,
  // with nothing logged, when a Start inside the read began another recording
  // (the reading belongs to none), while the recording waits for a lost
  // logger, when the read met the line gone (there is no reading to log, with
  // or without a wait), and when its text showed the other model's frames (a
  // frame cut from them is no reading of the chosen model).
  bool ReadAndLogReading();

  // Without a screen nobody answers the switch question: the model found in
  // the text is taken as it stands, ModelSwitchAsked comes without a prompt,
  // and the read that found it ends there.
  void SetSwitchModelWithoutAsking(bool on) { switchWithoutAsking_ = on; }
  // Messages name the port by its device alone, for a device given instead of
  // a port number (a recording without a window with --port DEVICE).
  void SetNamePortByDevice(bool on) { namePortByDevice_ = on; }

  // One pass at a time, and a Start's first read counts as one: a tick that
  // falls due inside a read starts nothing.
  bool PassRunning() const { return passRunning_; }
  class PassMark {
   public:
    explicit PassMark(Recorder& recorder);
    ~PassMark();
    PassMark(const PassMark&) = delete;
    PassMark& operator=(const PassMark&) = delete;

   private:
    Recorder& recorder_;
    bool before_;
  };

  // The recording's state as the window shows it.
  qint16 StopFlag() const { return rs_.stopFlag; }
  qint16 RecordingActive() const { return rs_.recordingActive; }
  double ElapsedTime() const { return rs_.elapsedTime; }
  const QString& LastLine() const { return rs_.lastLine; }
  const QString& CurrentReading() const { return rs_.currentReading; }
  const QString& FrameDelimiter() const { return rs_.frameDelimiter; }
  const QString& ReceiveBuffer() const { return rs_.receiveBuffer; }
  qint16 FormatWarningShown() const { return rs_.formatWarningShown; }
  qint32 PollBudget() const { return rs_.pollBudget; }
  // This recording made its raw file (it may have been closed since).
  bool MadeRawFile() const { return rs_.rawFile != nullptr; }
  bool RawFileOpen() const { return rs_.rawFile && rs_.rawFile->isOpen(); }
  QString RawPath() const { return guard_.RawPath(); }
  // The raw file of the recording under way is marked: a crash now leaves an
  // interrupted recording behind.
  bool Marked() const { return marked_; }
  // Keeps the comments typed for the marked recording beside its raw file,
  // for the next start to bring back should this program die. Nothing while
  // no recording is marked.
  void KeepComments(const QString& text);

  // ---- Engine data beside the readings ----
  // The adapter the next Start talks to; a recording under way keeps the one
  // it began with.
  void SetEngineSource(const EngineSource& source);
  const EngineSource& CurrentEngineSource() const { return engineSource_; }
  // The adapter of the recordings, or none while no source was ever chosen.
  ObdAdapter* EngineAdapter() const { return adapter_; }
  // The engine's values beside the latest reading logged; all missing
  // without an adapter.
  const EngineValues& LastEngine() const { return lastEngine_; }
  // Where the engine's values of the raw file's readings are kept while
  // recording: "TempRAW.engine.csv" beside "TempRAW.txt".
  QString EnginePath() const;

 signals:
  // A reading line was logged: the line, its time, its reading text and the
  // engine's values of the same moment (all missing without an adapter).
  void LineLogged(const QString& line, double elapsedTime, const QString& readingText,
                  const EngineValues& engine);
  // The logger's status text changed (warm-up reports of the RQ-M9).
  void StatusText(const QString& text);
  // A read ended without a frame after its patience ran out.
  void GaveUp();
  // The line went away and did not come back in time (or at once, when the
  // wait's patience is 0); the port is closed and the recording stopped.
  void LineLost();
  // The user agreed to switch to the logger model found in the text received
  // (or, switching without asking, the model was found).
  void ModelSwitchAsked(qint16 loggerModel);

 private:
  // Tests put a recorder into states no logger brings it to at will.
  friend struct RecorderTestAccess;

  // The raw file is created afresh; the user is told once when it cannot be.
  void OpenRawFile(const QString& path);
  void CloseRawFile();
  void BeginRecording();
  // Moves an interrupted recording aside; false when one is there and would
  // not move (it must then not be written over).
  bool MoveAsideInterrupted();
  // The raw file just made is marked as the recording in progress.
  void MarkRecording();
  // The end of a recording on the disk: the mark cleared, the lock let go.
  void Release();
  void WriteRawLine(const QString& line);
  // The adapter starts with a recording and stops with it; its file beside
  // the raw file is made afresh when the raw file is (recorder_engine.cpp).
  void StartEngine();
  void StopEngine();
  // The engine's values of this moment beside `line`, in the engine file too.
  void TakeEngineValues(const QString& line, double monotonicSeconds);
  void CloseEngineFile();
  void ConnectReconnect();
  // The outcomes of a read that found no frame.
  void OnLineWentAway();
  void OnNoFrameInPatience();
  void OnTextWithoutFrames();
  // A frame was cut, but the text around it may be the other model's.
  void OnFrameMaybeOfOtherModel();
  void KeepRecentText(const QString& received);
  void EndLostRecording();
  // The model whose frames the received text holds, when it is not the chosen one.
  std::optional<ModelGuess> OtherModelInBuffer() const;
  // Asks whether to switch to the model found; Yes is passed on (ModelSwitchAsked).
  void OfferModelSwitch(const QString& lead, const ModelGuess& guess);
  // "Com Port 3 (/dev/ttyUSB2)", or the device alone when one was given.
  QString PortText(const QString& device) const;

  AppState& settings_;
  SerialPort* port_;  // none in windows that never record
  Prompts& prompts_;
  Clock& clock_;
  RecordingGuard guard_;
  bool marked_ = false;
  qint64 refusedBy_ = 0;
  RecordingState rs_;
  qint32 lastReadPolls_ = 0;
  bool passRunning_ = false;
  int stopsPending_ = 0;
  // Counts recordings, so a pass can tell that a Start ran inside its read.
  quint64 generation_ = 0;
  // Monotonic seconds at the last BeginRecording; the live clock counts from
  // here so its single-precision value stays fine-grained however long the
  // program runs.
  double liveClockOrigin_ = 0;
  Reconnect* reconnect_ = nullptr;
  // The recording, device and reason of the last lost line, for the message
  // when the wait gives up.
  quint64 lostGeneration_ = 0;
  QString lostDevice_;
  QString lostReason_;
  // The RQ-M9's lone-CR delimiter cuts a frame out of every RQ-G7 line, so
  // that mistake never reaches the format warning or the give-up. The text of
  // the last reads, as it came off the port, tells it instead: an RQ-M9 never
  // sends LF. Kept only while RQ-M9 is chosen and the user was not yet asked
  // in this recording.
  QString recentText_;
  bool otherModelAsked_ = false;
  bool switchWithoutAsking_ = false;
  bool namePortByDevice_ = false;
  // What the last read met besides a frame; either way it made no reading.
  bool readLostLine_ = false;
  bool readFoundOtherModel_ = false;

  EngineSource engineSource_;
  ObdPort* obdPort_ = nullptr;
  ObdAdapter* adapter_ = nullptr;
  EngineValues lastEngine_;
  // Open from Start to Stop while the raw file is kept and an adapter chosen.
  std::unique_ptr<QFile> engineFile_;
};

// The text of the message for a port (`port`: as PortText names it) that will
// not open. The group hint comes only when the system refused this user, and
// the menu of port numbers only for a port chosen by its number.
QString PortOpenFailureText(const QString& port, const QString& reason, bool accessDenied,
                            bool chosenByNumber);

// The first sentence of the message that refuses a Start while another
// program records in the same folder (`pid` 0: its process id is not known).
QString AnotherRecorderText(qint64 pid);
