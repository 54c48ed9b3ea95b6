// Opening long recordings through the File menu with the window shown: the
// time from Open to the end of the replot, and the resident memory before and
// after, when every reading of the file is kept. The recordings are the
// program's data file at 10 readings a second and a tab-separated MSL log at
// 15 a second, of 45,000 and 200,000 readings each, replotted on 15-second
// sections. Each case runs in a process of its own, so one case's memory does
// not carry over into the next.
//
//   bench_open [--shown] [--case data|msl ROWS]
//
// --shown shows the window on the display (offscreen platform by default);
// --case runs one case in this process instead of every case in turn.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <cstdio>

#include "base/event_loop.h"
#include "base/window_pixels.h"
#include "bench/bench_support.h"
#include "files/data_file.h"
#include "tests/support/window_fixture.h"

namespace {

constexpr qint16 kSectionSeconds = 15;
const QList<int> kRowCounts = {45000, 200000};
const QStringList kFormats = {QStringLiteral("data"), QStringLiteral("msl")};

double MiB(long kib) { return kib / 1024.0; }

// The process's highest resident memory so far, in KiB.
long PeakResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// A slow swing between rich and lean, as on a dyno pull.
double ReadingAt(int i) { return 13.0 + 2.0 * ((i % 600) / 600.0); }

QByteArray RecordingBytes(const QString& format, int rows) {
  QByteArray text;
  text.reserve(rows * 20);
  if (format == QStringLiteral("msl")) {
    text += "\"Engine log\"\r\nTime\tRPM\tAFR\tStatus\r\ns\trpm\tAFR\t\r\n";
    for (int i = 1; i <= rows; ++i)
      text += QByteArray::number(i / 15.0, 'f', 3) + '\t' + QByteArray::number(2000 + i % 4000) +
              '\t' + QByteArray::number(ReadingAt(i), 'f', 2) + "\t\r\n";
    return text;
  }
  for (int i = 1; i <= rows; ++i)
    text += QByteArray::number(i / 10.0, 'f', 1) + "   " +
            QByteArray::number(ReadingAt(i), 'f', 2) + "\r\n";
  DataFileContent content;
  content.comments = QStringLiteral("Open benchmark\r\n");
  content.log = QString::fromLatin1(text);
  return DataFileBytes(content);
}

int RunCase(const QString& format, int rows, bool shown) {
  WindowFixture f;
  MainWindow& w = f.Start();
  w.state().stripChartSeconds = kSectionSeconds;
  w.show();
  LetEventsRun();
  const QString path = f.Path(QStringLiteral("AFFiles/long.") + format);
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(RecordingBytes(format, rows));
  }
  const long before = ResidentKiB();
  f.prompts.ChooseFile(path);
  QElapsedTimer timer;
  timer.start();
  w.mnuOpen_Click();
  const double openMs = timer.nsecsElapsed() / 1e6;
  const long after = ResidentKiB();

  // One chart click: the review cursor's search for the nearest row.
  w.clickX = 7;
  timer.restart();
  w.Picture3_Click(1);
  const double cursorMs = timer.nsecsElapsed() / 1e6;

  const qsizetype logLines = w.Text1->Text().count(QStringLiteral("\r\n"));
  std::printf(
      "open %-4s %6d rows: %7.1f ms   resident %6.1f -> %6.1f MiB (peak %6.1f)   kept %lld list "
      "rows, %lld log lines   cursor %5.2f ms   window %s (%s)   %s\n",
      qPrintable(format), rows, openMs, MiB(before), MiB(after), MiB(PeakResidentKiB()),
      static_cast<long long>(w.List1->count()), static_cast<long long>(logLines), cursorMs,
      shown ? "shown" : "shown offscreen", qPrintable(QGuiApplication::platformName()),
      qPrintable(w.Label7->text()));
  std::fflush(stdout);
  return w.List1->count() == rows && logLines == rows ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool shown = false;
  QString format;
  int rows = 0;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--shown") {
      shown = true;
    } else if (arg == "--case" && i + 2 < argc) {
      format = QString::fromLatin1(argv[++i]);
      rows = QByteArray(argv[++i]).toInt();
    } else {
      std::fprintf(stderr, "usage: bench_open [--shown] [--case data|msl ROWS]\n");
      return 2;
    }
  }
  if (!format.isEmpty() && (!kFormats.contains(format) || rows <= 0)) {
    std::fprintf(stderr, "usage: bench_open [--shown] [--case data|msl ROWS]\n");
    return 2;
  }
  if (!shown && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  if (!format.isEmpty()) {
    // The window reaches the display as the program's own does.
    const PixelsOverSocket pixels;
    QApplication app(argc, argv);
    return RunCase(format, rows, shown);
  }

  // Every case, each in a fresh process of this benchmark.
  QCoreApplication app(argc, argv);
  std::printf("Open of long recordings, every reading kept, %d-second sections\n", kSectionSeconds);
  std::fflush(stdout);
  int failed = 0;
  for (const QString& each : kFormats)
    for (const int count : kRowCounts) {
      QStringList arguments{QStringLiteral("--case"), each, QString::number(count)};
      if (shown) arguments.prepend(QStringLiteral("--shown"));
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedChannels);
      child.start(QCoreApplication::applicationFilePath(), arguments);
      if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
          child.exitCode() != 0) {
        std::fprintf(stderr, "case %s %d failed\n", qPrintable(each), count);
        failed = 1;
      }
    }
  return failed;
}
