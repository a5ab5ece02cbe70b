/*
 * Shows how the recorded popularity of the list's keywords has moved: a sortable table with a
 * small line in each row, and a chart of the selected row's history. Refresh copies keywords and
 * checks on the UI thread; a thread-pool run then reads the history, builds the rows and sorts
 * them, and ShowRows hands them to the model and redraws the chart. Refresh also fixes the period
 * and device that the status and chart use later. Clearing runs on the pool too, and a refresh
 * asked for during either run is put off. Checking rising words and exporting use the model's
 * rows, without reading the history again.
 */
#include "gui/history/TrendWindow.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>

#include "fileformats/Export.h"
#include "fileformats/TableFile.h"
#include "gui/ControlNames.h"
#include "gui/Dialogs.h"
#include "gui/GuiText.h"
#include "gui/MainWindow.h"
#include "gui/ResultListModel.h"
#include "gui/analysis/AnalysisWidgets.h"

namespace kwq::gui {
namespace {

// The start of a history day in local time, as the date axis shows its labels.
QDateTime StartOfDay(int day) {
  // A day number names a date, not a moment: startOfDay() finds its first instant in local time,
  // even where a clock change skips midnight.
  const CalendarDate date = DateOfDay(day);
  return QDate(date.year, date.month, date.day).startOfDay();
}

// The small line of a row's popularity over its record dates, scaled to the cell.
class SparklineDelegate : public QStyledItemDelegate {
 public:
  SparklineDelegate(TrendModel* model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The base class draws background and selection first; data() gives this column no text, so
    // the line has the cell to itself.
    QStyledItemDelegate::paint(painter, option, index);
    // index.row() is used directly as the model's row number, so the view must show the TrendModel
    // itself, with no proxy between.
    const TrendRow& row = model_->Row(index.row());
    const std::vector<double>& values = row.series.popularity;
    double low = 0;
    double high = 0;
    bool any = false;
    for (double v : values) {
      // Missing values stay out of the range, and the first real value sets both ends, so the
      // starting 0 is not taken for a low.
      if (IsMissing(v)) continue;
      low = any ? std::min(low, v) : v;
      high = any ? std::max(high, v) : v;
      any = true;
    }
    // A single value would make the division by size() - 1 below a division by zero.
    if (!any || values.size() < 2) return;
    const QRectF area = QRectF(option.rect).adjusted(3, 3, -3, -3);
    // Equal values would give a span of 0; with 1 the line lies flat on the bottom edge.
    const double span = high > low ? high - low : 1;
    QPolygonF line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (IsMissing(values[i])) continue;
      // x follows the place in the series, not the date, and a missing value keeps its place: 100,
      // missing, 300 gives a line from bottom left to top right with no point in the middle.
      const double x = area.left() + area.width() * static_cast<double>(i) /
                                         static_cast<double>(values.size() - 1);
      const double y = area.bottom() - area.height() * (values[i] - low) / span;
      line << QPointF(x, y);
    }
    // The view paints its other cells with the same painter, so the pen and the hint must be put
    // back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option.state & QStyle::State_Selected
                             ? option.palette.highlightedText().color()
                             : QColor(0x20, 0x6f, 0xc0),
                         1.5));
    painter->drawPolyline(line);
    painter->restore();
  }

 private:
  TrendModel* model_;
};

// `rows` put in `order`.
std::vector<TrendRow> InOrder(std::vector<TrendRow> rows, const std::vector<std::size_t>& order) {
  // Row order[k] lands at k. Rows are moved out, so `order` must name each index exactly once: a
  // repeated one would give an emptied row, and one left out would be lost.
  std::vector<TrendRow> sorted;
  sorted.reserve(rows.size());
  for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
  return sorted;
}

}  // namespace

// Maps a view column to the text column it sorts by. The line has no text and sorts by the change;
// kNew has a number of its own among the texts.
int TrendModel::SortColumn(int column) {
  if (column == kLine) return kTrendChange;
  if (column == kNew) return kTrendNew;
  return column;
}

void TrendModel::sort(int column, Qt::SortOrder order) {
  // Qt passes -1 for "no sort column"; the rows then keep their order.
  if (column < 0 || column >= kColumns) return;
  // Must come before persistentIndexList() is read: on this signal the selection model turns the
  // selection into persistent indexes.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<std::size_t> sorted =
      TrendOrder(rows_, SortColumn(column), order == Qt::DescendingOrder);
  // The selection follows its rows.
  std::vector<int> moved(sorted.size());
  // Turns "which old row is at this place" into "where did this old row go": sorted {2, 0, 1}
  // gives moved {1, 2, 0}, so an index on row 0 goes to row 1.
  for (std::size_t at = 0; at < sorted.size(); ++at) moved[sorted[at]] = static_cast<int>(at);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& index : from) {
    // `to` must match `from` entry for entry, so an invalid index still adds one.
    to << (index.isValid()
               ? createIndex(moved[static_cast<std::size_t>(index.row())], index.column())
               : QModelIndex());
  }
  rows_ = InOrder(std::move(rows_), sorted);
  // Has to precede layoutChanged, on which the selection is rebuilt from the persistent indexes.
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Takes the rows as already sorted. The reset drops the selection without a selectionChanged
// signal, so the caller has to redraw the chart itself.
void TrendModel::SetRows(std::vector<TrendRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TrendModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TrendModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant TrendModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TrendRow& row = rows_[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (role == Qt::TextAlignmentRole && column != kKeyword && column != kNew) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole || column == kLine) return {};
  // The export uses the same function, so the file and the table show the same texts.
  const std::array<Text, kTrendTextColumns> texts = TrendTexts(row);
  return ToQString(texts[static_cast<std::size_t>(column == kNew ? kTrendNew : column)]);
}

QVariant TrendModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The line column exists only in the view, so its title is not among the text titles.
  if (section == kLine) return QStringLiteral("走势");
  const int text = section == kNew ? kTrendNew : section;
  return QString::fromUtf8(kTrendTitlesUtf8[static_cast<std::size_t>(text)]);
}

TrendWindow::TrendWindow(ResultListModel& list, MainWindow& main,
                         std::shared_ptr<HistoryStore> history, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      list_(list),
      main_(main),
      history_(std::move(history)),
      dialogs_(dialogs),
      model_(new TrendModel(this)) {
  Named(this, "关键词趋势窗口");
  setWindowTitle(QStringLiteral("关键词趋势"));
  resize(860, 640);

  table_ = Named(new QTableView(this), "趋势表");
  table_->setModel(model_);
  table_->setSortingEnabled(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setItemDelegateForColumn(TrendModel::kLine, new SparklineDelegate(model_, table_));
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(22);
  // Fixed widths: measuring 100,000 rows' contents would hold the window.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  const int widths[TrendModel::kColumns] = {200, 90, 70, 80, 80, 80, 110, 50};
  for (int column = 0; column < TrendModel::kColumns; ++column) {
    table_->setColumnWidth(column, widths[column]);
  }
  // Sets the header's sort mark, which Refresh reads to order the first rows; the model is still
  // empty here.
  table_->sortByColumn(TrendModel::kChange, Qt::DescendingOrder);

  chart_ = new QChart;
  chart_->setTitle(QStringLiteral("选中关键词的历史"));
  auto* chartView = Named(new QChartView(chart_, this), "趋势图");
  chartView->setRenderHint(QPainter::Antialiasing);
  chartView->setMinimumHeight(280);

  status_ = Named(new QLabel(this), "关键词趋势状态");
  status_->setWordWrap(true);
  auto* refresh = Named(new QPushButton(QStringLiteral("刷新"), this), "刷新趋势");
  auto* checkRising = Named(new QPushButton(QStringLiteral("勾选上升的词"), this), "勾选上升的词");
  rise_ =
      Named(new QLineEdit(QStringLiteral("20"), this), "上升幅度", QStringLiteral("上升幅度 %"));
  // Negative thresholds are allowed: -5 also checks words that fell by up to 5%. A half-typed "-"
  // can still stand in the box, so CheckRisingRows tests the number again.
  rise_->setValidator(new QDoubleValidator(-100, 1e9, 2, rise_));
  rise_->setMaximumWidth(60);
  auto* percent = new QLabel(QStringLiteral("%"), this);
  auto* exportTrend = Named(new QPushButton(QStringLiteral("导出趋势"), this), "导出趋势");
  auto* clear = Named(new QPushButton(QStringLiteral("清除历史…"), this), "清除历史");
  connect(refresh, &QPushButton::clicked, this, &TrendWindow::Refresh);
  connect(checkRising, &QPushButton::clicked, this, &TrendWindow::CheckRisingRows);
  connect(exportTrend, &QPushButton::clicked, this, &TrendWindow::ExportTrend);
  connect(clear, &QPushButton::clicked, this, &TrendWindow::ClearHistory);
  // setModel() gives the table a new selection model, so this connection is lost if the model is
  // set again later.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TrendWindow::ShowChart);
  connect(&watcher_, &QFutureWatcher<std::vector<TrendRow>>::finished, this,
          &TrendWindow::ShowRows);
  connect(&clearing_, &QFutureWatcher<bool>::finished, this, [this] {
    pending_ = false;
    status_->setText(clearing_.result() ? QStringLiteral("历史记录已清除")
                                        : QStringLiteral("历史记录清除失败"));
    // Read again whether or not the clear succeeded, since the rows shown date from before it.
    Refresh();
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(refresh);
  buttons->addWidget(checkRising);
  buttons->addWidget(rise_);
  buttons->addWidget(percent);
  buttons->addWidget(exportTrend);
  buttons->addStretch();
  buttons->addWidget(clear);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(table_);
  split->addWidget(chartView);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(split);
  layout->addWidget(status_);
}

// The watchers do not wait for their runs, which may go on after the window is gone. Once
// disconnected, neither ShowRows nor the clearing handler can be called on a window being
// destroyed.
TrendWindow::~TrendWindow() {
  // The runs hold the store and copies of what they read; only their results are dropped.
  watcher_.disconnect(this);
  clearing_.disconnect(this);
}

void TrendWindow::Refresh() {
  // Requests made during a run collapse into one: however many come, ShowRows finds refreshAgain_
  // set and starts a single new run. After a clear, its finish handler calls Refresh itself.
  if (watcher_.isRunning() || clearing_.isRunning()) {
    refreshAgain_ = true;
    return;
  }
  const auto* periodBox = qobject_cast<QComboBox*>(main_.Control(control::kPeriod));
  const auto* deviceBox = qobject_cast<QComboBox*>(main_.Control(control::kDevice));
  // currentIndex() is -1 when nothing is chosen; ShowRows uses both numbers as array indexes, so
  // they are held at 0 or above.
  period_ = std::max(0, periodBox ? periodBox->currentIndex() : 0);
  device_ = std::max(0, deviceBox ? deviceBox->currentIndex() : 0);
  // Read at one moment; the keywords are picked and trimmed on the thread pool.
  std::vector<Text> all = list_.Table().ReadColumn(kColKeyword);
  std::vector<int> checks = list_.Table().ReadCheckStates();
  status_->setText(QStringLiteral("正在读取历史记录……"));
  pending_ = true;
  // Kept so that ShowRows can tell whether the header was clicked during the run.
  sortedBy_ = table_->horizontalHeader()->sortIndicatorSection();
  sortOrder_ = table_->horizontalHeader()->sortIndicatorOrder();
  // The run captures values and its own share of the store, not `this`, so it can outlive the
  // window.
  watcher_.setFuture(QtConcurrent::run(
      [history = history_, all = std::move(all), checks = std::move(checks), period = period_,
       device = device_, column = TrendModel::SortColumn(sortedBy_),
       descending = sortOrder_ == Qt::DescendingOrder] {
        const std::vector<Text> keywords = TrendKeywords(all, checks);
        // Without a store each keyword gets an empty series, so both lists given to BuildTrendRows
        // have the same length and the words are still listed.
        std::vector<PopularitySeries> series = history
                                                   ? history->Popularity(keywords, period, device)
                                                   : std::vector<PopularitySeries>(keywords.size());
        std::vector<TrendRow> rows = BuildTrendRows(keywords, std::move(series));
        const std::vector<std::size_t> order = TrendOrder(rows, column, descending);
        return InOrder(std::move(rows), order);
      }));
}

void TrendWindow::ShowRows() {
  // A newer request makes this result out of date: it is dropped untaken, and pending_ stays true
  // for the next run.
  if (refreshAgain_) {
    refreshAgain_ = false;
    Refresh();
    return;
  }
  // Taken, not copied: a copy of 100,000 rows costs the window a noticeable moment.
  std::vector<TrendRow> rows = watcher_.future().takeResult();
  int recorded = 0;
  int rising = 0;
  for (const TrendRow& row : rows) {
    if (row.recordCount > 0) ++recorded;
    if (row.change && *row.change > 0) ++rising;
  }
  // Counted before the move below empties `rows`.
  const int count = static_cast<int>(rows.size());
  model_->SetRows(std::move(rows));
  // Sorted by another column while the rows were built.
  const QHeaderView* header = table_->horizontalHeader();
  if (header->sortIndicatorSection() != sortedBy_ || header->sortIndicatorOrder() != sortOrder_) {
    model_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
  }
  QString status = QStringLiteral("%1 个关键词，%2 个有历史记录，%3 个上升（%4，%5）")
                       .arg(count)
                       .arg(recorded)
                       .arg(rising)
                       .arg(QString::fromUtf8(kPeriodTextsUtf8[static_cast<std::size_t>(period_)]))
                       .arg(QString::fromUtf8(kDeviceTextsUtf8[static_cast<std::size_t>(device_)]));
  if (!history_) status += QStringLiteral("。历史记录由另一个程序窗口保存");
  status_->setText(status);
  pending_ = false;
  // The model reset cleared the selection silently, so the old row's chart has to be removed here.
  ShowChart();
  emit refreshed();
}

void TrendWindow::ShowChart() {
  chart_->removeAllSeries();
  // removeAllSeries() deletes the series, but removeAxis() hands the axis back to the caller, so
  // it must be deleted here.
  for (QAbstractAxis* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  if (selected.isEmpty() || !history_) return;
  const TrendRow& row = model_->Row(selected.front().row());
  // Uses the period and device of the last Refresh, not what the boxes in the main window show
  // now.
  const std::vector<HistoryPoint> points = history_->Points(row.keyword, period_, device_);
  auto* popularity = new QLineSeries;
  popularity->setName(QStringLiteral("搜索人气"));
  auto* conversion = new QLineSeries;
  conversion->setName(QStringLiteral("支付转化率"));
  for (const HistoryPoint& point : points) {
    // QDateTimeAxis places points by milliseconds since the epoch.
    const auto when = static_cast<qreal>(StartOfDay(point.day).toMSecsSinceEpoch());
    if (!IsMissing(point.metrics[kMetricPopularity])) {
      popularity->append(when, point.metrics[kMetricPopularity]);
    }
    // Each metric is tested by itself: a day that has only one of them adds a point to that line
    // alone.
    if (!IsMissing(point.metrics[kMetricConversion])) {
      conversion->append(when, point.metrics[kMetricConversion]);
    }
  }
  chart_->setTitle(ToQString(row.keyword));
  chart_->addSeries(popularity);
  chart_->addSeries(conversion);
  auto* dates = new QDateTimeAxis;
  dates->setFormat(QStringLiteral("MM-dd"));
  // One point gives 2 ticks, the fewest an axis can have; 5 points give 5, and 30 give 8, so the
  // labels do not crowd.
  dates->setTickCount(std::clamp(static_cast<int>(points.size()), 2, 8));
  dates->setTitleText(QStringLiteral("日期"));
  if (!points.empty()) {
    // One date alone still gets a day either side.
    const int pad = points.front().day == points.back().day ? 1 : 0;
    // A single point on day 100 gives the range 99 to 101. The first and last points serve as the
    // ends, so this relies on the points coming in date order.
    dates->setRange(StartOfDay(points.front().day - pad), StartOfDay(points.back().day + pad));
  }
  auto* left = new QValueAxis;
  left->setTitleText(QStringLiteral("搜索人气"));
  left->setLabelFormat(QStringLiteral("%.0f"));
  auto* right = new QValueAxis;
  right->setTitleText(QStringLiteral("支付转化率 (%)"));
  right->setLabelFormat(QStringLiteral("%.2f"));
  chart_->addAxis(dates, Qt::AlignBottom);
  chart_->addAxis(left, Qt::AlignLeft);
  chart_->addAxis(right, Qt::AlignRight);
  // A series can be attached to an axis only when both are already in the chart, so these calls
  // follow addSeries() and addAxis().
  popularity->attachAxis(dates);
  popularity->attachAxis(left);
  conversion->attachAxis(dates);
  conversion->attachAxis(right);
  // Rounds the range the axis took from its series, so it must come after the series is attached.
  left->applyNiceNumbers();
  right->applyNiceNumbers();
}

// Checks the list's rows whose keyword has risen by the threshold or more. Rows are matched by
// keyword, not by number, because the list may have changed or been sorted since the last Refresh.
void TrendWindow::CheckRisingRows() {
  bool ok = false;
  const double threshold = rise_->text().toDouble(&ok);
  if (!ok) return;
  std::unordered_set<Text> rising;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const TrendRow& trend = model_->Row(row);
    // Compared as the table shows it: "+20.0%" counts for a threshold of 20.
    if (trend.change && std::round(*trend.change * 10) / 10 >= threshold) {
      // A change of 19.96 rounds to 20.0 and gets here for a threshold of 20; 19.94 rounds to 19.9
      // and does not.
      rising.insert(trend.keyword);
    }
  }
  if (rising.empty()) return;
  // The list as it is now, like the list's other check commands; other checks stay.
  const std::vector<Text> keywords = list_.Table().ReadColumn(kColKeyword);
  std::vector<int> states = list_.Table().ReadCheckStates();
  // Gives each keyword a state, 0 where none was read, so the loop can index both lists by row.
  states.resize(keywords.size());
  bool changed = false;
  for (int row = 0; row < static_cast<int>(keywords.size()); ++row) {
    states[row] = states[row] == 1 ? 1 : 0;
    // The list's keywords are trimmed to compare with the model's, which were trimmed when picked.
    // A keyword that stands in several rows is checked in all of them.
    if (states[row] == 0 && rising.count(TrimSpaces(keywords[row])) != 0) {
      states[row] = 1;
      changed = true;
    }
  }
  // Nothing is written when every rising word was checked already, even if the loop turned other
  // states into 0.
  if (changed) list_.Table().SetCheckStates(states);
}

void TrendWindow::ExportTrend() {
  // The filters are offered in this order, so the filter number in the answer is an index into
  // kTypes.
  static constexpr std::array<FileType, 2> kTypes = {kFileTypes[1], kFileTypes[2]};
  QStringList filters;
  for (const FileType& type : kTypes) filters << QString::fromUtf8(type.filter);
  const auto answer = dialogs_.AskSaveFileName(
      this, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), filters);
  if (!answer || answer->path.isEmpty()) return;
  QString path = answer->path;
  const FileFormat format = FormatOfPath(path.toStdString());
  // Any other ending is kept and the chosen type's extension added after it: "a.txt" becomes
  // "a.txt." plus that extension. The clamp covers a filter number outside the list.
  if (format != FileFormat::kXlsx && format != FileFormat::kCsv) {
    const int type = std::clamp(answer->filter, 0, static_cast<int>(kTypes.size()) - 1);
    path +=
        QStringLiteral(".") + QString::fromUtf8(kTypes[static_cast<std::size_t>(type)].extension);
  }
  // The table as it is shown: its order, its text columns.
  ListColumns table;
  table.rowCount = static_cast<std::size_t>(model_->rowCount());
  table.cells.resize(kTrendTextColumns);
  for (const char* title : kTrendTitlesUtf8) table.titles.push_back(Gbk(title));
  for (int row = 0; row < model_->rowCount(); ++row) {
    const std::array<Text, kTrendTextColumns> texts = TrendTexts(model_->Row(row));
    for (int column = 0; column < kTrendTextColumns; ++column) {
      // Cells are stored by column, so each row must append one text to every column to keep the
      // rows level.
      table.cells[static_cast<std::size_t>(column)].Append(texts[static_cast<std::size_t>(column)]);
    }
  }
  // As char8_t the bytes are taken for UTF-8; a plain char path would be read in the system's
  // narrow encoding on Windows and spoil Chinese names.
  const std::u8string utf8 = reinterpret_cast<const char8_t*>(path.toUtf8().constData());
  if (const std::error_code error = WriteTableFile(table, std::filesystem::path(utf8))) {
    dialogs_.ShowMessage(this, QStringLiteral("导出失败：") +
                                   QString::fromLocal8Bit(error.message()) + QStringLiteral("\n") +
                                   path);
    return;
  }
  // The path is filled in last, so a "%1" in a file name is not taken for a place to fill.
  status_->setText(QStringLiteral("已导出 %1 行：%2").arg(table.rowCount).arg(path));
}

void TrendWindow::ClearHistory() {
  if (!history_ || clearing_.isRunning()) return;
  const std::int64_t records = history_->RecordCount();
  if (!dialogs_.AskYesNo(this, QStringLiteral("清除全部 %1 条历史记录？").arg(records),
                         QStringLiteral("是"), QStringLiteral("否"))) {
    return;
  }
  pending_ = true;
  status_->setText(QStringLiteral("正在清除历史记录……"));
  // The run holds its own share of the store; the handler set up in the constructor reads the
  // result and refreshes the table.
  clearing_.setFuture(QtConcurrent::run([history = history_] { return history->Clear(); }));
}

}  // namespace kwq::gui
