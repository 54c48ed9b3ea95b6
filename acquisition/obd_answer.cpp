#include "acquisition/obd_answer.h"

#include <QSet>

namespace obd {
namespace {

// Mode 01 (current data); the positive answer adds 0x40 to the mode.
constexpr quint8 kCurrentData = 0x01;
constexpr quint8 kCurrentDataAnswer = 0x41;
constexpr quint8 kNegativeAnswer = 0x7F;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

QByteArray WithoutSpaces(QByteArrayView text) {
  QByteArray result;
  result.reserve(text.size());
  for (const char c : text)
    if (c != ' ') result += c;
  return result;
}

// Hex digits, spaces between bytes or not, into bytes; nothing when the text
// holds anything else or an odd number of digits.
std::optional<QByteArray> HexBytes(QByteArrayView text) {
  const QByteArray digits = WithoutSpaces(text);
  if (digits.isEmpty() || digits.size() % 2 != 0) return std::nullopt;
  for (const char c : digits)
    if (!IsHexDigit(c)) return std::nullopt;
  return QByteArray::fromHex(digits);
}

// The adapter's own reports, each a line of its own.
std::optional<Outcome> Report(const QByteArray& line) {
  if (line == "NO DATA") return Outcome::NoData;
  if (line == "?") return Outcome::NotUnderstood;
  if (line == "STOPPED") return Outcome::Stopped;
  if (line == "UNABLE TO CONNECT") return Outcome::UnableToConnect;
  if (line == "BUFFER FULL") return Outcome::BufferFull;
  if (line.startsWith("BUS INIT") && line.endsWith("ERROR")) return Outcome::BusError;
  static const QByteArrayList kBusFaults = {
      "CAN ERROR",   "BUS ERROR", "BUS BUSY",  "FB ERROR", "DATA ERROR",
      "<DATA ERROR", "RX ERROR",  "<RX ERROR", "LV RESET", "ACT ALERT",
  };
  if (kBusFaults.contains(line)) return Outcome::BusError;
  // "ERR94" and its kind: an internal fault with a number.
  if (line.size() == 5 && line.startsWith("ERR") && IsHexDigit(line[3]) && IsHexDigit(line[4]))
    return Outcome::BusError;
  return std::nullopt;
}

// Lines the adapter adds while it works, which say nothing about the data.
bool IsProgress(const QByteArray& line) {
  return line == "SEARCHING..." || (line.startsWith("BUS INIT") && line.endsWith("OK"));
}

// A long CAN answer's first frame carries 6 bytes, each following one 7; the
// last is padded to its full length or not, depending on the control unit.
constexpr int kFirstFrameBytes = 6;
constexpr int kNextFrameBytes = 7;

bool IsByteCount(const QByteArray& line) {
  return line.size() == 3 && IsHexDigit(line[0]) && IsHexDigit(line[1]) && IsHexDigit(line[2]);
}

// The frames of a long answer of `count` bytes, from lines[*at] on; *at ends
// on the last frame's line. Nothing when a frame is missing, out of order or
// of the wrong length: a lost frame must not shift the bytes after it.
std::optional<QByteArray> LongMessage(const QList<QByteArray>& lines, qsizetype* at, int count) {
  if (count <= kNextFrameBytes) return std::nullopt;  // would have fitted in one frame
  QByteArray message;
  for (int index = 0; message.size() < count; ++index) {
    if (++*at >= lines.size()) return std::nullopt;
    const QByteArray& line = lines[*at];
    if (line.size() < 2 || line[1] != ':' || !IsHexDigit(line[0]) ||
        QByteArray(1, line[0]).toInt(nullptr, 16) != index % 16)
      return std::nullopt;
    const std::optional<QByteArray> bytes = HexBytes(QByteArrayView(line).sliced(2));
    if (!bytes) return std::nullopt;
    const qsizetype left = count - message.size();
    const int full = index == 0 ? kFirstFrameBytes : kNextFrameBytes;
    if (bytes->size() > full || (bytes->size() < full && bytes->size() < left)) return std::nullopt;
    message += *bytes;
  }
  return message.first(count);
}

// The messages in the data lines: a line of hex is one message; a line of
// three hex digits is the byte count of a long CAN answer whose frames follow
// as "0:", "1:", ... (the index wraps after F).
std::optional<QList<QByteArray>> Messages(const QList<QByteArray>& lines) {
  QList<QByteArray> messages;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (IsByteCount(lines[i])) {
      const std::optional<QByteArray> message = LongMessage(lines, &i, lines[i].toInt(nullptr, 16));
      if (!message) return std::nullopt;
      messages += *message;
      continue;
    }
    const std::optional<QByteArray> bytes = HexBytes(lines[i]);
    if (!bytes) return std::nullopt;
    messages += *bytes;
  }
  return messages;
}

}  // namespace

QList<QByteArray> AnswerSplitter::Feed(QByteArrayView bytes) {
  QList<QByteArray> answers;
  for (const char c : bytes) {
    if (c == kPrompt) {
      answers += pending_;
      pending_.clear();
    } else {
      pending_ += c;
    }
  }
  return answers;
}

std::optional<QByteArray> Answer::DataOf(quint8 pid) const {
  for (const auto& [answered, data] : pids)
    if (answered == pid) return data;
  return std::nullopt;
}

QList<QByteArray> AnswerLines(QByteArrayView command, QByteArrayView text) {
  QByteArray clean;
  clean.reserve(text.size());
  for (const char c : text)
    if (c != '\0') clean += c;
  clean.replace('\n', '\r');
  QList<QByteArray> lines;
  for (const QByteArray& raw : clean.split('\r')) {
    const QByteArray line = raw.trimmed();
    if (!line.isEmpty()) lines += line;
  }
  // The echo is the command as the adapter took it, before any answer.
  if (!lines.isEmpty() &&
      WithoutSpaces(lines.front()).compare(WithoutSpaces(command), Qt::CaseInsensitive) == 0)
    lines.removeFirst();
  return lines;
}

bool IsOk(QByteArrayView command, QByteArrayView text) {
  const QList<QByteArray> lines = AnswerLines(command, text);
  return lines.size() == 1 && lines.front() == "OK";
}

QByteArray AdapterIdentity(QByteArrayView command, QByteArrayView text) {
  for (const QByteArray& line : AnswerLines(command, text))
    if (line.startsWith("ELM327")) return line;
  return {};
}

QByteArray CurrentDataRequest(const QList<quint8>& pids) {
  QByteArray request = QByteArray(1, char(kCurrentData)).toHex().toUpper();
  for (const quint8 pid : pids) request += QByteArray(1, char(pid)).toHex().toUpper();
  return request;
}

Answer ParseCurrentData(QByteArrayView command, QByteArrayView text) {
  Answer answer;
  // What was asked: the request is ours, so it is well formed.
  const std::optional<QByteArray> request = HexBytes(command);
  if (!request || request->size() < 2 || quint8(request->at(0)) != kCurrentData) return answer;
  QSet<quint8> asked;
  for (const char pid : request->sliced(1)) asked.insert(quint8(pid));

  QList<QByteArray> data;
  for (const QByteArray& line : AnswerLines(command, text)) {
    if (IsProgress(line)) continue;
    if (const std::optional<Outcome> report = Report(line)) {
      // A report beside data means some of it went missing or is suspect.
      answer.outcome = *report;
      return answer;
    }
    data += line;
  }
  const std::optional<QList<QByteArray>> messages = Messages(data);
  if (!messages || messages->isEmpty()) return answer;

  bool refused = false;
  QList<std::pair<quint8, QByteArray>> pids;
  for (const QByteArray& message : *messages) {
    const auto mode = quint8(message[0]);
    if (mode == kNegativeAnswer && message.size() == 3 && quint8(message[1]) == kCurrentData) {
      refused = true;
      continue;
    }
    if (mode != kCurrentDataAnswer || message.size() < 2) return answer;
    for (qsizetype at = 1; at < message.size();) {
      const auto pid = quint8(message[at]);
      const int length = PidDataLength(pid);
      if (!asked.contains(pid) || length == 0 || at + 1 + length > message.size()) return answer;
      pids += {pid, message.sliced(at + 1, length)};
      at += 1 + length;
    }
  }
  answer.outcome = pids.isEmpty() && refused ? Outcome::Refused : Outcome::Data;
  answer.pids = pids;
  return answer;
}

int PidDataLength(quint8 pid) {
  // The supported-PID maps: 00, 20, 40, ... C0.
  if (pid % 0x20 == 0 && pid <= 0xC0) return 4;
  switch (pid) {
    case 0x0C:  // rpm
      return 2;
    case 0x04:  // load
    case 0x05:  // coolant
    case 0x0B:  // manifold pressure
    case 0x0D:  // speed
    case 0x11:  // throttle
      return 1;
    default:
      return 0;
  }
}

std::optional<quint32> SupportedMap(const Answer& answer, quint8 basePid) {
  if (answer.outcome != Outcome::Data) return std::nullopt;
  std::optional<quint32> map;
  for (const auto& [pid, data] : answer.pids) {
    if (pid != basePid || data.size() != 4) continue;
    const quint32 bits = quint32(quint8(data[0])) << 24 | quint32(quint8(data[1])) << 16 |
                         quint32(quint8(data[2])) << 8 | quint32(quint8(data[3]));
    map = map.value_or(0) | bits;
  }
  return map;
}

quint8 PidOf(EngineChannel channel) {
  switch (channel) {
    case EngineChannel::Rpm:
      return 0x0C;
    case EngineChannel::Load:
      return 0x04;
    case EngineChannel::Throttle:
      return 0x11;
    case EngineChannel::ManifoldPressure:
      return 0x0B;
    case EngineChannel::Speed:
      return 0x0D;
    case EngineChannel::Coolant:
      return 0x05;
  }
  return 0;
}

std::optional<EngineChannel> ChannelOf(quint8 pid) {
  for (const EngineChannel channel : kEngineChannels)
    if (PidOf(channel) == pid) return channel;
  return std::nullopt;
}

std::optional<double> DecodeValue(quint8 pid, QByteArrayView data) {
  const std::optional<EngineChannel> channel = ChannelOf(pid);
  if (!channel || data.size() != PidDataLength(pid)) return std::nullopt;
  const int a = quint8(data[0]);
  switch (*channel) {
    case EngineChannel::Rpm:
      return (a * 256 + quint8(data[1])) / 4.0;
    case EngineChannel::Load:
    case EngineChannel::Throttle:
      return a * 100.0 / 255.0;
    case EngineChannel::ManifoldPressure:
    case EngineChannel::Speed:
      return double(a);
    case EngineChannel::Coolant:
      return a - 40.0;
  }
  return std::nullopt;
}

}  // namespace obd
