// The review report's one landscape page, drawn in points.
#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "acquisition/reading_line.h"
#include "app/numeric.h"
#include "display/fuel_settings.h"
#include "display/gauge_geometry.h"
#include "files/review_report.h"

namespace {

constexpr double kMarginPoints = 36;
constexpr int kPointsPerInch = 72;
const QString kFontFamily = QStringLiteral("Liberation Sans");
// The gauge's zone colours, paled so the trace stays readable over them.
const QColor kBandColours[kZoneCount] = {QColor(0xCC, 0xFF, 0xCC), QColor(0xFF, 0xFF, 0xC0),
                                         QColor(0xFF, 0xCC, 0xCC)};
const char* const kZoneNames[kZoneCount] = {"Rich (green)", "Good (yellow)", "Lean (red)"};

QString Number(double value, int decimals) { return QLocale::c().toString(value, 'f', decimals); }

QFont Font(double points, bool bold = false) {
  QFont font(kFontFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Ticks at 1, 2 or 5 times a power of ten, about `count` of them over `span`.
double TickStep(double span, int count) {
  if (span <= 0) return 1;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

struct ChartRange {
  double t0 = 0, t1 = 1, v0 = 0, v1 = 1;
};

void DrawChart(QPainter& painter, const QRectF& area, const ReportContent& content,
               const ReportFigures& figures, int decimals) {
  const StripChartScale scale = StripChartScaleFor(content.fuelType, content.loggerModel);
  ChartRange range;
  range.v0 = scale.scaleMin;
  range.v1 = scale.scaleMax;
  if (figures.readings > 0) {
    range.v0 = std::min(range.v0, figures.minimum);
    range.v1 = std::max(range.v1, figures.maximum);
  }
  range.t0 = figures.firstTime;
  range.t1 = std::max(figures.lastTime, figures.firstTime + 1);
  auto x = [&](double t) {
    return area.left() + (t - range.t0) / (range.t1 - range.t0) * area.width();
  };
  auto y = [&](double v) {
    return area.bottom() - (v - range.v0) / (range.v1 - range.v0) * area.height();
  };

  // The zone bands, bounded as the gauge bounds its colours.
  const NeedleZoneLimits zones = NeedleZonesFor(FuelFactor(content.fuelType));
  const double limits[kZoneCount + 1] = {range.v0, zones.rich, zones.lean, range.v1};
  for (int zone = 0; zone < kZoneCount; ++zone) {
    const double low = std::clamp(limits[zone], range.v0, range.v1);
    const double high = std::clamp(limits[zone + 1], range.v0, range.v1);
    if (high <= low) continue;
    painter.fillRect(QRectF(QPointF(area.left(), y(high)), QPointF(area.right(), y(low))),
                     kBandColours[zone]);
  }

  painter.setFont(Font(8));
  painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0.4));
  const double valueStep = TickStep(range.v1 - range.v0, 8);
  for (double v = std::ceil(range.v0 / valueStep) * valueStep; v <= range.v1 + 1e-9;
       v += valueStep) {
    painter.drawLine(QPointF(area.left(), y(v)), QPointF(area.right(), y(v)));
    painter.drawText(QRectF(area.left() - 44, y(v) - 6, 40, 12), Qt::AlignRight | Qt::AlignVCenter,
                     Number(v, decimals));
  }
  painter.drawText(
      QRectF(area.left() - 44, area.top() - 14, 40, 12), Qt::AlignRight,
      content.fuelType == kFuelLambda ? QStringLiteral("Lambda") : QStringLiteral("AFR"));
  const double timeStep = TickStep(range.t1 - range.t0, 12);
  for (double t = std::ceil(range.t0 / timeStep) * timeStep; t <= range.t1 + 1e-9; t += timeStep) {
    painter.drawLine(QPointF(x(t), area.top()), QPointF(x(t), area.bottom()));
    painter.drawText(QRectF(x(t) - 30, area.bottom() + 2, 60, 12), Qt::AlignHCenter,
                     Number(t, timeStep < 1 ? 1 : 0));
  }
  painter.drawText(QRectF(area.left(), area.bottom() + 14, area.width(), 12), Qt::AlignHCenter,
                   QStringLiteral("Time (s)"));

  // The trace is broken where a reading was an error frame or did not come.
  QPainterPath trace;
  bool drawing = false;
  for (const QString& line : content.lines) {
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) continue;
    if (!IsPlainNumber(parsed.readingText)) {
      drawing = false;
      continue;
    }
    const QPointF point(x(parsed.time), y(ReadingValue(parsed.readingText)));
    if (drawing)
      trace.lineTo(point);
    else
      trace.moveTo(point);
    drawing = true;
  }
  painter.save();
  painter.setClipRect(area);
  painter.setPen(QPen(Qt::black, 0.8));
  painter.drawPath(trace);
  painter.restore();
  painter.setPen(QPen(Qt::black, 0.6));
  painter.drawRect(area);
}

}  // namespace

QByteArray ReviewReportPdf(const ReportContent& content) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setResolution(kPointsPerInch);
  pdf.setPageLayout(QPageLayout(
      QPageSize(QPageSize::A4), QPageLayout::Landscape,
      QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point));
  pdf.setTitle(QStringLiteral("Review Report: ") + content.fileName);
  pdf.setCreator(content.programName);

  const double fuelFactor = FuelFactor(content.fuelType);
  const ReportFigures figures = ReportFiguresFor(content.lines, fuelFactor);
  const int decimals = content.fuelType == kFuelLambda ? 2 : 1;
  const QString unit =
      content.fuelType == kFuelLambda ? QStringLiteral("") : QStringLiteral(" AFR");

  QPainter painter;
  if (!painter.begin(&pdf)) return QByteArray();
  const QRectF page(0, 0, pdf.width(), pdf.height());

  painter.setPen(Qt::black);
  painter.setFont(Font(18, true));
  painter.drawText(QRectF(page.left(), page.top(), page.width(), 24), Qt::AlignLeft,
                   QStringLiteral("Review Report: ") + content.fileName);
  painter.setFont(Font(10));
  painter.drawText(QRectF(page.left(), page.top(), page.width(), 24), Qt::AlignRight,
                   content.programName);
  const QString facts = QStringLiteral("Date: ") +
                        content.date.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                        QStringLiteral("      Logger: ") + LoggerModelName(content.loggerModel) +
                        QStringLiteral("      ") + FuelName(content.fuelType);
  painter.drawText(QRectF(page.left(), page.top() + 28, page.width(), 14), Qt::AlignLeft, facts);

  const QRectF chart(page.left() + 48, page.top() + 66, page.width() - 48, page.height() * 0.54);
  DrawChart(painter, chart, content, figures, decimals);

  const double below = chart.bottom() + 34;
  const QRectF figuresBox(page.left(), below, page.width() * 0.38, page.bottom() - below);
  QStringList rows;
  rows << QStringLiteral("Readings: %1").arg(figures.readings);
  if (figures.readings > 0) {
    rows << QStringLiteral("Minimum: ") + Number(figures.minimum, decimals) + unit
         << QStringLiteral("Maximum: ") + Number(figures.maximum, decimals) + unit
         << QStringLiteral("Mean: ") + Number(figures.mean, decimals) + unit;
    for (int zone = 0; zone < kZoneCount; ++zone)
      rows << QString::fromLatin1(kZoneNames[zone]) + QStringLiteral(": ") +
                  Number(100 * figures.share[zone], 1) + QStringLiteral(" % of the time");
  }
  rows << QStringLiteral("Time: ") + Number(figures.firstTime, 1) + QStringLiteral(" to ") +
              Number(figures.lastTime, 1) + QStringLiteral(" s");
  painter.setFont(Font(11, true));
  painter.drawText(figuresBox.topLeft() + QPointF(0, 12), QStringLiteral("Figures"));
  painter.setFont(Font(10));
  for (int i = 0; i < rows.size(); ++i)
    painter.drawText(figuresBox.topLeft() + QPointF(0, 28 + 14 * i), rows[i]);

  const QRectF commentsBox(figuresBox.right() + 12, below, page.right() - figuresBox.right() - 12,
                           page.bottom() - below);
  painter.setFont(Font(11, true));
  painter.drawText(commentsBox.topLeft() + QPointF(0, 12), QStringLiteral("Comments"));
  painter.setFont(Font(10));
  QString comments = content.comments;
  comments.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  painter.drawText(commentsBox.adjusted(0, 18, 0, 0), Qt::TextWordWrap | Qt::AlignTop,
                   comments.trimmed().isEmpty() ? QStringLiteral("(none)") : comments.trimmed());
  painter.end();
  return bytes;
}
