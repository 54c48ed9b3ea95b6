#pragma once
// The "Mixture Table" window: the mean mixture by rpm down the side and load
// (or throttle, or manifold pressure) across, each cell coloured as the gauge
// colours its needle, with the count and the lowest and highest reading as
// the cell's tooltip. The window keeps a table of its own: a whole one is
// handed over after Open or a replot, and a live reading updates just its
// cell. What a click on a cell or the Export button leads to is up to the
// owner, which gets a signal for each.
#include <QWidget>

#include "files/mixture_table.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class MixtureTableModel;

class MixtureTableWindow : public QWidget {
  Q_OBJECT
 public:
  // `owner` is the main window: this one stays in front of it and goes with it.
  explicit MixtureTableWindow(QWidget* owner = nullptr);
  ~MixtureTableWindow() override;

  const MixtureTable& Table() const { return table_; }
  // A whole table, as built from a recording; the switch shows its axis.
  void SetTable(MixtureTable table);
  // One live reading: only its cell is drawn again (and rows or columns it
  // adds are inserted).
  void AddReading(qsizetype index, double reading, const EngineValues& engine);
  // An empty table, as at the start of a recording.
  void Clear();

  // The readout the readings were taken with: the cells' decimals and colours
  // follow it (lambda: two decimals and the gauge's lambda zones).
  void SetFuel(FuelType fuel);
  FuelType Fuel() const { return fuel_; }

  // The column axis, as the switch sets it.
  void SetAxis(MixtureAxis axis);

  // The controls, for the owner and the tests.
  QTableView* Cells = nullptr;
  QRadioButton* AxisButton[kMixtureAxisCount] = {};
  QPushButton* ExportButton = nullptr;
  QLabel* Rules = nullptr;  // how the rows, columns and cells are made

 signals:
  // A cell was clicked: Table().ReadingsIn(row, column) are its readings
  // (none for an empty cell).
  void CellClicked(int row, int column);
  void ExportRequested();
  void AxisChanged(MixtureAxis axis);

 private:
  void ShowRules();

  MixtureTable table_;
  FuelType fuel_ = kFuelGasoline;
  MixtureTableModel* model_ = nullptr;
  QButtonGroup* axisGroup_ = nullptr;
};
