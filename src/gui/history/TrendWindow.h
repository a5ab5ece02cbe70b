#pragma once
// 关键词趋势: what the keyword history says of the list's keywords (the checked ones, when
// any are), for the period and device chosen in the main window. A row's popularity is drawn
// small in its cell; the selected row's 搜索人气 and 支付转化率 are drawn over the dates.
// The rows are read, built and put in the table's order on the thread pool, so that a list of
// 100,000 keywords keeps the window responsive; the model sorts itself (a sorting proxy would
// ask each row's value as a QVariant millions of times).

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QWidget>
#include <memory>
#include <vector>

#include "history/HistoryStore.h"
#include "history/KeywordTrend.h"

class QChart;
class QLabel;
class QLineEdit;
class QTableView;

namespace kwq::gui {

class Dialogs;
class MainWindow;
class ResultListModel;

class TrendModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The text columns of KeywordTrend.h, with the small line between 变化 and 新词.
  enum ColumnIndex { kKeyword, kFirst, kCount, kLatest, kPrevious, kChange, kLine, kNew, kColumns };
  // The column of KeywordTrend.h a column of the table sorts by.
  static int SortColumn(int column);

  using QAbstractTableModel::QAbstractTableModel;
  // `rows` in the order they are to be shown.
  void SetRows(std::vector<TrendRow> rows);
  const TrendRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  std::vector<TrendRow> rows_;
};

class TrendWindow : public QWidget {
  Q_OBJECT
 public:
  // `history` may be null (another copy of the program keeps it): the table stays empty.
  TrendWindow(ResultListModel& list, MainWindow& main, std::shared_ptr<HistoryStore> history,
              Dialogs& dialogs, QWidget* parent);
  ~TrendWindow() override;

  QTableView* Table() const { return table_; }
  TrendModel* Model() const { return model_; }
  QChart* Chart() const { return chart_; }
  QLineEdit* RiseEdit() const { return rise_; }
  // From a refresh or a clearing until its result is shown.
  bool Busy() const { return pending_; }

 public slots:
  // Reads the list and the chosen period and device now; builds the rows on the thread pool.
  void Refresh();
  void CheckRisingRows();  // 勾选上升的词
  void ExportTrend();      // 导出趋势
  void ClearHistory();     // 清除历史…

 signals:
  void refreshed();

 private:
  void ShowRows();
  void ShowChart();

  ResultListModel& list_;
  MainWindow& main_;
  std::shared_ptr<HistoryStore> history_;
  Dialogs& dialogs_;
  TrendModel* model_;
  QTableView* table_;
  QChart* chart_;
  QLineEdit* rise_;
  QLabel* status_;
  QFutureWatcher<std::vector<TrendRow>> watcher_;
  QFutureWatcher<bool> clearing_;
  int period_ = 0;  // of the rows shown
  int device_ = 0;
  int sortedBy_ = 0;  // the order the rows being built are put in
  Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
  bool pending_ = false;
  bool refreshAgain_ = false;
};

}  // namespace kwq::gui
