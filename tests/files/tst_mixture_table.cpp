/*
 * Tests MixtureTable, which files each reading by its index into a cell chosen by an rpm row in
 * 500-rpm steps and a column in 10-unit steps on the chosen axis. Each cell keeps a count, sum,
 * minimum, maximum and the indices of its readings. The tests cover bin edges and how rows and
 * columns grow, a cell's text, colour and tool tip for each fuel, and the match between a table
 * filled live while switching axes and one built from the recording by MixtureTable::Of. They also
 * check the index lists behind clicked cells and the exact CSV bytes. At and TableOf build the
 * inputs, and CompareTables checks two tables on every axis.
 */
#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

#include "base/palette.h"
#include "files/mixture_table.h"
#include "tests/files/mixture_run.h"

// The mixture table: which cell each reading falls in, what the cells hold,
// how they are shown and written, and that a live table is the recording's.
class TstMixtureTable : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void binsAndMeans_data();
  void binsAndMeans();
  void cellShownAsTheGaugeShowsIt_data();
  void cellShownAsTheGaugeShowsIt();
  void liveReadingsMakeTheRecordingsTable();
  void clickedCellsReadings();
  void csvBytes_data();
  void csvBytes();
};

namespace {

// At treats NaN as an absent value; kInf is used as input that must be refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One reading and its engine values; its place in a Samples list becomes the index the table
// stores.
struct Sample {
  double reading = 0;
  EngineValues engine;
};
using Samples = QList<Sample>;

// Engine values with rpm and one value per axis; NaN stands for "none".
Sample At(double reading, double rpm, double load, double throttle = kNaN, double kpa = kNaN) {
  Sample sample;
  sample.reading = reading;
  // A NaN argument leaves that channel without a value instead of storing NaN.
  const auto put = [&sample](EngineChannel channel, double value) {
    if (!std::isnan(value)) sample.engine[channel] = value;
  };
  put(EngineChannel::Rpm, rpm);
  put(EngineChannel::Load, load);
  put(EngineChannel::Throttle, throttle);
  put(EngineChannel::ManifoldPressure, kpa);
  return sample;
}

// Row and column are indices into the table, not rpm or percent; the remaining fields are what
// that cell must hold.
struct ExpectedCell {
  int row = 0;
  int column = 0;
  qsizetype count = 0;
  double mean = 0;
  double minimum = 0;
  double maximum = 0;
};
using ExpectedCells = QList<ExpectedCell>;

// The axis is set before any Add, and each reading's index is its position in samples.
MixtureTable TableOf(const Samples& samples, MixtureAxis axis = MixtureAxis::Load) {
  MixtureTable table;
  table.SetAxis(axis);
  for (qsizetype i = 0; i < samples.size(); ++i)
    table.Add(i, samples[i].reading, samples[i].engine);
  return table;
}

QString Where(int row, int column) { return QStringLiteral("cell %1, %2").arg(row).arg(column); }

// Everything two tables hold on every axis, cell by cell.
void CompareTables(const MixtureTable& live, const MixtureTable& rebuilt) {
  // The tables are copied, so switching axes here leaves the caller's tables on their own axis.
  for (MixtureAxis axis : kMixtureAxes) {
    MixtureTable a = live;
    MixtureTable b = rebuilt;
    a.SetAxis(axis);
    b.SetAxis(axis);
    QCOMPARE(a.RowCount(), b.RowCount());
    QCOMPARE(a.ColumnCount(), b.ColumnCount());
    QCOMPARE(a.CountedReadings(), b.CountedReadings());
    for (int row = 0; row < a.RowCount(); ++row)
      for (int column = 0; column < a.ColumnCount(); ++column) {
        const MixtureCell& x = a.Cell(row, column);
        const MixtureCell& y = b.Cell(row, column);
        // Sums are compared with ==, so both tables must have added the same values in the same
        // order.
        QVERIFY2(x.count == y.count && x.sum == y.sum && x.minimum == y.minimum &&
                     x.maximum == y.maximum && x.readings == y.readings,
                 qPrintable(MixtureAxisName(axis) + u' ' + Where(row, column)));
      }
  }
}

}  // namespace

Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(ExpectedCells)
Q_DECLARE_METATYPE(MixtureAxis)

void TstMixtureTable::initTestCase() {
  // A decimal comma in the user's locale must reach neither the cells nor a file.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// With no readings the table already has 15 rows, 0 to 7000 rpm, and 10 load columns, 0 to 90.
void TstMixtureTable::binsAndMeans_data() {
  QTest::addColumn<Samples>("samples");
  QTest::addColumn<MixtureAxis>("axis");
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("columns");
  QTest::addColumn<ExpectedCells>("cells");  // every cell with readings; the others are empty
  const MixtureAxis load = MixtureAxis::Load;
  const MixtureAxis throttle = MixtureAxis::Throttle;
  const MixtureAxis pressure = MixtureAxis::ManifoldPressure;

  QTest::newRow("no readings: rows 0 to 7000, load columns 0 to 90, all empty")
      << Samples{} << load << 15 << 10 << ExpectedCells{};
  // 499 rpm gives row 0 and 500 rpm row 1, both in column 2 since 25 % falls in 20 to 29.
  QTest::newRow("499 rpm in row 0, 500 rpm starts row 500")
      << Samples{At(14.0, 499, 25), At(15.0, 500, 25)} << load << 15 << 10
      << ExpectedCells{{0, 2, 1, 14.0, 14.0, 14.0}, {1, 2, 1, 15.0, 15.0, 15.0}};
  QTest::newRow("9.99 % load in column 0, 10 % starts column 10")
      << Samples{At(12.0, 3000, 9.99), At(13.0, 3000, 10)} << load << 15 << 10
      << ExpectedCells{{6, 0, 1, 12.0, 12.0, 12.0}, {6, 1, 1, 13.0, 13.0, 13.0}};
  // On the load axis 100 % has no column of its own, so all three share column 9; the mean is
  // (11.5 + 12.0 + 12.5) / 3 = 12.0.
  QTest::newRow("100 % load falls in 90, with 90 and 99.9")
      << Samples{At(11.5, 5200, 90), At(12.0, 5200, 99.9), At(12.5, 5200, 100)} << load << 15 << 10
      << ExpectedCells{{10, 9, 3, 12.0, 11.5, 12.5}};
  // 2600 to 2999 rpm gives row 5 and 40 to 49.5 % column 4; the mean is (12.0 + 14.5 + 13.0) / 3 =
  // 13.1666….
  QTest::newRow("a cell's mean, lowest and highest")
      << Samples{At(12.0, 2750, 45), At(14.5, 2600, 49.5), At(13.0, 2999, 40)} << load << 15 << 10
      << ExpectedCells{{5, 4, 3, 13.166666666666666, 12.0, 14.5}};
  QTest::newRow("7000 rpm is the last row always there")
      << Samples{At(14.7, 7000, 30)} << load << 15 << 10
      << ExpectedCells{{14, 3, 1, 14.7, 14.7, 14.7}};
  // 7500 / 500 = 15, so a sixteenth row appears.
  QTest::newRow("7499 rpm still in row 7000, 7500 adds row 7500")
      << Samples{At(12.1, 7499, 95), At(12.3, 7500, 95)} << load << 16 << 10
      << ExpectedCells{{14, 9, 1, 12.1, 12.1, 12.1}, {15, 9, 1, 12.3, 12.3, 12.3}};
  // 9100 rpm falls in row 18 (9000), and every row up to it is added, making 19.
  QTest::newRow("9100 rpm adds every row up to 9000")
      << Samples{At(12.0, 9100, 80)} << load << 19 << 10
      << ExpectedCells{{18, 8, 1, 12.0, 12.0, 12.0}};
  // 24999 rpm gives row 49, so 50 rows; 25000 rpm and above neither count nor add rows.
  QTest::newRow("24999 rpm makes row 24500; 25000 and more is no engine's and counts nowhere")
      << Samples{At(12.0, 24999, 80), At(13.0, 25000, 80), At(13.0, 1e9, 80)} << load << 50 << 10
      << ExpectedCells{{49, 8, 1, 12.0, 12.0, 12.0}};
  // The second sample has throttle and pressure but no load, so on the load axis only the third
  // counts.
  QTest::newRow("missing rpm or load counts nowhere on the load axis")
      << Samples{At(14.0, kNaN, 30), At(14.0, 2000, kNaN, 30, 50), At(13.0, 2000, 30)} << load << 15
      << 10 << ExpectedCells{{4, 3, 1, 13.0, 13.0, 13.0}};
  QTest::newRow("no engine values at all counts nowhere")
      << Samples{Sample{14.7, {}}} << load << 15 << 10 << ExpectedCells{};
  QTest::newRow("a higher rpm without load makes no rows on the load axis")
      << Samples{At(14.0, 9000, kNaN, 30)} << load << 15 << 10 << ExpectedCells{};
  // Only the last sample counts: zero rpm and zero load are valid and land in cell 0, 0.
  QTest::newRow("negative or not-a-number values and readings count nowhere")
      << Samples{At(14.0, -1, 30),   At(14.0, 2000, -0.5), At(kNaN, 2000, 30), At(kInf, 2000, 30),
                 At(14.0, kInf, 30), At(14.0, 2000, kInf), At(14.0, 0, 0)}
      << load << 15 << 10 << ExpectedCells{{0, 0, 1, 14.0, 14.0, 14.0}};
  // 4000 and 4100 rpm at 95 and 92 % fall in row 8, column 9 with mean 0.86; 900 rpm at 20 % falls
  // in row 1, column 2.
  QTest::newRow("lambda readout: the readings' own values, not A/F")
      << Samples{At(0.85, 4000, 95), At(0.87, 4100, 92), At(1.02, 900, 20)} << load << 15 << 10
      << ExpectedCells{{8, 9, 2, 0.86, 0.85, 0.87}, {1, 2, 1, 1.02, 1.02, 1.02}};
  // Throttle 100 goes to column 9; 1.2 and 9.99 go to column 0 with mean (14.7 + 17.0) / 2 =
  // 15.85; the last sample has load but no throttle, so it counts nowhere.
  QTest::newRow("throttle axis bins the throttle, not the load")
      << Samples{At(12.0, 4000, 95, 100), At(14.7, 850, 21, 1.2), At(17.0, 900, 6, 9.99),
                 At(12.2, 3000, 60, kNaN)}
      << throttle << 15 << 10
      << ExpectedCells{{8, 9, 1, 12.0, 12.0, 12.0}, {1, 0, 2, 15.85, 14.7, 17.0}};
  // The pressure axis starts with 11 columns, so 100 kPa gets column 10, apart from 99.9 in column
  // 9.
  QTest::newRow("pressure axis: 10-kPa bins, 0 to 100 kPa shown, 99.9 and 100 apart")
      << Samples{At(14.7, 850, 21, 1, 32), At(12.0, 4000, 95, 100, 99.9),
                 At(12.4, 4000, 95, 100, 100)}
      << pressure << 15 << 11
      << ExpectedCells{{1, 3, 1, 14.7, 14.7, 14.7},
                       {8, 9, 1, 12.0, 12.0, 12.0},
                       {8, 10, 1, 12.4, 12.4, 12.4}};
  // 187 kPa falls in column 18 (180), so columns grow to 19; 5000 rpm is row 10.
  QTest::newRow("pressure axis: boost adds columns up to its own")
      << Samples{At(11.8, 5000, 100, 100, 187)} << pressure << 15 << 19
      << ExpectedCells{{10, 18, 1, 11.8, 11.8, 11.8}};
  // 250, 255 and 400 kPa share column 25 with mean (11.5 + 11.7 + 11.9) / 3 = 11.7; 249.9 stays in
  // column 24.
  QTest::newRow("pressure axis: 250 kPa and above fall in 250, the last column")
      << Samples{At(11.5, 6000, 100, 100, 250), At(11.7, 6000, 100, 100, 255),
                 At(11.9, 6000, 100, 100, 400), At(12.1, 6000, 100, 100, 249.9)}
      << pressure << 15 << 26
      << ExpectedCells{{12, 25, 3, 11.7, 11.5, 11.9}, {12, 24, 1, 12.1, 12.1, 12.1}};
}

void TstMixtureTable::binsAndMeans() {
  QFETCH(Samples, samples);
  QFETCH(MixtureAxis, axis);
  QFETCH(int, rows);
  QFETCH(int, columns);
  QFETCH(ExpectedCells, cells);
  const MixtureTable table = TableOf(samples, axis);
  QCOMPARE(table.RowCount(), rows);
  QCOMPARE(table.ColumnCount(), columns);
  // The last row and column must sit at index × 500 rpm and index × 10, so the bounds step evenly
  // from zero.
  QCOMPARE(table.RowRpm(rows - 1), (rows - 1) * 500);
  QCOMPARE(table.ColumnValue(columns - 1), (columns - 1) * 10);
  qsizetype counted = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const MixtureCell& cell = table.Cell(row, column);
      const auto expected = std::find_if(
          cells.begin(), cells.end(),
          [row, column](const ExpectedCell& e) { return e.row == row && e.column == column; });
      if (expected == cells.end()) {
        QVERIFY2(cell.IsEmpty(), qPrintable(Where(row, column) + QStringLiteral(" not empty")));
        continue;
      }
      QVERIFY2(cell.count == expected->count, qPrintable(Where(row, column)));
      QCOMPARE(cell.Mean(), expected->mean);
      QCOMPARE(cell.minimum, expected->minimum);
      QCOMPARE(cell.maximum, expected->maximum);
      // A cell keeps one index for each reading it counted.
      QCOMPARE(cell.readings.size(), cell.count);
      counted += cell.count;
    }
  // The total equals the cells' counts, so no reading is counted outside a cell.
  QCOMPARE(table.CountedReadings(), counted);
  // Outside the table there is nothing, not another row's cell.
  QVERIFY(table.Cell(rows, 0).IsEmpty());
  QVERIFY(table.Cell(0, columns).IsEmpty());
  QVERIFY(table.Cell(-1, 0).IsEmpty());
}

// Colour is given as a palette number, and text and tool tip follow the fuel's readout.
void TstMixtureTable::cellShownAsTheGaugeShowsIt_data() {
  QTest::addColumn<QList<double>>("readings");  // of one cell
  QTest::addColumn<FuelType>("fuel");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("colour");
  QTest::addColumn<QString>("toolTip");
  using Values = QList<double>;
  // 13.74 is the green limit for gasoline; A/F text has one decimal.
  QTest::newRow("gasoline 13.74 is still green, as on the gauge")
      << Values{13.74} << kFuelGasoline << "13.7" << kLightGreen << "1 reading, 13.7";
  QTest::newRow("gasoline just over 13.74 is yellow")
      << Values{13.70, 13.80} << kFuelGasoline << "13.8" << kYellow << "2 readings, 13.7–13.8";
  QTest::newRow("gasoline 15.99 is still yellow")
      << Values{15.99} << kFuelGasoline << "16.0" << kYellow << "1 reading, 16.0";
  QTest::newRow("gasoline above 15.99 is red") << Values{15.5, 16.5, 16.0} << kFuelGasoline
                                               << "16.0" << kLightRed << "3 readings, 15.5–16.5";
  QTest::newRow("methanol zones scale with its factor: 6.5 yellow")
      << Values{6.5} << kFuelMethanol << "6.5" << kYellow << "1 reading, 6.5";
  // The mean of 0.92 and 0.94 is 0.93, shown with two decimals.
  QTest::newRow("lambda readout: two decimals, 0.93 green")
      << Values{0.92, 0.94} << kFuelLambda << "0.93" << kLightGreen << "2 readings, 0.92–0.94";
  QTest::newRow("lambda readout: 0.935 is over 13.74 / 14.7, yellow")
      << Values{0.935} << kFuelLambda << "0.94" << kYellow << "1 reading, 0.94";
  QTest::newRow("lambda readout: 1.09 is over 15.99 / 14.7, red")
      << Values{1.09} << kFuelLambda << "1.09" << kLightRed << "1 reading, 1.09";
  // As gasoline A/F, 1.09 is far below 13.74, so it is green and shown as 1.1.
  QTest::newRow("the same 1.09 read as gasoline A/F is rich, green")
      << Values{1.09} << kFuelGasoline << "1.1" << kLightGreen << "1 reading, 1.1";
}

void TstMixtureTable::cellShownAsTheGaugeShowsIt() {
  QFETCH(QList<double>, readings);
  QFETCH(FuelType, fuel);
  QFETCH(QString, text);
  QFETCH(int, colour);
  QFETCH(QString, toolTip);
  Samples samples;
  for (double reading : readings) samples << At(reading, 3000, 50);
  const MixtureTable table = TableOf(samples);
  // 3000 rpm gives row 6 and 50 % load column 5, so every reading of the row lands in this cell.
  const MixtureCell& cell = table.Cell(6, 5);
  QCOMPARE(MixtureCellText(cell, fuel), text);
  QCOMPARE(MixtureCellColorNumber(cell, fuel), colour);
  QCOMPARE(MixtureCellToolTip(cell, fuel), toolTip);
  // Cell 0, 0 holds nothing, so its text and tool tip are empty.
  const MixtureCell& empty = table.Cell(0, 0);
  QCOMPARE(MixtureCellText(empty, fuel), QString());
  QCOMPARE(MixtureCellToolTip(empty, fuel), QString());
}

void TstMixtureTable::liveReadingsMakeTheRecordingsTable() {
  // Four driving cycles with gaps in the engine data and error frames.
  const MixtureRun run = SimulatedMixtureRun(4 * engine_model::kCycleSeconds, true);
  // Of takes the recording's lines and the engine values with the same index as each line.
  const MixtureTable rebuilt = MixtureTable::Of(run.lines, run.engine);

  MixtureTable live;
  qsizetype addedToLoad = 0;
  for (qsizetype i = 0; i < run.lines.size(); ++i) {
    // The window may switch axes while the recording runs.
    if (i == run.lines.size() / 3) live.SetAxis(MixtureAxis::ManifoldPressure);
    if (i == 2 * run.lines.size() / 3) live.SetAxis(MixtureAxis::Load);
    const ReplotLine line = ParseReplotLine(run.lines[i]);
    // Readings that are not plain numbers, such as error frames, are skipped here as Of is
    // expected to skip them.
    if (!IsPlainNumber(line.readingText)) continue;
    const MixtureAxis axisNow = live.Axis();
    const std::optional<MixturePlace> place =
        live.Add(i, ReadingValue(line.readingText), run.engine[i]);
    // Add says the cell the reading went to on the axis shown.
    const std::optional<double> value = run.engine[i][MixtureAxisChannel(axisNow)];
    // A place is returned exactly when both rpm and the shown axis's channel have a value.
    QCOMPARE(place.has_value(), value.has_value() && run.engine[i][EngineChannel::Rpm].has_value());
    // The reading's index is appended last to the cell it went to.
    if (place) QVERIFY(live.Cell(*place).readings.last() == i);
    if (place && axisNow == MixtureAxis::Load) ++addedToLoad;
  }
  CompareTables(live, rebuilt);
  QCOMPARE(live.Axis(), MixtureAxis::Load);
  // At least part of the run was added while the load axis was shown.
  QVERIFY(addedToLoad > 0);
  // The run does reach cells: idle, the pull at full load and the overrun.
  QVERIFY(rebuilt.Cell(1, 2).count > 100);
  QVERIFY(rebuilt.Cell(10, 9).count > 10);
  QVERIFY(rebuilt.Cell(8, 0).count > 5);
  QCOMPARE(MixtureTableCsv(live), MixtureTableCsv(rebuilt));
  // Error frames and readings without rpm or load are the only ones left out.
  qsizetype expected = 0;
  for (qsizetype i = 0; i < run.lines.size(); ++i)
    if (IsPlainNumber(ParseReplotLine(run.lines[i]).readingText) &&
        run.engine[i][EngineChannel::Rpm] && run.engine[i][EngineChannel::Load])
      ++expected;
  QCOMPARE(rebuilt.CountedReadings(), expected);
  // At least one line was left out, so the exclusion was really exercised.
  QVERIFY(expected < run.lines.size());

  // Clear drops every reading and shrinks the rows back to the 15 that are always there.
  live.Clear();
  QCOMPARE(live.CountedReadings(), 0);
  QCOMPARE(live.RowCount(), 15);
  QVERIFY(live.Cell(1, 2).IsEmpty());
}

void TstMixtureTable::clickedCellsReadings() {
  // Lines 0..6: the idle cell gets 0, 3 and 6; an error frame (2) and a line
  // without engine values (4) count nowhere.
  const QStringList lines = {"0.0   14.7", "0.1   12.1", "0.2   .000 Error", "0.3   14.6",
                             "0.4   14.9", "0.5   12.3", "0.6   14.8"};
  // Idle falls in row 1 with load column 2, throttle column 0 and pressure column 3; the pull
  // falls in row 8, column 9 on all three axes. The 0 readings go unused, as Of reads values from
  // the lines.
  const Sample idle = At(0, 850, 21, 1.2, 32);
  const Sample pull = At(0, 4200, 96, 100, 98);
  const QList<EngineValues> engine = {idle.engine,    pull.engine, idle.engine, idle.engine,
                                      EngineValues{}, pull.engine, idle.engine};
  MixtureTable table = MixtureTable::Of(lines, engine);
  QCOMPARE(table.ReadingsIn(1, 2), (QList<qsizetype>{0, 3, 6}));
  QCOMPARE(table.ReadingsIn(8, 9), (QList<qsizetype>{1, 5}));
  QCOMPARE(table.Cell(1, 2).Mean(), (14.7 + 14.6 + 14.8) / 3);
  QCOMPARE(table.ReadingsIn(0, 0), QList<qsizetype>{});
  // Row 99 is outside the table, so the list is empty.
  QCOMPARE(table.ReadingsIn(99, 2), QList<qsizetype>{});
  table.SetAxis(MixtureAxis::Throttle);
  QCOMPARE(table.ReadingsIn(1, 0), (QList<qsizetype>{0, 3, 6}));
  QCOMPARE(table.ReadingsIn(8, 9), (QList<qsizetype>{1, 5}));
  table.SetAxis(MixtureAxis::ManifoldPressure);
  QCOMPARE(table.ReadingsIn(1, 3), (QList<qsizetype>{0, 3, 6}));
  QCOMPARE(table.ReadingsIn(8, 9), (QList<qsizetype>{1, 5}));
}

void TstMixtureTable::csvBytes_data() {
  QTest::addColumn<Samples>("samples");
  QTest::addColumn<MixtureAxis>("axis");
  QTest::addColumn<QByteArray>("bytes");
  // On the load axis a row has the rpm label and ten empty cells, so ten commas, ending in CR LF.
  const QByteArray emptyLoadRow = ",,,,,,,,,,\r\n";
  QByteArray rowsAbove1000;
  for (int rpm = 1500; rpm <= 7000; rpm += 500)
    rowsAbove1000 += QByteArray::number(rpm) + emptyLoadRow;

  QTest::newRow("empty table: the bounds and empty cells")
      << Samples{} << MixtureAxis::Load
      << QByteArray(",0,10,20,30,40,50,60,70,80,90\r\n0" + emptyLoadRow + "500" + emptyLoadRow +
                    "1000" + emptyLoadRow + rowsAbove1000);
  // 850 and 900 rpm at 21 and 25 % give (14.7 + 14.65) / 2 = 14.675, written as 14.68. 1200 and
  // 1400 rpm share row 2 at columns 9 and 0, written with a point despite the German default
  // locale.
  QTest::newRow("means with two decimals, a half rounded up, no decimal comma")
      << Samples{At(14.7, 850, 21), At(14.65, 900, 25), At(12.0, 1200, 100), At(0.5, 1400, 0)}
      << MixtureAxis::Load
      << QByteArray(",0,10,20,30,40,50,60,70,80,90\r\n0" + emptyLoadRow +
                    "500,,,14.68,,,,,,,\r\n1000,0.50,,,,,,,,,12.00\r\n" + rowsAbove1000);
  // 125 kPa falls in column 12 (120), so the header runs to 120 and every row has 13 cells.
  QTest::newRow("pressure axis with boost: a column per 10 kPa up to 120")
      << Samples{At(11.84, 500, 99, 99, 125)} << MixtureAxis::ManifoldPressure
      << QByteArray(
             ",0,10,20,30,40,50,60,70,80,90,100,110,120\r\n0,,,,,,,,,,,,,\r\n"
             "500,,,,,,,,,,,,,11.84\r\n1000,,,,,,,,,,,,,\r\n" +
             [] {
               QByteArray rows;
               for (int rpm = 1500; rpm <= 7000; rpm += 500)
                 rows += QByteArray::number(rpm) + ",,,,,,,,,,,,,\r\n";
               return rows;
             }());
}

void TstMixtureTable::csvBytes() {
  QFETCH(Samples, samples);
  QFETCH(MixtureAxis, axis);
  QFETCH(QByteArray, bytes);
  // The whole byte string is compared, so header, separators, decimals and line ends are all
  // fixed.
  QCOMPARE(MixtureTableCsv(TableOf(samples, axis)), bytes);
}

QTEST_GUILESS_MAIN(TstMixtureTable)
#include "tst_mixture_table.moc"
