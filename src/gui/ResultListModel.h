#pragma once
// The result table as a Qt model: the rows live in a MemoryResultList, every ResultList
// call runs on the UI thread (carried there from workers), and the view hears of
// appended rows in batches so that a run adding thousands of rows keeps the window smooth.

#include <QAbstractTableModel>
#include <QTimer>

#include "app/MemoryResultList.h"
#include "gui/UiThread.h"

namespace kwq::gui {

class ResultListModel : public QAbstractTableModel, public ResultList, public ListChangeSource {
  Q_OBJECT

 public:
  // How long appended rows wait before the view is told of them.
  static constexpr int kAppendBatchMs = 40;

  ResultListModel(UiThread& ui, QObject* parent = nullptr);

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

  // ResultList: callable from any thread.
  int RowCount() override;
  int ColumnCount() override;
  int AppendRow(const Text& numberText) override;
  Text GetCellText(int row, int column) override;
  void SetCellText(int row, int column, const Text& text) override;
  int GetCheckState(int row) override;
  void SetCheckState(int row, int state) override;
  int GetItemValue(int row) override;
  void SetItemValue(int row, int value) override;
  int GetCellPicture(int row, int column) override;
  void SetCellPicture(int row, int column, int picture) override;
  void DeleteRow(int row) override;
  void DeleteAllRows() override;
  void ScrollIntoView(int row) override;
  Text GetColumnTitle(int column) override;
  void SetColumnTitle(int column, const Text& title) override;
  int GetCurrentSelection() override;
  void SetCurrentSelection(int row) override;
  int AppendFullRow(const KeywordRow& cells) override;
  int AppendRowIfNewKeyword(const KeywordRow& cells) override;
  std::vector<int> AppendRowsIfNewKeyword(std::vector<KeywordRow> rows, int firstNumber) override;
  std::vector<int> AppendPackedRowsIfNewKeyword(std::vector<PackedCells> rows,
                                                int firstNumber) override;
  int FindKeyword(std::string_view trimmedKeyword) override;
  std::vector<Text> ReadColumn(int column) override;
  std::vector<PackedColumn> ReadPackedColumns() override;
  void WriteColumn(int column, const std::vector<Text>& texts) override;
  std::vector<ListRow> ReadRows() override;
  void DeleteRows(std::vector<int> rows) override;
  std::vector<PlacedRow> TakeRows(std::vector<int> rows) override;
  void InsertRows(std::vector<PlacedRow> rows) override;
  std::vector<PlacedRow> DeleteRowsWhere(const RowTest& doomed) override;
  void PermuteRows(const std::vector<int>& order) override;
  void SetCheckStates(const std::vector<int>& states) override;
  void RenumberRows() override;

  // ListChangeSource: callable from any thread, straight on the rows (which lock each call),
  // so that the store's writes never wait for the UI thread nor hold it up.
  ListChanges TakeChanges() override { return rows_.TakeChanges(); }
  void ForgetChanges() { rows_.ForgetChanges(); }
  std::uint64_t Revision() override { return rows_.Revision(); }
  void MarkAllChanged() override { rows_.MarkAllChanged(); }

 signals:
  // Check box toggled by the seller: the row and its state after the toggle.
  void checkToggled(int row, int state);
  // The program selected a row (-1: none); the view mirrors it.
  void selectionRequested(int row, bool scroll);
  void scrollRequested(int row);

 private:
  void NoteAppended(int row);
  void NotifyRowsChanged(int first, int last, int firstColumn, int lastColumn,
                         const QList<int>& roles = {});
  void SetCheckStateByUser(int row, int state);
  std::vector<PlacedRow> TakeRowsNow(std::vector<int> rows);  // UI thread

  UiThread& ui_;
  // Touched on the UI thread only, but for the change reads above.
  mutable MemoryResultList rows_;
  int announced_ = 0;  // rows the view knows of
  // While rows are removed, the view drops its selection of them on its own; the list's
  // selection follows the rows itself and must not take that as the seller's choice.
  bool removingRows_ = false;
  QTimer batchTimer_;
};

}  // namespace kwq::gui
