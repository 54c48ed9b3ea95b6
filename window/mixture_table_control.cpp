#include "window/mixture_table_control.h"

#include <QAbstractItemModel>
#include <QTimer>
#include <utility>

#include "base/reading_log.h"
#include "display/reading_list.h"
#include "display/strip_chart.h"
#include "files/mixture_table_window.h"

MixtureTableControl::MixtureTableControl(ReadingList& list, StripChart& chart,
                                         std::function<FuelType()> fuel, QWidget* owner)
    : QObject(owner), list_(list), chart_(chart), fuel_(std::move(fuel)), owner_(owner) {
  // The list's model tells of every row shown, dropped or cleared, however
  // the log was changed, and only once the row is whole: a live row's engine
  // values are beside it by then.
  const QAbstractItemModel* rows = list_.model();
  connect(rows, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { RowsShown(first, last); });
  // Rows leave from the top only, as the chart lets the oldest go.
  connect(rows, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) { dropped_ += last - first + 1; });
  connect(rows, &QAbstractItemModel::modelReset, this, &MixtureTableControl::Clear);
}

MixtureTableWindow* MixtureTableControl::Window() const { return window_; }

const MixtureTable& MixtureTableControl::Table() {
  if (rebuildDue_) Rebuild();
  return window_ ? window_->Table() : table_;
}

void MixtureTableControl::Show() {
  if (rebuildDue_) Rebuild();
  if (!window_) {
    window_ = new MixtureTableWindow(owner_);
    window_->SetFuel(fuel_());
    window_->SetTable(std::exchange(table_, MixtureTable()));
    connect(window_, &MixtureTableWindow::CellClicked, this,
            &MixtureTableControl::ShowCellReadings);
    connect(window_, &MixtureTableWindow::ExportRequested, this, &MixtureTableControl::ExportAsked);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void MixtureTableControl::ReplotStarting() { replaying_ = true; }

void MixtureTableControl::ReplotDone() {
  replaying_ = false;
  rebuildDue_ = true;
  QTimer::singleShot(0, this, [this] {
    if (rebuildDue_) Rebuild();
  });
}

void MixtureTableControl::Rebuild() {
  rebuildDue_ = false;
  const ReadingLog& log = list_.Log();
  MixtureTable table;
  table.SetAxis(window_ ? window_->Table().Axis() : table_.Axis());
  // The rule of MixtureTable::Of, read from the log's own rows: a replot of
  // hundreds of thousands of rows is not copied into lists first. The log
  // started afresh with the replot, so no row has gone yet and a row's number
  // is its reading's.
  if (log.HasEngine()) {
    for (qsizetype row = 0; row < log.Count(); ++row) {
      const EngineValues engine = log.Engine(row);
      if (engine.IsEmpty()) continue;
      if (const std::optional<double> value = MixtureReadingOf(log.Row(row)->text()))
        table.Add(row, *value, engine);
    }
  }
  if (window_)
    window_->SetTable(std::move(table));
  else
    table_ = std::move(table);
}

void MixtureTableControl::SetFuel(FuelType fuel) {
  if (window_ && window_->Fuel() != KnownFuel(fuel)) window_->SetFuel(fuel);
}

void MixtureTableControl::RowsShown(int first, int last) {
  if (replaying_) return;
  const ReadingLog& log = list_.Log();
  for (int row = first; row <= last; ++row) {
    const EngineValues engine = log.Engine(row);
    if (engine.IsEmpty()) continue;
    if (const std::optional<double> value = MixtureReadingOf(log.Row(row)->text()))
      Add(dropped_ + row, *value, engine);
  }
}

void MixtureTableControl::Add(qsizetype reading, double value, const EngineValues& engine) {
  if (window_)
    window_->AddReading(reading, value, engine);
  else
    table_.Add(reading, value, engine);
}

void MixtureTableControl::Clear() {
  dropped_ = 0;
  rebuildDue_ = false;
  if (window_)
    window_->Clear();
  else
    table_.Clear();
}

qsizetype MixtureTableControl::RowOfReading(qsizetype reading) const {
  const qsizetype row = reading - dropped_;
  return row >= 0 && row < list_.Log().ShownCount() ? row : -1;
}

void MixtureTableControl::ShowCellReadings(int row, int column) {
  // A replot's rows still held back are rows of the list all the same.
  list_.ShowHeldItems();
  const ReadingLog& log = list_.Log();
  QList<ChartMark> marks;
  qsizetype first = -1;
  for (const qsizetype reading : Table().ReadingsIn(row, column)) {
    const qsizetype at = RowOfReading(reading);
    if (at < 0) continue;
    const ReadingRow* listed = log.Row(at);
    marks.append(ChartMark{listed->Time(), listed->Reading()});
    if (first < 0) first = at;
  }
  chart_.MarkReadings(marks);
  // The review cursor follows the selection, as after a click in the list.
  if (first >= 0) list_.setCurrentRow(static_cast<int>(first));
}
