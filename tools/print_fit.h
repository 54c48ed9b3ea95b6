#pragma once
// How a captured window is laid on the printed page: the page turns to
// landscape for a picture wider than tall, and the picture is stretched to
// fill the printable area as far as its proportions allow.

#include <QRectF>
#include <QSizeF>

// Printer orientation codes as the printer settings have always used them.
enum class PrintOrientation { Portrait = 1, Landscape = 2 };

// Landscape when the picture is wider than tall; a square prints portrait.
PrintOrientation OrientationForPicture(const QSizeF& picture);

// The rectangle, in the printer's device units and with its corner at the
// printable area's origin, that the picture is drawn into. `printable` is the
// printable area in device units and `dotsPerInchX/Y` the device's resolution
// along each axis: the comparison is made in real lengths (hundredths of a
// millimetre), so a device with unequal resolutions still keeps the aspect.
// The result touches the right edge or the bottom edge of the printable area.
// An empty picture or page gives an empty rectangle.
QRectF FittedPictureRect(const QSizeF& picture, const QSizeF& printable, double dotsPerInchX,
                         double dotsPerInchY);
