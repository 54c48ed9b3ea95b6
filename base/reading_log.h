#pragma once
// The rows of a recording, as the reading list shows them: each reading line
// with its time and reading taken apart once, when the row comes, so the
// review cursor finds the row nearest a time without reading every row again.
// A live recording adds a row a pass and lets the oldest go when the chart
// reuses a section; a replot holds back the rows of the file it replays and
// shows them a batch at a time. Nothing here touches a widget.

#include <QList>
#include <QString>
#include <QStringList>

// The row nearest in time to `target`: the first row that is strictly closer
// than every row before it, starting from a distance of 100000 seconds, so on
// equal distances the first row wins and with nothing that close row 0 is
// taken. -1 for no rows.
constexpr double kNearestRowStartDistance = 100000.0;
int NearestRow(const QList<double>& rowTimes, double target);

// Rows of a recording are a tenth of a second apart; half that tells them
// from rows out of order or at the same time.
constexpr double kRisingRowSeconds = 0.05;

// One row: its reading line, and the time and reading in it (RowTime, RowReading).
class ReadingRow {
 public:
  explicit ReadingRow(QString text);
  // A row made from its parts (ReadingLineText of a time text and a reading
  // text), whose `time` and `reading` are the numbers of those parts: what
  // RowTime and RowReading would take from it, without reading it again.
  ReadingRow(QString text, double time, double reading);
  const QString& text() const { return text_; }
  double Time() const { return time_; }
  double Reading() const { return reading_; }

 private:
  QString text_;
  double time_ = 0;
  double reading_ = 0;
};

class ReadingLog {
 public:
  // Every row, those held back included.
  qsizetype Count() const { return rows_.size(); }
  // The rows shown: the first ShownCount() rows.
  qsizetype ShownCount() const { return shown_; }
  qsizetype HeldCount() const { return rows_.size() - shown_; }
  // Valid until the rows next change; null outside the rows.
  const ReadingRow* Row(qsizetype index) const;
  // The index of a row handed out by Row(), -1 for any other pointer.
  qsizetype IndexOf(const ReadingRow* row) const;
  // The text of the shown rows, first to last.
  QStringList ShownTexts() const;

  // A row shown at once (a live reading); rows held back are shown before it.
  void Append(const QString& text);
  void Append(const QStringList& texts);
  // A row of a replot, held back until ShowHeld; with its time and reading
  // when it was made from its parts.
  void Hold(const QString& text);
  void Hold(const QString& text, double time, double reading);
  void ShowHeld() { shown_ = rows_.size(); }
  // Room for `count` more rows.
  void Reserve(qsizetype count) { rows_.reserve(rows_.size() + count); }
  void Clear();

  // How many rows come before the first row equal to `firstKept`: those go
  // when the chart reuses the section `firstKept` was the first line of. 0
  // when no row is equal to it or it is empty.
  qsizetype RowsBefore(const QString& firstKept) const;
  // Drops the first `count` rows (shown ones first).
  void DropFirst(qsizetype count);

  // True while each row is at least kRisingRowSeconds later than the one
  // before it, as the rows of a recording are.
  bool RowsRising() const { return rising_; }
  // The row nearest in time to `target` among the shown rows, by the rule of
  // NearestRow; -1 when none is shown. Rows that rise are searched by halves,
  // which gives the same row: a recording's cursor costs no more as it grows.
  qsizetype Nearest(double target) const;

 private:
  void Add(ReadingRow row);

  QList<ReadingRow> rows_;
  qsizetype shown_ = 0;
  bool rising_ = true;
};
