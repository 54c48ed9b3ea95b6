#pragma once
// The review cursor's search: which row of the reading list lies nearest a
// time on the chart. The rows themselves are reading lines, taken apart by
// acquisition/reading_line.h.

#include <QList>

// The row nearest in time to `target`: the first row that is strictly closer
// than every row before it, starting from a distance of 100000 seconds, so on
// equal distances the first row wins and with nothing that close row 0 is
// taken. -1 for no rows.
constexpr double kNearestRowStartDistance = 100000.0;
int NearestRow(const QList<double>& rowTimes, double target);
