#pragma once
// Windows are laid out as they were designed: places in twips, and "MS Sans
// Serif" as the platform's default sans-serif at the same point size.
#include <QFont>
#include <QRect>

// A place given as left, top, width and height in twips, in pixels.
QRect TwipsRect(int left, int top, int width, int height);

// The platform's default sans-serif at `points`.
QFont SansFont(double points, bool bold);
