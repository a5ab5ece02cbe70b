#pragma once
// The main window: seed keywords and query settings in the top row, the sign-in and search
// buttons, the result list with its context menu, the status line, and the filter panel
// that comes into view when the window is widened.
//
// Every control carries its layout name (按钮1, 编辑框2, ...) as object name and as
// accessible description; its accessible name stays what a screen reader should say.

#include <QPoint>
#include <QWidget>
#include <array>
#include <optional>
#include <string_view>

class QAction;
class QGroupBox;
class QIcon;
class QLabel;
class QMenu;
class QToolButton;

namespace kwq::gui {

class FindBar;
class ResultListModel;
class ResultView;
class RunProgressBar;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Client area sizes. The layout's positions are client coordinates and its sizes are
  // taken as the client size: every control, the status line included, lies inside.
  static constexpr int kNarrowWidth = 1178;  // filter panel out of view
  static constexpr int kWideWidth = 1524;    // filter panel in view
  static constexpr int kHeight = 681;

  // The items of the menu "列表操作", in their order.
  enum MenuItem {
    kCopyChecked,    // 复制选中
    kCheckAll,       // 全选
    kInvertChecks,   // 反选
    kUncheckAll,     // 全部取消选中
    kRangeCheck,     // 区间勾选
    kClearList,      // 清空
    kDeleteChecked,  // 删除勾选
    kPause,          // 暂停
    kStop,           // 停止
    kResume,         // 继续
    kMenuItemCount
  };

  explicit MainWindow(ResultListModel& model, QWidget* parent = nullptr);

  // A control by its layout name; nullptr for a name the window does not have.
  QWidget* Control(std::string_view name) const;
  ResultView* List() const { return list_; }
  QMenu* ListMenu() const { return menu_; }
  QAction* MenuAction(MenuItem item) const { return actions_[item]; }
  // The one separator below the ten items: the program's later items follow it, each added
  // at the menu's end in turn (继续未完成的种子 first).
  QAction* ExtraItemsSeparator() const { return extraItems_; }
  QAction* ResumeUnfinishedAction() const { return resumeUnfinished_; }
  RunProgressBar* RunProgressView() const { return runProgress_; }
  // 撤销, below the ten items.
  QAction* UndoAction() const { return undoAction_; }
  // 关键词趋势, below 撤销 (also Ctrl+T).
  QAction* TrendAction() const { return trendAction_; }
  // 勾选含违禁词的行, after 撤销.
  QAction* CheckBannedAction() const { return checkBanned_; }
  FindBar* Finder() const { return findBar_; }
  bool FilterPanelShown() const;
  // A new picture button in the top row's free band at (x, 8), with its caption below at
  // y 68 like 图形按钮6 and 透明标签8; named by its caption, its label by caption + "标签".
  QToolButton* AddPictureButton(const char* caption, const QIcon& icon, int x);

 public slots:
  void ShowFilterPanel();
  void HideFilterPanel();
  // Pops the menu "列表操作" up at a screen position and returns at once.
  void ShowListMenu(const QPoint& globalPos);
  // The note beside the status line after a removal the seller may not have meant;
  // the empty text hides it.
  void ShowUndoNote(const QString& note);
  void OpenFindBar();

 signals:
  void searchClicked();       // 按钮1
  void signInRequested();     // 按钮2
  void filterClicked();       // 按钮3
  void exportClicked();       // 图形按钮6
  void openClicked();         // 打开表格
  void opportunityClicked();  // 机会图
  void columnClicked(int column);
  // The seller closed the window: runs must end now.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildTopRow();
  void BuildFilterPanel();
  void BuildMenu();
  void BuildShortcuts();
  void SetClientWidth(int width);
  // Moves the window just enough for its frame to lie on the screen's available area.
  void KeepFrameOnScreen();

  ResultView* list_ = nullptr;
  QGroupBox* filterPanel_ = nullptr;
  QMenu* menu_ = nullptr;
  std::array<QAction*, kMenuItemCount> actions_{};
  QAction* extraItems_ = nullptr;
  QAction* resumeUnfinished_ = nullptr;
  RunProgressBar* runProgress_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* trendAction_ = nullptr;
  QAction* checkBanned_ = nullptr;
  QLabel* undoNote_ = nullptr;
  FindBar* findBar_ = nullptr;
  ResultListModel& model_;
  bool centred_ = false;
  // Where the window was before the filter panel moved it on screen.
  std::optional<QPoint> positionBeforePanel_;
};

}  // namespace kwq::gui
