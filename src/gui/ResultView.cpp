/*
 * Shows the result table with one full row selected at a time and passes the user's gestures on to
 * ResultListModel. The view works on the rows of shown_, while the model and this class's own
 * calls use the list's rows, so SourceRow translates on the way in and ViewIndex on the way out.
 * Selection travels both ways: a change here goes to NoteSelectionByUser, and a row chosen by the
 * model comes back through ApplyRequestedSelection.
 */
#include "gui/ResultView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/KeywordRow.h"
#include "gui/ResultListModel.h"
#include "gui/find/KeywordFindModel.h"

namespace kwq::gui {

ResultView::ResultView(ResultListModel& model, QWidget* parent)
    : QTableView(parent), model_(model), shown_(new KeywordFindModel(model, this)) {
  // Comes first because setModel() installs a new selection model, which the connection below must
  // attach to, and because the header has no sections to size before it.
  setModel(shown_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setContextMenuPolicy(Qt::CustomContextMenu);

  // Black on white, and no highlighted row while the list does not have the focus.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  setPalette(colours);

  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < kColumnCount; ++column) {
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->resizeSection(column, kColumnWidths[column]);
  }
  connect(header, &QHeaderView::sectionClicked, this, &ResultView::columnClicked);

  // The position arrives in viewport coordinates, so mapping it through the view itself would be
  // off by the frame and header.
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { emit rightClicked(viewport()->mapToGlobal(pos)); });
  // A selection made by ApplyRequestedSelection also ends up here; NoteSelectionByUser only stores
  // the row and emits nothing, so the exchange stops there.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList selected = selectionModel()->selectedRows();
    model_.NoteSelectionByUser(selected.isEmpty() ? -1 : shown_->SourceRow(selected.constFirst()));
  });
  connect(&model_, &ResultListModel::selectionRequested, this,
          &ResultView::ApplyRequestedSelection);
  connect(&model_, &ResultListModel::scrollRequested, this,
          [this](int row) { scrollTo(shown_->ViewIndex(row)); });
}

QRect ResultView::CheckBoxRect(int row) const {
  const QModelIndex index = shown_->ViewIndex(row, kColNumber);
  if (!index.isValid()) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.index = index;
  // The style leaves room for a box only when the option claims a check indicator.
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = index.data().toString();
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void ResultView::mousePressEvent(QMouseEvent* event) {
  // A right click on a box does not toggle it, but the seller clicked it all the same.
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = shown_->SourceRow(index);
    if (index.isValid() && CheckBoxRect(row).contains(event->position().toPoint())) {
      model_.ReportCheckClicked(row);
    }
  }
  // The base class still gets the press, so the row is selected as usual after the report.
  QTableView::mousePressEvent(event);
}

void ResultView::keyPressEvent(QKeyEvent* event) {
  // The space bar toggles the focused row's box from any column of the row.
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) &&
      event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
    // The key stops here: the base class could otherwise toggle the same box again when the focus
    // is in the check column.
    model_.ToggleCheckByUser(shown_->SourceRow(currentIndex()));
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void ResultView::ApplyRequestedSelection(int row, bool scroll) {
  const QModelIndex index = shown_->ViewIndex(row);
  // Row -1 and a row the view does not show both end here. Clearing the current index as well
  // leaves the space bar no row to toggle.
  if (!index.isValid()) {
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
    return;
  }
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (scroll) scrollTo(index);
}

}  // namespace kwq::gui
