#pragma once
// The review report's second page: the mixture table of a recording with
// engine values, drawn in points like the first.
#include <QRectF>

#include "files/mixture_table.h"
#include "files/review_report.h"

class QPainter;

// The table the page shows: by load, or by throttle or manifold pressure
// when the recording has no load; empty without engine values.
MixtureTable ReportMixtureTable(const ReportContent& content);

// Draws `table` on `page` (the printable area, in points).
void DrawMixtureTablePage(QPainter& painter, const QRectF& page, const ReportContent& content,
                          const MixtureTable& table);
