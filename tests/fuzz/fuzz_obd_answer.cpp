// Any bytes from the OBD-II adapter's line, cut at its prompts and read as the
// answer to a request for any of the program's PIDs: reading must not crash,
// and a value only ever comes from a PID the request asked for, with that
// PID's length, inside its scale.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "acquisition/obd_answer.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}

// The PIDs a request may hold: the supported-PID maps and the channels.
constexpr quint8 kPids[] = {0x00, 0x20, 0x0C, 0x04, 0x11, 0x0B, 0x0D, 0x05};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the request: each bit asks for one PID.
  QList<quint8> asked;
  for (int bit = 0; bit < 8; ++bit)
    if (data[0] & (1 << bit)) asked += kPids[bit];
  if (asked.isEmpty()) asked += 0x0C;
  const QByteArray command = obd::CurrentDataRequest(asked);

  obd::AnswerSplitter splitter;
  const QByteArrayView line(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  for (const QByteArray& text : splitter.Feed(line)) {
    Check(!text.contains('>'));
    const obd::Answer answer = obd::ParseCurrentData(command, text);
    Check(answer.outcome == obd::Outcome::Data || answer.pids.isEmpty());
    for (const auto& [pid, bytes] : answer.pids) {
      Check(asked.contains(pid));
      Check(bytes.size() == obd::PidDataLength(pid));
      const std::optional<double> value = obd::DecodeValue(pid, bytes);
      Check(value.has_value() == obd::ChannelOf(pid).has_value());
      if (value) Check(std::isfinite(*value) && *value >= -40 && *value <= 16383.75);
    }
    for (const quint8 base : {quint8(0x00), quint8(0x20)})
      if (obd::SupportedMap(answer, base)) Check(asked.contains(base));
    (void)obd::AdapterIdentity(command, text);
    (void)obd::IsOk(command, text);
  }
  Check(!splitter.Pending().contains('>'));
  return 0;
}
