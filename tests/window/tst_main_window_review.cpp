#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "base/numeric.h"
#include "base/reading_line.h"
#include "display/gauge.h"
#include "display/picture_box.h"
#include "display/strip_chart.h"
#include "files/data_file.h"
#include "files/exchange_file.h"
#include "tests/support/recording_checks.h"
#include "tests/support/window_fixture.h"

// The replot of an opened file and the review cursor, on a real window.
class TstMainWindowReview : public QObject {
  Q_OBJECT
 private slots:
  void replotKeepsEveryLineAndChartsTheLastThreeSections();
  void openKeepsEveryReadingOfTheFile_data();
  void openKeepsEveryReadingOfTheFile();
  void clickNearSectionEdgePicksTheNearestReading();
  void equalTimesPickTheFirstRow();
  void readoutAndMarker_data();
  void readoutAndMarker();
  void clickWithoutReadingsOnlyHidesMarkers();
};

namespace {

// Opens a data file holding `log` through the File menu, with 15-second sections.
void OpenLog(WindowFixture& f, MainWindow& w, const QString& log) {
  DataFileContent content;
  content.log = log;
  const QString path = f.Path("AFFiles/replot");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(DataFileBytes(content));
  file.close();
  w.state().stripChartSeconds = 15;
  f.prompts.ChooseFile(path);
  w.mnuOpen_Click();
  QCOMPARE(f.prompts.Pending(), 0);
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Times a tenth apart from `from` to `to` tenths of a second, both included.
QList<double> Tenths(int from, int to) {
  QList<double> times;
  for (int tenth = from; tenth <= to; ++tenth) times.append(tenth / 10.0);
  return times;
}

// A recording at `times` in one of the files Open reads: the program's data
// file, or a tab-separated MSL or a CSV log of another tool.
QByteArray RecordingBytes(const QString& format, const QList<double>& times) {
  QString text;
  for (int i = 0; i < times.size(); ++i) {
    const QString time = QString::number(times[i], 'f', 1);
    const QString reading = QString::number(12 + (i % 50) / 10.0, 'f', 2);
    if (format == QStringLiteral("msl"))
      text += time + u'\t' + reading + QStringLiteral("\t\r\n");
    else if (format == QStringLiteral("csv"))
      text += time + u',' + reading + QStringLiteral(",\r\n");
    else
      text += time + QStringLiteral("   ") + reading + QStringLiteral("\r\n");
  }
  if (format == QStringLiteral("msl"))
    return "\"A run\"\r\nTime\tAFR\tStatus\r\ns\tAFR\t\r\n" + text.toLatin1();
  if (format == QStringLiteral("csv")) return "Time (s),AFR,Status\r\n" + text.toLatin1();
  DataFileContent content;
  content.log = text;
  return DataFileBytes(content);
}

QPoint MarkerPlace(MainWindow& w, int section, double rowTime, double reading) {
  const AppState& st = w.state();
  const double x = rowTime - w.chart().SectionStartTime(section);
  const double y = (reading - st.scaleMin) * st.scaleFactor;
  return w.Picture3[section]->ToPixels(x - 0.3, y + 0.05).toPoint();
}

void ClickSection(MainWindow& w, int section, double x, double y) {
  const QPoint at = w.Picture3[section]->ToPixels(x, y).toPoint();
  QTest::mouseClick(w.Picture3[section], Qt::LeftButton, {}, at);
}

}  // namespace

void TstMainWindowReview::replotKeepsEveryLineAndChartsTheLastThreeSections() {
  WindowFixture f;
  MainWindow& w = f.Start();
  // Left over from a long live recording; a replot starts from 0.
  w.chart().SetSectionStartTime(0, 900);
  w.chart().SetSectionStartTime(1, 300);
  w.chart().SetSectionStartTime(2, 600);
  QString log;
  for (int tenth = 1; tenth <= 600; ++tenth)
    log += FormatByPicture(tenth / 10.0, "#########.0") + "   " +
           QString::number(12 + (tenth % 50) / 10.0, 'f', 2) + "\r\n";
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  OpenLog(f, w, log);

  // Four 15-second sections were replayed; the chart shows the last three,
  // and the list and the log keep every line of the file.
  const QStringList rows = Rows(w.List1);
  QCOMPARE(rows.first(), QStringLiteral(".1   12.10"));
  QCOMPARE(rows.last(), QStringLiteral("60.0   12.00"));
  QCOMPARE(rows.size(), 600);
  QCOMPARE(w.Text1->Text(), rows.join("\r\n") + "\r\n");
  QCOMPARE(w.chart().SectionStartTime(0), 45.0f);
  QCOMPARE(w.chart().SectionStartTime(1), 15.0f);
  QCOMPARE(w.chart().SectionStartTime(2), 30.0f);
  QCOMPARE(w.Label7->text(), QStringLiteral("showing the last 45 s of 60 s"));
  QCOMPARE(w.Label1[0]->text(), QStringLiteral("60.0"));
  QCOMPARE(w.Label11[0]->text(), QStringLiteral("12.00"));
  QCOMPARE(w.recorder().FrameDelimiter(), QStringLiteral("\r\n"));
  // The list is laid out to its last row when the replot returns.
  QVERIFY(w.List1->visualItemRect(w.List1->item(rows.size() - 1)).isValid());
  QVERIFY(w.centralWidget()->updatesEnabled());
}

void TstMainWindowReview::openKeepsEveryReadingOfTheFile_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QList<double>>("times");
  QTest::addColumn<QString>("note");
  QTest::newRow("200 rows with a 60-s gap keep all 200 after Open and Save")
      << "data" << Tenths(1, 100) + Tenths(701, 800) << "showing the last 20 s of 80 s";
  QTest::newRow("a 180-s log keeps every reading, not only 150.3-180 s")
      << "data" << Tenths(1, 1800) << "showing the last 45 s of 180 s";
  QTest::newRow("an MSL log of 2000 rows keeps them all")
      << "msl" << Tenths(1, 2000) << "showing the last 35 s of 200 s";
  QTest::newRow("a CSV log from 1000 s on keeps every row")
      << "csv" << Tenths(10001, 11000) << "showing the last 35 s of 100 s";
  QTest::newRow("a recording the chart holds whole: no word under the list")
      << "data" << Tenths(1, 300) << "";
}

void TstMainWindowReview::openKeepsEveryReadingOfTheFile() {
  QFETCH(QString, format);
  QFETCH(QList<double>, times);
  WindowFixture f;
  MainWindow& w = f.Start();
  f.launcher.available = {"xdg-open"};
  w.state().stripChartSeconds = 15;
  const QString opened = f.Path("AFFiles/run." + format);
  {
    QFile file(opened);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(RecordingBytes(format, times));
  }
  f.prompts.ChooseFile(opened);
  w.mnuOpen_Click();

  const qsizetype readings = times.size();
  QCOMPARE(w.List1->count(), readings);
  const QString firstRow = w.List1->item(0)->text();
  QVERIFY2(firstRow.startsWith(ElapsedTimeText(times.first()) + "   "), qPrintable(firstRow));
  QCOMPARE(LinesEndedBy(w.Text1->Text(), "\r\n").size(), readings);
  QTEST(w.Label7->text(), "note");
  // The list ends beside the chart: its last row is in view.
  QFETCH(QString, note);
  const QRect lastRow = w.List1->visualItemRect(w.List1->item(w.List1->count() - 1));
  QCOMPARE(w.List1->viewport()->rect().contains(lastRow), !note.isEmpty());

  // Save As writes every reading.
  const QString saved = f.Path("AFFiles/saved");
  f.prompts.ChooseFile(saved);
  w.mnuSaveAs_Click();
  const DataFileRead read = ReadDataFile(Contents(saved));
  QVERIFY(read.ok());
  const QStringList savedLines = ReadingLinesOfLog(read.log);
  QCOMPARE(savedLines.size(), readings);
  QCOMPARE(savedLines.first(), firstRow);

  // Export: every row in the export file, shown after its notice.
  f.prompts.Answer(PromptAnswer::Ok);
  w.Command3_Click();
  QCOMPARE(LinesEndedBy(QString::fromLatin1(Contents(f.Path("Export.txt"))), "\r\n").size(),
           readings);

  // Export As: a CSV row for every reading, after the names.
  const QString csv = f.Path("AFFiles/saved.csv");
  f.prompts.ChooseFile(csv);
  w.mnuExportAs_Click();
  QCOMPARE(Contents(csv).count("\r\n"), readings + 1);
  QCOMPARE(f.prompts.Pending(), 0);

  // The review report counts every reading of the file.
  const QString report = f.Path("AFFiles/saved.pdf");
  f.prompts.ChooseFile(report);
  w.mnuReviewReport_Click();
  QVERIFY(Contents(report).startsWith("%PDF"));
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) QSKIP("poppler-utils (pdftotext) is not installed");
  QProcess text;
  text.start(pdftotext, {report, QStringLiteral("-")});
  QVERIFY(text.waitForFinished(60000));
  const QByteArray page = text.readAllStandardOutput();
  QVERIFY2(page.contains("Readings: " + QByteArray::number(readings)), page.constData());
}

void TstMainWindowReview::clickNearSectionEdgePicksTheNearestReading() {
  WindowFixture f;
  MainWindow& w = f.Start();
  QString log;
  for (int second = 1; second <= 14; ++second)
    log += QStringLiteral("%1.0   %2\r\n").arg(second).arg(13 + second / 10.0, 0, 'f', 1);
  log += "17.0   15.0\r\n18.0   15.1\r\n";
  OpenLog(f, w, log);
  QCOMPARE(w.chart().SectionStartTime(1), 15.0f);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  // 0.2 s into section 1: 14.0 (section 0) is nearer than 17.0.
  ClickSection(w, 1, 0.2, 0.5);
  QCOMPARE(w.List1->currentRow(), 13);
  QCOMPARE(w.Label1[0]->text(), QStringLiteral("14.0"));
  QCOMPARE(w.Label11[0]->text(), QStringLiteral("14.4"));
  QVERIFY(w.Label2[0]->isVisible());
  QCOMPARE(w.Label2[0]->pos(), MarkerPlace(w, 0, 14.0, 14.4));
  // Section 1's marker stands at the same reading, left of that section's edge.
  QVERIFY(w.Label2[1]->isVisible());
  QCOMPARE(w.Label2[1]->pos(), MarkerPlace(w, 1, 14.0, 14.4));
  QVERIFY(w.Label2[1]->x() < 0);
  QVERIFY(!w.Label2[2]->isVisible());

  // Choosing a row of section 1 in the list moves the cursor there.
  w.List1->setCurrentRow(15);
  QCOMPARE(w.Label1[0]->text(), QStringLiteral("18.0"));
  QVERIFY(!w.Label2[0]->isVisible());
  QVERIFY(w.Label2[1]->isVisible());
  QCOMPARE(w.Label2[1]->pos(), MarkerPlace(w, 1, 18.0, 15.1));
}

void TstMainWindowReview::equalTimesPickTheFirstRow() {
  WindowFixture f;
  MainWindow& w = f.Start();
  OpenLog(f, w, "4.0   14.0\r\n5.0   14.1\r\n5.0   14.9\r\n6.0   15.0\r\n");
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  ClickSection(w, 0, 5.0, 0.5);
  QCOMPARE(w.List1->currentRow(), 1);
  QCOMPARE(w.Label11[0]->text(), QStringLiteral("14.1"));

  // Selecting the second of the two (as keys would) ends on the first.
  w.List1->setCurrentRow(3);
  w.List1->setCurrentRow(2);
  QCOMPARE(w.List1->currentRow(), 1);
  QCOMPARE(w.Label11[0]->text(), QStringLiteral("14.1"));
}

void TstMainWindowReview::readoutAndMarker_data() {
  QTest::addColumn<int>("fuel");
  QTest::addColumn<QString>("row");
  QTest::addColumn<QString>("readout");
  QTest::addColumn<bool>("aboveTop");
  QTest::newRow("lambda mode shows two decimals") << 5 << "3.0   1.023"
                                                  << "1.02" << false;
  QTest::newRow("A/F shows one decimal") << 0 << "3.0   14.73"
                                         << "14.7" << false;
  QTest::newRow("error reading shows its number") << 0 << "3.0   14.700 T Error"
                                                  << "14.7" << false;
  QTest::newRow("reading above the scale: marker out of sight, readout shown") << 0 << "3.0   40.0"
                                                                               << "40.0" << true;
}

void TstMainWindowReview::readoutAndMarker() {
  QFETCH(int, fuel);
  QFETCH(QString, row);
  WindowFixture f;
  MainWindow& w = f.Start();
  w.mnuFuel_Click(static_cast<qint16>(fuel));
  // Rows as a live recording leaves them, on a freshly laid-out chart.
  w.List1->addItem(QStringLiteral("1.0   1.0"));
  w.List1->addItem(row);
  const LineControl needleBefore = *w.Line1[0];
  w.List1->setCurrentRow(1);

  QTEST(w.Label11[0]->text(), "readout");
  QCOMPARE(w.Label1[0]->text(), QStringLiteral("3.0"));
  const double reading = NumericValue(row.mid(6));
  QCOMPARE(w.Label2[0]->pos(), MarkerPlace(w, 0, 3.0, reading));
  QVERIFY(w.Label2[0]->isVisibleTo(w.Picture3[0]));
  QFETCH(bool, aboveTop);
  QCOMPARE(w.Label2[0]->y() + w.Label2[0]->height() < 0, aboveTop);
  const bool needleMoved = needleBefore.x2 != w.Line1[0]->x2 || needleBefore.y2 != w.Line1[0]->y2;
  QVERIFY(needleMoved);
}

void TstMainWindowReview::clickWithoutReadingsOnlyHidesMarkers() {
  WindowFixture f;
  MainWindow& w = f.Start();
  w.Label2[2]->show();
  w.clickX = 3;
  w.Picture3_Click(2);
  for (QLabel* marker : w.Label2) QVERIFY(marker->isHidden());
  QCOMPARE(w.List1->count(), 0);
  QCOMPARE(w.List1->currentRow(), -1);
}

QTEST_MAIN(TstMainWindowReview)
#include "tst_main_window_review.moc"
