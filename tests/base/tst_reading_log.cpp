// The recording log: its rows' times and readings, rows held back by a
// replot, the rows and the text a reused chart section lets go, the text and
// the rows kept together, and the review cursor's nearest row.
#include <QLocale>
#include <QTest>

#include "base/numeric.h"
#include "base/reading_line.h"
#include "base/reading_log.h"

using Texts = QStringList;
using Times = QList<double>;

class TstReadingLog : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void rowTakesItsTimeAndReading_data();
  void rowTakesItsTimeAndReading();
  void rowMadeFromItsPartsReadsAlike_data();
  void rowMadeFromItsPartsReadsAlike();
  void rowsRising_data();
  void rowsRising();
  void nearestFollowsTheScansRule_data();
  void nearestFollowsTheScansRule();
  void risingRowsFoundByHalvesAgreeWithTheScan_data();
  void risingRowsFoundByHalvesAgreeWithTheScan();
  void heldRowsWaitForShowHeld();
  void rowsBefore_data();
  void rowsBefore();
  void dropFirstKeepsTheRest();
  void logTrimOffset_data();
  void logTrimOffset();
  void recordingKeepsTextAndRowsTogether_data();
  void recordingKeepsTextAndRowsTogether();
  void watcherIsToldOfEveryShownRowChange();
  void engineValuesStayBesideTheirRows();
};

namespace {
// Builds a log whose rows are all shown at once, using the list form of Append.
ReadingLog LogOf(const Texts& texts) {
  ReadingLog log;
  log.Append(texts);
  return log;
}

// Rows at the given times, each with the reading 14.7.
Texts RowsAt(const Times& times) {
  Texts texts;
  // Times get two decimals, so 1.05 stays apart from 1.0 and 1.1. Each row then reads 14.7 after
  // three blanks.
  for (const double t : times) texts << QString::number(t, 'f', 2) + QStringLiteral("   14.7");
  return texts;
}
}  // namespace

void TstReadingLog::initTestCase() {
  // A decimal comma in the user's locale changes nothing read here.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TstReadingLog::rowTakesItsTimeAndReading_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("time");
  QTest::addColumn<double>("reading");
  QTest::newRow("a tenth below one second") << ".1   14.70" << 0.1 << 14.7;
  QTest::newRow("a long recording's time") << "1234.5   13.91" << 1234.5 << 13.91;
  QTest::newRow("error reading: its number") << "3.5   14.700 T Error" << 3.5 << 14.7;
  QTest::newRow("reading that did not arrive is 0") << "12.0   " << 12.0 << 0.0;
  QTest::newRow("a row without a blank has no reading") << "7.5" << 7.5 << 0.0;
}

void TstReadingLog::rowTakesItsTimeAndReading() {
  QFETCH(QString, text);
  // A row built from text alone takes its time and reading from that text and keeps the text
  // unchanged.
  const ReadingRow row(text);
  QCOMPARE(row.text(), text);
  QTEST(row.Time(), "time");
  QTEST(row.Reading(), "reading");
}

void TstReadingLog::rowMadeFromItsPartsReadsAlike_data() {
  QTest::addColumn<double>("seconds");
  QTest::addColumn<QString>("reading");
  QTest::newRow("below one second") << 0.1 << "14.7";
  QTest::newRow("a long recording") << 13333.3 << "12.50";
  QTest::newRow("an error reading") << 3.5 << "14.700 T Error";
  QTest::newRow("a reading that did not arrive") << 12.0 << "";
  QTest::newRow("a negative time past midnight") << -2.5 << "13.1";
}

void TstReadingLog::rowMadeFromItsPartsReadsAlike() {
  QFETCH(double, seconds);
  QFETCH(QString, reading);
  // As the replot makes its rows: the time text, three blanks, the reading.
  const QString timeText = ElapsedTimeText(seconds);
  const QString text = ReadingLineText(timeText, reading);
  const ReadingRow parsed(text);
  // This row is handed its numbers directly, as the replot does. It must read the same as the
  // parsed row, including a negative time and an empty reading.
  const ReadingRow fromParts(text, NumericValue(timeText), ReadingValue(reading));
  QCOMPARE(fromParts.Time(), parsed.Time());
  QCOMPARE(fromParts.Reading(), parsed.Reading());
}

void TstReadingLog::rowsRising_data() {
  QTest::addColumn<Times>("times");
  QTest::addColumn<bool>("rising");
  // Rising needs each time to exceed the one before it: 0.05 s apart still rises, but 0.04 s does
  // not, and equal times never do. An empty log counts as rising.
  QTest::newRow("no rows") << Times{} << true;
  QTest::newRow("a tenth apart, as recorded") << Times{0.1, 0.2, 0.3, 5.0} << true;
  QTest::newRow("half a tenth apart still rises") << Times{1.0, 1.05, 1.1} << true;
  QTest::newRow("equal times do not rise") << Times{1.0, 2.0, 2.0, 3.0} << false;
  QTest::newRow("a time going back does not rise") << Times{1.0, 3.0, 2.0} << false;
  QTest::newRow("0.04 s apart does not rise") << Times{1.0, 1.04} << false;
  QTest::newRow("a gap of a minute rises") << Times{0.1, 0.2, 60.2, 60.3} << true;
}

void TstReadingLog::rowsRising() {
  QFETCH(Times, times);
  QTEST(LogOf(RowsAt(times)).RowsRising(), "rising");
}

void TstReadingLog::nearestFollowsTheScansRule_data() {
  QTest::addColumn<Times>("times");
  QTest::addColumn<double>("target");
  QTest::addColumn<int>("row");
  // Nearest gives the row closest in time, and the earlier row on a tie, so 2.5 between 2 and 3
  // gives row 1. A row 100000 s or more away is never chosen, so row 0 stays the answer. For
  // example, with rows at 5 and 400000 and a target of 250000, both are at least 150000 s away,
  // and row 0 is returned.
  QTest::newRow("rising: closest row") << Times{1, 2, 3, 4} << 2.8 << 2;
  QTest::newRow("rising: halfway, the first of the two") << Times{1, 2, 3} << 2.5 << 1;
  QTest::newRow("rising: on a row") << Times{1, 2, 3} << 3.0 << 2;
  QTest::newRow("rising: before every row") << Times{10, 11} << -50.0 << 0;
  QTest::newRow("rising: after every row") << Times{10, 11} << 900.0 << 1;
  QTest::newRow("rising: nothing within 100000 s gives row 0") << Times{5, 400000} << 250000.0 << 0;
  QTest::newRow("rising: exactly 100000 s away is not closer") << Times{0, 100000} << 200000.0 << 0;
  QTest::newRow("rising: the newest row, within a hundredth of it")
      << Times{0.1, 0.2, 0.3} << 0.31 << 2;
  // Equal or unordered times give the first nearest row, and an empty log gives -1.
  QTest::newRow("equal times: the first row") << Times{1, 2, 2, 3} << 2.0 << 1;
  QTest::newRow("times out of order: the first nearest") << Times{5, 1, 9, 1.5} << 1.2 << 1;
  QTest::newRow("no rows") << Times{} << 1.0 << -1;
}

void TstReadingLog::nearestFollowsTheScansRule() {
  QFETCH(Times, times);
  QFETCH(double, target);
  // Nearest on the log and NearestRow on the bare times must both give the expected row.
  QTEST(int(LogOf(RowsAt(times)).Nearest(target)), "row");
  // The scan over the bare times is the rule itself.
  QTEST(NearestRow(times, target), "row");
}

void TstReadingLog::risingRowsFoundByHalvesAgreeWithTheScan_data() {
  QTest::addColumn<Times>("times");
  Times recorded;
  // 300 rows from 0.1 s to 30.0 s, one tenth apart.
  for (int tenth = 1; tenth <= 300; ++tenth) recorded << tenth / 10.0;
  QTest::newRow("30 s a tenth apart") << recorded;
  QTest::newRow("uneven steps and a 60-s gap") << Times{0.1, 0.25, 0.3, 0.7, 60.7, 60.75, 61.0};
  QTest::newRow("one row") << Times{4.2};
}

void TstReadingLog::risingRowsFoundByHalvesAgreeWithTheScan() {
  QFETCH(Times, times);
  const ReadingLog log = LogOf(RowsAt(times));
  QVERIFY(log.RowsRising());
  // Every hundredth from before the first row to after the last, halfway
  // points and the rows' own times among them.
  for (int hundredth = -200; hundredth <= qRound(times.last() * 100) + 200; ++hundredth) {
    const double target = hundredth / 100.0;
    // For rising rows, Nearest must give the same row as the linear scan in NearestRow for every
    // target.
    QCOMPARE(int(log.Nearest(target)), NearestRow(times, target));
  }
}

void TstReadingLog::heldRowsWaitForShowHeld() {
  ReadingLog log;
  // Held rows count in Count but not in ShownCount. They stay out of ShownTexts and Nearest until
  // ShowHeld.
  log.Append(QStringLiteral("1.0   14.0"));
  log.Hold(QStringLiteral("2.0   14.1"));
  log.Hold(QStringLiteral("3.0   14.2"));
  QCOMPARE(log.Count(), 3);
  QCOMPARE(log.ShownCount(), 1);
  QCOMPARE(log.HeldCount(), 2);
  QCOMPARE(log.ShownTexts(), Texts{"1.0   14.0"});
  // Held rows are not searched: the nearest shown row to 3.0 is the first.
  QCOMPARE(log.Nearest(3.0), 0);
  log.ShowHeld();
  QCOMPARE(log.Nearest(3.0), 2);
  // A row shown at once comes after the rows held before it.
  log.Hold(QStringLiteral("4.0   14.3"));
  log.Append(QStringLiteral("5.0   14.4"));
  QCOMPARE(log.ShownTexts(),
           (Texts{"1.0   14.0", "2.0   14.1", "3.0   14.2", "4.0   14.3", "5.0   14.4"}));
  // Append showed the held row first, so no row is left held.
  QCOMPARE(log.HeldCount(), 0);
  // Clear empties the log, and an empty log counts as rising again.
  log.Clear();
  QCOMPARE(log.Count(), 0);
  QVERIFY(log.RowsRising());
}

void TstReadingLog::rowsBefore_data() {
  QTest::addColumn<Texts>("rows");
  QTest::addColumn<QString>("firstKept");
  QTest::addColumn<int>("before");
  const Texts rows{".1   14.70", ".2   14.71", ".2   14.71", ".3   14.72"};
  // RowsBefore counts the rows ahead of the first row whose text equals firstKept exactly. A text
  // that only begins a row, or an empty text, matches nothing and gives 0.
  QTest::newRow("rows before the first equal row go") << rows << ".3   14.72" << 3;
  QTest::newRow("the first of two equal rows counts") << rows << ".2   14.71" << 1;
  QTest::newRow("first row: none go") << rows << ".1   14.70" << 0;
  QTest::newRow("no equal row: none go") << rows << ".4   14.73" << 0;
  QTest::newRow("a longer row is not equal") << rows << ".1   14.7" << 0;
  QTest::newRow("no line kept: none go") << rows << "" << 0;
}

void TstReadingLog::rowsBefore() {
  QFETCH(Texts, rows);
  QFETCH(QString, firstKept);
  QTEST(int(LogOf(rows).RowsBefore(firstKept)), "before");
}

void TstReadingLog::dropFirstKeepsTheRest() {
  ReadingLog log = LogOf(RowsAt({1.0, 2.0, 3.0, 4.0}));
  // The held row is among the rows that DropFirst can drop. After two of the five go, three
  // remain, and the held one is still held.
  log.Hold(QStringLiteral("5.00   14.7"));
  log.DropFirst(2);
  QCOMPARE(log.Count(), 3);
  QCOMPARE(log.ShownCount(), 2);
  QCOMPARE(log.Row(0)->Time(), 3.0);
  QCOMPARE(log.IndexOf(log.Row(1)), 1);
  // IndexOf finds a row by its pointer and gives -1 for null.
  QCOMPARE(log.IndexOf(nullptr), -1);
  QVERIFY(log.RowsRising());
  QCOMPARE(log.Nearest(3.9), 1);
  // More than there are: every row goes.
  log.DropFirst(10);
  QCOMPARE(log.Count(), 0);
  // An index past the rows gives null.
  QCOMPARE(log.Row(0), nullptr);
}

void TstReadingLog::logTrimOffset_data() {
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("firstLine");
  QTest::addColumn<int>("offset");  // -1: the log stays as it is
  const QString crlf = QStringLiteral(".1   14.70\r\n.2   14.71\r\n.3   14.72\r\n");
  QTest::newRow("CR LF log cut at the first line of the oldest section")
      << crlf << ".2   14.71" << 12;
  QTest::newRow("lone CR log (RQ-M9)") << ".1   14.70\r.2   14.71\r.3   14.72\r"
                                       << ".3   14.72" << 22;
  QTest::newRow("the line is the first one: nothing goes") << crlf << ".1   14.70" << 0;
  QTest::newRow("a line that is not there leaves the log") << crlf << "9.9   10.00" << -1;
  QTest::newRow("an empty first line leaves the log") << crlf << "" << -1;
  // "5.0   14.7" spelled at the end of "15.0   14.7" and at the start of
  // "5.0   14.75" is no whole line; the real one comes later.
  QTest::newRow("only a whole line counts") << "15.0   14.7\r\n5.0   14.75\r\n5.0   14.7\r\n"
                                            << "5.0   14.7" << 26;
  // ".1   1" plus CR LF is 8 characters, and the last line is found even without its own line
  // break.
  QTest::newRow("a last line without its break") << ".1   1\r\n.2   2"
                                                 << ".2   2" << 8;
}

void TstReadingLog::logTrimOffset() {
  QFETCH(QString, log);
  QFETCH(QString, firstLine);
  QFETCH(int, offset);
  const std::optional<qsizetype> at = LogTrimOffset(log, firstLine);
  // No value means the log is left as it is. A value must point at the start of firstLine.
  QCOMPARE(at.has_value(), offset >= 0);
  if (at) {
    QCOMPARE(*at, qsizetype(offset));
    QVERIFY(log.mid(*at).startsWith(firstLine));
  }
}

void TstReadingLog::recordingKeepsTextAndRowsTogether_data() {
  QTest::addColumn<QString>("lineEnd");
  QTest::addColumn<Texts>("logged");    // LogLine, one by one
  QTest::addColumn<Texts>("replayed");  // then ReplayLine, one by one
  QTest::addColumn<QString>("trimAt");  // then Trim, unless empty
  QTest::addColumn<Texts>("rows");      // every row, shown or held
  QTest::addColumn<int>("held");
  QTest::addColumn<int>("dropped");
  const QString crlf = QStringLiteral("\r\n");
  const Texts four{".1   14.70", ".2   14.71", ".3   14.72", ".4   14.73"};
  // Each row checks the log text and the rows together. dropped is only compared when the row asks
  // for a trim.
  QTest::newRow("live lines end with CR LF") << crlf << four << Texts{} << "" << four << 0 << 0;
  QTest::newRow("live lines of an RQ-M9 end with a lone CR")
      << "\r" << four << Texts{} << "" << four << 0 << 0;
  QTest::newRow("a reused section cuts the text and the rows at its first line")
      << crlf << four << Texts{} << ".3   14.72" << Texts{".3   14.72", ".4   14.73"} << 0 << 2;
  QTest::newRow("a reused section cuts lone-CR lines alike")
      << "\r" << four << Texts{} << ".2   14.71" << four.mid(1) << 0 << 1;
  QTest::newRow("a first line that was never logged cuts neither")
      << crlf << four << Texts{} << "9.9   10.00" << four << 0 << 0;
  QTest::newRow("a longer line is not the first line: neither is cut")
      << crlf << four << Texts{} << ".2   14.7" << four << 0 << 0;
  // Replayed lines join the text at once, but their rows are held and counted by HeldCount until
  // ShowHeld.
  QTest::newRow("replayed lines are in the text at once and held from the rows")
      << crlf << Texts{} << four << "" << four << 4 << 0;
  // Trim first shows the held rows, so trimming at the fourth row drops three.
  QTest::newRow("a trim during a replot shows the held rows before cutting")
      << crlf << Texts{} << four << ".4   14.73" << Texts{".4   14.73"} << 0 << 3;
  QTest::newRow("live lines, then replayed ones")
      << crlf << four.mid(0, 2) << four.mid(2) << "" << four << 2 << 0;
}

void TstReadingLog::recordingKeepsTextAndRowsTogether() {
  QFETCH(QString, lineEnd);
  QFETCH(Texts, logged);
  QFETCH(Texts, replayed);
  QFETCH(QString, trimAt);
  QFETCH(Texts, rows);
  QFETCH(int, held);
  ReadingLog log;
  // LogLine adds the line and lineEnd to the text and shows a row. ReplayLine adds to the text and
  // holds a row built from the time and reading it is given.
  for (const QString& line : logged) log.LogLine(line, lineEnd);
  for (const QString& line : replayed)
    log.ReplayLine(line, lineEnd, RowTime(line), RowReading(line));
  // QTEST compares the count Trim returns with the row's dropped column.
  if (!trimAt.isEmpty()) QTEST(int(log.Trim(trimAt)), "dropped");

  // The text is every row's line with its line end, in the rows' order.
  QCOMPARE(log.Text(), rows.join(lineEnd) + (rows.isEmpty() ? QString() : lineEnd));
  QCOMPARE(log.HeldCount(), held);
  // The held rows are shown first, so every row, shown or held, is checked in order against its
  // own time and reading.
  log.ShowHeld();
  QCOMPARE(log.ShownTexts(), rows);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    QCOMPARE(log.Row(i)->Time(), RowTime(rows[i]));
    QCOMPARE(log.Row(i)->Reading(), RowReading(rows[i]));
  }

  // Restart empties both the text and the rows.
  log.Restart();
  QVERIFY(log.Text().isEmpty());
  QCOMPARE(log.Count(), 0);
}

namespace {
// Writes down what a watcher is told, one word a call.
class WatcherLog : public ReadingLogWatcher {
 public:
  QStringList calls;
  // first and last are inclusive row indexes, so "showing 0..0" is one row and "showing 1..2" is
  // two.
  void RowsShowing(qsizetype first, qsizetype last) override {
    calls << QStringLiteral("showing %1..%2").arg(first).arg(last);
  }
  void RowsShown() override { calls << QStringLiteral("shown"); }
  void RowsDropping(qsizetype count) override { calls << QStringLiteral("dropping %1").arg(count); }
  void RowsDropped() override { calls << QStringLiteral("dropped"); }
  void RowsClearing() override { calls << QStringLiteral("clearing"); }
  void RowsCleared() override { calls << QStringLiteral("cleared"); }
};
}  // namespace

void TstReadingLog::watcherIsToldOfEveryShownRowChange() {
  ReadingLog log;
  WatcherLog watcher;
  // The watcher is registered before any row exists, so every change afterwards reaches it.
  log.Watch(&watcher);
  const QString crlf = QStringLiteral("\r\n");
  log.LogLine(QStringLiteral(".1   14.70"), crlf);
  log.ReplayLine(QStringLiteral(".2   14.71"), crlf, 0.2, 14.71);
  log.ReplayLine(QStringLiteral(".3   14.72"), crlf, 0.3, 14.72);
  // Held rows are not in the view: nothing to tell until they are shown.
  QCOMPARE(watcher.calls, (QStringList{"showing 0..0", "shown"}));
  // SetText replaces only the text, and the watcher is told nothing.
  log.SetText(QStringLiteral("the text alone\r\n"));
  log.ShowHeld();
  log.ShowHeld();  // nothing left to show
  log.Trim(QStringLiteral(".3   14.72"));
  log.Trim(QStringLiteral(".3   14.72"));  // already the first row
  // A held row shown at once with a live one, then a held row dropped unshown.
  log.Hold(QStringLiteral(".4   14.73"));
  log.Append(QStringLiteral(".5   14.74"));
  log.Hold(QStringLiteral(".6   14.75"));
  log.DropFirst(4);
  log.Restart();
  // ShowHeld shows rows 1 and 2, and the first Trim drops the two rows ahead of .3. Hold followed
  // by Append shows .4 and .5 as rows 1..2. DropFirst(4) drops all four rows but reports only the
  // three shown ones, and Restart gives clearing and cleared. The second ShowHeld and the second
  // Trim report nothing.
  QCOMPARE(watcher.calls,
           (QStringList{"showing 0..0", "shown", "showing 1..2", "shown", "dropping 2", "dropped",
                        "showing 1..2", "shown", "dropping 3", "dropped", "clearing", "cleared"}));

  // A copy is a log of its own, watched by no one.
  log.LogLine(QStringLiteral("1.0   14.0"), crlf);
  watcher.calls.clear();
  // The copy gets its own text and rows. The watcher stays with the original and hears nothing
  // from the copy.
  ReadingLog copy = log;
  copy.LogLine(QStringLiteral("2.0   14.1"), crlf);
  copy.Restart();
  QVERIFY(watcher.calls.isEmpty());
  QCOMPARE(log.Text(), QStringLiteral("1.0   14.0\r\n"));
}

void TstReadingLog::engineValuesStayBesideTheirRows() {
  const QString crlf = QStringLiteral("\r\n");
  // Builds engine values with only the Rpm channel set.
  auto rpm = [](double value) {
    EngineValues engine;
    engine[EngineChannel::Rpm] = value;
    return engine;
  };
  ReadingLog log;
  // Logging with empty engine values stores nothing, so HasEngine stays false.
  log.LogLine(QStringLiteral(".1   14.70"), crlf, EngineValues{});
  QVERIFY(!log.HasEngine());  // nothing kept while no row has any
  log.LogLine(QStringLiteral(".2   14.71"), crlf);
  log.LogLine(QStringLiteral(".3   14.72"), crlf, rpm(900));
  log.ReplayLine(QStringLiteral(".4   14.73"), crlf, 0.4, 14.73);
  // SetEngine gives values to an existing row by index. Row 3 is the replayed row, which is still
  // held.
  log.SetEngine(3, rpm(3000));
  log.LogLine(QStringLiteral(".5   14.74"), crlf);
  QVERIFY(log.HasEngine());
  // Rows logged without values read back as empty values, and so do indexes past the last row.
  QCOMPARE(log.Engine(0), EngineValues{});
  QCOMPARE(log.Engine(2), rpm(900));
  QCOMPARE(log.Engine(3), rpm(3000));
  QCOMPARE(log.Engine(4), EngineValues{});
  QCOMPARE(log.Engine(5), EngineValues{});  // outside the rows

  // A trim drops the values with their rows, never shifting them onto others.
  QCOMPARE(log.Trim(QStringLiteral(".3   14.72")), qsizetype(2));
  QCOMPARE(log.Row(0)->text(), QStringLiteral(".3   14.72"));
  // After the trim, row .3 is at index 0 and still has 900, and .4 is at index 1 with 3000.
  QCOMPARE(log.Engine(0), rpm(900));
  QCOMPARE(log.Engine(1), rpm(3000));
  log.SetEngine(7, rpm(1));  // outside the rows: nothing
  // Row 2 (.5) still has no values after the out-of-range SetEngine.
  QCOMPARE(log.Engine(2), EngineValues{});

  log.Restart();
  // Restart drops all engine values, and a row logged afterwards starts with none.
  QVERIFY(!log.HasEngine());
  log.LogLine(QStringLiteral(".1   14.70"), crlf);
  QCOMPARE(log.Engine(0), EngineValues{});
}

QTEST_GUILESS_MAIN(TstReadingLog)
#include "tst_reading_log.moc"
