#pragma once
// The list of logged rows. Every row is one line in one font, so a row's
// place is its number times the row height: adding a row, selecting it and
// scrolling to it cost the same whether the list holds ten rows or thirty
// thousand, where a general list box lays out all of its rows again after
// each one added. It looks and answers the keyboard and mouse as a
// single-selection list box does, and keeps that list box's names for what
// the window asks of it.

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QStringList>

#include "base/reading_log.h"

// A row of the list: its reading line, with its time and reading.
using ReadingListItem = ReadingRow;

// The rows, as a model the view and anyone watching for new rows can use. It
// shows the rows of its reading log, and follows every change to them however
// the log is changed; rows the log holds back (a replot's, put in a batch at
// a time) are not in the model until they are shown.
class ReadingRows : public QAbstractListModel, private ReadingLogWatcher {
  Q_OBJECT
 public:
  explicit ReadingRows(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Rows leave from the top only, as the chart lets the oldest go.
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  void Append(const QStringList& texts);
  void ShowHeld();
  void Clear();
  // Valid until the rows next change.
  const ReadingListItem* Item(int row) const;
  int RowOf(const ReadingListItem* item) const;
  const ReadingLog& Log() const { return log_; }
  ReadingLog& Log() { return log_; }

 private:
  void RowsShowing(qsizetype first, qsizetype last) override;
  void RowsShown() override;
  void RowsDropping(qsizetype count) override;
  void RowsDropped() override;
  void RowsClearing() override;
  void RowsCleared() override;

  ReadingLog log_;
};

class ReadingList : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit ReadingList(QWidget* parent = nullptr);

  int count() const;
  // Valid until the rows next change; null outside the list.
  const ReadingListItem* item(int row) const;
  const ReadingListItem* currentItem() const;
  int currentRow() const;
  void setCurrentRow(int row);
  void addItem(const QString& text);
  void addItems(const QStringList& texts);
  void clear();
  void RemoveFirstRows(int count);
  // The rows shown, top to bottom.
  QStringList Rows() const;
  // Shows the rows the log holds back (ReadingLog::ReplayLine): a replot adds
  // tens of thousands of rows, and showing them a batch at a time costs far less.
  void ShowHeldItems();
  // Every row, shown and held back, with its time and reading, and the log's
  // text. Rows changed through it show in the list as they change.
  const ReadingLog& Log() const;
  ReadingLog& Log();
  // Where the row is in the viewport, scrolled away or not.
  QRect visualItemRect(const ReadingListItem* item) const;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void doItemsLayout() override;

 signals:
  void currentRowChanged(int currentRow);

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void verticalScrollbarValueChanged(int value) override;

 private:
  // The size every row is given: the last row's, as the list box takes it.
  QSize RowSize() const;
  void MeasureLastRow() const;
  int RowHeight() const;
  int ContentsWidth() const;
  int RowAt(int viewportY) const;
  void SetHoverRow(int row);
  void RowsChanged();

  ReadingRows* rows_;
  mutable QSize rowSize_;  // invalid: to be measured
  mutable QString measuredShape_;
  mutable bool evenDigits_ = false;
  int hoverRow_ = -1;
};
