/*
 * Keeps a retained RGB32 image the size of the widget and draws into it in user coordinates that
 * SetScale maps linearly onto the pixels. DrawLine and PaintOnImage paint into that image and only
 * ask for a repaint, while paintEvent copies the damaged parts of the image to the screen and then
 * runs the owner's overlay on top. Cls sizes the image to the widget and fills it with the
 * background, and resizeEvent keeps the old pixels at the top left when the widget changes size.
 * Mouse presses are reported in user units.
 */
#include "display/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent), background_(palette().color(QPalette::Window)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::SetScale(double left, double top, double width, double height) {
  scaleLeft_ = left;
  scaleTop_ = top;
  // A zero width or height becomes 1 so ToPixels never divides by zero; negative values pass
  // through. With left 0 and width 30 on a 300-pixel-wide box, x = 15 maps to pixel 150.
  scaleWidth_ = width == 0 ? 1 : width;
  scaleHeight_ = height == 0 ? 1 : height;
}

QPointF PictureBox::ToPixels(double x, double y) const {
  return QPointF((x - scaleLeft_) * width() / scaleWidth_,
                 (y - scaleTop_) * height() / scaleHeight_);
}

QPointF PictureBox::ToUser(const QPointF& pixels) const {
  // qMax(1, …) keeps a widget of zero size from dividing by zero here.
  return QPointF(scaleLeft_ + pixels.x() * scaleWidth_ / qMax(1, width()),
                 scaleTop_ + pixels.y() * scaleHeight_ / qMax(1, height()));
}

double PictureBox::WidthToPixels(double units) const { return units * width() / scaleWidth_; }
double PictureBox::HeightToPixels(double units) const {
  // The absolute value gives a positive length even when a negative scale height makes y grow
  // upwards.
  return units * height() / std::abs(scaleHeight_);
}

void PictureBox::SetBackground(const QColor& color) {
  background_ = color;
  Cls();
}

void PictureBox::Cls() {
  // The image is reallocated only when the widget's size differs, and it is at least 1×1, so it is
  // never null afterwards and DrawLine and PaintOnImage stop calling Cls.
  if (image_.size() != size())
    image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image_.fill(background_);
  update();
}

void PictureBox::DrawLine(double x1, double y1, double x2, double y2, const QColor& color,
                          int widthPixels, Qt::PenStyle style) {
  // The first drawing on a box that was never cleared creates the image first.
  if (image_.isNull()) Cls();
  QPainter painter(&image_);
  QPen pen(color, qMax(1, widthPixels), style, Qt::RoundCap, Qt::RoundJoin);
  // Lines one pixel wide or thinner get square caps; wider ones keep round caps.
  if (widthPixels <= 1) pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  const QPointF a = ToPixels(x1, y1);
  const QPointF b = ToPixels(x2, y2);
  // Equal ends give a single dot of the pen's width, as a first chart point needs.
  if (a == b)
    painter.drawPoint(a);
  else
    painter.drawLine(a, b);
  // Only the changed strip is repainted, which keeps a long recording cheap.
  const int margin = qMax(2, widthPixels) + 1;
  // The margin covers the pen and its caps. For a 3-pixel pen the margin is 4 pixels on every
  // side.
  update(QRectF(a, b).normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin));
}

void PictureBox::PaintOnImage(const std::function<void(QPainter&)>& paint) {
  if (image_.isNull()) Cls();
  QPainter painter(&image_);
  paint(painter);
  update();
}

void PictureBox::SetImage(const QImage& image) {
  // Converting keeps every retained image in the one format that Cls creates.
  image_ = image.convertToFormat(QImage::Format_RGB32);
  update();
}

namespace {
// Qt hands a copy of 96 lines or more (or one cut by other widgets into as
// many pieces) to its raster threads; for a picture this small, waking those
// threads and waiting for them costs more than the copy itself.
constexpr int kStripLines = 64;

// The area cut into bands that are each copied on this thread.
QList<QRect> Strips(const QRect& area) {
  QList<QRect> strips;
  // An area 150 lines high becomes bands of 64, 64 and 22 lines.
  for (int top = area.top(); top <= area.bottom(); top += kStripLines)
    strips.append(
        QRect(area.left(), top, area.width(), std::min(kStripLines, area.bottom() - top + 1)));
  return strips;
}
}  // namespace

void PictureBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Before anything is drawn, the box shows only its background.
  if (image_.isNull())
    painter.fillRect(rect(), background_);
  else
    for (const QRect& area : event->region())
      for (const QRect& strip : Strips(area)) painter.drawImage(strip, image_, strip);
  // The overlay is painted last so it lies over the image, and it is never stored in the image.
  if (overlay_) overlay_(painter);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A box with nothing drawn stays without an image; otherwise the old pixels are copied unscaled
  // to the top left and any new area shows the background.
  if (image_.isNull() || image_.size() == size()) return;
  QImage resized(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  resized.fill(background_);
  QPainter painter(&resized);
  painter.drawImage(0, 0, image_);
  image_ = resized;
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  // The position is given in the user coordinates of the current scale.
  emit MouseDown(event->button(), ToUser(event->position()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  // Clicked is emitted only when the release follows a press on this box and lies inside it.
  if (pressed_ && rect().contains(event->position().toPoint())) emit Clicked();
  pressed_ = false;
}
