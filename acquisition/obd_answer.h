#pragma once
// What an ELM327-compatible OBD-II adapter says, read strictly. The adapter
// ends every answer with its ">" prompt; before it may stand the echo of the
// command, "SEARCHING..." while it looks for the car's protocol, the data (hex
// with or without spaces, one line per control unit, CAN answers longer than a
// frame in numbered lines after a byte count), or one of its error reports.
// Anything that is not exactly one of these is no value at all: a value read
// from a misunderstood answer would be worse than none.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>
#include <utility>

#include "base/engine_values.h"

namespace obd {

inline constexpr char kPrompt = '>';

// Cuts the bytes from the adapter, in whatever pieces they arrive, into
// answers: the text before each prompt.
class AnswerSplitter {
 public:
  // The answers completed by `bytes`, oldest first; an unfinished one waits for more.
  QList<QByteArray> Feed(QByteArrayView bytes);
  // What has arrived of the answer not yet finished.
  const QByteArray& Pending() const { return pending_; }
  void Clear() { pending_.clear(); }

 private:
  QByteArray pending_;
};

enum class Outcome {
  Data,             // the car answered; `pids` holds what it said
  Refused,          // the car answered that it does not support the request (7F 01 ..)
  NoData,           // "NO DATA": nothing answered in time
  NotUnderstood,    // "?": the adapter did not take the command
  Stopped,          // "STOPPED": the adapter was interrupted
  UnableToConnect,  // "UNABLE TO CONNECT": no protocol found (ignition off, no car)
  BusError,         // "BUS INIT: ...ERROR", "CAN ERROR" and the other bus faults
  BufferFull,       // "BUFFER FULL": the adapter lost part of the answer
  Garbled,          // none of the above: line noise, cut or misframed data
};

struct Answer {
  Outcome outcome = Outcome::Garbled;
  // The PIDs answered, with their data bytes, in the order they came. Two
  // control units may both answer one PID.
  QList<std::pair<quint8, QByteArray>> pids;

  // The data of the first answer for `pid`, if any.
  std::optional<QByteArray> DataOf(quint8 pid) const;
};

// The lines of an answer to `command` that say something: without the echo
// of the command, empty lines and the NULs some clones send.
QList<QByteArray> AnswerLines(QByteArrayView command, QByteArrayView text);

// True when the adapter answered "OK" to `command` and nothing else.
bool IsOk(QByteArrayView command, QByteArrayView text);

// The adapter's identity ("ELM327 v1.5") when the answer to `command` (ATI,
// ATZ) carries one; empty otherwise.
QByteArray AdapterIdentity(QByteArrayView command, QByteArrayView text);

// The text of a request for the current data of `pids` (mode 01), as sent
// without the CR: {0x0C, 0x04} -> "010C04".
QByteArray CurrentDataRequest(const QList<quint8>& pids);

// Reads the answer `text` (the prompt not included) to `command`, a mode 01
// request built by CurrentDataRequest. Only PIDs the request asked for, each
// with exactly the length the standard gives it, count as data; an answer
// with anything else in it is Garbled.
Answer ParseCurrentData(QByteArrayView command, QByteArrayView text);

// The number of data bytes of `pid` in mode 01, for the PIDs this program
// reads and the supported-PID maps; 0 for any other.
int PidDataLength(quint8 pid);

// The supported-PID map of the answer to "0100", "0120", ...: bit 31 stands
// for base + 1, bit 0 for base + 32. Control units that answer each add theirs.
std::optional<quint32> SupportedMap(const Answer& answer, quint8 basePid);

// The PID that carries `channel`, and the channel of a PID.
quint8 PidOf(EngineChannel channel);
std::optional<EngineChannel> ChannelOf(quint8 pid);

// The value of `pid`'s data bytes in the channel's unit; nothing when the
// bytes are not that PID's.
std::optional<double> DecodeValue(quint8 pid, QByteArrayView data);

}  // namespace obd
