/*
 * Builds the engine panel's two-line text from the rpm, load and throttle channels and shows it in
 * a label. Show rebuilds the text on every call but sets it only when it differs from what the
 * label holds.
 */
#include "display/engine_panel.h"

#include "base/engine_file.h"
#include "base/layout_helpers.h"

namespace {
QString ValueText(const EngineValues& engine, EngineChannel channel) {
  const std::optional<double> value = engine[channel];
  return value ? EngineValueText(channel, *value) : QStringLiteral("--");
}
}  // namespace

QString EnginePanelText(const EngineValues& engine) {
  // With no value in any of the three channels the panel goes blank rather than showing three
  // dashes.
  if (!engine[EngineChannel::Rpm] && !engine[EngineChannel::Load] &&
      !engine[EngineChannel::Throttle])
    return QString();
  // The rpm line has no channel name, only value and unit; load and throttle share the second
  // line, each as name, value and unit.
  return QStringLiteral("%1 %2\n%3 %4 %5  %6 %7 %8")
      .arg(ValueText(engine, EngineChannel::Rpm), EngineChannelUnit(EngineChannel::Rpm),
           EngineChannelName(EngineChannel::Load), ValueText(engine, EngineChannel::Load),
           EngineChannelUnit(EngineChannel::Load), EngineChannelName(EngineChannel::Throttle),
           ValueText(engine, EngineChannel::Throttle), EngineChannelUnit(EngineChannel::Throttle));
}

EnginePanel::EnginePanel(const QRect& place, QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("EnginePanel"));
  setGeometry(place);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Two lines fit between the logo and the export button.
  setFont(SansFont(7, false));
}

void EnginePanel::Show(const EngineValues& engine) {
  const QString text = EnginePanelText(engine);
  if (text != this->text()) setText(text);
}
