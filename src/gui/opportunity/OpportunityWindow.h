#pragma once
// The opportunity map: the listed keywords as points of 搜索人气 against 竞争度 on logarithmic
// axes, coloured by 支付转化率, with the rows whose clicks pay off ringed once the seller has
// typed the item price and margin. A non-modal tool window over the main window; it follows
// the list as rows are added, deleted, sorted or filtered. The list is read at one moment
// on the UI thread; its points are made and binned into markers on the thread pool.

#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

#include "opportunity/Opportunity.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace kwq::gui {

class Dialogs;
class MapView;
class ResultListModel;

class OpportunityWindow : public QWidget {
  Q_OBJECT

 public:
  // Changes to the list wait this long so that a run appending rows redraws the map once.
  static constexpr int kFollowMs = 300;

  OpportunityWindow(ResultListModel& list, Dialogs& dialogs, QWidget* parent);

  // A control by its object name (its caption), nullptr for one the window does not have.
  QWidget* Control(const char* name) const;
  MapView* Map() const { return view_; }
  const OpportunityPoints& Points() const { return points_; }
  const OpportunityAssessment& Assessment() const { return assessment_; }
  // From a refresh until its map is shown.
  bool Busy() const { return shownRun_ != runs_; }

 public slots:
  // Reads the list anew and redraws the map once its points are made; a newer refresh
  // makes the older one's map never shown.
  void Refresh();
  void CheckProfitableRows();
  void SavePicture();

 signals:
  void refreshed();  // a refresh's map is shown

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  QGridLayout* BuildFigureFields();
  QHBoxLayout* BuildButtons();
  void FollowList();
  struct Drawing;
  // Reentrant: runs on the thread pool over copies of all it reads.
  static Drawing MakeDrawing(const std::vector<PackedColumn>& columns,
                             std::optional<SaleFigures> figures, const QSize& size,
                             const QFont& font);
  void Show(Drawing drawing);
  void RefreshNow();  // Refresh, on the UI thread
  void ReadFigures();
  void Redraw();
  void ShowSummary();
  void SelectRow(int index);
  void CheckRowsInside(const MapArea& area);
  void ShowPointTip(int index, const QPoint& globalPos);

  ResultListModel& list_;
  Dialogs& dialogs_;
  MapView* view_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLineEdit* margin_ = nullptr;
  QLabel* priceHint_ = nullptr;
  QLabel* marginHint_ = nullptr;
  QLabel* leftOutNote_ = nullptr;
  QLabel* summary_ = nullptr;

  OpportunityPoints points_;
  MapArea bounds_;                           // the axes' whole decades around points_
  std::optional<SaleFigures> figures_;       // set while both inputs read well
  std::optional<SaleFigures> drawnFigures_;  // the figures the marks were drawn for
  OpportunityAssessment assessment_;
  bool stale_ = true;     // the list changed since the map was read
  quint64 runs_ = 0;      // refreshes started
  quint64 shownRun_ = 0;  // the refresh whose map is shown
  QTimer followTimer_;    // list changes wait here
  QTimer figuresTimer_;   // typing waits here
};

}  // namespace kwq::gui
