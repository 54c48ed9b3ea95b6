#include "display/gauge.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "base/layout_helpers.h"
#include "base/palette.h"
#include "base/paths.h"

namespace {

constexpr double kLabelPoints = 12;
// The widest dial number the ranges give ("20.0"), with a little air round it.
const QString kWidestLabel = QStringLiteral("88.0");
constexpr int kLabelPaddingPixels = 4;
// The readout was designed 1695 twips wide, which holds "16.2" but not an
// RQ-M9 reading like "14.70" in its 44-point font; it is widened round its
// designed centre when the widest reading would not fit.
constexpr int kReadoutDesignWidthTwips = 1695;
const QString kWidestReading = QStringLiteral("88.88");
constexpr double kReadoutPoints = 44.25;
const QColor kReadoutDesignColor(0x00, 0x00, 0xFF);

void SetTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

// The needle's pixels, widened by its pen, for repainting only what it covers.
QRect NeedleRect(const PictureBox& picture, const LineControl& needle) {
  const int margin = needle.width + 2;
  return QRectF(picture.ToPixels(needle.x1, needle.y1), picture.ToPixels(needle.x2, needle.y2))
      .normalized()
      .toAlignedRect()
      .adjusted(-margin, -margin, margin, margin);
}

void PaintRing(QPainter& painter, const PictureBox& picture, const ShapeControl& ring) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ring.borderColor, ring.borderWidth));
  painter.drawEllipse(QRectF(picture.ToPixels(ring.left, ring.top),
                             picture.ToPixels(ring.left + ring.width, ring.top + ring.height)));
}

void PaintNeedle(QPainter& painter, const PictureBox& picture, const LineControl& needle) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(needle.color, needle.width, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(picture.ToPixels(needle.x1, needle.y1), picture.ToPixels(needle.x2, needle.y2));
}

}  // namespace

Gauge::Gauge(const QRect& place, QWidget* parent) : PictureBox(parent) {
  setObjectName(QStringLiteral("Picture5_0"));
  setGeometry(place);
  SetBackground(Qt::black);
  for (int i = 0; i < kGaugeLabelCount; ++i) {
    numbers_[i] = new QLabel(this);
    numbers_[i]->setObjectName(QStringLiteral("Label10_%1").arg(i));
    numbers_[i]->setAlignment(Qt::AlignCenter);
    numbers_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("Label11_0"));
  readout_->setGeometry(TwipsRect(960, 1200, kReadoutDesignWidthTwips, 975));
  readout_->setAlignment(Qt::AlignCenter);
  QFont readoutFont(QStringLiteral("Liberation Sans"));
  readoutFont.setStyleHint(QFont::SansSerif);
  readoutFont.setPointSizeF(kReadoutPoints);
  readout_->setFont(readoutFont);
  SetControlColors(readout_, kReadoutDesignColor, Qt::black);
  readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The ring and needle as designed, in twips; Redraw puts them in gauge units.
  ring_ = ShapeControl{120, 120, 3375, 3135, Qt::white, 3};
  needle_ = LineControl{1800, 1680, 840, 2520, kReadoutDesignColor, 8};
}

void Gauge::Redraw(double scaleMin, double scaleMax) {
  Cls();
  scale_ = GaugeScaleFor(scaleMin, scaleMax);
  readout_->clear();

  // Until the first redraw the needle's moving end is where it was designed,
  // in twips; it keeps that place on screen in the new units.
  const bool designUnits = !inGaugeUnits_;
  const QPointF designEnd(TwipsToPixels(needle_.x2), TwipsToPixels(needle_.y2));

  const GaugeUserScale units = GaugeCoordinates(PixelsToTwips(width()), PixelsToTwips(height()));
  SetScale(units.left, units.top, units.width, units.height);
  needle_.x1 = 0;
  needle_.y1 = 0;
  if (designUnits) {
    const QPointF end = ToUser(designEnd);
    needle_.x2 = end.x();
    needle_.y2 = end.y();
  }

  // Transparent, so the needle shows through round the digits.
  readout_->setAutoFillBackground(false);
  const QPoint readoutPlace = ToPixels(kGaugeReadoutLeft, kGaugeReadoutTop).toPoint();
  const int designWidth = TwipsToPixels(kReadoutDesignWidthTwips);
  const int readoutWidth =
      std::max(designWidth, readout_->fontMetrics().horizontalAdvance(kWidestReading) + 2);
  readout_->setGeometry(readoutPlace.x() - (readoutWidth - designWidth) / 2, readoutPlace.y(),
                        readoutWidth, readout_->height());

  QFont labelFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  labelFont.setStyleHint(QFont::SansSerif);
  labelFont.setPointSizeF(kLabelPoints);
  labelFont.setBold(true);
  const QFontMetrics metrics(labelFont);
  // Every dial number gets the same box, sized for the widest one in this font.
  const QSize labelSize(metrics.horizontalAdvance(kWidestLabel) + kLabelPaddingPixels,
                        metrics.height() + kLabelPaddingPixels / 2);
  const QPointF labelUnits =
      ToUser(QPointF(labelSize.width(), labelSize.height())) - ToUser(QPointF(0, 0));
  for (int i = 0; i < kGaugeLabelCount; ++i) {
    QLabel* label = numbers_[i];
    label->setAutoFillBackground(false);
    label->setFont(labelFont);
    SetTextColor(label, PaletteColor(kBrightWhite));
    label->resize(labelSize);
    const QPointF topLeft = GaugeLabelTopLeft(i, labelUnits.x(), labelUnits.y());
    label->move(ToPixels(topLeft.x(), topLeft.y()).toPoint());
    label->setAlignment(Qt::AlignCenter);
    label->setText(GaugeLabelText(scale_, i));
    label->setVisible(i != kHiddenGaugeLabel);
  }

  ring_.width = 2 * kGaugeRingRadius;
  ring_.height = 2 * kGaugeRingRadius;
  ring_.top = -kGaugeRingRadius;
  ring_.left = -kGaugeRingRadius;

  for (const GaugeTick& tick : GaugeTicks())
    DrawLine(tick.inner.x(), tick.inner.y(), tick.outer.x(), tick.outer.y(),
             PaletteColor(kBrightWhite), 1);

  // The ring, like the ticks, is drawn once into the face; only the needle is
  // painted at every paint.
  PaintOnImage([this](QPainter& painter) { PaintRing(painter, *this, ring_); });
  SetOverlay([this](QPainter& painter) { PaintNeedle(painter, *this, needle_); });
  inGaugeUnits_ = true;
  update();
}

void Gauge::ShowReading(float reading, double fuelFactor) {
  const QColor color = PaletteColor(NeedleColorNumber(reading, fuelFactor));
  const QPointF end = NeedleEnd(NeedleAngle(scale_, reading));
  // The same reading again (the review cursor and the pass both show it) is
  // not drawn twice.
  if (color == needle_.color && end == QPointF(needle_.x2, needle_.y2) &&
      readout_->palette().color(QPalette::WindowText) == color)
    return;
  const QRect before = NeedleRect(*this, needle_);

  needle_.color = color;
  SetTextColor(readout_, needle_.color);

  needle_.x2 = end.x();
  needle_.y2 = end.y();
  // Only the strip the needle left and the one it now covers are painted again.
  update(before.united(NeedleRect(*this, needle_)));
}
