/*
 * Lays out and draws the review report's mixture-table page in points with QPainter.
 * ReportMixtureTable chooses the table's axis. DrawMixtureTablePage then draws a title and three
 * rule lines, the column values across the header row, each row's rpm down the left strip, and the
 * cells. A filled cell gets a pale palette colour, its text and its reading count; an empty cell
 * gets only an outline.
 */
#include "files/review_report_table.h"

#include <QPainter>
#include <algorithm>

#include "base/palette.h"

namespace {

const QString kFontFamily = QStringLiteral("Liberation Sans");
// A cell stays readable on paper however few rows there are, and the rows up
// to the highest rpm seen fit the page however many.
constexpr double kMostCellHeightPoints = 24;
constexpr double kMostCellWidthPoints = 62;
constexpr double kRowLabelWidthPoints = 46;

QFont Font(double points, bool bold = false) {
  QFont font(kFontFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// The gauge's colour, paled as the first page's bands are, so the text on it reads.
QColor PaleColour(int paletteNumber) {
  const QColor full = PaletteColor(paletteNumber);
  constexpr int kWhiteParts = 3;
  // Each channel is one part colour to three parts white, with integer division: 0 becomes 191,
  // 200 becomes 965 / 4 = 241, and 255 stays 255.
  const auto pale = [](int channel) { return (channel + kWhiteParts * 255) / (kWhiteParts + 1); };
  return QColor(pale(full.red()), pale(full.green()), pale(full.blue()));
}

}  // namespace

MixtureTable ReportMixtureTable(const ReportContent& content) {
  MixtureTable table = MixtureTable::Of(content.lines, content.engine);
  // The first axis in kMixtureAxes order that has any counted readings wins; when none has any,
  // the table is set to Load.
  for (const MixtureAxis axis : kMixtureAxes) {
    table.SetAxis(axis);
    if (table.CountedReadings() > 0) return table;
  }
  table.SetAxis(MixtureAxis::Load);
  return table;
}

void DrawMixtureTablePage(QPainter& painter, const QRectF& page, const ReportContent& content,
                          const MixtureTable& table) {
  const FuelType fuel = KnownFuel(content.fuelType);
  painter.setPen(Qt::black);
  painter.setFont(Font(18, true));
  painter.drawText(QRectF(page.left(), page.top(), page.width(), 24), Qt::AlignLeft,
                   QStringLiteral("Mixture Table: ") + content.fileName);
  painter.setFont(Font(10));
  const QString rules = MixtureRowRule() + u'\n' + MixtureColumnRule(table.Axis()) + u'\n' +
                        MixtureCellRule(fuel) +
                        QStringLiteral(" (the small number in its corner: how many readings)");
  painter.drawText(QRectF(page.left(), page.top() + 28, page.width(), 42),
                   Qt::AlignLeft | Qt::AlignTop, rules);

  const int rows = table.RowCount();
  const int columns = table.ColumnCount();
  // The title (24 points) and the rules block (28 to 70 points) sit above the grid, which starts
  // 80 points down and takes the rest of the page.
  const QRectF grid(page.left(), page.top() + 80, page.width(), page.bottom() - page.top() - 80);
  const double cellWidth =
      std::min(kMostCellWidthPoints, (grid.width() - kRowLabelWidthPoints) / columns);
  // One row more than the table has, for the header of column values: 700 points of grid and 40
  // rows give 700 / 41 = 17.1 points, under the 24-point cap.
  const double cellHeight = std::min(kMostCellHeightPoints, grid.height() / (rows + 1));
  // A 17.1-point cell gives 7.2-point text; a 24-point cell gives 10.08, held at 10.
  const double textPoints = std::clamp(cellHeight * 0.42, 4.0, 10.0);
  const auto cellRect = [&](int row, int column) {
    return QRectF(grid.left() + kRowLabelWidthPoints + column * cellWidth,
                  grid.top() + (row + 1) * cellHeight, cellWidth, cellHeight);
  };

  painter.setFont(Font(textPoints, true));
  painter.drawText(QRectF(grid.left(), grid.top(), kRowLabelWidthPoints, cellHeight),
                   Qt::AlignCenter, QStringLiteral("rpm"));
  for (int column = 0; column < columns; ++column)
    painter.drawText(cellRect(-1, column), Qt::AlignCenter,
                     QString::number(table.ColumnValue(column)));
  // Each label is right-aligned in a box 4 points narrower than the strip, so the rpm ends just
  // short of the first column.
  for (int row = 0; row < rows; ++row)
    painter.drawText(
        QRectF(grid.left(), cellRect(row, 0).top(), kRowLabelWidthPoints - 4, cellHeight),
        Qt::AlignRight | Qt::AlignVCenter, QString::number(table.RowRpm(row)));

  painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0.4));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QRectF place = cellRect(row, column);
      const MixtureCell& cell = table.Cell(row, column);
      // The fill goes down before the outline, so the grey border stays on top of it.
      if (!cell.IsEmpty()) painter.fillRect(place, PaleColour(MixtureCellColorNumber(cell, fuel)));
      painter.drawRect(place);
      if (cell.IsEmpty()) continue;
      // save and restore keep the black pen and the text fonts from reaching the next cell's grey
      // outline.
      painter.save();
      painter.setPen(Qt::black);
      painter.setFont(Font(textPoints));
      // The value takes the top 70% of the cell. The count, at 60% of the text size, is
      // right-aligned in the bottom 45% with a 2-point inset, so the two never overlap.
      painter.drawText(place.adjusted(0, 0, 0, -place.height() * 0.3), Qt::AlignCenter,
                       MixtureCellText(cell, fuel));
      painter.setFont(Font(textPoints * 0.6));
      painter.drawText(place.adjusted(0, place.height() * 0.55, -2, 0),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(cell.count));
      painter.restore();
    }
  }
}
