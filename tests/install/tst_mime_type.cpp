// The data files' type as the desktop tells it: by the file tag at the start,
// whatever the name, and by the name *.qmr.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kType = QStringLiteral("application/x-afdatalogger-data");
}  // namespace

class TstMimeType : public QObject {
  Q_OBJECT
 private slots:
  void typeOfAFile_data();
  void typeOfAFile();
};

void TstMimeType::typeOfAFile_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("isDataFile");
  QTest::newRow("tag at the start, a name without extension")
      << "pull-3" << QByteArray("QMR-AF-UEGO*1.10\r\n 100 \r\n 1 \r\n0\r\n") << true;
  QTest::newRow(".qmr name, as Save As writes") << "dyno.qmr" << QByteArray("anything\r\n") << true;
  QTest::newRow("tag not at the start") << "notes" << QByteArray(" QMR-AF-UEGO*1.10\r\n") << false;
  QTest::newRow("another program's text") << "readme" << QByteArray("QMR-AF is great\r\n") << false;
}

void TstMimeType::typeOfAFile() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, isDataFile);
  QTemporaryDir folder;
  const QString path = folder.filePath(name);
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  const QString type = QMimeDatabase().mimeTypeForFile(path).name();
  QVERIFY2((type == kType) == isDataFile, qPrintable(type));
}

int main(int argc, char* argv[]) {
  // The type is known only from the package installed here, before Qt first
  // looks for the desktop's types.
  QTemporaryDir folder;
  const QString packages = folder.filePath(QStringLiteral("mime/packages"));
  if (!QDir().mkpath(packages) ||
      !QFile::copy(QStringLiteral(AFLOG_MIME_PACKAGE),
                   packages + QStringLiteral("/example.quenmorr.AFDataLogger.xml")))
    return 2;
  qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
  QCoreApplication app(argc, argv);
  TstMimeType test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_mime_type.moc"
