/*
 * Turns a classic palette number into its colour by looking it up in a fixed sixteen-entry table;
 * any number outside 0..15 gives black.
 */
#include "base/palette.h"

QColor PaletteColor(int number) {
  static const QRgb kPalette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  if (number < 0 || number > 15) return QColor(Qt::black);
  return QColor(kPalette[number]);
}
