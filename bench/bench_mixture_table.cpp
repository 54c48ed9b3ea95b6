// The mixture table of a long recording: building it from the recording's
// reading lines and engine values (the lines parsed on the way), building it
// from readings already taken apart (what a live recording adds one at a
// time), the readings of the fullest cell as a click asks for them, the CSV,
// and the memory the table holds. The recording is the simulators' engine
// and mixture at 12 readings a second, with every engine value present.
//
//   bench_mixture_table [--readings N] [--repeat N]
//
// Target: the whole table of 450,000 readings in under 0.5 s.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "base/reading_line.h"
#include "bench/bench_support.h"
#include "files/mixture_table.h"
#include "sim/engine_model.h"
#include "sim/logger_sim.h"

namespace {

struct Recording {
  QStringList lines;
  QList<double> readings;
  QList<EngineValues> engine;
};

Recording Simulated(int readings) {
  Recording recording;
  recording.lines.reserve(readings);
  recording.readings.reserve(readings);
  recording.engine.reserve(readings);
  for (int i = 0; i < readings; ++i) {
    const double t = i / 12.0;
    const engine_model::EngineState state = engine_model::EngineAt(t);
    const double reading = LoggerSimulator::AirFuelRatio(t, 7);
    const QString text = QString::number(reading, 'f', 2);
    recording.lines << ReadingLineText(ElapsedTimeText(ElapsedTenths(float(t))), text);
    recording.readings << ReadingValue(text);
    EngineValues engine;
    engine[EngineChannel::Rpm] = state.rpm;
    engine[EngineChannel::Load] = state.loadPercent;
    engine[EngineChannel::Throttle] = state.throttlePercent;
    engine[EngineChannel::ManifoldPressure] = state.manifoldKpa;
    engine[EngineChannel::Speed] = state.speedKmh;
    engine[EngineChannel::Coolant] = state.coolantC;
    recording.engine << engine;
  }
  return recording;
}

double Median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values.isEmpty() ? 0 : values[values.size() / 2];
}

double Milliseconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const BenchArguments args({QStringLiteral("--readings"), QStringLiteral("--repeat")},
                            "bench_mixture_table [--readings N] [--repeat N]");
  const int readings = int(args.Number(QStringLiteral("--readings"), 450000, 1, 1e8));
  const int repeat = int(args.Number(QStringLiteral("--repeat"), 5, 1, 1000));

  const Recording recording = Simulated(readings);
  QList<double> fromLines, fromValues, click, csv;
  qsizetype counted = 0;
  long tableKiB = 0;
  QByteArray bytes;
  for (int round = 0; round < repeat; ++round) {
    QElapsedTimer timer;
    const long before = ResidentKiB();
    timer.start();
    const MixtureTable table = MixtureTable::Of(recording.lines, recording.engine);
    fromLines << Milliseconds(timer);
    tableKiB = std::max(tableKiB, ResidentKiB() - before);
    counted = table.CountedReadings();

    timer.start();
    MixtureTable live;
    for (qsizetype i = 0; i < recording.readings.size(); ++i)
      live.Add(i, recording.readings[i], recording.engine[i]);
    fromValues << Milliseconds(timer);

    // The click on the cell with the most readings: the idle cell.
    int fullestRow = 0, fullestColumn = 0;
    for (int row = 0; row < table.RowCount(); ++row)
      for (int column = 0; column < table.ColumnCount(); ++column)
        if (table.Cell(row, column).count > table.Cell(fullestRow, fullestColumn).count) {
          fullestRow = row;
          fullestColumn = column;
        }
    timer.start();
    const QList<qsizetype> marked = table.ReadingsIn(fullestRow, fullestColumn);
    qsizetype sum = 0;
    for (qsizetype index : marked) sum += index;
    click << Milliseconds(timer);
    if (sum < 0) std::printf("impossible\n");

    timer.start();
    bytes = MixtureTableCsv(table);
    csv << Milliseconds(timer);
  }

  std::printf("mixture table of %d readings (%lld in cells), median of %d rounds:\n", readings,
              static_cast<long long>(counted), repeat);
  std::printf("from reading lines: %.1f ms (worst %.1f ms), target < 500 ms: %s\n",
              Median(fromLines), *std::max_element(fromLines.begin(), fromLines.end()),
              Median(fromLines) < 500 ? "ok" : "OVER");
  std::printf("from readings one at a time: %.1f ms, %.0f ns per reading\n", Median(fromValues),
              Median(fromValues) * 1e6 / readings);
  std::printf("readings of the fullest cell (a click): %.3f ms\n", Median(click));
  std::printf("CSV: %.3f ms, %lld bytes\n", Median(csv), static_cast<long long>(bytes.size()));
  std::printf("resident memory the table took: %ld KiB\n", tableKiB);
  return 0;
}
