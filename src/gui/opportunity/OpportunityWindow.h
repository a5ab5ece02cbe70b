#pragma once
// The opportunity map: the listed keywords as points of 搜索人气 against 竞争度 on logarithmic
// axes, coloured by 支付转化率, with the rows whose clicks pay off ringed once the seller has
// typed the item price and margin. A non-modal tool window over the main window; it follows
// the list as rows are added, deleted, sorted or filtered.

#include <QTimer>
#include <QWidget>
#include <array>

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

 public slots:
  // Reads the list anew and redraws the map.
  void Refresh();
  void CheckProfitableRows();
  void SavePicture();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  QGridLayout* BuildFigureFields();
  QHBoxLayout* BuildButtons();
  void FollowList();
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
  bool stale_ = true;    // the list changed since the map was read
  QTimer followTimer_;   // list changes wait here
  QTimer figuresTimer_;  // typing waits here
};

}  // namespace kwq::gui
