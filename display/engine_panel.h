#pragma once
// The engine's state beside the reading shown: rpm, load and throttle of the
// newest reading while recording, of the chosen one under the review cursor.
// Empty while the recording or file has no engine data.
#include <QLabel>
#include <QString>

#include "base/engine_values.h"

// "3400 rpm\nLoad 95.3 %  TPS 100.0 %"; a channel without a value shows "--".
// Empty when none of the three has one.
QString EnginePanelText(const EngineValues& engine);

class EnginePanel : public QLabel {
  Q_OBJECT
 public:
  explicit EnginePanel(const QRect& place, QWidget* parent = nullptr);
  void Show(const EngineValues& engine);
};
