#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <cmath>

#include "base/palette.h"
#include "files/mixture_table_window.h"
#include "tests/files/mixture_run.h"

// The "Mixture Table" window, shown: what a cell says and how it looks, the
// click, the axis switch, the export button, live readings and its size.
class TstMixtureTableWindow : public QObject {
  Q_OBJECT
 private slots:
  void cellTextColourAndToolTip_data();
  void cellTextColourAndToolTip();
  void clickSaysTheCell();
  void axisSwitch();
  void exportButton();
  void liveReadingRedrawsItsCellOnly();
  void fitsA1024x768Screen();
  void simulatedRunFillsIdlePullAndOverrun();
};

namespace {

EngineValues Engine(double rpm, double load, double throttle, double kpa) {
  EngineValues engine;
  engine[EngineChannel::Rpm] = rpm;
  engine[EngineChannel::Load] = load;
  engine[EngineChannel::Throttle] = throttle;
  engine[EngineChannel::ManifoldPressure] = kpa;
  return engine;
}
const EngineValues kIdle = Engine(850, 21, 1.2, 32);
const EngineValues kPull = Engine(4200, 96, 100, 98);
const EngineValues kOverrun = Engine(4100, 6, 1.2, 22);

// The colour drawn in a cell, clear of its text: near its top left corner.
QColor DrawnColour(QTableView& view, const QModelIndex& index) {
  const QImage image = view.viewport()->grab().toImage();
  const QRect cell = view.visualRect(index);
  const qreal scale = image.devicePixelRatio();
  return image.pixelColor(((cell.topLeft() + QPoint(3, 3)) * scale));
}

// The tooltip the view shows when the pointer rests on a cell.
QString ShownToolTip(QTableView& view, const QModelIndex& index) {
  // A tooltip goes a moment after it is told to; a stale one would pass for this cell's.
  QToolTip::hideText();
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
    return QStringLiteral("(the last tooltip stayed)");
  const QPoint at = view.visualRect(index).center();
  QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void ShowAndWait(QWidget& window) {
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
}

}  // namespace

Q_DECLARE_METATYPE(EngineValues)
Q_DECLARE_METATYPE(MixtureAxis)

void TstMixtureTableWindow::cellTextColourAndToolTip_data() {
  QTest::addColumn<QList<double>>("readings");
  QTest::addColumn<EngineValues>("engine");
  QTest::addColumn<FuelType>("fuel");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("column");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("colour");
  QTest::addColumn<QString>("toolTip");
  using Values = QList<double>;
  QTest::newRow("idle near stoichiometric: yellow")
      << Values{14.5, 14.9, 14.7} << kIdle << kFuelGasoline << 1 << 2 << "14.7" << kYellow
      << "3 readings, 14.5–14.9";
  QTest::newRow("full load rich: green") << Values{12.1, 11.9} << kPull << kFuelGasoline << 8 << 9
                                         << "12.0" << kLightGreen << "2 readings, 11.9–12.1";
  QTest::newRow("overrun lean: red") << Values{16.8} << kOverrun << kFuelGasoline << 8 << 0
                                     << "16.8" << kLightRed << "1 reading, 16.8";
  QTest::newRow("lambda readout: two decimals and the gauge's lambda zones")
      << Values{1.0, 1.02} << kIdle << kFuelLambda << 1 << 2 << "1.01" << kYellow
      << "2 readings, 1.00–1.02";
}

void TstMixtureTableWindow::cellTextColourAndToolTip() {
  QFETCH(QList<double>, readings);
  QFETCH(EngineValues, engine);
  QFETCH(FuelType, fuel);
  QFETCH(int, row);
  QFETCH(int, column);
  QFETCH(QString, text);
  QFETCH(int, colour);
  QFETCH(QString, toolTip);
  MixtureTableWindow window;
  window.SetFuel(fuel);
  for (qsizetype i = 0; i < readings.size(); ++i) window.AddReading(i, readings[i], engine);
  ShowAndWait(window);
  QTableView& view = *window.Cells;
  const QModelIndex cell = view.model()->index(row, column);
  QCOMPARE(cell.data().toString(), text);
  QCOMPARE(DrawnColour(view, cell).name(), PaletteColor(colour).name());
  QCOMPARE(ShownToolTip(view, cell), toolTip);
  // The side and the top name the bins by their lower bounds.
  QCOMPARE(view.model()->headerData(row, Qt::Vertical).toString(), QString::number(row * 500));
  QCOMPARE(view.model()->headerData(column, Qt::Horizontal).toString(),
           QString::number(column * 10));
  // A cell without readings is blank: no text, no zone colour, no tooltip.
  const QModelIndex empty = view.model()->index(3, 5);
  QCOMPARE(empty.data().toString(), QString());
  QCOMPARE(DrawnColour(view, empty).name(), view.palette().color(QPalette::Base).name());
  QCOMPARE(ShownToolTip(view, empty), QString());
}

void TstMixtureTableWindow::clickSaysTheCell() {
  MixtureTableWindow window;
  // Readings 0, 2 and 3 at idle, 1 in the pull.
  window.SetTable(MixtureTable::Of({"0.0   14.7", "0.1   12.1", "0.2   14.6", "0.3   14.8"},
                                   {kIdle, kPull, kIdle, kIdle}));
  ShowAndWait(window);
  QSignalSpy clicked(&window, &MixtureTableWindow::CellClicked);
  QTableView& view = *window.Cells;
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    view.visualRect(view.model()->index(1, 2)).center());
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(clicked[0][0].toInt(), 1);
  QCOMPARE(clicked[0][1].toInt(), 2);
  QCOMPARE(window.Table().ReadingsIn(1, 2), (QList<qsizetype>{0, 2, 3}));
  // An empty cell is a cell too: it has no readings to mark.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    view.visualRect(view.model()->index(0, 0)).center());
  QCOMPARE(clicked.count(), 2);
  QCOMPARE(clicked[1][0].toInt(), 0);
  QCOMPARE(clicked[1][1].toInt(), 0);
  QVERIFY(window.Table().ReadingsIn(0, 0).isEmpty());
}

void TstMixtureTableWindow::axisSwitch() {
  MixtureTableWindow window;
  window.AddReading(0, 12.0, Engine(4200, 96, 100, 187));
  window.AddReading(1, 17.0, Engine(4200, 6, 1.2, 22));
  ShowAndWait(window);
  QTableView& view = *window.Cells;
  QAbstractItemModel& model = *view.model();
  QVERIFY(window.AxisButton[int(MixtureAxis::Load)]->isChecked());
  QVERIFY(window.Rules->text().contains(MixtureColumnRule(MixtureAxis::Load)));
  QVERIFY(window.Rules->text().contains(MixtureRowRule()));
  QCOMPARE(model.index(8, 9).data().toString(), QStringLiteral("12.0"));
  QCOMPARE(model.index(8, 0).data().toString(), QStringLiteral("17.0"));

  QSignalSpy changed(&window, &MixtureTableWindow::AxisChanged);
  QTest::mouseClick(window.AxisButton[int(MixtureAxis::ManifoldPressure)], Qt::LeftButton);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed[0][0].value<MixtureAxis>(), MixtureAxis::ManifoldPressure);
  QVERIFY(window.Rules->text().contains(MixtureColumnRule(MixtureAxis::ManifoldPressure)));
  // 187 kPa opens columns up to 180; 22 kPa is in 20.
  QCOMPARE(model.columnCount(), 19);
  QCOMPARE(model.headerData(18, Qt::Horizontal).toString(), QStringLiteral("180"));
  QCOMPARE(model.index(8, 18).data().toString(), QStringLiteral("12.0"));
  QCOMPARE(model.index(8, 2).data().toString(), QStringLiteral("17.0"));
  QCOMPARE(model.index(8, 9).data().toString(), QString());

  QTest::mouseClick(window.AxisButton[int(MixtureAxis::Throttle)], Qt::LeftButton);
  QCOMPARE(changed.count(), 2);
  QCOMPARE(window.Table().Axis(), MixtureAxis::Throttle);
  QCOMPARE(model.columnCount(), 10);
  QCOMPARE(model.index(8, 9).data().toString(), QStringLiteral("12.0"));
  QCOMPARE(model.index(8, 0).data().toString(), QStringLiteral("17.0"));
  // The readout's name in the rules follows the fuel.
  QVERIFY(window.Rules->text().contains(QStringLiteral("mean A/F")));
  window.SetFuel(kFuelLambda);
  QVERIFY(window.Rules->text().contains(QStringLiteral("mean lambda")));
  QCOMPARE(model.index(8, 9).data().toString(), QStringLiteral("12.00"));
}

void TstMixtureTableWindow::exportButton() {
  MixtureTableWindow window;
  ShowAndWait(window);
  QSignalSpy exportAsked(&window, &MixtureTableWindow::ExportRequested);
  QTest::mouseClick(window.ExportButton, Qt::LeftButton);
  QCOMPARE(exportAsked.count(), 1);
}

void TstMixtureTableWindow::liveReadingRedrawsItsCellOnly() {
  MixtureTableWindow window;
  ShowAndWait(window);
  QAbstractItemModel& model = *window.Cells->model();
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy rowsAdded(&model, &QAbstractItemModel::rowsInserted);

  window.AddReading(0, 14.6, kIdle);
  window.AddReading(1, 14.8, kIdle);
  QCOMPARE(changed.count(), 2);
  for (const QList<QVariant>& signal : changed) {
    QCOMPARE(signal[0].toModelIndex(), model.index(1, 2));
    QCOMPARE(signal[1].toModelIndex(), model.index(1, 2));
  }
  QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("14.7"));

  // A reading without load has no cell on the load axis: nothing is drawn.
  EngineValues noLoad = kIdle;
  noLoad[EngineChannel::Load].reset();
  window.AddReading(2, 13.0, noLoad);
  QCOMPARE(changed.count(), 2);

  // 8200 rpm adds rows 7500 and 8000, then its cell is drawn.
  window.AddReading(3, 11.9, Engine(8200, 95, 100, 99));
  QCOMPARE(rowsAdded.count(), 1);
  QCOMPARE(rowsAdded[0][1].toInt(), 15);
  QCOMPARE(rowsAdded[0][2].toInt(), 16);
  QCOMPARE(model.rowCount(), 17);
  QCOMPARE(model.headerData(16, Qt::Vertical).toString(), QStringLiteral("8000"));
  QCOMPARE(changed.count(), 3);
  QCOMPARE(changed[2][0].toModelIndex(), model.index(16, 9));
  QCOMPARE(model.index(16, 9).data().toString(), QStringLiteral("11.9"));
  QCOMPARE(reset.count(), 0);

  window.Clear();
  QCOMPARE(model.rowCount(), 15);
  QCOMPARE(model.index(1, 2).data().toString(), QString());
}

void TstMixtureTableWindow::fitsA1024x768Screen() {
  // The first size shows the whole load table without scrolling.
  {
    MixtureTableWindow window;
    ShowAndWait(window);
    QVERIFY2(!window.Cells->horizontalScrollBar()->isVisible() &&
                 !window.Cells->verticalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("%1 x %2").arg(window.width()).arg(window.height())));
  }
  // The largest table, to 16000 rpm and 250 kPa, scrolls inside a window that
  // leaves room on a 1024 x 768 screen for the frame, the title and a panel.
  MixtureTableWindow window;
  window.AddReading(0, 12.0, Engine(16383, 100, 100, 255));
  window.SetAxis(MixtureAxis::ManifoldPressure);
  ShowAndWait(window);
  QCOMPARE(window.Cells->model()->rowCount(), 33);
  QCOMPARE(window.Cells->model()->columnCount(), 26);
  const QString size = QStringLiteral("%1 x %2").arg(window.width()).arg(window.height());
  QVERIFY2(window.width() <= 1000 && window.height() <= 690, qPrintable(size));
  QVERIFY2(window.minimumSizeHint().width() <= 1000 && window.minimumSizeHint().height() <= 690,
           qPrintable(size));
  // Every rule line is readable in that width.
  QVERIFY(window.Rules->sizeHint().width() <= window.width());
}

void TstMixtureTableWindow::simulatedRunFillsIdlePullAndOverrun() {
  // Four driving cycles of the simulated engine: idle, a pull at full
  // throttle through the rev range, lift-off into overrun, idle again.
  const MixtureRun run = SimulatedMixtureRun(4 * engine_model::kCycleSeconds, false);
  MixtureTableWindow window;
  window.SetTable(MixtureTable::Of(run.lines, run.engine));
  ShowAndWait(window);
  QTableView& view = *window.Cells;
  QAbstractItemModel& model = *view.model();
  // Idle: 850 rpm, 21 % load, near stoichiometric.
  const QModelIndex idle = model.index(1, 2);
  QVERIFY(std::abs(idle.data().toString().toDouble() - 14.7) < 0.2);
  QCOMPARE(DrawnColour(view, idle).name(), PaletteColor(kYellow).name());
  // The pull, rich at full load from 2500 to 6500 rpm.
  for (int row = 5; row <= 13; ++row) {
    const QModelIndex pull = model.index(row, 9);
    QVERIFY2(pull.data().toString().toDouble() < 13.0, qPrintable(QString::number(row)));
    QCOMPARE(DrawnColour(view, pull).name(), PaletteColor(kLightGreen).name());
  }
  // The overrun, lean at closed throttle on the way down from the pull.
  const QModelIndex overrun = model.index(8, 0);
  QVERIFY(overrun.data().toString().toDouble() > 16.0);
  QCOMPARE(DrawnColour(view, overrun).name(), PaletteColor(kLightRed).name());

  // AFLOG_SCREENSHOT=FILE.png keeps a picture of the window for the documents.
  const QString screenshot = qEnvironmentVariable("AFLOG_SCREENSHOT");
  if (!screenshot.isEmpty()) QVERIFY(window.grab().save(screenshot));
}

QTEST_MAIN(TstMixtureTableWindow)
#include "tst_mixture_table_window.moc"
