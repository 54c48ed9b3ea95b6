#pragma once
// A recording as the mixture table gets it, from the simulators' engine: the
// logger's mixture and the adapter's rpm, load, throttle and manifold
// pressure of the same moments, at 12 readings a second. Some readings lack
// engine values, as when the adapter answers late, and some are error frames.
#include <QList>
#include <QStringList>

#include "base/engine_values.h"
#include "base/reading_line.h"
#include "sim/engine_model.h"
#include "sim/logger_sim.h"

struct MixtureRun {
  QStringList lines;  // "time   reading"
  QList<EngineValues> engine;
};

// `gaps` leaves out engine values now and then and puts error frames in.
inline MixtureRun SimulatedMixtureRun(double seconds, bool gaps, quint64 seed = 7) {
  MixtureRun run;
  const int readings = int(seconds * 12);
  for (int i = 0; i < readings; ++i) {
    const double t = i / 12.0;
    const engine_model::EngineState state = engine_model::EngineAt(t);
    QString reading = QString::number(LoggerSimulator::AirFuelRatio(t, seed), 'f', 2);
    if (gaps && i % 29 == 28) reading = QStringLiteral(".000 Error");
    run.lines << ReadingLineText(ElapsedTimeText(ElapsedTenths(float(t))), reading);
    EngineValues engine;
    if (!gaps || i % 13 != 12) {
      engine[EngineChannel::Rpm] = state.rpm;
      if (!gaps || i % 17 != 16) engine[EngineChannel::Load] = state.loadPercent;
      engine[EngineChannel::Throttle] = state.throttlePercent;
      engine[EngineChannel::ManifoldPressure] = state.manifoldKpa;
      engine[EngineChannel::Speed] = state.speedKmh;
      engine[EngineChannel::Coolant] = state.coolantC;
    }
    run.engine << engine;
  }
  return run;
}
