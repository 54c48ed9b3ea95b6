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

class ReadingListItem {
 public:
  explicit ReadingListItem(QString text) : text_(std::move(text)) {}
  QString text() const { return text_; }

 private:
  QString text_;
};

// The rows, as a model the view and anyone watching for new rows can use.
class ReadingRows : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  void Append(const QStringList& texts);
  void Clear();
  // Valid until the rows next change.
  const ReadingListItem* Item(int row) const;
  int RowOf(const ReadingListItem* item) const;

 private:
  QList<ReadingListItem> rows_;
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
  QStringList Rows() const;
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
