#include "files/mixture_table_window.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "base/palette.h"

namespace {

// Wide enough for "20.00" and "250" in the window's font, with a margin.
constexpr int kCellPaddingPixels = 12;
// The window's largest first size: it must fit a 1024 x 768 screen with its
// frame and a panel; a bigger table scrolls inside it.
constexpr int kMostWidthPixels = 960;
constexpr int kMostHeightPixels = 660;

}  // namespace

// The table as the view sees it: text, colour and tooltip of each cell come
// from the window's table when drawn, so the model holds nothing of its own
// but how many rows and columns the view knows of.
class MixtureTableModel : public QAbstractTableModel {
 public:
  MixtureTableModel(const MixtureTable& table, const FuelType& fuel, QObject* parent)
      : QAbstractTableModel(parent), table_(table), fuel_(fuel) {
    rows_ = table_.RowCount();
    columns_ = table_.ColumnCount();
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : rows_;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : columns_;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const MixtureCell& cell = table_.Cell(index.row(), index.column());
    switch (role) {
      case Qt::DisplayRole:
        return MixtureCellText(cell, fuel_);
      case Qt::ToolTipRole:
        return cell.IsEmpty() ? QVariant() : QVariant(MixtureCellToolTip(cell, fuel_));
      case Qt::BackgroundRole:
        return cell.IsEmpty() ? QVariant()
                              : QVariant(PaletteColor(MixtureCellColorNumber(cell, fuel_)));
      case Qt::ForegroundRole:
        // The gauge's colours are bright; black reads on each of them.
        return cell.IsEmpty() ? QVariant() : QVariant(QColor(Qt::black));
      case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? table_.ColumnValue(section) : table_.RowRpm(section);
  }

  // Everything may have changed: another table, axis or readout.
  void Reset() {
    beginResetModel();
    rows_ = table_.RowCount();
    columns_ = table_.ColumnCount();
    endResetModel();
  }

  // One reading went into `place`; rows or columns it opened come first.
  void CellChanged(const MixturePlace& place) {
    if (table_.RowCount() > rows_) {
      beginInsertRows({}, rows_, table_.RowCount() - 1);
      rows_ = table_.RowCount();
      endInsertRows();
    }
    if (table_.ColumnCount() > columns_) {
      beginInsertColumns({}, columns_, table_.ColumnCount() - 1);
      columns_ = table_.ColumnCount();
      endInsertColumns();
    }
    const QModelIndex cell = index(place.row, place.column);
    emit dataChanged(cell, cell);
  }

 private:
  const MixtureTable& table_;
  const FuelType& fuel_;
  int rows_ = 0;
  int columns_ = 0;
};

MixtureTableWindow::MixtureTableWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("frmMixtureTable"));
  setWindowTitle(QStringLiteral("Mixture Table"));

  auto* axisRow = new QHBoxLayout;
  axisRow->addWidget(new QLabel(QStringLiteral("Columns by:"), this));
  axisGroup_ = new QButtonGroup(this);
  for (MixtureAxis axis : kMixtureAxes) {
    const int id = static_cast<int>(axis);
    AxisButton[id] = new QRadioButton(MixtureAxisName(axis), this);
    axisGroup_->addButton(AxisButton[id], id);
    axisRow->addWidget(AxisButton[id]);
  }
  axisRow->addStretch();
  ExportButton = new QPushButton(QStringLiteral("Export…"), this);
  ExportButton->setObjectName(QStringLiteral("cmdExport"));
  axisRow->addWidget(ExportButton);

  Rules = new QLabel(this);
  Rules->setObjectName(QStringLiteral("lblRules"));

  model_ = new MixtureTableModel(table_, fuel_, this);
  Cells = new QTableView(this);
  Cells->setObjectName(QStringLiteral("grdCells"));
  Cells->setModel(model_);
  Cells->setSelectionMode(QAbstractItemView::SingleSelection);
  Cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Cells->setCornerButtonEnabled(false);
  const int cellWidth =
      Cells->fontMetrics().horizontalAdvance(QStringLiteral("20.00")) + kCellPaddingPixels;
  Cells->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Cells->horizontalHeader()->setDefaultSectionSize(cellWidth);
  Cells->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows as tight as the text allows, so the rows up to 7000 rpm fit unscrolled.
  Cells->verticalHeader()->setDefaultSectionSize(Cells->fontMetrics().height() +
                                                 kCellPaddingPixels / 2);
  Cells->verticalHeader()->setMinimumWidth(
      Cells->fontMetrics().horizontalAdvance(QStringLiteral("25000")) + kCellPaddingPixels);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(axisRow);
  layout->addWidget(Rules);
  layout->addWidget(Cells, 1);

  connect(axisGroup_, &QButtonGroup::idClicked, this,
          [this](int id) { SetAxis(static_cast<MixtureAxis>(id)); });
  connect(ExportButton, &QPushButton::clicked, this, &MixtureTableWindow::ExportRequested);
  connect(Cells, &QTableView::clicked, this,
          [this](const QModelIndex& index) { emit CellClicked(index.row(), index.column()); });

  AxisButton[static_cast<int>(table_.Axis())]->setChecked(true);
  ShowRules();

  // The ten load columns and the fifteen rows up to 7000 rpm, whole, when
  // they fit; more rows or the pressure's columns scroll.
  const QSize table(Cells->verticalHeader()->minimumWidth() + model_->columnCount() * cellWidth +
                        Cells->verticalScrollBar()->sizeHint().width() + 2 * Cells->frameWidth(),
                    Cells->horizontalHeader()->sizeHint().height() +
                        model_->rowCount() * Cells->verticalHeader()->defaultSectionSize() +
                        2 * Cells->frameWidth());
  // The layout asks the view's own small hint; the rest of the window is as the layout has it.
  const QSize whole = layout->sizeHint();
  const QMargins margins = layout->contentsMargins();
  resize(std::min(kMostWidthPixels,
                  std::max(whole.width(), table.width() + margins.left() + margins.right())),
         std::min(kMostHeightPixels, whole.height() - Cells->sizeHint().height() + table.height()));
}

MixtureTableWindow::~MixtureTableWindow() = default;

void MixtureTableWindow::SetTable(MixtureTable table) {
  table_ = std::move(table);
  AxisButton[static_cast<int>(table_.Axis())]->setChecked(true);
  ShowRules();
  model_->Reset();
}

void MixtureTableWindow::AddReading(qsizetype index, double reading, const EngineValues& engine) {
  if (const std::optional<MixturePlace> place = table_.Add(index, reading, engine))
    model_->CellChanged(*place);
}

void MixtureTableWindow::Clear() {
  table_.Clear();
  model_->Reset();
}

void MixtureTableWindow::SetFuel(FuelType fuel) {
  fuel_ = KnownFuel(fuel);
  ShowRules();
  model_->Reset();
}

void MixtureTableWindow::SetAxis(MixtureAxis axis) {
  AxisButton[static_cast<int>(axis)]->setChecked(true);
  if (axis == table_.Axis()) return;
  table_.SetAxis(axis);
  ShowRules();
  model_->Reset();
  emit AxisChanged(axis);
}

void MixtureTableWindow::ShowRules() {
  Rules->setText(MixtureRowRule() + u'\n' + MixtureColumnRule(table_.Axis()) + u'\n' +
                 MixtureCellRule(fuel_));
}
