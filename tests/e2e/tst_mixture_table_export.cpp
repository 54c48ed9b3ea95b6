// --export table of a real recording: the program records with --record from
// the logger simulator and the ELM327 simulator of the same engine, on two
// pseudo-terminals, and saves; its mixture table must agree with the cells
// worked out here, by hand, from the rows of its own --export msl.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "base/app_state.h"
#include "sim/logger_sim.h"
#include "sim/obd_sim.h"

namespace {

// Runs the program of `folder` with no display of any kind, while the
// simulators (on this event loop) keep answering; its exit code, or -1.
int Run(const QString& folder, const QStringList& arguments, QString* errors) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  program.setProcessEnvironment(env);
  program.start(QDir(folder).filePath(QStringLiteral("AFDataLogger")), arguments);
  QDeadlineTimer deadline(120000);
  while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(50);
  if (program.state() != QProcess::NotRunning) {
    program.kill();
    program.waitForFinished();
    *errors = QStringLiteral("did not end within two minutes");
    return -1;
  }
  *errors = QString::fromLocal8Bit(program.readAllStandardError());
  return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

QStringList Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

struct Sums {
  int count = 0;
  double sum = 0;
};

}  // namespace

class TstMixtureTableExport : public QObject {
  Q_OBJECT
 private slots:
  void tableAgreesWithTheMslRows();
};

void TstMixtureTableExport::tableAgreesWithTheMslRows() {
  QTemporaryDir folder;
  const QDir dir(folder.path());
  QVERIFY(QFile::copy(QStringLiteral(AFLOG_BINARY_DIR "/AFDataLogger"),
                      dir.filePath(QStringLiteral("AFDataLogger"))));
  // RQ-M9 on port 1, raw file on.
  QVERIFY(QFile::copy(QStringLiteral(AFLOG_SOURCE_DIR "/resources/demo-AFConfig.qmr"),
                      dir.filePath(QStringLiteral("AFConfig.qmr"))));
  QVERIFY(dir.mkpath(QStringLiteral("ports")));
  LoggerSimulator logger;
  LoggerSimulator::Options loggerOptions;
  loggerOptions.model = kLoggerRQM9;
  loggerOptions.warmupSeconds = 0;
  loggerOptions.linkPath = dir.filePath(QStringLiteral("ports/com1"));
  QVERIFY2(logger.Start(loggerOptions), qPrintable(logger.ErrorText()));
  ObdSimulator adapter;
  ObdSimulator::Options adapterOptions;
  adapterOptions.engineSeconds = [&logger] { return logger.EngineSeconds(); };
  QVERIFY2(adapter.Start(adapterOptions), qPrintable(adapter.ErrorText()));

  // Idle, the pull through the rev range and the lift-off after it.
  const QString data = dir.filePath(QStringLiteral("run.qmr"));
  QString errors;
  QVERIFY2(
      Run(folder.path(),
          {"--record", "--engine-port", adapter.SlavePath(), "--seconds", "24", "--save", data},
          &errors) == 0,
      qPrintable(errors));
  QVERIFY2(Run(folder.path(), {"--export", "msl", data}, &errors) == 0, qPrintable(errors));
  QVERIFY2(Run(folder.path(), {"--export", "table", data}, &errors) == 0, qPrintable(errors));
  QVERIFY2(errors.isEmpty(), qPrintable(errors));

  // The cells from the MSL rows: a reading with a value, no status and an rpm
  // and a load goes into the 500-rpm row and 10-% column of its lower bound,
  // 100 % into 90.
  const QStringList msl = Lines(dir.filePath(QStringLiteral("run.msl")));
  QVERIFY(msl.size() > 3);
  const QStringList names = msl[1].split(u'\t');
  const qsizetype afr = names.indexOf(QStringLiteral("AFR"));
  const qsizetype status = names.indexOf(QStringLiteral("Status"));
  const qsizetype rpm = names.indexOf(QStringLiteral("RPM"));
  const qsizetype load = names.indexOf(QStringLiteral("Load"));
  QVERIFY2(afr >= 0 && status >= 0 && rpm >= 0 && load >= 0, qPrintable(msl[1]));
  QHash<QPair<int, int>, Sums> cells;
  int rows = 15;  // 0 .. 7000 rpm always
  int counted = 0;
  for (qsizetype i = 3; i < msl.size(); ++i) {
    const QStringList fields = msl[i].split(u'\t');
    if (fields.size() != names.size() || !fields[status].isEmpty() || fields[afr].isEmpty() ||
        fields[rpm].isEmpty() || fields[load].isEmpty())
      continue;
    const int row = int(std::floor(fields[rpm].toDouble() / 500));
    const int column = std::min(9, int(std::floor(fields[load].toDouble() / 10)));
    Sums& cell = cells[{row, column}];
    ++cell.count;
    cell.sum += fields[afr].toDouble();
    rows = std::max(rows, row + 1);
    ++counted;
  }
  // A recording of idle and a pull at several readings a second, not a handful.
  QVERIFY2(counted > 100, qPrintable(QString::number(counted)));

  const QStringList table = Lines(dir.filePath(QStringLiteral("run.table.csv")));
  QCOMPARE(table.size(), rows + 1);
  QCOMPARE(table[0], QStringLiteral(",0,10,20,30,40,50,60,70,80,90"));
  int pullCells = 0;
  for (int row = 0; row < rows; ++row) {
    const QStringList fields = table[row + 1].split(u',');
    QCOMPARE(fields.size(), 11);
    QCOMPARE(fields[0], QString::number(row * 500));
    for (int column = 0; column < 10; ++column) {
      const QString& mean = fields[column + 1];
      const auto cell = cells.constFind({row, column});
      if (cell == cells.cend()) {
        QVERIFY2(mean.isEmpty(), qPrintable(table[row + 1]));
        continue;
      }
      QVERIFY2(mean.contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$"))),
               qPrintable(mean));
      QVERIFY2(std::abs(mean.toDouble() - cell->sum / cell->count) <= 0.005 + 1e-9,
               qPrintable(QStringLiteral("%1 rpm %2 %: %3, the MSL rows' mean %4")
                              .arg(row * 500)
                              .arg(column * 10)
                              .arg(mean)
                              .arg(cell->sum / cell->count)));
      if (row >= 6 && column >= 7) ++pullCells;
    }
  }
  // The pull filled cells at 3000 rpm and more and 70 % load and more.
  QVERIFY2(pullCells >= 4, qPrintable(QString::number(pullCells)));
}

QTEST_GUILESS_MAIN(TstMixtureTableExport)
#include "tst_mixture_table_export.moc"
