// The OBD-II adapter's answers, read strictly: transcripts as ELM327 chips and
// their clones send them, cut into pieces at every byte, become the values of
// the PIDs asked for, or no value at all when anything about them is off.
#include <QtTest>

#include "acquisition/obd_answer.h"
#include "base/engine_values.h"

using obd::Outcome;
// Registers Outcome with Qt's meta-type system, so the data tables can hold it as a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(obd::Outcome)

namespace {

// "0C:1726.00 04:-": each PID the request asked for, with its value or "-".
QString ValuesText(QByteArrayView command, const obd::Answer& answer) {
  // Gives one "PID:value" part per PID in the request, in the request's order. This lets a single
  // string comparison cover which PIDs got a value and what each value is.
  QStringList parts;
  // Decodes the command's hex and drops its first byte (the mode). For "010C04" the bytes are 01
  // 0C 04, which leaves PIDs 0C and 04.
  const QByteArray pids = QByteArray::fromHex(command.toByteArray()).sliced(1);
  for (const char byte : pids) {
    // Converts to quint8 so that a PID above 0x7F is not passed on as a negative char.
    const auto pid = quint8(byte);
    const std::optional<QByteArray> data = answer.DataOf(pid);
    // Decodes only when the answer holds data for this PID. A PID with no data, or data
    // DecodeValue turns down, shows as "-".
    const std::optional<double> value = data ? obd::DecodeValue(pid, *data) : std::nullopt;
    // The PID is written as two uppercase hex digits and the value with two decimals. For command
    // 010C and the answer 410C1AF8, the part is "0C:1726.00".
    parts += QStringLiteral("%1:%2").arg(QString::fromLatin1(QByteArray(1, byte).toHex().toUpper()),
                                         value ? QString::number(*value, 'f', 2) : "-");
  }
  // Parts are joined by single spaces, so the expected strings in the table must list the PIDs in
  // the request's order.
  return parts.join(u' ');
}

// The answers a splitter gives for `transcript` handed over in `pieces`.
QList<QByteArray> Split(const QList<QByteArray>& pieces) {
  // A new splitter for each way of cutting, so bytes left pending by one way can never show up in
  // the next.
  obd::AnswerSplitter splitter;
  QList<QByteArray> answers;
  // Each Feed returns the answers its piece completed. Answers from all the pieces are collected
  // in the order they came.
  for (const QByteArray& piece : pieces) answers += splitter.Feed(piece);
  return answers;
}

}  // namespace

// Each *_data slot fills the table that the slot of the same name without "_data" reads with
// QFETCH. QtTest runs the test slot once per row.
class TstObdAnswer : public QObject {
  Q_OBJECT
 private slots:
  void answersBecomeValuesOrNothing_data();
  void answersBecomeValuesOrNothing();
  void splitterKeepsWhatFollowsAPrompt();
  void supportedMaps_data();
  void supportedMaps();
  void adapterIdentityAndOk_data();
  void adapterIdentityAndOk();
  void requestText_data();
  void requestText();
  void freshValuesOnly_data();
  void freshValuesOnly();
};

// Rows pair a request with everything the adapter sent back, the outcome the parser must report,
// and the per-PID text ValuesText must build.
void TstObdAnswer::answersBecomeValuesOrNothing_data() {
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<QByteArray>("transcript");  // all the adapter sent, prompt included
  QTest::addColumn<Outcome>("outcome");
  // Written in ValuesText's form, with "-" for each PID the request asked for that has no value.
  QTest::addColumn<QString>("values");

  // One PID, in each form the chip writes it.
  QTest::newRow("rpm, no echo, no spaces")
      << QByteArray("010C") << QByteArray("410C1AF8\r\r>") << Outcome::Data << "0C:1726.00";
  QTest::newRow("rpm, echo, spaces and CR LF as after a reset")
      << QByteArray("010C") << QByteArray("010C\r\n41 0C 1A F8 \r\n\r\n>") << Outcome::Data
      << "0C:1726.00";
  QTest::newRow("rpm, echo without spaces")
      << QByteArray("010C") << QByteArray("010C\r410C1AF8\r\r>") << Outcome::Data << "0C:1726.00";
  QTest::newRow("rpm, spaces without echo, line feeds only")
      << QByteArray("010C") << QByteArray("41 0C 1A F8\n\n>") << Outcome::Data << "0C:1726.00";
  QTest::newRow("first request after ATSP0: SEARCHING... then the data")
      << QByteArray("010C") << QByteArray("010C\rSEARCHING...\r410C0D48\r\r>") << Outcome::Data
      << "0C:850.00";
  QTest::newRow("K-line woken: BUS INIT: ...OK then the data")
      << QByteArray("010D") << QByteArray("BUS INIT: ...OK\r410D32\r\r>") << Outcome::Data
      << "0D:50.00";
  // The NUL bytes sit before the data and right before the prompt. The splitter must still cut at
  // the prompt, and the parser must skip the NULs.
  QTest::newRow("NUL bytes a clone sends are nothing")
      << QByteArray("010C") << QByteArray("\0", 1) + "410C1AF8\r\r" + QByteArray("\0", 1) + ">"
      << Outcome::Data << "0C:1726.00";
  // Both lines answer 0C; only the first line's 1AF8 counts, and the second unit's 1B00 is
  // dropped.
  QTest::newRow("two control units answer: the first one's value")
      << QByteArray("010C") << QByteArray("410C1AF8\r410C1B00\r\r>") << Outcome::Data
      << "0C:1726.00";

  // Each channel's scale, at its ends.
  QTest::newRow("load 0x3F is 24.71 %")
      << QByteArray("0104") << QByteArray("41043F\r\r>") << Outcome::Data << "04:24.71";
  QTest::newRow("throttle wide open 0xFF is 100 %")
      << QByteArray("0111") << QByteArray("4111FF\r\r>") << Outcome::Data << "11:100.00";
  QTest::newRow("manifold pressure 0x62 is 98 kPa")
      << QByteArray("010B") << QByteArray("410B62\r\r>") << Outcome::Data << "0B:98.00";
  QTest::newRow("coolant 0x82 is 90 C")
      << QByteArray("0105") << QByteArray("410582\r\r>") << Outcome::Data << "05:90.00";
  QTest::newRow("coolant 0x00 is -40 C")
      << QByteArray("0105") << QByteArray("410500\r\r>") << Outcome::Data << "05:-40.00";
  QTest::newRow("rpm at the top of its scale")
      << QByteArray("010C") << QByteArray("410CFFFF\r\r>") << Outcome::Data << "0C:16383.75";

  // Several PIDs in one request (CAN), short and long answers.
  QTest::newRow("two PIDs in one frame") << QByteArray("010C04") << QByteArray("410C1AF8043F\r\r>")
                                         << Outcome::Data << "0C:1726.00 04:24.71";
  // "008" is the byte count of the data: 41 0C 1A F8 04 3F 11 26 makes eight bytes. The AA bytes
  // after them are padding and must not be read as data.
  QTest::newRow("three PIDs: byte count and two frames, padded, with spaces")
      << QByteArray("010C0411")
      << QByteArray("008 \r0: 41 0C 1A F8 04 3F \r1: 11 26 AA AA AA AA AA \r\r>") << Outcome::Data
      << "0C:1726.00 04:24.71 11:14.90";
  // "00E" is fourteen bytes. Frame 0 carries 6, frame 1 carries 7 and frame 2 carries the one byte
  // 82, so 6 + 7 + 1 = 14 with no padding at the end.
  QTest::newRow("six PIDs: three frames without spaces, last one unpadded")
      << QByteArray("010C04110B0D05")
      << QByteArray("00E\r0:410C1AF8043F\r1:11260B620D3205\r2:82\r\r>") << Outcome::Data
      << "0C:1726.00 04:24.71 11:14.90 0B:98.00 0D:50.00 05:90.00";
  // The bytes 04 11 after the rpm are read as PID 04 with the value 0x11, which gives 6.67 %. PID
  // 11 is missing, so it shows "-" while the answer as a whole still counts as data.
  QTest::newRow("several PIDs, the car answers those it has")
      << QByteArray("010C0411") << QByteArray("410C1AF80411\r\r>") << Outcome::Data
      << "0C:1726.00 04:6.67 11:-";
  QTest::newRow("several PIDs on K-line: only the first answered")
      << QByteArray("010C0411") << QByteArray("410C1AF8\r\r>") << Outcome::Data
      << "0C:1726.00 04:- 11:-";
  QTest::newRow("several PIDs on K-line: NO DATA")
      << QByteArray("010C0411") << QByteArray("NO DATA\r\r>") << Outcome::NoData
      << "0C:- 04:- 11:-";

  // The adapter's reports.
  QTest::newRow("NO DATA") << QByteArray("0111") << QByteArray("0111\rNO DATA\r\r>")
                           << Outcome::NoData << "11:-";
  QTest::newRow("? for a command not taken")
      << QByteArray("010C") << QByteArray("?\r\r>") << Outcome::NotUnderstood << "0C:-";
  QTest::newRow("STOPPED") << QByteArray("010C") << QByteArray("STOPPED\r\r>") << Outcome::Stopped
                           << "0C:-";
  QTest::newRow("ignition off: SEARCHING... then UNABLE TO CONNECT")
      << QByteArray("010C") << QByteArray("010C\r\nSEARCHING...\r\nUNABLE TO CONNECT\r\n\r\n>")
      << Outcome::UnableToConnect << "0C:-";
  QTest::newRow("BUS INIT: ...ERROR")
      << QByteArray("010C") << QByteArray("BUS INIT: ...ERROR\r\r>") << Outcome::BusError << "0C:-";
  QTest::newRow("CAN ERROR") << QByteArray("010C") << QByteArray("CAN ERROR\r\r>")
                             << Outcome::BusError << "0C:-";
  QTest::newRow("ERR94") << QByteArray("010C") << QByteArray("ERR94\r\r>") << Outcome::BusError
                         << "0C:-";
  // The value 32 arrived before the error line, yet it must not be reported, since the checksum
  // covers it.
  QTest::newRow("bad checksum: <DATA ERROR after the data drops it")
      << QByteArray("010D") << QByteArray("410D32\r<DATA ERROR\r\r>") << Outcome::BusError
      << "0D:-";
  QTest::newRow("BUFFER FULL after data drops the data")
      << QByteArray("010C") << QByteArray("410C1AF8\rBUFFER FULL\r\r>") << Outcome::BufferFull
      << "0C:-";
  // 7F is a negative answer to mode 01 for PID 12. No value comes out of it, and it gets its own
  // outcome rather than Garbled.
  QTest::newRow("negative answer 7F 01 12: refused")
      << QByteArray("0111") << QByteArray("7F0112\r\r>") << Outcome::Refused << "11:-";

  // Answers that are not what was asked, or not whole: no value, never a wrong one.
  QTest::newRow("late answer to another PID")
      << QByteArray("0104") << QByteArray("410C1AF8\r\r>") << Outcome::Garbled << "04:-";
  QTest::newRow("echo of another command")
      << QByteArray("010C") << QByteArray("0104\r41041A\r\r>") << Outcome::Garbled << "0C:-";
  QTest::newRow("rpm cut short") << QByteArray("010C") << QByteArray("410C1A\r\r>")
                                 << Outcome::Garbled << "0C:-";
  QTest::newRow("a byte too many after the data")
      << QByteArray("010C") << QByteArray("410C1AF800\r\r>") << Outcome::Garbled << "0C:-";
  QTest::newRow("odd number of digits")
      << QByteArray("010C") << QByteArray("410C1AF\r\r>") << Outcome::Garbled << "0C:-";
  QTest::newRow("headers on: the CAN header makes the line unreadable")
      << QByteArray("010C") << QByteArray("7E8 04 41 0C 1A F8 \r\r>") << Outcome::Garbled << "0C:-";
  QTest::newRow("noise at a wrong speed")
      << QByteArray("010C") << QByteArray("\xF8\x80\x1C\xC1\r\x83>") << Outcome::Garbled << "0C:-";
  // Frame 1 is missing, so only 7 of the 14 counted bytes arrive. None of the six PIDs may keep a
  // value, not even those in frame 0.
  QTest::newRow("a lost frame of a long answer drops all of it")
      << QByteArray("010C04110B0D05") << QByteArray("00E\r0:410C1AF8043F\r2:82\r\r>")
      << Outcome::Garbled << "0C:- 04:- 11:- 0B:- 0D:- 05:-";
  QTest::newRow("frames out of order")
      << QByteArray("010C04110B0D05")
      << QByteArray("00E\r1:11260B620D3205\r0:410C1AF8043F\r2:82\r\r>") << Outcome::Garbled
      << "0C:- 04:- 11:- 0B:- 0D:- 05:-";
  // The frames still add up to 14 bytes (6 + 6 + 2). So this row expects an answer to be turned
  // down for frames of the wrong size even when the total matches the count.
  QTest::newRow("a frame short of a byte in the middle")
      << QByteArray("010C04110B0D05")
      << QByteArray("00E\r0:410C1AF8043F\r1:11260B620D32\r2:0582\r\r>") << Outcome::Garbled
      << "0C:- 04:- 11:- 0B:- 0D:- 05:-";
  // "00F" asks for fifteen bytes, but the two frames carry 6 + 7 = 13, counting the padding.
  QTest::newRow("byte count beyond the frames")
      << QByteArray("010C0411") << QByteArray("00F\r0:410C1AF8043F\r1:1126AAAAAAAAAA\r\r>")
      << Outcome::Garbled << "0C:- 04:- 11:-";
  QTest::newRow("unknown text among the data")
      << QByteArray("010C") << QByteArray("410C1AF8\rELM327 v1.5\r\r>") << Outcome::Garbled
      << "0C:-";
  // Only line ends came before the prompt, which is neither data nor one of the adapter's reports.
  QTest::newRow("nothing before the prompt")
      << QByteArray("010C") << QByteArray("\r\r>") << Outcome::Garbled << "0C:-";
}

// Checks two things for each row: the splitter cuts out the same single answer however the bytes
// arrive, and the parser turns that answer into the outcome and values the row expects.
void TstObdAnswer::answersBecomeValuesOrNothing() {
  QFETCH(QByteArray, command);
  QFETCH(QByteArray, transcript);
  QFETCH(Outcome, outcome);
  QFETCH(QString, values);
  // The splitter gives answers without the prompt, so a transcript without one could never give
  // the expected answer.
  QVERIFY(transcript.endsWith('>'));
  // The answer text the splitter must produce, and the input to ParseCurrentData.
  const QByteArray text = transcript.chopped(1);

  // Whole, cut in two at every byte, and one byte at a time: the same answer.
  QList<QList<QByteArray>> ways = {{transcript}};
  // For a transcript of n bytes this adds n - 1 two-piece cuts. With the one whole piece and the
  // byte-by-byte list, an 11-byte "410C1AF8\r\r>" is tried 12 ways.
  for (qsizetype cut = 1; cut < transcript.size(); ++cut)
    ways += QList<QByteArray>{transcript.first(cut), transcript.sliced(cut)};
  QList<QByteArray> bytes;
  for (const char byte : transcript) bytes += QByteArray(1, byte);
  ways += bytes;
  for (const QList<QByteArray>& pieces : std::as_const(ways)) {
    const QList<QByteArray> answers = Split(pieces);
    // Each transcript holds one prompt, the last byte, so every way must give exactly one answer.
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.front(), text);
  }

  // Parsing works on the text already cut out, with the prompt removed, just as the splitter
  // passes it on.
  const obd::Answer answer = obd::ParseCurrentData(command, text);
  QCOMPARE(answer.outcome, outcome);
  QCOMPARE(ValuesText(command, answer), values);
}

// Bytes that arrive after a prompt must be kept as the start of the next answer. One Feed holding
// two prompts must give both answers in order.
void TstObdAnswer::splitterKeepsWhatFollowsAPrompt() {
  obd::AnswerSplitter splitter;
  QCOMPARE(splitter.Feed("OK\r\r>41 0C"), QList<QByteArray>{"OK\r\r"});
  // The three bytes after the first prompt wait in Pending until more arrives. The next Feed puts
  // them in front of its own bytes.
  QCOMPARE(splitter.Pending(), QByteArray("41 0C"));
  QCOMPARE(splitter.Feed(" 1A F8\r\r>NO DATA\r\r>"),
           (QList<QByteArray>{"41 0C 1A F8\r\r", "NO DATA\r\r"}));
  // The second Feed ends on a prompt, so nothing is left pending.
  QCOMPARE(splitter.Pending(), QByteArray());
}

// A supported-PIDs answer is four bytes, read as one 32-bit map with the first byte highest.
void TstObdAnswer::supportedMaps_data() {
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("answered");
  QTest::addColumn<quint32>("map");
  QTest::newRow("0100 of a CAN car")
      << QByteArray("0100") << QByteArray("SEARCHING...\r4100BE3FA813\r\r") << true
      << quint32(0xBE3FA813);
  QTest::newRow("0100 with spaces and echo")
      << QByteArray("0100") << QByteArray("0100\r41 00 BE 3F A8 13 \r\r") << true
      << quint32(0xBE3FA813);
  QTest::newRow("engine and gearbox both answer: their maps together")
      << QByteArray("0100") << QByteArray("4100BE3FA811\r410098184001\r\r") << true
      << quint32(0xBE3FE811);
  QTest::newRow("0120") << QByteArray("0120") << QByteArray("4120A005B011\r\r") << true
                        << quint32(0xA005B011);
  QTest::newRow("ignition off: no map")
      << QByteArray("0100") << QByteArray("SEARCHING...\rUNABLE TO CONNECT\r\r") << false
      << quint32(0);
  QTest::newRow("map cut short: no map")
      << QByteArray("0100") << QByteArray("4100BE3FA8\r\r") << false << quint32(0);
}

void TstObdAnswer::supportedMaps() {
  QFETCH(QByteArray, command);
  QFETCH(QByteArray, text);
  QFETCH(bool, answered);
  QFETCH(quint32, map);
  // The range a map covers is the command's second byte: "0100" gives 0x00 and "0120" gives 0x20.
  const quint8 base = quint8(QByteArray::fromHex(command).at(1));
  const std::optional<quint32> found =
      obd::SupportedMap(obd::ParseCurrentData(command, text), base);
  QCOMPARE(found.has_value(), answered);
  // The map is compared only when one was expected, because found is empty otherwise.
  if (answered) QCOMPARE(*found, map);
}

// AdapterIdentity must skip the echoed command and any empty lines, and give nothing for "?" or
// unreadable bytes. IsOk must hold only for an "OK" line.
void TstObdAnswer::adapterIdentityAndOk_data() {
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("identity");
  QTest::addColumn<bool>("ok");
  QTest::newRow("ATI with echo") << QByteArray("ATI") << QByteArray("ATI\rELM327 v1.5\r\r")
                                 << QByteArray("ELM327 v1.5") << false;
  QTest::newRow("ATZ banner with echo and line feeds")
      << QByteArray("ATZ") << QByteArray("ATZ\r\n\r\n\r\nELM327 v2.1\r\n\r\n")
      << QByteArray("ELM327 v2.1") << false;
  QTest::newRow("ATI not understood after noise")
      << QByteArray("ATI") << QByteArray("?\r\r") << QByteArray() << false;
  QTest::newRow("noise at a wrong speed")
      << QByteArray("ATI") << QByteArray("\xC1\xD4\xC9\x8D") << QByteArray() << false;
  QTest::newRow("ATE0 OK with echo")
      << QByteArray("ATE0") << QByteArray("ATE0\rOK\r\r") << QByteArray() << true;
  QTest::newRow("ATS0 OK without echo")
      << QByteArray("ATS0") << QByteArray("OK\r\r") << QByteArray() << true;
  QTest::newRow("ATH0 not taken") << QByteArray("ATH0") << QByteArray("?\r\r") << QByteArray()
                                  << false;
}

void TstObdAnswer::adapterIdentityAndOk() {
  QFETCH(QByteArray, command);
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, identity);
  QFETCH(bool, ok);
  QCOMPARE(obd::AdapterIdentity(command, text), identity);
  QCOMPARE(obd::IsOk(command, text), ok);
}

// The request is mode 01 followed by each PID as two uppercase hex digits, in the list's order.
void TstObdAnswer::requestText_data() {
  QTest::addColumn<QList<quint8>>("pids");
  QTest::addColumn<QByteArray>("request");
  QTest::newRow("one PID") << QList<quint8>{0x0C} << QByteArray("010C");
  QTest::newRow("a round's six") << QList<quint8>{0x0C, 0x04, 0x11, 0x0B, 0x0D, 0x05}
                                 << QByteArray("010C04110B0D05");
}

void TstObdAnswer::requestText() {
  QFETCH(QList<quint8>, pids);
  QFETCH(QByteArray, request);
  QCOMPARE(obd::CurrentDataRequest(pids), request);
}

// EngineHistory::At gives each channel's newest value that arrived at or before the moment, and
// only while it is at most one second old.
void TstObdAnswer::freshValuesOnly_data() {
  // rpm arrived at 100.0 (900) and 100.5 (2500); a reading at `moment` asks.
  QTest::addColumn<double>("moment");
  QTest::addColumn<double>("rpm");  // -1: none
  QTest::newRow("before any value arrived") << 99.9 << -1.0;
  QTest::newRow("at the first arrival") << 100.0 << 900.0;
  QTest::newRow("between the two: the older, not the one still to come") << 100.3 << 900.0;
  QTest::newRow("the newest") << 100.7 << 2500.0;
  // 101.5 - 100.5 is exactly 1.0 s, so the 2500 still counts.
  QTest::newRow("a second old is still fresh") << 101.5 << 2500.0;
  // Here 1.01 s have passed since the 2500 arrived, and more since the 900, so rpm is empty.
  QTest::newRow("older than a second: none") << 101.51 << -1.0;
}

void TstObdAnswer::freshValuesOnly() {
  QFETCH(double, moment);
  QFETCH(double, rpm);
  EngineHistory history;
  history.Add(EngineChannel::Rpm, 900, 100.0);
  history.Add(EngineChannel::Throttle, 1.2, 100.0);
  history.Add(EngineChannel::Rpm, 2500, 100.5);
  const EngineValues values = history.At(moment);
  // -1 stands for "no value" in the rpm column, so empty and present values are compared the same
  // way.
  QCOMPARE(values[EngineChannel::Rpm].value_or(-1), rpm);
  // A channel without values stays empty whatever the moment.
  QVERIFY(!values[EngineChannel::Coolant]);
  // Throttle arrived once, at 100.0, so it is there only from 100.0 up to and including 101.0.
  QCOMPARE(values[EngineChannel::Throttle].has_value(), moment >= 100.0 && moment <= 101.0);
}

// A test main that starts no GUI application, since nothing here needs one.
QTEST_GUILESS_MAIN(TstObdAnswer)
#include "tst_obd_answer.moc"
