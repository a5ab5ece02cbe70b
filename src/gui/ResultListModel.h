#pragma once
// The keyword table as a Qt model: an adapter that turns the table's change notices into
// model signals. It carries the table's operations to the UI thread (workers call the table
// from theirs), tells the view of appended rows in batches so that a run adding thousands
// of rows keeps the window smooth, and keeps what belongs to the view: the selected row and
// each row's item value, which follow their rows through every change of the table.

#include <QAbstractTableModel>
#include <QTimer>
#include <vector>

#include "app/KeywordTable.h"
#include "gui/UiThread.h"

namespace kwq::gui {

class ResultListModel : public QAbstractTableModel, private TableListener {
  Q_OBJECT

 public:
  // How long appended rows wait before the view is told of them.
  static constexpr int kAppendBatchMs = 40;

  // From here on the table's operations run on the UI thread. The table outlives the model.
  ResultListModel(KeywordTable& table, UiThread& ui, QObject* parent = nullptr);
  ~ResultListModel() override;

  KeywordTable& Table() { return table_; }

  // Qt's side (UI thread). rowCount() counts the rows the view has been told of.
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The view's own check-box toggles (mouse on the box): raises checkToggled.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The seller's gestures on check boxes that the view reports (UI thread).
  void ToggleCheckByUser(int row);    // space bar on the focused row
  void ReportCheckClicked(int row);   // a click on the box that does not toggle it
  void NoteSelectionByUser(int row);  // the view's selection changed
  // Tells the view now of rows appended since the last batch.
  void FlushAppends();

  // View state (UI thread). The selected row (-1: none) follows its row: it goes with a
  // deleted row, moves as rows go and come back above it and as a sort moves it, and a sort
  // scrolls it into view.
  int CurrentSelection() const { return selection_; }
  // Selects `row` and has the view show it selected; below 0 clears, a row that does not
  // exist changes nothing.
  void SelectRow(int row);
  void ScrollToRow(int row);
  // The row's item value: 1 marks a row that was selected when a sort moved it, as the list
  // always marked it; 0 otherwise.
  int ItemValue(int row) const;

 signals:
  // Check box toggled by the seller: the row and its state after the toggle.
  void checkToggled(int row, int state);
  // The program selected a row (-1: none); the view mirrors it.
  void selectionRequested(int row, bool scroll);
  void scrollRequested(int row);

 private:
  // TableListener: on the UI thread, within the table's operation.
  void RowsAppended(int first, int last) override;
  void RowsAboutToBeRemoved(const std::vector<int>& rows) override;
  void RowsRemoved(const std::vector<int>& rows) override;
  void AllRowsAboutToBeRemoved() override;
  void AllRowsRemoved() override;
  void RowsAboutToBeInserted(const std::vector<int>& at) override;
  void RowsInserted(const std::vector<int>& at) override;
  void RowsMoved(const std::vector<int>& order) override;
  void CellsChanged(int first, int last, int firstColumn, int lastColumn) override;
  void ChecksChanged(int first, int last) override;
  void TitleChanged(int column) override;

  void NotifyRowsChanged(int first, int last, int firstColumn, int lastColumn,
                         const QList<int>& roles = {});
  void SetCheckStateByUser(int row, int state);

  KeywordTable& table_;
  int announced_ = 0;  // rows the view knows of
  // While rows are removed, the view drops its selection of them on its own; the model's
  // selection follows the rows itself and must not take that as the seller's choice.
  bool removingRows_ = false;
  // How the view hears of the removal or return under way: as one block, or as the tail
  // from the first row on dropped and announced again.
  bool oneBlock_ = false;
  QTimer batchTimer_;
  int selection_ = -1;
  std::vector<int> itemValues_;  // one per row of the table
};

}  // namespace kwq::gui
