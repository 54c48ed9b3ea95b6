#pragma once
// A picture box that keeps what is drawn on it: lines go into a retained image
// in the box's own user coordinates, and paintEvent only shows that image (and
// whatever overlay the owner draws on top, like the gauge's needle).

#include <QImage>
#include <QWidget>
#include <functional>

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // The user coordinate system: the left edge is `left`, the top edge `top`,
  // and the box is `width` by `height` units wide and high (height may be
  // negative, so y grows upwards).
  void SetScale(double left, double top, double width, double height);
  double ScaleLeft() const { return scaleLeft_; }
  double ScaleTop() const { return scaleTop_; }
  double ScaleWidth() const { return scaleWidth_; }
  double ScaleHeight() const { return scaleHeight_; }
  QPointF ToPixels(double x, double y) const;
  QPointF ToUser(const QPointF& pixels) const;
  // A length in user units along x or y, in pixels.
  double WidthToPixels(double units) const;
  double HeightToPixels(double units) const;

  void SetBackground(const QColor& color);
  QColor Background() const { return background_; }
  // Erases everything drawn.
  void Cls();
  // A line in user coordinates; equal ends draw a dot of the pen's width.
  void DrawLine(double x1, double y1, double x2, double y2, const QColor& color, int widthPixels,
                Qt::PenStyle style = Qt::SolidLine);

  // Paints into the retained image with a painter in pixels.
  void PaintOnImage(const std::function<void(QPainter&)>& paint);

  const QImage& Image() const { return image_; }
  void SetImage(const QImage& image);
  // Drawn over the retained image at every paint.
  void SetOverlay(std::function<void(QPainter&)> overlay) { overlay_ = std::move(overlay); }

 signals:
  void MouseDown(Qt::MouseButton button, QPointF userPosition);
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  QColor background_;
  double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
  std::function<void(QPainter&)> overlay_;
  bool pressed_ = false;
};
