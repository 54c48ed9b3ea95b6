/*
 * Finds the reading-list row whose time lies nearest a chart time, for the review cursor, in one
 * linear scan.
 */
#include "files/review.h"

#include <cmath>

int NearestRow(const QList<double>& rowTimes, double target) {
  if (rowTimes.isEmpty()) return -1;
  int best = 0;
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
