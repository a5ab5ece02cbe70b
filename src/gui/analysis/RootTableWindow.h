#pragma once
// The root table (词根分析): one row per root of the list, sortable by any column, with
// the roots chosen added to the deletion words or used to check the list's rows. The rows
// come sorted from the thread pool; a header click sorts them in the model (RootOrder).

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QWidget>
#include <functional>
#include <memory>

#include "analysis/RootOrder.h"
#include "gui/analysis/AnalysisRun.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace kwq::gui {

class BannedWordsStore;
class ResultListModel;

class RootTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum ColumnIndex {
    kRoot = kRootText,
    kKeywords = kRootKeywords,
    kPopularity = kRootPopularity,
    kShare = kRootShare,
    kConversion = kRootConversion,
    kClickPrice = kRootClickPrice,
    kPopularityChange = kRootChange,
    kBanned = kRootBanned,  // the root's banned-word category; stays the last column
    kColumns = kRootColumnCount
  };

  using QAbstractTableModel::QAbstractTableModel;
  // New rows with `order`, their order when sorted by `column` (`descending`); sorted again
  // here when the table has been sorted by another column since.
  void SetRoots(RootRows rows, std::vector<std::size_t> order, int column, bool descending);
  const RootStats& Root(int row) const { return rows_.roots[order_[row]]; }
  // What the rows are sorted by: the last sort(), -1 before any.
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return descending_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The shown rows sorted from their current order; the selection follows its roots.
  void sort(int column, Qt::SortOrder order) override;

 private:
  RootRows rows_;
  std::vector<std::size_t> order_;  // row shown at r: rows_.roots[order_[r]]
  int sortColumn_ = -1;
  bool descending_ = false;
};

class RootTableWindow : public QWidget {
  Q_OBJECT
 public:
  // `history` tells, at each refresh, where 人气变化 comes from.
  RootTableWindow(ResultListModel& list, QPlainTextEdit& deletionWords,
                  std::shared_ptr<LazyDictionary> dictionary, BannedWordsStore& bannedWords,
                  QWidget* parent, std::function<RootHistory()> history = {});
  ~RootTableWindow() override;

  // Where the seeds that built the list come from, read at each refresh.
  void SetSeedSource(SeedSource seeds) { seeds_ = std::move(seeds); }
  QTableView* Table() const { return table_; }
  RootTableModel* Model() const { return model_; }
  // From a refresh until its result is shown.
  bool Busy() const { return pending_; }

 public slots:
  // Reads the list as it is now and computes the table on the thread pool.
  void Refresh();
  void AddToDeletionWords();   // 加入删除词表
  void CheckContainingRows();  // 勾选包含的行

 signals:
  void refreshed();

 private:
  std::vector<Text> SelectedRoots() const;
  void ShowResult();

  ResultListModel& list_;
  QPlainTextEdit& deletionWords_;
  std::shared_ptr<LazyDictionary> dictionary_;
  std::function<RootHistory()> history_;
  SeedSource seeds_;
  BannedWordsStore& bannedWords_;
  RootTableModel* model_;
  QTableView* table_;
  QLabel* status_;
  QPushButton* refresh_;
  QFutureWatcher<ListAnalysis> watcher_;
  bool pending_ = false;
  bool refreshAgain_ = false;
};

}  // namespace kwq::gui
