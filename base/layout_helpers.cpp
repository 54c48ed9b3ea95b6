/*
 * Turns the design's measurements into Qt widgets: twips become pixel rectangles, a point size
 * becomes the system's general font hinted as sans-serif, and labels and colours are set on
 * controls. The functions share no state and may be called in any order.
 */
#include "base/layout_helpers.h"

#include <QFontDatabase>
#include <QLabel>

#include "base/paths.h"

QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

QFont SansFont(double points, bool bold) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QLabel* MakeDesignLabel(QWidget* parent, const char* name, const QRect& place,
                        const QString& caption, const QFont& font) {
  // The parent owns the label through Qt's object tree and deletes it with itself.
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setFont(font);
  return label;
}

void SetControlColors(QWidget* widget, const QColor& text, const QColor& background) {
  QPalette palette = widget->palette();
  if (text.isValid()) palette.setColor(QPalette::WindowText, text);
  if (background.isValid()) {
    palette.setColor(QPalette::Window, background);
    // Without auto-fill, a plain widget does not paint its Window colour.
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}
