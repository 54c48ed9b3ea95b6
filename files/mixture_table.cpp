/*
 * Bins mixture readings into a grid per axis, rows by rpm and columns by 10-unit bins, and writes
 * the texts and CSV the window shows. Add finds a reading's row from rpm once, then for each of
 * the three axes takes a column from that axis's engine channel and lets Put update the cell in
 * that axis's Grid, so switching the axis only changes which grid Current returns. Each Grid keeps
 * its cells flat, kMaxColumns to a row, and adds rows as higher rpm arrives; its shown counts only
 * rise until Clear resets them. Of replays a whole recording through Add.
 */
#include "files/mixture_table.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"
#include "base/reading_line.h"
#include "display/gauge_geometry.h"

namespace {

const QByteArray kLineEnd("\r\n");

// Load and throttle stop at 100 %: ten columns, the last holding 90 .. 100.
constexpr int kPercentColumns = 10;
// Manifold pressure: 0 .. 100 kPa covers an engine without boost and is always
// shown; boost adds columns up to the one holding 250 kPa and above.
constexpr int kPressureColumnsShown = 11;
// 26 columns, named 0, 10 ... 250, the last open upwards.
constexpr int kPressureColumns = 26;
// 7000 / 500 + 1 = 15 rows, 0 through 7000 inclusive.
constexpr int kRowsAlwaysShown = kMixtureRpmAlwaysShown / kMixtureRpmStep + 1;

int ColumnsOf(MixtureAxis axis) {
  return axis == MixtureAxis::ManifoldPressure ? kPressureColumns : kPercentColumns;
}
int ColumnsAlwaysShown(MixtureAxis axis) {
  return axis == MixtureAxis::ManifoldPressure ? kPressureColumnsShown : kPercentColumns;
}

// A bin of `step` from 0 up, or nothing for a value that is no measurement.
// Whole multiples of the step divide exactly, so 500 rpm and 10 % start their
// own bins rather than ending the one below.
std::optional<double> BinOf(double value, double step) {
  // Negatives, NaN and infinities get no bin; otherwise floor, e.g. 1499 rpm / 500 = 2.998 gives
  // bin 2, named 1000.
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return std::floor(value / step);
}

const MixtureCell kEmptyCell;

}  // namespace

std::optional<int> MixtureRowOf(double rpm) {
  // Written as not-below so that NaN fails here too; 25000 and above count nowhere, while 24999
  // lands in row 49.
  if (!(rpm < kMixtureRpmLimit)) return std::nullopt;
  const std::optional<double> bin = BinOf(rpm, kMixtureRpmStep);
  if (!bin) return std::nullopt;
  return static_cast<int>(*bin);
}

std::optional<int> MixtureColumnOf(MixtureAxis axis, double value) {
  const std::optional<double> bin = BinOf(value, kMixtureColumnStep);
  if (!bin) return std::nullopt;
  // The last column is open upwards: 100 % is in 90, 255 kPa in 250.
  return static_cast<int>(std::min(*bin, double(ColumnsOf(axis) - 1)));
}

std::optional<double> MixtureReadingOf(const QString& readingLine) {
  const ReplotLine line = ParseReplotLine(readingLine);
  // A line with no time and reading pair, or whose reading is text such as an error frame, gives
  // nothing.
  if (!line.hasPair || !IsPlainNumber(line.readingText)) return std::nullopt;
  return ReadingValue(line.readingText);
}

EngineChannel MixtureAxisChannel(MixtureAxis axis) {
  switch (axis) {
    case MixtureAxis::Throttle:
      return EngineChannel::Throttle;
    case MixtureAxis::ManifoldPressure:
      return EngineChannel::ManifoldPressure;
    case MixtureAxis::Load:
      // Load, and any value outside the listed enumerators, leaves the switch and gets the Load
      // channel.
      break;
  }
  return EngineChannel::Load;
}

QString MixtureRowRule() { return QStringLiteral("Rows: rpm, 500 rpm each, from the value shown"); }

QString MixtureColumnRule(MixtureAxis axis) {
  switch (axis) {
    case MixtureAxis::Throttle:
      return QStringLiteral("Columns: throttle %, 10 % each, from the value shown; 100 % in 90");
    case MixtureAxis::ManifoldPressure:
      return QStringLiteral(
          "Columns: manifold pressure kPa, 10 kPa each, from the value shown; "
          "250 kPa and above in 250");
    case MixtureAxis::Load:
      break;
  }
  return QStringLiteral("Columns: load %, 10 % each, from the value shown; 100 % in 90");
}

QString MixtureCellRule(FuelType fuel) {
  return fuel == kFuelLambda ? QStringLiteral("Cells: mean lambda of the readings in them")
                             : QStringLiteral("Cells: mean A/F of the readings in them");
}

QString MixtureAxisName(MixtureAxis axis) {
  switch (axis) {
    case MixtureAxis::Throttle:
      return QStringLiteral("Throttle");
    case MixtureAxis::ManifoldPressure:
      return QStringLiteral("Manifold pressure");
    case MixtureAxis::Load:
      break;
  }
  return QStringLiteral("Load");
}

MixtureTable::MixtureTable() { Clear(); }

// Each grid goes back to 15 rows and its always-shown columns; axis_ is left as it is.
void MixtureTable::Clear() {
  for (MixtureAxis axis : kMixtureAxes) {
    Grid& grid = grids_[static_cast<int>(axis)];
    grid = Grid();
    grid.rows = kRowsAlwaysShown;
    grid.shownRows = kRowsAlwaysShown;
    grid.shownColumns = ColumnsAlwaysShown(axis);
    // Cell (r, c) sits at r * 26 + c, whatever number of columns is shown.
    grid.cells.resize(std::size_t(kRowsAlwaysShown) * kMaxColumns);
  }
}

void MixtureTable::Put(Grid& grid, int row, int column, qsizetype index, double reading) {
  // E.g. row 20 (10000 rpm) on a 15-row grid grows it to 21 rows, 546 cells.
  if (row >= grid.rows) {
    // Rows come once each; the vector's own growth keeps adding them cheap.
    grid.rows = row + 1;
    grid.cells.resize(std::size_t(grid.rows) * kMaxColumns);
  }
  // Shown counts only rise; a later reading in a lower bin never shrinks them.
  grid.shownRows = std::max(grid.shownRows, row + 1);
  grid.shownColumns = std::max(grid.shownColumns, column + 1);
  MixtureCell& cell = grid.cells[std::size_t(row) * kMaxColumns + column];
  // The first reading seeds the lowest and highest, so their zero defaults never take part.
  if (cell.count == 0) {
    cell.minimum = reading;
    cell.maximum = reading;
  } else {
    cell.minimum = std::min(cell.minimum, reading);
    cell.maximum = std::max(cell.maximum, reading);
  }
  ++cell.count;
  cell.sum += reading;
  cell.readings.append(index);
  // counted belongs to one grid: a reading adds one to each axis it landed on.
  ++grid.counted;
}

std::optional<MixturePlace> MixtureTable::Add(qsizetype index, double reading,
                                              const EngineValues& engine) {
  // A NaN or infinite reading is turned away before any grid is touched.
  if (!std::isfinite(reading)) return std::nullopt;
  const std::optional<double> rpm = engine[EngineChannel::Rpm];
  const std::optional<int> row = rpm ? MixtureRowOf(*rpm) : std::nullopt;
  // Without a row, nothing is counted on any axis.
  if (!row) return std::nullopt;
  std::optional<MixturePlace> placeNow;
  for (MixtureAxis axis : kMixtureAxes) {
    const std::optional<double> value = engine[MixtureAxisChannel(axis)];
    const std::optional<int> column = value ? MixtureColumnOf(axis, *value) : std::nullopt;
    if (!column) continue;
    Put(grids_[static_cast<int>(axis)], *row, *column, index, reading);
    // Stays empty when the current axis lacks its value, even if other axes counted the reading.
    if (axis == axis_) placeNow = MixturePlace{*row, *column};
  }
  return placeNow;
}

MixtureTable MixtureTable::Of(const QStringList& readingLines, const QList<EngineValues>& engine,
                              MixtureAxis axis) {
  MixtureTable table;
  table.SetAxis(axis);
  // Lines or engine values beyond the shorter list are ignored.
  const qsizetype count = std::min(readingLines.size(), engine.size());
  for (qsizetype i = 0; i < count; ++i) {
    // A line without engine values goes nowhere; it is not even read.
    if (engine[i].IsEmpty()) continue;
    if (const std::optional<double> reading = MixtureReadingOf(readingLines[i]))
      table.Add(i, *reading, engine[i]);
  }
  return table;
}

int MixtureTable::RowCount() const { return Current().shownRows; }

int MixtureTable::ColumnCount() const { return Current().shownColumns; }

const MixtureCell& MixtureTable::Cell(int row, int column) const {
  const Grid& grid = Current();
  // Anything outside the shown part answers with the one shared empty cell, so no caller reads
  // past the vector.
  if (row < 0 || row >= grid.shownRows || column < 0 || column >= grid.shownColumns)
    return kEmptyCell;
  return grid.cells[std::size_t(row) * kMaxColumns + column];
}

qsizetype MixtureTable::CountedReadings() const { return Current().counted; }

QString MixtureValueText(double value, FuelType fuel) {
  return FormatByPicture(value,
                         fuel == kFuelLambda ? QStringLiteral("#0.00") : QStringLiteral("#0.0"));
}

QString MixtureCellText(const MixtureCell& cell, FuelType fuel) {
  return cell.IsEmpty() ? QString() : MixtureValueText(cell.Mean(), fuel);
}

QString MixtureCellToolTip(const MixtureCell& cell, FuelType fuel) {
  if (cell.IsEmpty()) return {};
  // A single reading shows its value alone rather than a range with equal ends.
  if (cell.count == 1) return QStringLiteral("1 reading, ") + MixtureValueText(cell.minimum, fuel);
  return QStringLiteral("%1 readings, %2–%3")
      .arg(cell.count)
      .arg(MixtureValueText(cell.minimum, fuel), MixtureValueText(cell.maximum, fuel));
}

int MixtureCellColorNumber(const MixtureCell& cell, FuelType fuel) {
  return NeedleColorNumber(cell.Mean(), FuelFactor(fuel));
}

QByteArray MixtureTableCsv(const MixtureTable& table) {
  QByteArray bytes;
  // The header line starts with an empty corner cell, then ",0,10,20..." for the shown columns.
  for (int column = 0; column < table.ColumnCount(); ++column)
    bytes += ',' + QByteArray::number(table.ColumnValue(column));
  bytes += kLineEnd;
  for (int row = 0; row < table.RowCount(); ++row) {
    bytes += QByteArray::number(table.RowRpm(row));
    for (int column = 0; column < table.ColumnCount(); ++column) {
      bytes += ',';
      const MixtureCell& cell = table.Cell(row, column);
      // Always two decimals here, whatever the fuel, unlike the window's text; an empty cell
      // leaves nothing between its commas.
      if (!cell.IsEmpty()) bytes += FormatByPicture(cell.Mean(), QStringLiteral("0.00")).toLatin1();
    }
    bytes += kLineEnd;
  }
  return bytes;
}
