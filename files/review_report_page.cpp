// The review report's one landscape page, drawn in points.
#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "base/fuel_settings.h"
#include "base/numeric.h"
#include "base/reading_line.h"
#include "display/gauge_geometry.h"
#include "files/review_report.h"
#include "files/review_report_table.h"

namespace {

// 36 points is half an inch of margin on each side of the A4 landscape page.
constexpr double kMarginPoints = 36;
// With the writer's resolution at 72, one device unit is one point, so every coordinate below is
// in points.
constexpr int kPointsPerInch = 72;
// The family is only requested, and QFont falls back to another font when it is not installed.
const QString kFontFamily = QStringLiteral("Liberation Sans");
// The gauge's zone colours, paled so the trace stays readable over them.
const QColor kBandColours[kZoneCount] = {QColor(0xCC, 0xFF, 0xCC), QColor(0xFF, 0xFF, 0xC0),
                                         QColor(0xFF, 0xCC, 0xCC)};
// Indexed by ReportZone, so the names follow kZoneRich, kZoneMiddle and kZoneLean, like the band
// colours.
const char* const kZoneNames[kZoneCount] = {"Rich (green)", "Good (yellow)", "Lean (red)"};
// Upper limit on the mean's decimals, however many decimals a reading carries.
constexpr int kMostMeanDecimals = 4;

// The C locale keeps a point as the decimal separator whatever the system locale is.
QString Number(double value, int decimals) { return QLocale::c().toString(value, 'f', decimals); }

QFont Font(double points, bool bold = false) {
  QFont font(kFontFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Where `value` lies between `low` and `high`, 0 to 1. Halves keep the width
// of a range as wide as a double reaches finite; a range of no width puts
// everything in the middle.
double Fraction(double value, double low, double high) {
  // Example: for low -1.7e308 and high 1.7e308 the half width is 1.7e308, where high - low would
  // overflow to infinity.
  const double halfWidth = high / 2 - low / 2;
  // For value 15 between 10 and 20: (7.5 - 5) / 5 = 0.5. A value outside the range gives a
  // fraction outside 0 to 1, and the callers' clip rectangles cut it off.
  return halfWidth > 0 ? (value / 2 - low / 2) / halfWidth : 0.5;
}

struct Ticks {
  double step = 1;
  QList<double> values;
};

// Ticks at 1, 2 or 5 times a power of ten, about `count` of them from `low`
// to `high`. Each is its step times a whole number, never a sum of steps:
// at 1.7e15 s a tenth added to the time no longer changes it.
Ticks TicksFor(double low, double high, int count) {
  Ticks ticks;
  const double halfWidth = high / 2 - low / 2;
  // A NaN or reversed range returns step 1 with no ticks. A range of no width keeps step 1 and
  // yields the tick on the value itself when that value is whole.
  if (!std::isfinite(halfWidth) || halfWidth < 0) return ticks;
  if (halfWidth > 0) {
    // raw is the full width over count. For 0 to 30 s with count 12, a half width of 15 gives a
    // raw of 2.5.
    const double raw = halfWidth / count * 2;
    // power is the largest power of ten not above raw, which is 1 for a raw of 2.5.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    ticks.step = 10 * power;
    // Each smaller factor that still covers raw replaces the step, so the step ends as the
    // smallest of 10, 5, 2 or 1 times power not below raw: 5 for a raw of 2.5.
    for (const double factor : {5.0, 2.0, 1.0})
      if (raw <= factor * power) ticks.step = factor * power;
  }
  if (!std::isfinite(ticks.step) || ticks.step <= 0) return ticks;
  // A little slack, so an end that is a tick in decimal stays one in binary.
  const double first = std::ceil(low / ticks.step - 1e-9);
  const double last = std::floor(high / ticks.step + 1e-9);
  if (!std::isfinite(first) || !std::isfinite(last) || last < first) return ticks;
  // Where the step is finer than the doubles there, several ticks fall on
  // one place; a few too many is all that costs.
  const double n = std::min(last - first + 1, 4.0 * count);
  for (int i = 0; i < n; ++i) ticks.values.append((first + i) * ticks.step);
  return ticks;
}

// Rpm on a scale of its own (at the right edge) and throttle as 0..100 % of
// the chart's height, each broken where a line has no value or across a gap.
template <typename X>
void DrawEngineTraces(QPainter& painter, const QRectF& area, const ReportContent& content, X x) {
  // Without engine values there are no engine traces and no legends.
  if (content.engine.isEmpty()) return;
  double topRpm = 0;
  for (const EngineValues& values : content.engine)
    topRpm = std::max(topRpm, values[EngineChannel::Rpm].value_or(0));
  // Whole thousands, and at least the rev range of a road engine.
  topRpm = std::max(7000.0, std::ceil(topRpm / 1000) * 1000);
  struct Trace {
    EngineChannel channel;
    double top;
    QColor colour;
    QString name;
  };
  const Trace traces[] = {
      {EngineChannel::Rpm, topRpm, QColor(0x1F, 0x4E, 0xB4), QStringLiteral("RPM")},
      {EngineChannel::Throttle, 100, QColor(0x2E, 0x8B, 0x3A), QStringLiteral("TPS %")},
  };
  // Legends are laid from the chart's top right corner toward the left, each placed left of the
  // one before.
  double legendX = area.right() - 4;
  painter.setFont(Font(8));
  for (const Trace& trace : traces) {
    QPainterPath path;
    bool drawing = false;
    bool any = false;
    double previousTime = 0;
    // Only lines with an engine entry at the same index are drawn, so any extra lines or extra
    // engine values are ignored.
    for (qsizetype i = 0; i < content.lines.size() && i < content.engine.size(); ++i) {
      const ReplotLine parsed = ParseReplotLine(content.lines[i]);
      if (!parsed.hasPair) continue;
      // The gap is measured between consecutive parsed lines, including lines that had no value
      // for this channel.
      if (drawing && IsReportGap(parsed.time - previousTime)) drawing = false;
      previousTime = parsed.time;
      const std::optional<double> value = content.engine[i][trace.channel];
      // A missing value breaks the trace, so the next value starts a new subpath with moveTo.
      if (!value) {
        drawing = false;
        continue;
      }
      const QPointF point(x(parsed.time),
                          area.bottom() - Fraction(*value, 0, trace.top) * area.height());
      if (drawing)
        path.lineTo(point);
      else
        path.moveTo(point);
      drawing = true;
      any = true;
    }
    // A channel with no value anywhere draws neither a path nor a legend, and legendX stays where
    // it was.
    if (!any) continue;
    // save and restore keep the clip and the thin pen out of the legend drawing that follows.
    painter.save();
    painter.setClipRect(area);
    painter.setPen(QPen(trace.colour, 0.6));
    painter.drawPath(path);
    painter.restore();
    painter.setPen(trace.colour);
    const QString legend =
        trace.channel == EngineChannel::Rpm
            ? trace.name + QStringLiteral(" (0-%1)").arg(static_cast<int>(trace.top))
            : trace.name;
    // Each legend box has 8 points of slack, and boxes are 6 points apart.
    const double width = painter.fontMetrics().horizontalAdvance(legend) + 8;
    painter.drawText(QRectF(legendX - width, area.top() - 14, width, 12), Qt::AlignRight, legend);
    legendX -= width + 6;
  }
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
  // The value range widens to take in readings outside the gauge's scale, so no reading is drawn
  // off the chart.
  if (figures.readings > 0) {
    range.v0 = std::min(range.v0, figures.minimum);
    range.v1 = std::max(range.v1, figures.maximum);
  }
  range.t0 = figures.firstTime;
  // At least one second wide, so a recording with a single time, or with no lines at all, still
  // gets a time range.
  range.t1 = std::max(figures.lastTime, figures.firstTime + 1);
  auto x = [&](double t) { return area.left() + Fraction(t, range.t0, range.t1) * area.width(); };
  auto y = [&](double v) {
    return area.bottom() - Fraction(v, range.v0, range.v1) * area.height();
  };

  // The zone bands, bounded as the gauge bounds its colours.
  const NeedleZoneLimits zones = NeedleZonesFor(FuelFactor(content.fuelType));
  // Rich runs up to zones.rich, middle up to zones.lean and lean above that. Each limit is clamped
  // to the value range, and a band that lies wholly outside the range is skipped.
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
  // About eight value ticks, labelled with the fuel's decimals and drawn 44 points left of the
  // chart.
  for (const double v : TicksFor(range.v0, range.v1, 8).values) {
    painter.drawLine(QPointF(area.left(), y(v)), QPointF(area.right(), y(v)));
    painter.drawText(QRectF(area.left() - 44, y(v) - 6, 40, 12), Qt::AlignRight | Qt::AlignVCenter,
                     Number(v, decimals));
  }
  painter.drawText(
      QRectF(area.left() - 44, area.top() - 14, 40, 12), Qt::AlignRight,
      content.fuelType == kFuelLambda ? QStringLiteral("Lambda") : QStringLiteral("AFR"));
  // Time labels get one decimal only when the step is below a second, as with a step of 0.5 s.
  const Ticks times = TicksFor(range.t0, range.t1, 12);
  for (const double t : times.values) {
    painter.drawLine(QPointF(x(t), area.top()), QPointF(x(t), area.bottom()));
    painter.drawText(QRectF(x(t) - 30, area.bottom() + 2, 60, 12), Qt::AlignHCenter,
                     Number(t, times.step < 1 ? 1 : 0));
  }
  painter.drawText(QRectF(area.left(), area.bottom() + 14, area.width(), 12), Qt::AlignHCenter,
                   QStringLiteral("Time (s)"));

  // The trace is broken where a reading was an error frame or did not come,
  // and across a gap, where the logger was not there.
  QPainterPath trace;
  bool drawing = false;
  double previousTime = 0;
  for (const QString& line : content.lines) {
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) continue;
    // The same rule as the engine traces, so all traces break together across a gap.
    if (drawing && IsReportGap(parsed.time - previousTime)) drawing = false;
    previousTime = parsed.time;
    // An error frame or a missing reading breaks the trace, and the next number starts a new
    // subpath.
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
  // The engine traces go over the reading trace, and the frame is drawn last, over both.
  DrawEngineTraces(painter, area, content, x);
  painter.setPen(QPen(Qt::black, 0.6));
  painter.drawRect(area);
}

}  // namespace

// Paints into an in-memory buffer. The result is empty when painting cannot begin or a second page
// cannot be added.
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
  // Computed once and shared by the chart's ranges and the figures box.
  const ReportFigures figures = ReportFiguresFor(content.lines, fuelFactor);
  // Lambda gets two decimals and AFR one. The value decides the value-axis labels and the fewest
  // decimals the mean is shown with.
  const int decimals = content.fuelType == kFuelLambda ? 2 : 1;
  const QString unit =
      content.fuelType == kFuelLambda ? QStringLiteral("") : QStringLiteral(" AFR");

  QPainter painter;
  if (!painter.begin(&pdf)) return QByteArray();
  // pdf.width and pdf.height give the area inside the margins, so (0, 0) is its top left corner.
  const QRectF page(0, 0, pdf.width(), pdf.height());

  painter.setPen(Qt::black);
  painter.setFont(Font(18, true));
  painter.drawText(QRectF(page.left(), page.top(), page.width(), 24), Qt::AlignLeft,
                   QStringLiteral("Review Report: ") + content.fileName);
  painter.setFont(Font(10));
  // The program name sits on the same 24-point line as the title, aligned right.
  painter.drawText(QRectF(page.left(), page.top(), page.width(), 24), Qt::AlignRight,
                   content.programName);
  const QString facts = QStringLiteral("Date: ") +
                        content.date.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                        QStringLiteral("      Logger: ") + LoggerModelName(content.loggerModel) +
                        QStringLiteral("      ") + FuelName(content.fuelType);
  painter.drawText(QRectF(page.left(), page.top() + 28, page.width(), 14), Qt::AlignLeft, facts);

  // The 48 points on the left leave room for the value labels. The chart takes 54 % of the page
  // height and reaches the right edge.
  const QRectF chart(page.left() + 48, page.top() + 66, page.width() - 48, page.height() * 0.54);
  DrawChart(painter, chart, content, figures, decimals);

  // 34 points below the chart clear the time labels, drawn 2 points below it, and the axis title,
  // drawn 14 points below it.
  const double below = chart.bottom() + 34;
  const QRectF figuresBox(page.left(), below, page.width() * 0.38, page.bottom() - below);
  QStringList rows;
  rows << QStringLiteral("Readings: %1").arg(figures.readings);
  if (figures.readings > 0) {
    // The mean to the finest reading's decimals, within what a reading can mean.
    const int meanDecimals = std::clamp(figures.decimals, decimals, kMostMeanDecimals);
    rows << QStringLiteral("Minimum: ") + figures.minimumText + unit
         << QStringLiteral("Maximum: ") + figures.maximumText + unit
         << QStringLiteral("Mean: ") + Number(figures.mean, meanDecimals) + unit;
    for (int zone = 0; zone < kZoneCount; ++zone)
      rows << QString::fromLatin1(kZoneNames[zone]) + QStringLiteral(": ") +
                  Number(100 * figures.share[zone], 1) +
                  QStringLiteral(" % of the time with readings");
  }
  // The gap limit is taken from kReportGapSeconds, so a change to that constant is reflected in
  // the label.
  rows << QStringLiteral("Without readings: ") +
              (figures.secondsWithoutReadings > 0
                   ? Number(figures.secondsWithoutReadings, 1) +
                         QStringLiteral(" s (gaps longer than %1 s)").arg(kReportGapSeconds)
                   : QStringLiteral("none"));
  // Printed even with no readings, when both times are 0.
  rows << QStringLiteral("Time: ") + Number(figures.firstTime, 1) + QStringLiteral(" to ") +
              Number(figures.lastTime, 1) + QStringLiteral(" s");
  painter.setFont(Font(11, true));
  painter.drawText(figuresBox.topLeft() + QPointF(0, 12), QStringLiteral("Figures"));
  painter.setFont(Font(10));
  for (int i = 0; i < rows.size(); ++i)
    painter.drawText(figuresBox.topLeft() + QPointF(0, 28 + 14 * i), rows[i]);

  // The comments box takes the width left over after a 12-point gutter, down to the page's bottom.
  const QRectF commentsBox(figuresBox.right() + 12, below, page.right() - figuresBox.right() - 12,
                           page.bottom() - below);
  painter.setFont(Font(11, true));
  painter.drawText(commentsBox.topLeft() + QPointF(0, 12), QStringLiteral("Comments"));
  painter.setFont(Font(10));
  QString comments = content.comments;
  // \r\n is replaced first, because replacing a lone \r first would turn each Windows line end
  // into two breaks.
  comments.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  // Comments that are only whitespace show "(none)".
  painter.drawText(commentsBox.adjusted(0, 18, 0, 0), Qt::TextWordWrap | Qt::AlignTop,
                   comments.trimmed().isEmpty() ? QStringLiteral("(none)") : comments.trimmed());

  // The second page appears only when the mixture table counts at least one reading.
  if (const MixtureTable table = ReportMixtureTable(content); table.CountedReadings() > 0) {
    if (!pdf.newPage()) return QByteArray();
    DrawMixtureTablePage(painter, page, content, table);
  }
  // end finishes the PDF into the buffer, so the bytes are complete only after this call.
  painter.end();
  return bytes;
}
