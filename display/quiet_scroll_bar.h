#pragma once
// A scroll bar that repaints only when what it shows changes, and where. A
// list that grows by a row a few times a second changes its scroll bar's
// range each time, but once the list is long the slider keeps its size and
// place; a plain scroll bar would still draw itself again after every row.
// Until then only the lines its slider's ends passed over are drawn again,
// where the style draws the groove and the slider alike all along their
// length.

#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>

class QuietScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit QuietScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Everything of the bar's state that a style draws from: where each part
  // is, whether the slider is at an end, and the widget's state.
  struct Look {
    QRect slider, addPage, subPage, addLine, subLine;
    bool atMinimum = false;
    bool atMaximum = false;
    QStyle::State state;
    bool operator==(const Look&) const = default;
  };
  Look CurrentLook() const;
  // Where the bar's pixels may differ between two looks.
  QRegion ChangedArea(const Look& from, const Look& to) const;
  void ShowIfChanged();

  Look shown_;
  bool painted_ = false;
  bool lookPending_ = false;
};
