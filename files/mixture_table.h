#pragma once
// The mixture table: the mean mixture a recording ran at, by engine speed down
// the side and load (or throttle, or manifold pressure) across, so the cells
// of the fuel map that run rich or lean stand out. A reading's value is the
// readout's (an air/fuel ratio for the fuel, or lambda); the engine values
// beside it choose its cell. Each cell keeps count, sum, lowest and highest
// and the indices of its readings, so a live reading updates one cell and a
// click on a cell finds its readings without looking at any other. No
// widgets here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "base/engine_values.h"
#include "base/fuel_settings.h"

// What the columns are binned by. Load is the default: it is what the fuel
// map of most engine computers is indexed by.
enum class MixtureAxis { Load = 0, Throttle = 1, ManifoldPressure = 2 };
inline constexpr int kMixtureAxisCount = 3;
inline constexpr std::array<MixtureAxis, kMixtureAxisCount> kMixtureAxes = {
    MixtureAxis::Load, MixtureAxis::Throttle, MixtureAxis::ManifoldPressure};

// Rows: 500-rpm bins, each named by its lower bound. 0 .. 7000 are always
// there; a higher rpm adds rows up to its own. An rpm of kMixtureRpmLimit or
// more is no engine's (the adapter's own range ends at 16383.75) and counts
// nowhere, so a garbled value cannot make thousands of rows.
inline constexpr int kMixtureRpmStep = 500;
inline constexpr int kMixtureRpmAlwaysShown = 7000;
inline constexpr int kMixtureRpmLimit = 25000;

// Columns: 10-unit bins, each named by its lower bound. Load and throttle are
// 0 .. 90, the last holding 90 % up to and including 100 % (and anything a
// tool writes above 100). Manifold pressure is 0 .. 100 kPa always, more
// columns up to the highest pressure seen, at most up to 250, which holds
// 250 kPa and above (the adapter's range ends at 255).
inline constexpr int kMixtureColumnStep = 10;

// A value below 0, not a number, or beyond the rpm limit counts nowhere.
std::optional<int> MixtureRowOf(double rpm);
std::optional<int> MixtureColumnOf(MixtureAxis axis, double value);
// The readout's value of a reading line ("time   reading"), or nothing for a
// line whose reading is no plain number (an error frame, a warming-up report,
// nothing): such a reading counts in no cell.
std::optional<double> MixtureReadingOf(const QString& readingLine);
// The engine channel an axis takes its value from.
EngineChannel MixtureAxisChannel(MixtureAxis axis);

// What the window states above the table: how the rows, the columns and the
// cells are made ("Columns: load %, 10 % each, from the value shown; 100 % in 90").
QString MixtureRowRule();
QString MixtureColumnRule(MixtureAxis axis);
QString MixtureCellRule(FuelType fuel);
// The switch's caption for an axis: "Load", "Throttle", "Manifold pressure".
QString MixtureAxisName(MixtureAxis axis);

struct MixtureCell {
  qsizetype count = 0;
  double sum = 0;
  double minimum = 0;
  double maximum = 0;
  // The indices the readings were added with, in the order they came.
  QList<qsizetype> readings;

  bool IsEmpty() const { return count == 0; }
  double Mean() const { return count ? sum / count : 0; }
};

// A cell's place on the current axis.
struct MixturePlace {
  int row = 0;
  int column = 0;
  bool operator==(const MixturePlace&) const = default;
};

class MixtureTable {
 public:
  MixtureTable();

  // Adds one reading: `reading` is the readout's value, `engine` the engine
  // values beside it, `index` the number the caller knows the reading by (its
  // place in the recording). The reading goes into its cell on each axis whose
  // engine values it has; a reading without rpm counts nowhere. Costs the same
  // however many readings came before. Returns its cell on the current axis.
  std::optional<MixturePlace> Add(qsizetype index, double reading, const EngineValues& engine);
  // Forgets every reading; the axis stays.
  void Clear();

  // A whole recording: reading lines ("time   reading") and the engine values
  // of each, `engine[i]` beside `readingLines[i]`. A line's index is its
  // place in the list. A reading that is not a plain number (an error frame,
  // a warming-up report, nothing) and a line without engine values count nowhere.
  static MixtureTable Of(const QStringList& readingLines, const QList<EngineValues>& engine,
                         MixtureAxis axis = MixtureAxis::Load);

  MixtureAxis Axis() const { return axis_; }
  // Switching shows the cells that axis has kept all along: nothing is recounted.
  void SetAxis(MixtureAxis axis) { axis_ = axis; }

  // The rows and columns shown on the current axis.
  int RowCount() const;
  int ColumnCount() const;
  // The lower bound a row or column is named by: 0, 500, 1000 ... and 0, 10, 20 ...
  int RowRpm(int row) const { return row * kMixtureRpmStep; }
  int ColumnValue(int column) const { return column * kMixtureColumnStep; }

  // A cell of the current axis; an empty one outside the table.
  const MixtureCell& Cell(int row, int column) const;
  const MixtureCell& Cell(const MixturePlace& place) const { return Cell(place.row, place.column); }
  // The indices of the readings in a cell, in the order they came; a shared
  // copy, so asking costs nothing until the table changes.
  QList<qsizetype> ReadingsIn(int row, int column) const { return Cell(row, column).readings; }
  // How many readings are in the cells of the current axis.
  qsizetype CountedReadings() const;

 private:
  // One axis's cells, rows of kMaxColumns cells each whatever is shown, so a
  // column added on the way costs nothing to make room for.
  struct Grid {
    std::vector<MixtureCell> cells;
    int rows = 0;  // rows that exist, shown or not yet
    int shownRows = 0;
    int shownColumns = 0;
    qsizetype counted = 0;
  };
  static constexpr int kMaxColumns = 26;

  const Grid& Current() const { return grids_[static_cast<int>(axis_)]; }
  static void Put(Grid& grid, int row, int column, qsizetype index, double reading);

  std::array<Grid, kMixtureAxisCount> grids_;
  MixtureAxis axis_ = MixtureAxis::Load;
};

// A cell's value as the readout writes it: "#0.00" for the lambda readout,
// "#0.0" for an air/fuel ratio.
QString MixtureValueText(double value, FuelType fuel);
// The mean of a cell as the window shows it; empty for an empty cell.
QString MixtureCellText(const MixtureCell& cell, FuelType fuel);
// The count and the lowest and highest: "12 readings, 12.9–13.4" ("1 reading,
// 14.7"); empty for an empty cell.
QString MixtureCellToolTip(const MixtureCell& cell, FuelType fuel);
// The gauge's palette number for a cell's mean: the needle's own zones.
int MixtureCellColorNumber(const MixtureCell& cell, FuelType fuel);

// The table as CSV on the current axis: a first row of an empty cell and the
// columns' lower bounds, then a row per rpm bin, its lower bound and each
// cell's mean with two decimals (empty for an empty cell). Lines end CR LF;
// numbers have a decimal point whatever the user's locale.
QByteArray MixtureTableCsv(const MixtureTable& table);
