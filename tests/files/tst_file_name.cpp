/*
 * Checks three functions from files/file_name.h. CurrentFileNameFor gives the name shown for a
 * path, relative to a data folder when the path begins with it. SaveTargetFor keeps at most 40
 * characters of a chosen path's last part and flags when it cut. ShortenedNameMessage must match
 * its exact wording. Each _data slot fills a table, QtTest runs the matching slot once per row,
 * and QFETCH and QTEST read the columns by name.
 */
#include <QTest>

#include "files/file_name.h"

// The name in the title, and where Save As writes a long name.
class TstFileName : public QObject {
  Q_OBJECT
 private slots:
  void currentFileName_data();
  void currentFileName();
  void saveTarget_data();
  void saveTarget();
  void shortenedMessage();
};

namespace {
// Every currentFileName row is resolved against this folder; rows that expect a relative name
// begin with it.
const QString kDataFolder = QStringLiteral("/opt/aflog/AFFiles");
}

void TstFileName::currentFileName_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("name");
  QTest::newRow("file in the data folder") << "/opt/aflog/AFFiles/run1"
                                           << "run1";
  QTest::newRow("subfolder of the data folder shows it") << "/opt/aflog/AFFiles/track/run1.txt"
                                                         << "track/run1.txt";
  // The folder is matched without regard to case, yet the part after it comes back in the path's
  // own case.
  QTest::newRow("data folder in other case, name keeps its case") << "/OPT/AFLOG/affiles/Track/Run1"
                                                                  << "Track/Run1";
  QTest::newRow("outside the data folder only the name") << "/home/me/runs/run1"
                                                         << "run1";
  // AFFiles2 starts with the folder's text but is another folder, so a match has to end at a
  // separator.
  QTest::newRow("sibling folder sharing the data folder's start") << "/opt/aflog/AFFiles2/run1"
                                                                  << "run1";
  // The folder must begin the path; found further in, it only yields the last part.
  QTest::newRow("data folder deeper in the path") << "/mnt/copy/opt/aflog/AFFiles/run1"
                                                  << "run1";
  QTest::newRow("no separator at all") << "run1"
                                       << "run1";
  QTest::newRow("start-up name") << "/opt/aflog/AFFiles/Untitled"
                                 << "Untitled";
}

void TstFileName::currentFileName() {
  QFETCH(QString, path);
  QTEST(CurrentFileNameFor(path, kDataFolder), "name");
}

void TstFileName::saveTarget_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("shortened");
  const QString letters43 = QString(43, u'a');
  QTest::newRow("short name unchanged, no extension added") << "/data/run"
                                                            << "/data/run" << false;
  // Together with the next row this fixes the bound: 40 characters are kept as they are, 41 are
  // cut.
  QTest::newRow("exactly 40 characters")
      << "/data/" + QString(40, u'b') << "/data/" + QString(40, u'b') << false;
  QTest::newRow("41 characters cut to 40")
      << "/data/" + QString(41, u'b') << "/data/" + QString(40, u'b') << true;
  // 43 letters plus .txt is 47 characters; the first 40 are all letters, so the extension is lost
  // entirely.
  QTest::newRow("43 letters and .txt lose the extension") << "/data/" + letters43 + ".txt"
                                                          << "/data/" + QString(40, u'a') << true;
  QTest::newRow("another long name with the same 40 characters")
      << "/data/" + QString(40, u'a') + "zzzz.dat"
      << "/data/" + QString(40, u'a') << true;
  // The 60-character folder stays whole: only the part after the last slash is measured.
  QTest::newRow("folder names do not count") << "/" + QString(60, u'f') + "/run"
                                             << "/" + QString(60, u'f') + "/run" << false;
}

void TstFileName::saveTarget() {
  QFETCH(QString, chosen);
  const SaveTarget target = SaveTargetFor(chosen);
  QTEST(target.path, "path");
  QTEST(target.shortened, "shortened");
  // Whatever the row, name must be the last part of path, coming just after a slash.
  QVERIFY(target.path.endsWith(u'/' + target.name));
}

void TstFileName::shortenedMessage() {
  QCOMPARE(ShortenedNameMessage(QStringLiteral("abc")),
           QStringLiteral("File Name shortened to first 40 characters:\r\r    abc"));
}

QTEST_GUILESS_MAIN(TstFileName)
#include "tst_file_name.moc"
