#include "acquisition/obd_adapter.h"

#include <iterator>
#include <optional>
#include <utility>

#include "acquisition/obd_port.h"
#include "acquisition/port_names.h"
#include "base/clock.h"

namespace {

// Echo, line feeds, spaces and headers off, so answers are short and plain;
// then the adapter finds the car's protocol by itself.
const QByteArray kSetUp[] = {"ATE0", "ATL0", "ATS0", "ATH0", "ATSP0"};

// The channels of every round and those of every fifth, each its PID.
constexpr quint8 kEveryRound[] = {0x0C, 0x04, 0x11};
constexpr quint8 kEveryFifth[] = {0x0B, 0x0D, 0x05};
// An ELM327 takes at most six PIDs in one request.
constexpr int kMostPidsPerRequest = 6;

}  // namespace

ObdAdapter::ObdAdapter(ObdPort* port, Clock& clock, QObject* parent)
    : QObject(parent), port_(port), clock_(clock) {
  answerTimer_.setSingleShot(true);
  retryTimer_.setSingleShot(true);
  // A second either way matters nothing for a retry; let the system bunch it.
  retryTimer_.setTimerType(Qt::CoarseTimer);
  connect(&answerTimer_, &QTimer::timeout, this, &ObdAdapter::OnTimeout);
  connect(&retryTimer_, &QTimer::timeout, this, &ObdAdapter::Retry);
  paceTimer_.setSingleShot(true);
  connect(&paceTimer_, &QTimer::timeout, this, &ObdAdapter::NextRound);
  connect(port_, &ObdPort::ReadyRead, this, &ObdAdapter::OnReadyRead);
  connect(port_, &ObdPort::Lost, this, [this] {
    if (state_ != State::Stopped) LoseAdapter(port_->ErrorText());
  });
}

ObdAdapter::~ObdAdapter() {
  if (state_ != State::Stopped) port_->Close();
}

bool ObdAdapter::IsSupported(quint8 pid) const {
  return pid >= 1 && pid <= 0x40 && (supported_ >> (64 - pid)) & 1;
}

void ObdAdapter::Start(const QString& device) {
  Stop();
  findDevice_ = [device] { return device; };
  rounds_ = 0;
  requestsAnswered_ = 0;
  Begin();
}

void ObdAdapter::Start(const QString& programFolder, int portNumber) {
  Stop();
  findDevice_ = [programFolder, portNumber] { return PortDeviceName(programFolder, portNumber); };
  rounds_ = 0;
  requestsAnswered_ = 0;
  Begin();
}

void ObdAdapter::Stop() {
  ++session_;
  retryTimer_.stop();
  paceTimer_.stop();
  answerTimer_.stop();
  command_.clear();
  handler_ = nullptr;
  requests_.clear();
  splitter_.Clear();
  port_->Close();
  SetState(State::Stopped);
}

void ObdAdapter::SetState(State state) {
  if (state_ == state) return;
  state_ = state;
  emit StateChanged(state);
}

void ObdAdapter::Begin() {
  device_ = findDevice_();
  if (device_.isEmpty()) {
    LoseAdapter(QStringLiteral("There is no such port."));
    return;
  }
  if (!port_->Open(device_)) {
    LoseAdapter(port_->ErrorText());
    return;
  }
  baudIndex_ = 0;
  baud_ = 0;
  identity_.clear();
  supported_ = 0;
  TryBaud();
  // Only once the first command is out: a failure on the way has said Lost already.
  if (!command_.isEmpty()) SetState(State::Connecting);
}

void ObdAdapter::Send(const QByteArray& command, int timeoutMilliseconds, Handler handler) {
  // Commands go out only at the prompt: anything half-arrived since is noise
  // that would spoil the answer to this one.
  splitter_.Clear();
  command_ = command;
  handler_ = handler;
  answerTimer_.start(timeoutMilliseconds);
  if (!port_->Write(command + '\r')) LoseAdapter(port_->ErrorText());
}

void ObdAdapter::OnReadyRead() {
  const QList<QByteArray> answers = splitter_.Feed(port_->ReadAll());
  const quint64 session = session_;
  for (const QByteArray& answer : answers) {
    // A prompt nobody waits for (the end of an answer given up on) says nothing.
    if (command_.isEmpty()) continue;
    const Handler handler = std::exchange(handler_, nullptr);
    command_.clear();
    answerTimer_.stop();
    (this->*handler)(answer);
    // Stopped or started afresh by whoever heard a signal: the rest is not the new dialogue's.
    if (session_ != session) return;
  }
}

void ObdAdapter::OnTimeout() {
  const Handler handler = std::exchange(handler_, nullptr);
  command_.clear();
  if (handler == &ObdAdapter::OnProbe) {
    // Not this speed.
    ++baudIndex_;
    TryBaud();
    return;
  }
  LoseAdapter(QStringLiteral("The adapter stopped answering."));
}

void ObdAdapter::TryBaud() {
  if (baudIndex_ >= int(kBauds.size())) {
    LoseAdapter(QStringLiteral("No adapter answered at any speed."));
    return;
  }
  port_->SetBaud(kBauds[baudIndex_]);
  splitter_.Clear();
  probeRepeated_ = false;
  Send("ATI", timing_.probeMilliseconds, &ObdAdapter::OnProbe);
}

void ObdAdapter::OnProbe(const QByteArray& text) {
  const QByteArray identity = obd::AdapterIdentity("ATI", text);
  if (!identity.isEmpty()) {
    identity_ = identity;
    baud_ = kBauds[baudIndex_];
    Send("ATZ", timing_.resetMilliseconds, &ObdAdapter::OnReset);
    return;
  }
  // Noise sent at a wrong speed may sit in the adapter's line buffer and spoil
  // the first command at the right one; a second ATI tells.
  if (!probeRepeated_) {
    probeRepeated_ = true;
    Send("ATI", timing_.probeMilliseconds, &ObdAdapter::OnProbe);
    return;
  }
  ++baudIndex_;
  TryBaud();
}

void ObdAdapter::OnReset(const QByteArray&) {
  // Whatever the banner says, the prompt means the adapter is ready again.
  setUpIndex_ = 0;
  SendSetUp();
}

void ObdAdapter::SendSetUp() {
  Send(kSetUp[setUpIndex_], timing_.commandMilliseconds, &ObdAdapter::OnSetUp);
}

void ObdAdapter::OnSetUp(const QByteArray&) {
  // An adapter too old for one of these answers "?"; the answers are read
  // strictly either way (echo, spaces and line feeds are all understood, and
  // headers make an answer unreadable rather than wrong).
  if (++setUpIndex_ < int(std::size(kSetUp))) {
    SendSetUp();
    return;
  }
  AskSupported();
}

void ObdAdapter::AskSupported() {
  Send("0100", timing_.requestMilliseconds, &ObdAdapter::OnSupported);
}

void ObdAdapter::OnSupported(const QByteArray& text) {
  const std::optional<quint32> map = obd::SupportedMap(obd::ParseCurrentData("0100", text), 0x00);
  if (!map) {
    LoseVehicle();
    return;
  }
  supported_ = quint64(*map) << 32;
  // Bit 0 of the first map says whether the next one exists.
  if (*map & 1) {
    Send("0120", timing_.requestMilliseconds, &ObdAdapter::OnSupportedMore);
    return;
  }
  StartPolling();
}

void ObdAdapter::OnSupportedMore(const QByteArray& text) {
  if (const std::optional<quint32> map =
          obd::SupportedMap(obd::ParseCurrentData("0120", text), 0x20))
    supported_ |= *map;
  StartPolling();
}

void ObdAdapter::StartPolling() {
  // Whether this car takes several PIDs at once is learnt again each time it answers.
  multi_ = Multi::Unknown;
  failures_ = 0;
  roundIndex_ = 0;
  requests_.clear();
  NextRound();
  // Only once the first request is out: a car without any of the channels, or
  // a line lost on the way, has said so already.
  if (!command_.isEmpty()) SetState(State::Polling);
}

void ObdAdapter::NextRound() {
  roundBegan_ = clock_.MonotonicSeconds();
  QList<quint8> pids;
  for (const quint8 pid : kEveryRound)
    if (IsSupported(pid)) pids += pid;
  if (roundIndex_ % kSlowEvery == 0)
    for (const quint8 pid : kEveryFifth)
      if (IsSupported(pid)) pids += pid;
  ++roundIndex_;
  if (pids.isEmpty()) {
    // A car that offers none of the channels: nothing to read from it.
    LoseVehicle();
    return;
  }
  requests_.clear();
  if (multi_ != Multi::No && pids.size() > 1) {
    for (qsizetype at = 0; at < pids.size(); at += kMostPidsPerRequest)
      requests_ += pids.mid(at, kMostPidsPerRequest);
  } else {
    for (const quint8 pid : pids) requests_ += QList<quint8>{pid};
  }
  NextRequest();
}

void ObdAdapter::NextRequest() {
  if (requests_.isEmpty()) {
    ++rounds_;
    const int waitMs =
        kRoundMilliseconds - static_cast<int>((clock_.MonotonicSeconds() - roundBegan_) * 1000);
    if (waitMs > 0)
      paceTimer_.start(waitMs);
    else
      NextRound();
    return;
  }
  asked_ = requests_.takeFirst();
  Send(obd::CurrentDataRequest(asked_), timing_.requestMilliseconds, &ObdAdapter::OnPoll);
}

void ObdAdapter::OnPoll(const QByteArray& text) {
  const QByteArray command = obd::CurrentDataRequest(asked_);
  const obd::Answer answer = obd::ParseCurrentData(command, text);
  const double now = clock_.MonotonicSeconds();
  QList<quint8> unanswered;
  for (const quint8 pid : std::as_const(asked_)) {
    const std::optional<QByteArray> data = answer.DataOf(pid);
    const std::optional<double> value = data ? obd::DecodeValue(pid, *data) : std::nullopt;
    const std::optional<EngineChannel> channel = obd::ChannelOf(pid);
    if (value && channel)
      history_.Add(*channel, *value, now);
    else
      unanswered += pid;
  }
  const bool gotValues = unanswered.size() < asked_.size();
  if (gotValues) ++requestsAnswered_;

  bool fellBack = false;
  if (asked_.size() > 1 && multi_ == Multi::Unknown) {
    if (unanswered.isEmpty()) {
      multi_ = Multi::Yes;
    } else {
      // Only CAN cars answer several PIDs at once; the others stay silent or
      // answer the first. The rest of this round goes one PID at a time.
      multi_ = Multi::No;
      fellBack = true;
      for (auto pid = unanswered.crbegin(); pid != unanswered.crend(); ++pid)
        requests_.prepend(QList<quint8>{*pid});
    }
  }

  if (gotValues)
    failures_ = 0;
  else if (!fellBack)
    ++failures_;
  // No protocol found: the car is off or gone, whatever came before.
  if (answer.outcome == obd::Outcome::UnableToConnect || failures_ >= kFailuresForNoVehicle) {
    LoseVehicle();
    return;
  }
  NextRequest();
  if (gotValues) emit ValuesArrived(now);
}

void ObdAdapter::LoseVehicle() {
  answerTimer_.stop();
  paceTimer_.stop();
  command_.clear();
  handler_ = nullptr;
  requests_.clear();
  retryTimer_.start(timing_.retryMilliseconds);
  SetState(State::NoVehicle);
}

void ObdAdapter::LoseAdapter(const QString& why) {
  error_ = why;
  answerTimer_.stop();
  paceTimer_.stop();
  command_.clear();
  handler_ = nullptr;
  requests_.clear();
  splitter_.Clear();
  port_->Close();
  retryTimer_.start(timing_.retryMilliseconds);
  SetState(State::Lost);
}

void ObdAdapter::Retry() {
  if (state_ == State::Lost)
    Begin();
  else if (state_ == State::NoVehicle)
    AskSupported();
}
