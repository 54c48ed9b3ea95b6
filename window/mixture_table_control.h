#pragma once
// The mixture table beside the recording on screen: it keeps the table of the
// rows the reading list shows, a live reading going into its cell as its row
// comes and a replot's table made whole at its end, and it shows the table's
// window and answers a click on a cell.
//
// Readings are known to the table by a running number: the number of the row
// among every row shown since the log last started afresh (a new recording,
// a replot). A live log lets its oldest rows go as the chart moves on, but the
// table keeps their readings in its cells; the rows that went are counted, so
// a reading's row is its number less that count, and a reading whose row has
// gone is still in its cell but no longer in the list or on the chart.
#include <QObject>
#include <QPointer>
#include <functional>

#include "base/fuel_settings.h"
#include "files/mixture_table.h"

class QWidget;
class ReadingList;
class StripChart;
class MixtureTableWindow;

class MixtureTableControl : public QObject {
  Q_OBJECT
 public:
  // `list` holds the rows; `chart` is where a cell's readings are marked;
  // `fuel` says which readout the readings are in now; `owner` is the window
  // the table's own window stays in front of.
  MixtureTableControl(ReadingList& list, StripChart& chart, std::function<FuelType()> fuel,
                      QWidget* owner);

  // Shows the table's window, made the first time, in front of the others.
  void Show();
  // Null until it is first shown.
  MixtureTableWindow* Window() const;
  // The table as it is now (a rebuild that is due is done first).
  const MixtureTable& Table();

  // A replot is about to put a recording's rows in the list again: they are
  // not readings coming in, and go into no cell one by one.
  void ReplotStarting();
  // The replot has ended: once the events run (the engine values are put
  // beside the rows when the replay is over), the table is the recording's.
  void ReplotDone();
  // The table made afresh from every row of the log and its engine values,
  // by the rule of MixtureTable::Of.
  void Rebuild();
  // The readout changed: the cells' decimals and colours follow it.
  void SetFuel(FuelType fuel);

  // The list's row of a reading's running number; -1 when it has gone.
  qsizetype RowOfReading(qsizetype reading) const;
  // A click on a cell: its readings still in the list are marked on the chart
  // and the first of them is selected in the list, as a click on it would.
  void ShowCellReadings(int row, int column);

 signals:
  // The window's Export button: the owner asks where and writes the table.
  void ExportAsked();

 private:
  void RowsShown(int first, int last);
  void Add(qsizetype reading, double value, const EngineValues& engine);
  void Clear();

  ReadingList& list_;
  StripChart& chart_;
  std::function<FuelType()> fuel_;
  QWidget* owner_;
  // The table until the window is made; then the window keeps it.
  MixtureTable table_;
  QPointer<MixtureTableWindow> window_;
  // Rows that left the top of the list since it last started afresh.
  qsizetype dropped_ = 0;
  bool replaying_ = false;
  bool rebuildDue_ = false;
};
