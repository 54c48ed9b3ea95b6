// Frames cut from the text a read has collected, and turned into readings.
#include <QtTest>

#include "acquisition/frame_reader.h"
#include "base/app_state.h"

namespace {
constexpr double kGasoline = 1.0;
constexpr double kMethanol = 0.442;
const double kLambdaReadout = 1.0 / 14.7;
const QString kUnchanged = QStringLiteral("<unchanged>");
}  // namespace

class TstFrameReader : public QObject {
  Q_OBJECT
 private slots:
  void delimiterFollowsTheModel();
  void cutFrame_data();
  void cutFrame();
  void readingFromBuffer_data();
  void readingFromBuffer();
};

void TstFrameReader::delimiterFollowsTheModel() {
  // RQ-M9 frames end at a lone CR; RQ-G7 and any other model number, 7 here, get CR LF.
  QCOMPARE(FrameDelimiterFor(kLoggerRQM9), QStringLiteral("\r"));
  QCOMPARE(FrameDelimiterFor(kLoggerRQG7), QStringLiteral("\r\n"));
  QCOMPARE(FrameDelimiterFor(7), QStringLiteral("\r\n"));
}

void TstFrameReader::cutFrame_data() {
  QTest::addColumn<QString>("buffer");
  QTest::addColumn<QString>("delimiter");
  QTest::addColumn<bool>("complete");
  QTest::addColumn<QString>("frame");
  // A frame is the text between the first and the second delimiter in the buffer, so at least two
  // delimiters must have arrived.
  const QString crlf = QStringLiteral("\r\n"), cr = QStringLiteral("\r");
  QTest::newRow("nothing yet") << "" << crlf << false << "";
  QTest::newRow("no delimiter") << "12.8" << crlf << false << "";
  // The "8" before the first delimiter is the tail of a frame already under way and is dropped;
  // "12.9" waits for its closing delimiter.
  QTest::newRow("one delimiter, tail dropped, rest waits") << "8\r\n12.9" << crlf << false << "";
  // Two lone CRs are no CR LF at all, so nothing is cut even though "12.9" sits between them.
  QTest::newRow("CR without LF is no CR LF delimiter") << "\r12.9\r" << crlf << false << "";
  QTest::newRow("two CR LF frames: the second is the one") << "12.8\r\n12.9\r\n"
                                                           << crlf << true << "12.9";
  // Only the first complete frame counts: "13.1" is taken, while "13.2" and the "1" after it are
  // left out.
  QTest::newRow("text after the second delimiter is dropped")
      << "x\r\n13.1\r\n13.2\r\n1" << crlf << true << "13.1";
  QTest::newRow("CR LF delimiters back to back") << "\r\n\r\n" << crlf << true << "";
  QTest::newRow("RQ-M9 frame between CRs") << "00\r1.000\r0.9" << cr << true << "1.000";
  QTest::newRow("RQ-M9 frame keeps its TAB")
      << "\r0.000\tNot-Ready\r" << cr << true << "0.000\tNot-Ready";
  // Cutting at CR on CR LF text: the CRs are at 4 and 10, and what lies between them is "\n12.9",
  // LF included.
  QTest::newRow("CR LF line cut at CR keeps the LF") << "12.8\r\n12.9\r\n"
                                                     << cr << true << "\n12.9";
  QTest::newRow("empty delimiter never cuts") << "\r\n1\r\n"
                                              << "" << false << "";
}

void TstFrameReader::cutFrame() {
  QFETCH(QString, buffer);
  QFETCH(QString, delimiter);
  QFETCH(bool, complete);
  QFETCH(QString, frame);
  // An empty optional means no complete frame yet, and the read should wait for more text.
  const std::optional<QString> cut = CutFrame(buffer, delimiter);
  QCOMPARE(cut.has_value(), complete);
  if (complete) QCOMPARE(*cut, frame);
}

void TstFrameReader::readingFromBuffer_data() {
  QTest::addColumn<QString>("buffer");
  QTest::addColumn<int>("model");
  QTest::addColumn<double>("fuelFactor");
  QTest::addColumn<QString>("reading");
  // kUnchanged stands for a missing status, mapped by value_or below, so it can share a QString
  // column with real status texts.
  QTest::addColumn<QString>("status");  // kUnchanged: the label keeps its caption
  const int g7 = kLoggerRQG7, m9 = kLoggerRQM9;
  QTest::newRow("RQ-G7 frame used as it stands") << "\r\n 12.85 rich\r\n"
                                                 << g7 << kGasoline << " 12.85 rich" << kUnchanged;
  QTest::newRow("RQ-G7 ignores the fuel factor") << "\r\n14.7\r\n"
                                                 << g7 << kMethanol << "14.7" << kUnchanged;
  // An RQ-M9 frame holds lambda; the reading is lambda × 14.7 × fuel factor with two decimals:
  // 1.000 × 14.7 × 1 gives 14.70, and × 0.442 gives 6.4974, which shows as 6.50.
  QTest::newRow("RQ-M9 gasoline 1.000") << "\r1.000\r" << m9 << kGasoline << "14.70"
                                        << "";
  QTest::newRow("RQ-M9 methanol 1.000") << "\r1.000\r" << m9 << kMethanol << "6.50"
                                        << "";
  QTest::newRow("RQ-M9 lambda readout 1.000") << "\r1.000\r" << m9 << kLambdaReadout << "1.00"
                                              << "";
  // 0.8 × 14.7 / 14.7 is 0.80, written with no digit before the point, so the expected text is
  // ".80".
  QTest::newRow("RQ-M9 lambda readout 0.8 has no leading zero")
      << "\r0.8\r" << m9 << kLambdaReadout << ".80"
      << "";
  // 0.782 × 14.7 is 11.4954, which rounds to 11.50.
  QTest::newRow("RQ-M9 rich 0.782 rounds to two decimals")
      << "\r0.782\r" << m9 << kGasoline << "11.50"
      << "";
  QTest::newRow("RQ-M9 empty frame reads as 0") << "\r\r" << m9 << kGasoline << ".00"
                                                << "";
  QTest::newRow("RQ-M9 bare Not-R: raw text, label unchanged")
      << "\rNot-R\r" << m9 << kGasoline << ".000 Error" << kUnchanged;
  // Without a TAB the "1.000" is not multiplied by 14.7 and shows as it came, followed by "
  // Error".
  QTest::newRow("RQ-M9 Not-R without TAB keeps its number unconverted")
      << "\r1.000 Not-R\r" << m9 << kGasoline << "1.000 Error" << kUnchanged;
  // With a TAB the number is converted and shown with three decimals, 14.700. Temp in the status
  // adds " T", and the status label gets the text after the TAB.
  QTest::newRow("RQ-M9 Not-R with TAB and Temp")
      << "\r1.000\tNot-Ready Heater Temp low\r" << m9 << kGasoline << "14.700 T Error"
      << "Not-Ready Heater Temp low";
  QTest::newRow("RQ-M9 Not-R with TAB, no Temp")
      << "\r0.000\tNot-Ready\r" << m9 << kGasoline << ".000 Error"
      << "Not-Ready";
  // 1.1 × 14.7 is 16.17, shown as 16.170. The status keeps everything after the first TAB, second
  // TAB included.
  QTest::newRow("RQ-M9 status is the text after the first TAB")
      << "\r1.1\tNot-R\tTemp\r" << m9 << kGasoline << "16.170 T Error"
      << "Not-R\tTemp";
  QTest::newRow("RQ-M9 lambda readout of a not-ready report")
      << "\r0.9\tNot-Ready\r" << m9 << kLambdaReadout << ".900 Error"
      << "Not-Ready";
  // With CR as the delimiter the frame is "\n12.9"; the LF is skipped and 12.9 × 14.7 gives
  // 189.63.
  QTest::newRow("RQ-G7 line read as RQ-M9: LF skipped, nonsense A/F") << "12.8\r\n12.9\r\n"
                                                                      << m9 << kGasoline << "189.63"
                                                                      << "";
}

void TstFrameReader::readingFromBuffer() {
  QFETCH(QString, buffer);
  QFETCH(int, model);
  QFETCH(double, fuelFactor);
  QFETCH(QString, reading);
  QFETCH(QString, status);
  // The delimiter is taken from FrameDelimiterFor, so each row runs with the delimiter its model
  // really uses.
  const auto result =
      ReadingFromBuffer(buffer, FrameDelimiterFor(qint16(model)), qint16(model), fuelFactor);
  QVERIFY(result.has_value());
  QCOMPARE(result->reading, reading);
  QCOMPARE(result->status.value_or(kUnchanged), status);
}

QTEST_GUILESS_MAIN(TstFrameReader)
#include "tst_frame_reader.moc"
