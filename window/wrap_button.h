#pragma once
// A push button whose caption wraps onto several lines, as the big export
// button's does, while text() stays the caption as written.
#include <QPushButton>

class WrapButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
