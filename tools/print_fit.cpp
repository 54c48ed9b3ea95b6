/*
 * Picks the page orientation from a picture's shape and computes the largest rectangle with the
 * picture's aspect that fits the printable area, comparing real lengths.
 */
#include "tools/print_fit.h"

namespace {
// Hundredths of a millimetre per inch.
constexpr double kHiMetricPerInch = 2540.0;
}  // namespace

PrintOrientation OrientationForPicture(const QSizeF& picture) {
  // Only a strictly wider picture prints landscape; a square one prints portrait.
  return picture.height() < picture.width() ? PrintOrientation::Landscape
                                            : PrintOrientation::Portrait;
}

QRectF FittedPictureRect(const QSizeF& picture, const QSizeF& printable, double dotsPerInchX,
                         double dotsPerInchY) {
  if (picture.width() <= 0 || picture.height() <= 0 || printable.width() <= 0 ||
      printable.height() <= 0 || dotsPerInchX <= 0 || dotsPerInchY <= 0)
    return QRectF();
  const double ratio = picture.width() / picture.height();
  const double pageWidth = printable.width() / dotsPerInchX * kHiMetricPerInch;
  const double pageHeight = printable.height() / dotsPerInchY * kHiMetricPerInch;
  double printedWidth = 0;
  double printedHeight = 0;
  // A picture wider than the page in proportion fills the width: an 800x400 picture (ratio 2) on
  // an 8x10 inch area (ratio 0.8) prints 8 by 4 inches.
  if (ratio >= pageWidth / pageHeight) {
    printedWidth = pageWidth;
    printedHeight = pageWidth / ratio;
  } else {
    printedHeight = pageHeight;
    printedWidth = pageHeight * ratio;
  }
  return QRectF(0, 0, printedWidth * dotsPerInchX / kHiMetricPerInch,
                printedHeight * dotsPerInchY / kHiMetricPerInch);
}
