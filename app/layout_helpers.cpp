/*
 * Turns places given in twips into pixel rectangles, and makes the system's general font a
 * sans-serif at a given size and weight.
 */
#include "app/layout_helpers.h"

#include <QFontDatabase>

#include "app/paths.h"

QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QFont SansFont(double points, bool bold) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}
