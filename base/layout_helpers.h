#pragma once
// Windows are laid out as they were designed: places in twips, and "MS Sans
// Serif" as the platform's default sans-serif at the same point size.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// A place given as left, top, width and height in twips, in pixels.
QRect TwipsRect(int left, int top, int width, int height);

// The platform's default sans-serif at `points`.
QFont SansFont(double points, bool bold);

// A label placed in pixels, named for finding it in tests and style sheets.
QLabel* MakeDesignLabel(QWidget* parent, const char* name, const QRect& place,
                        const QString& caption, const QFont& font);

// Text and background colours of a control; an invalid colour leaves that one
// as it is. A background colour makes the control fill its background.
void SetControlColors(QWidget* widget, const QColor& text, const QColor& background);
