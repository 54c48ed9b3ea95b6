// Opening a long recording: the time from the File menu's Open to the end of
// the replot, beside the time it takes merely to read and parse the same file.
// The recording is three 1500-second sections at 10 readings a second.
//
//   bench_replot [--shown] [--repeat N] [--grab PNG]
//
// --shown replots into a window on screen (offscreen platform by default);
// --grab saves a picture of the window after the last run.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "base/event_loop.h"
#include "base/file_io.h"
#include "base/numeric.h"
#include "base/reading_line.h"
#include "base/window_pixels.h"
#include "files/data_file.h"
#include "tests/support/window_fixture.h"

namespace {

constexpr int kReadings = 45000;
constexpr qint16 kSectionSeconds = 1500;

QByteArray RecordingFile() {
  DataFileContent content;
  content.comments = QStringLiteral("Replot benchmark: 4500 s at 10 readings a second\r\n");
  QString log;
  log.reserve(kReadings * 16);
  for (int i = 1; i <= kReadings; ++i) {
    // A slow swing between rich and lean, as on a dyno pull.
    const double reading = 13.0 + 2.0 * ((i % 600) / 600.0);
    log += FormatByPicture(i / 10.0, QStringLiteral("#########.0"));
    log += QStringLiteral("   ");
    log += FormatByPicture(reading, QStringLiteral("##.00"));
    log += QStringLiteral("\r\n");
  }
  content.log = log;
  return DataFileBytes(content);
}

// What the replot does minus the window: read, take apart, write each line back.
double ReadAndParseMs(const QString& path, int& lines) {
  QElapsedTimer timer;
  timer.start();
  QByteArray bytes;
  ReadWholeFile(path, bytes);
  const DataFileRead read = ReadDataFile(bytes);
  QString rebuilt;
  lines = 0;
  for (const QString& line : ReplotLines(read.log)) {
    const ReplotLine parsed = ParseReplotLine(line);
    if (!parsed.hasPair) break;
    const QString text = FormatByPicture(parsed.time, QStringLiteral("#########.0")) +
                         QStringLiteral("   ") + ReplotReadingText(parsed.readingText);
    rebuilt += text + QStringLiteral("\r\n");
    ++lines;
  }
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  bool shown = false;
  int repeat = 3;
  QString grabPath;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--shown")
      shown = true;
    else if (arg == "--repeat" && i + 1 < argc)
      repeat = QByteArray(argv[++i]).toInt();
    else if (arg == "--grab" && i + 1 < argc)
      grabPath = QString::fromLocal8Bit(argv[++i]);
  }
  if (!shown && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window reaches the display as the program's own does.
  const PixelsOverSocket pixels;
  QApplication app(argc, argv);

  WindowFixture f;
  MainWindow& w = f.Start();
  // Showing the window activates it, which clears the readout; so the window
  // is shown before the runs, never between a run and the picture.
  if (shown || !grabPath.isEmpty()) {
    w.show();
    LetEventsRun();
  }
  const QString path = f.Path(QStringLiteral("AFFiles/long_recording"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(RecordingFile());
  }
  std::printf("replot of %d readings, %d-second sections, window %s (%s)\n", kReadings,
              kSectionSeconds, w.isVisible() ? "shown" : "hidden",
              qPrintable(QGuiApplication::platformName()));

  for (int run = 1; run <= repeat; ++run) {
    int parsedLines = 0;
    const double parseMs = ReadAndParseMs(path, parsedLines);

    w.state().stripChartSeconds = kSectionSeconds;
    w.state().dataChanged = 0;
    f.prompts.ChooseFile(path);
    QElapsedTimer timer;
    timer.start();
    w.mnuOpen_Click();
    const double replotMs = timer.nsecsElapsed() / 1e6;

    // One chart click on the full list: a nearest-row scan of every row,
    // then the list handler's own placement of the same row.
    w.clickX = 700;
    timer.restart();
    w.Picture3_Click(1);
    const double cursorMs = timer.nsecsElapsed() / 1e6;

    std::printf(
        "run %d: open + replot %8.1f ms (%d rows)   read + parse %6.1f ms (%d lines)"
        "   cursor %5.1f ms\n",
        run, replotMs, w.List1->count(), parseMs, parsedLines, cursorMs);
  }
  if (!grabPath.isEmpty() && !w.grab().save(grabPath)) return 1;
  return 0;
}
