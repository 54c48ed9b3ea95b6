#include "display/quiet_scroll_bar.h"

#include <QStyleOptionSlider>

QuietScrollBar::QuietScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

QuietScrollBar::Look QuietScrollBar::CurrentLook() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const auto part = [&](QStyle::SubControl control) {
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
  };
  Look look;
  look.slider = part(QStyle::SC_ScrollBarSlider);
  look.addPage = part(QStyle::SC_ScrollBarAddPage);
  look.subPage = part(QStyle::SC_ScrollBarSubPage);
  look.addLine = part(QStyle::SC_ScrollBarAddLine);
  look.subLine = part(QStyle::SC_ScrollBarSubLine);
  look.atMinimum = option.sliderPosition == option.minimum;
  look.atMaximum = option.sliderPosition == option.maximum;
  look.state = option.state;
  return look;
}

void QuietScrollBar::sliderChange(SliderChange change) {
  // A new orientation changes everything.
  if (change == SliderOrientationChange || !painted_) {
    QScrollBar::sliderChange(change);
    return;
  }
  // The other changes come in runs (a list grows by a row: the range first,
  // then the value), and the bar may look as before at the end of the run,
  // so it is looked at once the run is over.
  if (lookPending_) return;
  lookPending_ = true;
  QMetaObject::invokeMethod(this, &QuietScrollBar::ShowIfChanged, Qt::QueuedConnection);
}

void QuietScrollBar::ShowIfChanged() {
  lookPending_ = false;
  if (CurrentLook() != shown_) update();
}

void QuietScrollBar::paintEvent(QPaintEvent* event) {
  shown_ = CurrentLook();
  painted_ = true;
  QScrollBar::paintEvent(event);
}
