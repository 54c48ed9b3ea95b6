#include "display/quiet_scroll_bar.h"

#include <QPaintEvent>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {
// The slider's outline reaches a pixel beyond its part; one line more is a
// margin for a scaled screen's rounding.
constexpr int kSliderOverhang = 2;
}  // namespace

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

QRegion QuietScrollBar::ChangedArea(const Look& from, const Look& to) const {
  // Fusion draws the groove under the whole bar and nothing for the pages, so
  // a slider that only moved or changed its length changes nothing else.
  // Other styles may draw the pages themselves: the whole bar.
  Look sliderOnly = to;
  sliderOnly.slider = from.slider;
  sliderOnly.addPage = from.addPage;
  sliderOnly.subPage = from.subPage;
  if (sliderOnly != from ||
      style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
    return rect();
  if (from.slider.isEmpty() || to.slider.isEmpty()) {
    const auto grown = [](const QRect& part) {
      return part.adjusted(-kSliderOverhang, -kSliderOverhang, kSliderOverhang, kSliderOverhang);
    };
    return QRegion(grown(from.slider)).united(grown(to.slider)).intersected(rect());
  }
  // Its slider is alike all along its length but near its ends, and so is
  // the groove: only the lines an end passed over look different, with the
  // outline's on either side. A slider that shrinks a little with every new
  // row is drawn a few lines at a time, however long it still is.
  const bool vertical = orientation() == Qt::Vertical;
  const auto passed = [&](int a, int b) {
    if (a == b) return QRegion();
    const int first = std::min(a, b) - kSliderOverhang;
    const int last = std::max(a, b) + kSliderOverhang;
    return QRegion(vertical ? QRect(0, first, width(), last - first + 1)
                            : QRect(first, 0, last - first + 1, height()));
  };
  const QRect& was = from.slider;
  const QRect& is = to.slider;
  const QRegion ends = vertical ? passed(was.top(), is.top()) + passed(was.bottom(), is.bottom())
                                : passed(was.left(), is.left()) + passed(was.right(), is.right());
  return ends.intersected(rect());
}

void QuietScrollBar::ShowIfChanged() {
  lookPending_ = false;
  const Look now = CurrentLook();
  if (now != shown_) update(ChangedArea(shown_, now));
}

void QuietScrollBar::paintEvent(QPaintEvent* event) {
  const Look now = CurrentLook();
  // A paint for another reason (an expose, a window above it moved) may come
  // before a change is looked at and cover only part of what changed: the
  // rest is drawn next.
  if (painted_ && now != shown_) {
    const QRegion rest = ChangedArea(shown_, now).subtracted(event->region());
    if (!rest.isEmpty()) update(rest);
  }
  shown_ = now;
  painted_ = true;
  QScrollBar::paintEvent(event);
}
