/*
 * Keeps a recording's log text and its rows side by side. Each logged or replayed line is added to
 * text_ and, as a ReadingRow holding its time and reading, to rows_. Rows can be held back and
 * announced to the watcher later, in one pair of RowsShowing and RowsShown calls made by ShowHeld.
 * Only shown rows count for ShownTexts and Nearest. Engine values live in a parallel list that
 * stays empty until a non-empty value is set, and from then on has one entry per row. While row
 * times keep rising, the rising_ flag lets Nearest search them by bisection.
 */
#include "base/reading_log.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/reading_line.h"

namespace {
bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
}  // namespace

std::optional<qsizetype> LogTrimOffset(const QString& log, const QString& firstLine) {
  // An empty first line would be found at offset 0 of any log, so it gives no offset.
  if (firstLine.isEmpty()) return std::nullopt;
  // Only a whole line counts, as in the list: a line whose tail happens to
  // spell the first line (the same time, a longer reading) must not be taken.
  for (qsizetype at = log.indexOf(firstLine); at >= 0; at = log.indexOf(firstLine, at + 1)) {
    const qsizetype end = at + firstLine.size();
    // A match counts only when it is a whole line. With log "11.0   5\r\n1.0   5\r\n" and first
    // line "1.0   5", the match at 1 follows a '1' and is passed over; the one at 10 follows LF
    // and is taken.
    const bool startsLine = at == 0 || IsLineBreak(log.at(at - 1));
    const bool endsLine = end == log.size() || IsLineBreak(log.at(end));
    if (startsLine && endsLine) return at;
  }
  return std::nullopt;
}

int NearestRow(const QList<double>& rowTimes, double target) {
  if (rowTimes.isEmpty()) return -1;
  int best = 0;
  // A row is taken only when it is closer than the start distance, and the strict comparison keeps
  // the earlier row on a tie. When no row is that close, row 0 is returned.
  double bestDistance = kNearestRowStartDistance;
  for (int i = 0; i < rowTimes.size(); ++i) {
    const double distance = std::fabs(rowTimes[i] - target);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// time_ and reading_ are read from text_, not from the moved-from argument, so text_ has to be set
// first.
ReadingRow::ReadingRow(QString text)
    : text_(std::move(text)), time_(RowTime(text_)), reading_(RowReading(text_)) {}

ReadingRow::ReadingRow(QString text, double time, double reading)
    : text_(std::move(text)), time_(time), reading_(reading) {}

const ReadingRow* ReadingLog::Row(qsizetype index) const {
  if (index < 0 || index >= rows_.size()) return nullptr;
  return &rows_[index];
}

qsizetype ReadingLog::IndexOf(const ReadingRow* row) const {
  const ReadingRow* first = rows_.constData();
  const ReadingRow* end = first + rows_.size();
  // std::less orders any two pointers, even pointers into different arrays. A pointer that does
  // not point into rows_ therefore gives -1.
  if (!row || std::less<>()(row, first) || !std::less<>()(row, end)) return -1;
  return row - first;
}

QStringList ReadingLog::ShownTexts() const {
  QStringList texts;
  texts.reserve(shown_);
  for (qsizetype i = 0; i < shown_; ++i) texts.append(rows_[i].text());
  return texts;
}

void ReadingLog::Add(ReadingRow row) {
  if (rows_.isEmpty()) {
    // The first row decides rising_ from its time alone: a NaN or infinite time means the rows do
    // not rise.
    rising_ = std::isfinite(row.Time());
  } else {
    // A time that is no finite number rises above nothing.
    rising_ = rising_ && std::isfinite(row.Time()) &&
              row.Time() >= rows_.constLast().Time() + kRisingRowSeconds;
  }
  rows_.append(std::move(row));
  // Once engine values exist, each new row gets an empty entry so that the list stays one entry
  // per row.
  if (!engine_.isEmpty()) engine_.append(EngineValues{});
}

EngineValues ReadingLog::Engine(qsizetype index) const {
  return index >= 0 && index < engine_.size() ? engine_[index] : EngineValues{};
}

void ReadingLog::SetEngine(qsizetype index, const EngineValues& engine) {
  if (index < 0 || index >= rows_.size()) return;
  if (engine_.isEmpty()) {
    // Setting an empty value on a log without engine data changes nothing, and no list is
    // allocated.
    if (engine.IsEmpty()) return;
    engine_.resize(rows_.size());
  }
  engine_[index] = engine;
}

void ReadingLog::LogLine(const QString& line, const QString& lineEnd) {
  text_ += line;
  text_ += lineEnd;
  Append(line);
}

void ReadingLog::LogLine(const QString& line, const QString& lineEnd, const EngineValues& engine) {
  text_ += line;
  text_ += lineEnd;
  // The engine value is stored before ShowHeld, so it is already there when the watcher hears
  // about the row.
  Add(ReadingRow(line));
  SetEngine(rows_.size() - 1, engine);
  ShowHeld();
}

void ReadingLog::ReplayLine(const QString& line, const QString& lineEnd, double time,
                            double reading) {
  text_ += line;
  text_ += lineEnd;
  // The row is held with the given time and reading, which are not parsed from the line again. It
  // stays hidden until ShowHeld.
  Hold(line, time, reading);
}

void ReadingLog::Restart() {
  text_.clear();
  Clear();
}

qsizetype ReadingLog::Trim(const QString& firstKept) {
  if (const auto offset = LogTrimOffset(text_, firstKept); offset && *offset > 0)
    text_.remove(0, *offset);
  // Held rows are shown first, so every row dropped below is one the watcher has already been told
  // about.
  ShowHeld();
  // RowsBefore gives the index of the first row whose text equals firstKept exactly. When no row
  // matches, nothing is dropped.
  const qsizetype drop = RowsBefore(firstKept);
  if (drop > 0) DropFirst(drop);
  return drop;
}

void ReadingLog::Reserve(qsizetype characters, qsizetype rows) {
  text_.reserve(characters);
  Reserve(rows);
}

void ReadingLog::ShowHeld() {
  if (shown_ == rows_.size()) return;
  // The watcher gets the indices of the first and last new row: with 3 shown and 5 rows, (3, 4).
  if (watcher_.to) watcher_.to->RowsShowing(shown_, rows_.size() - 1);
  shown_ = rows_.size();
  if (watcher_.to) watcher_.to->RowsShown();
}

void ReadingLog::Append(const QString& text) {
  Add(ReadingRow(text));
  ShowHeld();
}

void ReadingLog::Append(const QStringList& texts) {
  rows_.reserve(rows_.size() + texts.size());
  for (const QString& text : texts) Add(ReadingRow(text));
  ShowHeld();
}

void ReadingLog::Hold(const QString& text) { Add(ReadingRow(text)); }

void ReadingLog::Hold(const QString& text, double time, double reading) {
  Add(ReadingRow(text, time, reading));
}

void ReadingLog::Clear() {
  if (watcher_.to) watcher_.to->RowsClearing();
  rows_.clear();
  engine_.clear();
  shown_ = 0;
  rising_ = true;
  if (watcher_.to) watcher_.to->RowsCleared();
}

qsizetype ReadingLog::RowsBefore(const QString& firstKept) const {
  if (firstKept.isEmpty()) return 0;
  for (qsizetype i = 0; i < rows_.size(); ++i)
    if (rows_[i].text() == firstKept) return i;
  // A missing first line gives 0 rather than dropping every row.
  return 0;
}

void ReadingLog::DropFirst(qsizetype count) {
  count = std::clamp<qsizetype>(count, 0, rows_.size());
  // Only dropped rows that were shown are reported. Dropping 5 rows with shown_ at 3 reports 3 and
  // leaves shown_ at 0.
  const qsizetype shownGoing = std::min(count, shown_);
  if (shownGoing > 0 && watcher_.to) watcher_.to->RowsDropping(shownGoing);
  rows_.remove(0, count);
  if (!engine_.isEmpty()) engine_.remove(0, count);
  shown_ -= shownGoing;
  if (shownGoing > 0 && watcher_.to) watcher_.to->RowsDropped();
  // What is left of rising rows still rises.
  if (rows_.isEmpty()) rising_ = true;
}

qsizetype ReadingLog::Nearest(double target) const {
  // With no shown row there is nothing to be near, so the result is -1.
  if (shown_ == 0) return -1;
  if (!rising_) {
    qsizetype best = 0;
    double bestDistance = kNearestRowStartDistance;
    for (qsizetype i = 0; i < shown_; ++i) {
      const double distance = std::fabs(rows_[i].Time() - target);
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    return best;
  }
  // Rising times: the distance falls up to the first row at or after the
  // target and rises from there on, so the nearest is that row or the one
  // before it, the earlier one on a tie.
  const auto begin = rows_.cbegin();
  // The search covers only the shown rows. With times 0.0, 0.5 and 1.0 and a target of 0.7, after
  // is 2, so rows 1 (0.2 away) and 2 (0.3 away) are compared and row 1 wins. For 0.75 the two are
  // equally far, and the strict comparison keeps row 1.
  const qsizetype after =
      std::lower_bound(begin, begin + shown_, target,
                       [](const ReadingRow& row, double t) { return row.Time() < t; }) -
      begin;
  qsizetype best = -1;
  double bestDistance = kNearestRowStartDistance;
  for (const qsizetype candidate : {after - 1, after}) {
    if (candidate < 0 || candidate >= shown_) continue;
    const double distance = std::fabs(rows_[candidate].Time() - target);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  // When neither candidate is closer than the start distance, row 0 is returned, the same as in
  // the linear scan above.
  return best < 0 ? 0 : best;
}
