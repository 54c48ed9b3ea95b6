// The reading list beside the general list box it stands in for: the same
// rows, the same pixels and the same answers to keys and clicks, and a
// scroll bar that is not drawn again while it shows the same.
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "base/layout_helpers.h"
#include "base/reading_line.h"
#include "display/reading_list.h"

namespace {

QString Row(int i) {
  return QStringLiteral("%1   %2").arg(i / 10.0, 0, 'f', 1).arg(14.0 + (i % 9) / 10.0, 0, 'f', 1);
}

// Both lists side by side in one window, as the window places its list.
struct Pair {
  Pair() {
    window.resize(260, 280);
    // A chosen row looks different in a list that has the focus, so neither
    // list takes it unless asked.
    elsewhere.setParent(&window);
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    elsewhere.setGeometry(250, 270, 5, 5);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(&reading), static_cast<QAbstractItemView*>(&plain)}) {
      view->setParent(&window);
      view->setFont(SansFont(8.25, false));
    }
    const QRect place = TwipsRect(0, 0, 1575, 3570);
    reading.setGeometry(place.translated(5, 5));
    plain.setGeometry(place.translated(130, 5));
    plain.setUniformItemSizes(true);
  }
  // Rows 0 .. count-1 at once, as a replot adds them.
  void Fill(int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i) rows << Row(i);
    Add(rows);
  }
  void Add(const QStringList& rows) {
    reading.addItems(rows);
    plain.addItems(rows);
  }
  void Select(int row) {
    reading.setCurrentRow(row);
    plain.setCurrentRow(row);
  }
  bool Show() {
    window.show();
    elsewhere.setFocus();
    return QTest::qWaitForWindowExposed(&window);
  }
  QWidget window;
  QWidget elsewhere;
  ReadingList reading;
  QListWidget plain;
};

// What the window shows of a widget now: the screen's copy, not a fresh drawing.
QImage OnScreen(QWidget* widget) {
  // The scroll bar looks at itself once a run of changes is over, and a
  // repaint it asks for then is one more posted event.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const QRect place(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  return QGuiApplication::primaryScreen()
      ->grabWindow(widget->window()->winId(), place.x(), place.y(), place.width(), place.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

QImage Fresh(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  int tallest = 0;    // the tallest area one paint covered
  int mostLines = 0;  // the most lines one paint drew
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      const QRegion& region = static_cast<QPaintEvent*>(event)->region();
      tallest = qMax(tallest, region.boundingRect().height());
      int lines = 0;
      for (const QRect& part : region) lines += part.height();
      mostLines = qMax(mostLines, lines);
    }
    return false;
  }
};

}  // namespace

class TstReadingList : public QObject {
  Q_OBJECT
 private slots:
  void drawsAsTheListBox_data();
  void drawsAsTheListBox();
  void rowsAddedOneByOneShowAsDrawnAfresh();
  void keysAndClicksReachTheSameRows_data();
  void keysAndClicksReachTheSameRows();
  void removingTheFirstRowsKeepsTheSelectedReading();
  void showsWhatIsDoneToItsLog();
  void longListsScrollBarIsNotDrawnAgainForEveryRow();
  void shrinkingSliderIsDrawnOnlyWhereItWasAndIs();
};

void TstReadingList::drawsAsTheListBox_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("current");
  QTest::addColumn<bool>("focused");
  QTest::newRow("empty") << 0 << -1 << false;
  QTest::newRow("a few rows, none chosen") << 3 << -1 << false;
  QTest::newRow("a few rows, the last chosen, with focus") << 3 << 2 << true;
  QTest::newRow("long list scrolled to its newest row") << 40 << 39 << false;
  QTest::newRow("long list, a middle row chosen, with focus") << 40 << 20 << true;
  QTest::newRow("long list, the first row chosen after the last") << 40 << 0 << false;
  QTest::newRow("rows of a long replot") << 30000 << 29999 << false;
}

void TstReadingList::drawsAsTheListBox() {
  QFETCH(int, rows);
  QFETCH(int, current);
  QFETCH(bool, focused);
  Pair pair;
  QVERIFY(pair.Show());
  pair.Fill(rows);
  if (current == 0) pair.Select(rows - 1);  // scrolled away first
  if (current >= 0) pair.Select(current);
  if (focused) {
    pair.reading.setFocus();
    QTRY_VERIFY(pair.reading.hasFocus());
  }
  const QImage reading = OnScreen(&pair.reading);
  if (focused) {
    pair.plain.setFocus();
    QTRY_VERIFY(pair.plain.hasFocus());
  }
  QCOMPARE(reading, OnScreen(&pair.plain));
  QCOMPARE(pair.reading.verticalScrollBar()->value(), pair.plain.verticalScrollBar()->value());
  QCOMPARE(pair.reading.count(), rows);
  QCOMPARE(pair.reading.currentRow(), current);
  if (rows > 0) QCOMPARE(pair.reading.item(rows - 1)->text(), Row(rows - 1));
}

void TstReadingList::rowsAddedOneByOneShowAsDrawnAfresh() {
  // As a recording adds them: a row, then that row chosen, events between.
  Pair pair;
  QVERIFY(pair.Show());
  for (int i = 0; i < 300; ++i) {
    pair.Add({Row(i)});
    pair.Select(i);
    if (i % 7 == 0 || i < 20) {
      const QImage shown = OnScreen(&pair.reading);
      QCOMPARE(shown, Fresh(&pair.reading));
      QCOMPARE(shown, OnScreen(&pair.plain));
    }
  }
}

void TstReadingList::keysAndClicksReachTheSameRows_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("key");
  QTest::newRow("down") << 5 << int(Qt::Key_Down);
  QTest::newRow("down from the last row") << 59 << int(Qt::Key_Down);
  QTest::newRow("up") << 5 << int(Qt::Key_Up);
  QTest::newRow("up from the first row") << 0 << int(Qt::Key_Up);
  QTest::newRow("page down") << 5 << int(Qt::Key_PageDown);
  QTest::newRow("page down near the end") << 55 << int(Qt::Key_PageDown);
  QTest::newRow("page up") << 40 << int(Qt::Key_PageUp);
  QTest::newRow("page up near the start") << 4 << int(Qt::Key_PageUp);
  QTest::newRow("home") << 30 << int(Qt::Key_Home);
  QTest::newRow("end") << 3 << int(Qt::Key_End);
}

void TstReadingList::keysAndClicksReachTheSameRows() {
  QFETCH(int, from);
  QFETCH(int, key);
  Pair pair;
  QVERIFY(pair.Show());
  pair.Fill(60);
  pair.Select(from);
  QTest::keyClick(&pair.reading, Qt::Key(key));
  QTest::keyClick(&pair.plain, Qt::Key(key));
  QCOMPARE(pair.reading.currentRow(), pair.plain.currentRow());
  QCOMPARE(pair.reading.verticalScrollBar()->value(), pair.plain.verticalScrollBar()->value());
  // Every height in the list picks the same row, or none below the last.
  for (int y = 0; y < pair.reading.viewport()->height(); y += 3) {
    const QPoint at(20, y);
    QCOMPARE(pair.reading.indexAt(at).row(), pair.plain.indexAt(at).row());
  }
  const QPoint click(20, pair.reading.viewport()->height() / 2);
  // A click gives the list the focus, so each is seen right after its click.
  QTest::mouseClick(pair.reading.viewport(), Qt::LeftButton, {}, click);
  const QImage reading = OnScreen(&pair.reading);
  QTest::mouseClick(pair.plain.viewport(), Qt::LeftButton, {}, click);
  QCOMPARE(pair.reading.currentRow(), pair.plain.currentRow());
  QCOMPARE(reading, OnScreen(&pair.plain));
}

void TstReadingList::removingTheFirstRowsKeepsTheSelectedReading() {
  Pair pair;
  QVERIFY(pair.Show());
  pair.Fill(100);
  pair.Select(99);
  pair.reading.RemoveFirstRows(40);
  pair.plain.model()->removeRows(0, 40);
  QCOMPARE(pair.reading.count(), 60);
  QCOMPARE(pair.reading.currentItem()->text(), Row(99));
  QCOMPARE(pair.reading.item(0)->text(), Row(40));
  QCOMPARE(OnScreen(&pair.reading), OnScreen(&pair.plain));
  pair.reading.clear();
  QCOMPARE(pair.reading.count(), 0);
  QCOMPARE(pair.reading.currentItem(), nullptr);
}

void TstReadingList::showsWhatIsDoneToItsLog() {
  // The window logs, replays and trims through the list's reading log, not
  // through the list: the list must show each change all the same.
  Pair pair;
  QVERIFY(pair.Show());
  ReadingLog& log = pair.reading.Log();
  const QString crlf = QStringLiteral("\r\n");
  QStringList rows;
  for (int i = 0; i < 100; ++i) rows << Row(i);
  for (int i = 0; i < 60; ++i) log.LogLine(rows[i], crlf);
  for (int i = 60; i < 100; ++i) log.ReplayLine(rows[i], crlf, RowTime(rows[i]), 14.0);
  QCOMPARE(pair.reading.count(), 60);
  pair.reading.ShowHeldItems();
  QCOMPARE(pair.reading.Rows(), rows);
  pair.plain.addItems(rows);
  pair.Select(99);
  log.Trim(Row(40));
  pair.plain.model()->removeRows(0, 40);
  QCOMPARE(pair.reading.count(), 60);
  QCOMPARE(pair.reading.currentItem()->text(), Row(99));
  QCOMPARE(pair.reading.item(0)->text(), Row(40));
  QVERIFY(log.Text().startsWith(Row(40) + crlf));
  QCOMPARE(OnScreen(&pair.reading), OnScreen(&pair.plain));

  // Emptied through the log, the list says first that no row is current.
  QSignalSpy current(&pair.reading, &ReadingList::currentRowChanged);
  log.Restart();
  QCOMPARE(current.size(), 1);
  QCOMPARE(current.at(0).at(0).toInt(), -1);
  QCOMPARE(pair.reading.count(), 0);
  QCOMPARE(pair.reading.currentItem(), nullptr);
  QVERIFY(log.Text().isEmpty());
}

void TstReadingList::longListsScrollBarIsNotDrawnAgainForEveryRow() {
  Pair pair;
  QVERIFY(pair.Show());
  pair.Fill(2000);
  pair.Select(1999);
  OnScreen(&pair.reading);
  PaintCounter counter;
  pair.reading.verticalScrollBar()->installEventFilter(&counter);
  for (int i = 2000; i < 2050; ++i) {
    pair.Add({Row(i)});
    pair.Select(i);
    OnScreen(&pair.reading);
  }
  // The slider is as short as it gets and stays at the bottom.
  QCOMPARE(counter.paints, 0);
  QCOMPARE(OnScreen(&pair.reading), OnScreen(&pair.plain));
  // Going up to the top moves it, and it is drawn there.
  pair.Select(0);
  QTRY_VERIFY(counter.paints > 0);
  QCOMPARE(OnScreen(&pair.reading), OnScreen(&pair.plain));
}

void TstReadingList::shrinkingSliderIsDrawnOnlyWhereItWasAndIs() {
  Pair pair;
  QVERIFY(pair.Show());
  if (pair.reading.style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
    QSKIP("only Fusion's groove and slider are known to look alike all along their length");
  pair.Fill(60);
  pair.Select(59);
  OnScreen(&pair.reading);
  QScrollBar* bar = pair.reading.verticalScrollBar();
  PaintCounter counter;
  bar->installEventFilter(&counter);
  for (int i = 60; i < 120; ++i) {
    pair.Add({Row(i)});
    pair.Select(i);
    // Shown after every row, as a recording shows them.
    const QImage shown = OnScreen(&pair.reading);
    if (i % 10 == 0) QCOMPARE(shown, OnScreen(&pair.plain));
  }
  QCOMPARE(OnScreen(&pair.reading), OnScreen(&pair.plain));
  QVERIFY(counter.paints > 0);
  QVERIFY2(counter.tallest < bar->height() / 2,
           qPrintable(QStringLiteral("a paint %1 px tall in a bar %2 px tall")
                          .arg(counter.tallest)
                          .arg(bar->height())));
  // The slider is still tens of lines long, and a row moves its top end a
  // line or two: only the lines near that end change.
  QVERIFY2(counter.mostLines < 10,
           qPrintable(QStringLiteral("a paint drew %1 lines").arg(counter.mostLines)));

  // Rows that moved the slider's end by several lines, and a paint of
  // another part of the bar before the bar has looked at them.
  for (int i = 120; i < 130; ++i) {
    pair.Add({Row(i)});
    pair.Select(i);
  }
  bar->repaint(0, 0, bar->width(), 4);
  QCOMPARE(OnScreen(&pair.reading), OnScreen(&pair.plain));
}

QTEST_MAIN(TstReadingList)
#include "tst_reading_list.moc"
