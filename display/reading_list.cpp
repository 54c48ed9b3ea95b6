/*
 * Shows the lines of a ReadingLog as a flat list with rows that are all the same size. ReadingRows
 * is the model: it exposes only the log's shown rows, removes rows only from the front, and turns
 * the log's changes into Qt's paired begin and end notifications. ReadingList is a hand-made item
 * view over that model. It measures one row (the last) and uses that size for every row, so the
 * geometry of any row is plain arithmetic. Its vertical scroll bar counts rows rather than pixels.
 * Painting, selection and hovering repaint only the rows involved, and the size is measured again
 * when rows change or a layout is redone.
 */
#include "display/reading_list.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStylePainter>
#include <algorithm>
#include <functional>

#include "display/quiet_scroll_bar.h"

ReadingRows::ReadingRows(QObject* parent) : QAbstractListModel(parent) { log_.Watch(this); }

int ReadingRows::rowCount(const QModelIndex& parent) const {
  // A valid parent has no children, and only the shown rows count, so rows held back are invisible
  // to the view until ShowHeld.
  return parent.isValid() ? 0 : static_cast<int>(log_.ShownCount());
}

QVariant ReadingRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  // Both roles give the row's text; every other role gives an empty value.
  if (role == Qt::DisplayRole || role == Qt::EditRole) return log_.Row(index.row())->text();
  return {};
}

Qt::ItemFlags ReadingRows::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ReadingRows::removeRows(int row, int count, const QModelIndex& parent) {
  // Only removal from the front is accepted: the first row must be 0 and the count must be between
  // 1 and the shown rows. For example, removeRows(0, 5) on 3 rows is refused.
  if (parent.isValid() || count <= 0 || row != 0 || count > rowCount()) return false;
  log_.DropFirst(count);
  return true;
}

// Rows held back come first when rows are shown: they were added before these.
void ReadingRows::Append(const QStringList& texts) { log_.Append(texts); }

void ReadingRows::ShowHeld() { log_.ShowHeld(); }

void ReadingRows::Clear() { log_.Clear(); }

void ReadingRows::RowsShowing(qsizetype first, qsizetype last) {
  // Each of these methods is one half of a Qt begin/end pair, so a change must be wrapped in its
  // matching pair in that order, or views will read the model in an inconsistent state.
  beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
}

void ReadingRows::RowsShown() { endInsertRows(); }

void ReadingRows::RowsDropping(qsizetype count) {
  // The rows removed are always the first count rows, so count must be at least 1.
  beginRemoveRows(QModelIndex(), 0, static_cast<int>(count) - 1);
}

void ReadingRows::RowsDropped() { endRemoveRows(); }

void ReadingRows::RowsClearing() { beginResetModel(); }

void ReadingRows::RowsCleared() { endResetModel(); }

const ReadingListItem* ReadingRows::Item(int row) const {
  // An out-of-range row, including the -1 of "no current row", gives nullptr.
  if (row < 0 || row >= rowCount()) return nullptr;
  return log_.Row(row);
}

int ReadingRows::RowOf(const ReadingListItem* item) const {
  const qsizetype row = log_.IndexOf(item);
  // An item that is still held back, and not yet shown, has no row in the view and gives -1.
  return row < log_.ShownCount() ? static_cast<int>(row) : -1;
}

ReadingList::ReadingList(QWidget* parent)
    : QAbstractItemView(parent), rows_(new ReadingRows(this)) {
  setSelectionMode(SingleSelection);
  auto* bar = new QuietScrollBar(Qt::Vertical, this);
  setVerticalScrollBar(bar);
  // The view's own links to its scroll bar went with the bar it replaced.
  connect(bar, &QScrollBar::valueChanged, this, &ReadingList::verticalScrollbarValueChanged);
  connect(bar, &QScrollBar::actionTriggered, this, &ReadingList::verticalScrollbarAction);
  setModel(rows_);
  // After removal from the front, every remaining row has moved up, so RowsChanged remeasures and
  // repaints the whole view.
  connect(rows_, &QAbstractItemModel::rowsRemoved, this, &ReadingList::RowsChanged);
  // Clearing the selection before the rows go says "no current row" to
  // whoever follows it, however the log was emptied.
  connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { selectionModel()->clear(); });
}

int ReadingList::count() const { return rows_->rowCount(); }

const ReadingListItem* ReadingList::item(int row) const { return rows_->Item(row); }

const ReadingListItem* ReadingList::currentItem() const { return rows_->Item(currentRow()); }

int ReadingList::currentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ReadingList::setCurrentRow(int row) {
  selectionModel()->setCurrentIndex(rows_->index(row), QItemSelectionModel::ClearAndSelect);
}

void ReadingList::addItem(const QString& text) { rows_->Append({text}); }

void ReadingList::addItems(const QStringList& texts) { rows_->Append(texts); }

void ReadingList::clear() { rows_->Clear(); }

void ReadingList::RemoveFirstRows(int count) {
  // The count is clamped to the rows there are, so asking for too many removes all of them instead
  // of being refused; a count of zero or less is still refused.
  rows_->removeRows(0, std::min(count, this->count()));
}

QStringList ReadingList::Rows() const { return rows_->Log().ShownTexts(); }

void ReadingList::ShowHeldItems() { rows_->ShowHeld(); }

const ReadingLog& ReadingList::Log() const { return rows_->Log(); }

ReadingLog& ReadingList::Log() { return rows_->Log(); }

QRect ReadingList::visualItemRect(const ReadingListItem* item) const {
  return visualRect(rows_->index(rows_->RowOf(item)));
}

QSize ReadingList::RowSize() const {
  // An invalid size means "not measured yet"; the size is measured when it is first needed.
  if (!rowSize_.isValid()) MeasureLastRow();
  return rowSize_;
}

void ReadingList::MeasureLastRow() const {
  // With no rows there is nothing to measure, and RowHeight and ContentsWidth then give 0.
  if (count() == 0) {
    rowSize_ = QSize();
    return;
  }
  const QModelIndex last = rows_->index(count() - 1);
  // Rows differ mostly in their digits; where every digit is as wide as the
  // others, a row with its digits in the same places as the row measured
  // last is the same size, and laying out its text again would tell nothing.
  QString shape = rows_->Item(last.row())->text();
  // For example, "14.70 12:03" becomes "00.00 00:00", which is also what every other reading of
  // that layout becomes.
  for (QChar& c : shape)
    if (c.isDigit()) c = u'0';
  // The shortcut is taken only when the font's digits are all the same width; otherwise every new
  // row is measured.
  if (rowSize_.isValid() && evenDigits_ && shape == measuredShape_) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // The digit widths are checked only on the first measurement after the size was forgotten (by
  // doItemsLayout or RowsChanged), which is when the font may have changed.
  if (!rowSize_.isValid()) {
    const QFontMetrics metrics(option.font);
    const int zero = metrics.horizontalAdvance(u'0');
    evenDigits_ = true;
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
      evenDigits_ = evenDigits_ && metrics.horizontalAdvance(QChar(digit)) == zero;
  }
  // The last row's size hint stands for every row, and every offset and rectangle below is derived
  // from it.
  rowSize_ = itemDelegateForIndex(last)->sizeHint(option, last);
  measuredShape_ = shape;
}

// An invalid QSize is -1 by -1; the clamp turns that into 0, which callers read as "no rows to lay
// out".
int ReadingList::RowHeight() const { return std::max(RowSize().height(), 0); }

int ReadingList::ContentsWidth() const { return std::max(RowSize().width(), 0); }

// The viewport y is converted to content pixels and divided by the row height. With height 20 and
// offset 100, y = 35 gives 135 / 20, which is row 6.
int ReadingList::RowAt(int viewportY) const {
  const int height = RowHeight();
  const int y = viewportY + verticalOffset();
  if (height <= 0 || y < 0) return -1;
  const int row = y / height;
  return row < count() ? row : -1;
}

QRect ReadingList::visualRect(const QModelIndex& index) const {
  // An index from another model, or a list with no measured rows, has no rectangle.
  if (!index.isValid() || index.model() != rows_ || RowHeight() <= 0) return {};
  // A row is as wide as the viewport, or as its text when that is wider.
  const int width = std::max(ContentsWidth(), viewport()->width());
  // Rows follow each other with no gaps, so a row's top is its index times the height, less the
  // scroll offset.
  return QRect(-horizontalOffset(), index.row() * RowHeight() - verticalOffset(), width,
               RowHeight());
}

void ReadingList::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != rows_) return;
  const QRect rect = visualRect(index);
  if (!rect.isValid()) return;
  const QRect area = viewport()->rect();
  // A row that is already wholly in sight is only repainted, with no scrolling.
  if (hint == EnsureVisible && area.contains(rect)) {
    viewport()->update(rect);
    return;
  }
  // A row above the view is brought to the top and one below it to the bottom, so the view scrolls
  // as little as possible.
  if (hint == EnsureVisible) {
    if (rect.top() < area.top())
      hint = PositionAtTop;
    else if (rect.bottom() > area.bottom())
      hint = PositionAtBottom;
  }
  // The scroll bar counts rows: its value is the top row shown.
  const int row = index.row();
  // The visible rows are limited to row + 1 so that PositionAtBottom never gives a negative top.
  // For example, with a 200-pixel view of 20-pixel rows, 10 rows fit, but for row 3 the value
  // becomes 4 and top = 0. The division is safe because a valid rectangle means RowHeight is
  // positive.
  const int rowsInSight = std::clamp(area.height() / RowHeight(), 1, row + 1);
  int top = verticalScrollBar()->value();
  if (hint == PositionAtTop)
    top = row;
  else if (hint == PositionAtBottom)
    top = row - rowsInSight + 1;
  else if (hint == PositionAtCenter)
    top = row - rowsInSight / 2;
  // QScrollBar keeps the value within its range, so a top past the last page stops at the maximum.
  verticalScrollBar()->setValue(top);
}

QModelIndex ReadingList::indexAt(const QPoint& point) const {
  const QModelIndex index = rows_->index(RowAt(point.y()));
  // The point must also lie inside the row's rectangle across, so a point beyond the row's right
  // end hits nothing.
  return index.isValid() && visualRect(index).contains(point) ? index : QModelIndex();
}

void ReadingList::doItemsLayout() {
  // A fresh layout may follow a change of font or style, so the row size is measured again.
  rowSize_ = QSize();
  QAbstractItemView::doItemsLayout();
}

QModelIndex ReadingList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const int last = count() - 1;
  const QModelIndex current = currentIndex();
  // With no current row, the cursor goes to the first row, or to an invalid index when the list is
  // empty.
  if (!current.isValid()) return rows_->index(last >= 0 ? 0 : -1);
  const int row = current.row();
  const int height = RowHeight();
  const int pageRows = height > 0 ? viewport()->height() / height : 0;
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      return rows_->index(std::max(row - 1, 0));
    case MoveDown:
    case MoveNext:
      return rows_->index(std::min(row + 1, last));
    case MovePageUp:
      // A page keeps the row that was at one end of the view at the other.
      if (pageRows < 1) return moveCursor(MoveUp, modifiers);
      // With 10 rows to a page, Page Up from row 25 goes to row 16. When the view is shorter than
      // one row, a page is a single row.
      return rows_->index(std::max(row + 1 - pageRows, 0));
    case MovePageDown:
      if (pageRows < 1) return moveCursor(MoveDown, modifiers);
      return rows_->index(std::min(row + pageRows - 1, last));
    case MoveHome:
      return rows_->index(0);
    case MoveEnd:
      return rows_->index(last);
    case MoveLeft:
    case MoveRight:
      break;
  }
  return current;
}

int ReadingList::horizontalOffset() const {
  // In right-to-left layouts the bar's value is mirrored, so offset 0 is at its maximum.
  return isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                         : horizontalScrollBar()->value();
}

// The bar's value is the top row, so the offset in pixels is that row times the row height.
int ReadingList::verticalOffset() const { return verticalScrollBar()->value() * RowHeight(); }

bool ReadingList::isIndexHidden(const QModelIndex& index) const {
  Q_UNUSED(index);
  return false;
}

void ReadingList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel()) return;
  // Rows span the whole width, so only the heights decide which rows.
  int first = RowAt(rect.top());
  int last = RowAt(rect.bottom());
  // A dragged rectangle that starts above the rows or ends below them is extended to the first or
  // last row; a click one pixel high is not extended.
  if (rect.height() > 1 && first < 0 && last >= 0) first = 0;
  if (rect.height() > 1 && last < 0 && first >= 0) last = count() - 1;
  QItemSelection selection;
  if (first >= 0 && last >= 0)
    selection.select(rows_->index(std::min(first, last)), rows_->index(std::max(first, last)));
  // The command is applied even to an empty selection, so a Clear still takes effect.
  selectionModel()->select(selection, command);
}

QRegion ReadingList::visualRegionForSelection(const QItemSelection& selection) const {
  // Only the rows in sight are ever drawn again.
  const int height = RowHeight();
  if (height <= 0 || count() == 0) return {};
  const int firstInSight = std::max(RowAt(0), 0);
  // When the rows end above the bottom of the viewport, RowAt gives -1 there and the last row is
  // used instead.
  const int lastInSight =
      RowAt(viewport()->height() - 1) < 0 ? count() - 1 : RowAt(viewport()->height() - 1);
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.model() != rows_) continue;
    const int top = std::max(range.top(), firstInSight);
    const int bottom = std::min(range.bottom(), lastInSight);
    if (top > bottom) continue;
    // The rows of a range are contiguous, so the union of its first and last rectangles covers
    // every row in between.
    region += visualRect(rows_->index(top)).united(visualRect(rows_->index(bottom)));
  }
  return region;
}

void ReadingList::initViewItemOption(QStyleOptionViewItem* option) const {
  QAbstractItemView::initViewItemOption(option);
  // With no icon size set, the style's list-view icon size is used.
  if (!iconSize().isValid()) {
    const int size = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
    option->decorationSize = QSize(size, size);
  }
  option->decorationPosition = QStyleOptionViewItem::Left;
  // A single column, so the style draws each row as a whole item.
  option->viewItemPosition = QStyleOptionViewItem::OnlyOne;
}

void ReadingList::updateGeometries() {
  const int rows = count();
  const bool scrolledBefore = verticalScrollBar()->maximum() > 0;
  if (geometry().isEmpty() || rows <= 0) {
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
  } else {
    const QSize row = RowSize();
    const int viewportWidth = viewport()->width();
    horizontalScrollBar()->setSingleStep(row.width());
    horizontalScrollBar()->setPageStep(viewportWidth);
    horizontalScrollBar()->setRange(0, ContentsWidth() - viewportWidth);
    // The vertical bar steps a row at a time; a page is the rows that fit
    // whole, or all of them when they all fit.
    const int height = RowHeight();
    const int viewportHeight = viewport()->height();
    int pageRows = rows + 1;
    // When all rows fit, pageRows is rows + 1, so the range below ends at -1, which QScrollBar
    // treats as 0..0 and no scrolling. For example, 30 rows of 20 pixels in a 200-pixel view give
    // pageRows 10 and a range of 0..20.
    if (rows * height > viewportHeight) pageRows = height > 0 ? viewportHeight / height : 0;
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(pageRows);
    verticalScrollBar()->setRange(0, rows - pageRows);
  }
  updateEditorGeometries();
  // A bar that comes or goes narrows or widens the rows at once, not after
  // the events already waiting.
  if (scrolledBefore != (verticalScrollBar()->maximum() > 0)) {
    // sendEvent delivers the layout request now, so the scroll area lays out its viewport before
    // this returns.
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layout);
  }
}

void ReadingList::paintEvent(QPaintEvent* event) {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  QStylePainter painter(viewport());
  const int height = RowHeight();
  if (count() == 0 || height <= 0) return;
  // A new row usually leaves two strips to draw, one of them far from the
  // other; the rows between them are as they were.
  QList<int> rows;
  for (const QRect& strip : event->region()) {
    const int first = std::max((strip.top() + verticalOffset()) / height, 0);
    const int last = std::min((strip.bottom() + verticalOffset()) / height, count() - 1);
    for (int row = first; row <= last; ++row) rows.append(row);
  }
  // Overlapping strips can name the same row more than once; sorting and removing duplicates
  // paints each row once.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

  const QModelIndex current = currentIndex();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  const QStyle::State state = option.state;
  const bool enabled = (state & QStyle::State_Enabled) != 0;
  const int widest = std::max(viewport()->width(), ContentsWidth());
  for (const int row : rows) {
    const QModelIndex index = rows_->index(row);
    option.rect = visualRect(index);
    option.rect.setWidth(std::min(widest, option.rect.width()));
    option.state = state;
    if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
    if (enabled) {
      const bool itemEnabled = (rows_->flags(index) & Qt::ItemIsEnabled) != 0;
      if (!itemEnabled) option.state &= ~QStyle::State_Enabled;
      option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (focus && current == index) {
      option.state |= QStyle::State_HasFocus;
      if (this->state() == EditingState) option.state |= QStyle::State_Editing;
    }
    // The hover state comes from hoverRow_, which viewportEvent keeps up to date, and not from the
    // pointer at paint time.
    option.state.setFlag(QStyle::State_MouseOver, row == hoverRow_);
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

bool ReadingList::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      // A pointer below the last row gives an invalid index and so a hover row of -1.
      SetHoverRow(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()).row());
      break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
      SetHoverRow(-1);
      break;
    default:
      break;
  }
  return QAbstractItemView::viewportEvent(event);
}

void ReadingList::SetHoverRow(int row) {
  if (row == hoverRow_) return;
  // Only a style that shows the row under the pointer needs the rows drawn.
  if (viewport()->testAttribute(Qt::WA_Hover)) {
    // An index of -1 has an empty rectangle, so that update repaints nothing.
    viewport()->update(visualRect(rows_->index(hoverRow_)));
    viewport()->update(visualRect(rows_->index(row)));
  }
  hoverRow_ = row;
}

void ReadingList::scrollContentsBy(int dx, int dy) {
  // The vertical bar counts rows; the horizontal one counts pixels.
  viewport()->scroll(isRightToLeft() ? -dx : dx, dy * RowHeight());
}

void ReadingList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The accessibility focus event is sent only when accessibility is active and the list has
  // focus.
  if (QAccessible::isActive() && current.isValid() && hasFocus()) {
    QAccessibleEvent focusEvent(this, QAccessible::Focus);
    focusEvent.setChild(current.row());
    QAccessible::updateAccessibility(&focusEvent);
  }
  QAbstractItemView::currentChanged(current, previous);
  // currentRowChanged carries -1 when no row is current.
  emit currentRowChanged(current.isValid() ? current.row() : -1);
}

void ReadingList::rowsInserted(const QModelIndex& parent, int start, int end) {
  const QSize before = rowSize_;
  // The row is measured before updateGeometries so that the scroll range is computed from the new
  // size.
  MeasureLastRow();  // the last row is a new one
  const QSize after = rowSize_;
  updateGeometries();
  const int viewportWidth = viewport()->width();
  // A change in height moves every row, and a change in width beyond the viewport widens every
  // row, so both repaint the whole view; otherwise only the new rows are drawn, and only if they
  // are in sight.
  if (before.isValid() && (before.height() != after.height() ||
                           (before.width() != after.width() &&
                            std::max(before.width(), after.width()) > viewportWidth))) {
    // Every row moved or changed its width.
    viewport()->update();
  } else {
    const QRect added = visualRect(rows_->index(start)).united(visualRect(rows_->index(end)));
    if (added.intersects(viewport()->rect())) viewport()->update(added);
  }
  QAbstractItemView::rowsInserted(parent, start, end);
}

void ReadingList::RowsChanged() {
  // The rows left after a removal have moved, so the row size is measured again and the hover row
  // is forgotten.
  rowSize_ = QSize();
  hoverRow_ = -1;
  updateGeometries();
  viewport()->update();
}

void ReadingList::verticalScrollbarValueChanged(int value) {
  // Finding what is under the pointer after a scroll asks the X server
  // where the pointer is and waits for the answer; that is only worth it
  // when the pointer is over the list.
  if (!viewport()->underMouse()) return;
  QAbstractItemView::verticalScrollbarValueChanged(value);
  // The hover row is found again from the pointer's global position, because scrolling put a
  // different row under it.
  SetHoverRow(indexAt(viewport()->mapFromGlobal(QCursor::pos())).row());
}
