/*
 * Shows the roots of the keyword list in a sortable table and lets the selected ones be added to
 * the deletion words or used to check list rows. A refresh snapshots the list on the UI thread and
 * starts a run on the thread pool; when the watcher reports it finished, the result is moved into
 * the model. One run goes at a time, and a refresh asked for meanwhile is remembered and started
 * afterwards. The model leaves its rows in place and sorts only a vector of indexes, so display,
 * selection and the buttons all reach a root through that order.
 */
#include "gui/analysis/RootTableWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

#include "gui/GuiText.h"
#include "gui/ResultListModel.h"
#include "gui/analysis/AnalysisWidgets.h"
#include "gui/banned/BannedWordsStore.h"
#include "history/KeywordTrend.h"

namespace kwq::gui {
namespace {

constexpr int kFittedRows = 300;

}  // namespace

// The order handed in fits the sort in force when the run started. If a header was clicked during
// the run, or the order's length differs from the number of roots, it is dropped and the order is
// built again for the model's present sort, which stays as the user left it.
void RootTableModel::SetRoots(RootRows rows, std::vector<std::size_t> order, int column,
                              bool descending) {
  // A reset rather than a layout change: the new roots have no tie to the old rows, so the view's
  // selection is dropped with them.
  beginResetModel();
  rows_ = std::move(rows);
  order_ = std::move(order);
  if (order_.size() != rows_.roots.size() || column != sortColumn_ || descending != descending_) {
    order_ = RootOrder(rows_, sortColumn_, descending_);
  }
  endResetModel();
}

void RootTableModel::sort(int column, Qt::SortOrder order) {
  const bool descending = order == Qt::DescendingOrder;
  if (column == sortColumn_ && descending == descending_) return;  // sorted so already
  sortColumn_ = column;
  descending_ = descending;
  // Must come before order_ changes: the view and its selection save their places as persistent
  // indexes on this signal, and the list read below has to include them.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<std::size_t> before = order_;
  SortRootOrder(order_, rows_, column, descending);
  // The selection follows its roots: where each root shown at a row went.
  std::vector<int> rowOf(order_.size());
  // The inverse of order_: it is indexed by a root's place in rows_ and gives its row now. This
  // needs order_ to hold each index below its size once.
  for (std::size_t at = 0; at < order_.size(); ++at) rowOf[order_[at]] = static_cast<int>(at);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& index : from) {
    // Old row to root to new row. With before {2, 0, 1} and order_ {1, 2, 0}, an index at row 0
    // held root 2, and rowOf[2] sends it to row 1. Invalid indexes keep their place in the list
    // because the two lists are paired by position.
    to << (index.isValid()
               ? createIndex(rowOf[before[static_cast<std::size_t>(index.row())]], index.column())
               : QModelIndex());
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int RootTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so a valid parent, which is a cell, has no children.
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int RootTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant RootTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // Roots and categories run parallel in rows_, so both are read with this index and not with the
  // shown row.
  const std::size_t shown = order_[static_cast<std::size_t>(index.row())];
  const RootStats& root = rows_.roots[shown];
  if (role == Qt::TextAlignmentRole && index.column() != kRoot && index.column() != kBanned) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kRoot:
      return ToQString(root.root);
    case kKeywords:
      return root.keywordCount;
    case kPopularity:
      return QString::number(root.popularity, 'f', 0);
    case kShare:
      // The share is a fraction and is scaled here, 0.1234 giving 12.34%; the conversion below is
      // printed as it comes, 3.5 giving 3.50%.
      return FormatNumber(root.share * 100, 2, "%");
    case kConversion:
      return FormatNumber(root.conversion, 2, "%");
    case kClickPrice:
      return FormatNumber(root.medianClickPrice, 2);
    case kPopularityChange:
      return root.popularityChange ? QString::fromStdString(FormatChange(*root.popularityChange))
                                   : QString();
    case kBanned:
      return ToQString(rows_.categories[shown]);
  }
  return {};
}

QVariant RootTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Titles stand in the order of the columns; a column added to the enum needs its title at the
  // same position.
  static const char* const kTitles[kColumns] = {"词根",     "关键词数",   "搜索人气合计",
                                                "人气占比", "支付转化率", "直通车参考价中位数",
                                                "人气变化", "违禁"};
  return QString::fromUtf8(kTitles[section]);
}

RootTableWindow::RootTableWindow(ResultListModel& list, QPlainTextEdit& deletionWords,
                                 std::shared_ptr<LazyDictionary> dictionary,
                                 BannedWordsStore& bannedWords, QWidget* parent,
                                 std::function<RootHistory()> history)
    : QWidget(parent, Qt::Tool),
      list_(list),
      deletionWords_(deletionWords),
      dictionary_(std::move(dictionary)),
      history_(std::move(history)),
      bannedWords_(bannedWords),
      model_(new RootTableModel(this)) {
  Named(this, "词根分析窗口");
  setWindowTitle(QStringLiteral("词根分析"));
  resize(640, 520);

  table_ = Named(new QTableView(this), "词根表");
  table_->setModel(model_);
  table_->setSortingEnabled(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Columns fit the rows in view and the next few hundred (Qt's default reads a thousand, a
  // noticeable moment each time the table fills); the widest figures stand near the top.
  table_->horizontalHeader()->setResizeContentsPrecision(kFittedRows);
  // Sorting the still empty model costs nothing but sets its column and direction, which the first
  // Refresh passes on, so that the first result arrives sorted by popularity.
  table_->sortByColumn(RootTableModel::kPopularity, Qt::DescendingOrder);

  status_ = Named(new QLabel(this), "词根分析状态");
  status_->setWordWrap(true);
  refresh_ = Named(new QPushButton(QStringLiteral("刷新"), this), "刷新词根表");
  auto* addWords = Named(new QPushButton(QStringLiteral("加入删除词表"), this), "加入删除词表");
  auto* checkRows = Named(new QPushButton(QStringLiteral("勾选包含的行"), this), "勾选包含的行");
  connect(refresh_, &QPushButton::clicked, this, &RootTableWindow::Refresh);
  // The seller's banned words changed: the 违禁 column follows.
  connect(&bannedWords_, &BannedWordsStore::changed, this, [this] {
    // A hidden window starts no run for this.
    if (isVisible()) Refresh();
  });
  connect(addWords, &QPushButton::clicked, this, &RootTableWindow::AddToDeletionWords);
  connect(checkRows, &QPushButton::clicked, this, &RootTableWindow::CheckContainingRows);
  connect(&watcher_, &QFutureWatcher<ListAnalysis>::finished, this, &RootTableWindow::ShowResult);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(refresh_);
  buttons->addWidget(addWords);
  buttons->addWidget(checkRows);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(table_);
  layout->addWidget(status_);
}

RootTableWindow::~RootTableWindow() {
  // The run owns copies of everything it reads; only its result is dropped.
  watcher_.disconnect(this);
}

void RootTableWindow::Refresh() {
  // However many refreshes are asked for during a run, they end in one more run, which reads the
  // list as it is by then.
  if (watcher_.isRunning()) {
    refreshAgain_ = true;  // the list changed since this run read it
    return;
  }
  status_->setText(QStringLiteral("正在分析词根……"));
  pending_ = true;
  AnalysisRequest request;
  request.list = ReadListSnapshot(list_.Table());
  request.dictionary = dictionary_;
  request.kind = AnalysisKind::kRootTable;
  request.banned = bannedWords_.Matcher();
  // Both sources are optional; without them the request keeps its empty seeds and a history with
  // no store.
  if (seeds_) request.seeds = seeds_();
  if (history_) request.history = history_();
  request.rootSort = {model_->SortColumn(), model_->SortDescending()};
  watcher_.setFuture(StartAnalysis(std::move(request)));
}

void RootTableWindow::ShowResult() {
  // The finished result is out of date and is left untaken. pending_ stays true and refreshed is
  // not emitted, so a waiting caller hears only of the last run.
  if (refreshAgain_) {
    refreshAgain_ = false;
    Refresh();
    return;
  }
  pending_ = false;
  // Taken, not copied: the rows come sorted and are only handed to the model.
  ListAnalysis result = watcher_.future().takeResult();
  // Counted first, since the next statement moves the rows away.
  const int roots = static_cast<int>(result.rootRows.roots.size());
  model_->SetRoots(std::move(result.rootRows), std::move(result.rootOrder), result.rootSort.column,
                   result.rootSort.descending);
  QString status = QStringLiteral("%1 个关键词，%2 个词根").arg(result.keywordCount).arg(roots);
  if (!result.dictionaryProblem.empty()) {
    status += QStringLiteral("。") + QString::fromStdString(result.dictionaryProblem);
  }
  status_->setText(status);
  emit refreshed();
}

std::vector<Text> RootTableWindow::SelectedRoots() const {
  std::vector<Text> roots;
  // Top to bottom as the table shows them.
  std::set<int> rows;
  // The selection comes in no promised order, so the set sorts the row numbers. No proxy model
  // stands between, so a view row is a model row.
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    rows.insert(index.row());
  roots.reserve(rows.size());
  for (int row : rows) {
    roots.push_back(model_->Root(row).root);
  }
  return roots;
}

void RootTableWindow::AddToDeletionWords() {
  const std::vector<Text> roots = SelectedRoots();
  if (roots.empty()) return;
  QString current = deletionWords_.toPlainText();
  // The edit separates lines with a bare newline, while AddDeletionWords is given and returns text
  // with CR LF; the replacement after the call turns it back.
  current.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  QString updated = ToQString(AddDeletionWords(ToText(current), roots));
  updated.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  deletionWords_.setPlainText(updated);
}

void RootTableWindow::CheckContainingRows() {
  const std::vector<Text> roots = SelectedRoots();
  if (roots.empty()) return;
  // The list as it is now: rows may have come or gone since the table was computed.
  const std::vector<int> rows = KeywordsContainingAny(list_.Table().ReadColumn(kColKeyword), roots);
  if (rows.empty()) return;
  std::vector<int> states = list_.Table().ReadCheckStates();
  // SetCheckStates gets a state for each row, so rows already checked stay checked and any value
  // other than 1 becomes 0. States {1, 2, 0} with row 2 matched become {1, 0, 1}.
  for (int& state : states) state = state == 1 ? 1 : 0;
  for (int row : rows) states[row] = 1;
  list_.Table().SetCheckStates(states);
}

}  // namespace kwq::gui
