#pragma once
// The recording log: the rows of a recording, as the reading list shows them,
// and the log's text, as the window's hidden log holds it and Save writes it.
// Each reading line's time and reading are taken apart once, when the row
// comes, so the review cursor finds the row nearest a time without reading
// every row again. A live recording adds a row a pass and lets the oldest go
// when the chart reuses a section; a replot holds back the rows of the file it
// replays and shows them a batch at a time. The list and the hidden log both
// show one ReadingLog, and a line is logged, replayed or trimmed in both at
// once. Nothing here touches a widget.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "base/engine_values.h"

// The row nearest in time to `target`: the first row that is strictly closer
// than every row before it, starting from a distance of 100000 seconds, so on
// equal distances the first row wins and with nothing that close row 0 is
// taken. -1 for no rows.
constexpr double kNearestRowStartDistance = 100000.0;
int NearestRow(const QList<double>& rowTimes, double target);

// Where the log's text is cut when the oldest section is reused: the offset
// of the first whole line equal to `firstLine`, everything before it going.
// Nothing is cut (nullopt) when no line is equal to it or it is empty.
std::optional<qsizetype> LogTrimOffset(const QString& log, const QString& firstLine);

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

// Told of every change to the rows shown, before and after it, so that a view
// of them (the reading list's model) keeps in step however the log changes.
class ReadingLogWatcher {
 public:
  virtual ~ReadingLogWatcher() = default;
  // Rows first..last, counted among all rows, are about to be shown; then are.
  virtual void RowsShowing(qsizetype first, qsizetype last) = 0;
  virtual void RowsShown() = 0;
  // The first `count` shown rows are about to go; then have gone.
  virtual void RowsDropping(qsizetype count) = 0;
  virtual void RowsDropped() = 0;
  // Every row is about to go; then has gone.
  virtual void RowsClearing() = 0;
  virtual void RowsCleared() = 0;
};

class ReadingLog {
 public:
  // The one watcher of this log, or none. A copy of a log is not watched.
  void Watch(ReadingLogWatcher* watcher) { watcher_.to = watcher; }

  // ---- The recording: rows and text together ----
  // A live reading: its row shown at once (after the rows held back), and its
  // line with the line end it came with (CR LF, or a lone CR from an RQ-M9)
  // at the end of the text.
  void LogLine(const QString& line, const QString& lineEnd);
  // The same, with the engine's values of the moment beside the row, set
  // before the row is shown so a watcher sees them with it.
  void LogLine(const QString& line, const QString& lineEnd, const EngineValues& engine);
  // A line of a replot: its row held back until ShowHeld, made from its parts
  // (`time` and `reading` are the numbers of the line's time and reading
  // texts), and the line with `lineEnd` at the end of the text.
  void ReplayLine(const QString& line, const QString& lineEnd, double time, double reading);
  // No rows and no text: a new recording, or a replot about to rebuild both.
  void Restart();
  // The chart reused the section whose first line was `firstKept`: the text
  // is cut before that line (LogTrimOffset), the rows held back are shown,
  // and the rows before the first one equal to it go (RowsBefore). Returns
  // how many rows went.
  qsizetype Trim(const QString& firstKept);
  // Room for about `characters` of text and `rows` more rows.
  void Reserve(qsizetype characters, qsizetype rows);

  // ---- The text: the log as recorded, each line with its line end ----
  const QString& Text() const { return text_; }
  // The log of a file just read, before its replot makes the rows.
  void SetText(const QString& text) { text_ = text; }
  void AppendText(const QString& text) { text_ += text; }
  void ReserveText(qsizetype size) { text_.reserve(size); }

  // ---- The rows ----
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
  void ShowHeld();
  // Room for `count` more rows.
  void Reserve(qsizetype count) { rows_.reserve(rows_.size() + count); }
  // No rows; the text stays.
  void Clear();

  // How many rows come before the first row equal to `firstKept`: those go
  // when the chart reuses the section `firstKept` was the first line of. 0
  // when no row is equal to it or it is empty.
  qsizetype RowsBefore(const QString& firstKept) const;
  // Drops the first `count` rows (shown ones first).
  void DropFirst(qsizetype count);

  // ---- The engine's values beside each row ----
  // None are kept until a row gets some, so a recording without an engine
  // adapter costs nothing more. Empty values outside the rows.
  EngineValues Engine(qsizetype index) const;
  void SetEngine(qsizetype index, const EngineValues& engine);
  // True once any row has had engine values since the log was last cleared.
  bool HasEngine() const { return !engine_.isEmpty(); }

  // True while each row is at least kRisingRowSeconds later than the one
  // before it, as the rows of a recording are.
  bool RowsRising() const { return rising_; }
  // The row nearest in time to `target` among the shown rows, by the rule of
  // NearestRow; -1 when none is shown. Rows that rise are searched by halves,
  // which gives the same row: a recording's cursor costs no more as it grows.
  qsizetype Nearest(double target) const;

 private:
  // A copy of a log is not watched, and a watched log is not assigned to: its
  // watcher would not be told.
  struct Watcher {
    ReadingLogWatcher* to = nullptr;
    Watcher() = default;
    Watcher(const Watcher&) {}
    Watcher& operator=(const Watcher&) = delete;
  };

  void Add(ReadingRow row);

  QList<ReadingRow> rows_;
  // Empty, or one entry for each row.
  QList<EngineValues> engine_;
  qsizetype shown_ = 0;
  bool rising_ = true;
  QString text_;
  Watcher watcher_;
};
