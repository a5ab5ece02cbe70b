/*
 * Draws the listed keywords on a map, rings those that pay off at the typed price and margin, and
 * turns clicks and drags on the map back into selected or ticked rows. A refresh copies the list's
 * cells on the UI thread, builds a Drawing on the thread pool and hands it to Show, which stores
 * the points and feeds the view. List changes and typing each wait in a restarting timer; typing
 * leads only to a new assessment of the points already held, not to a new read of the list. Run
 * numbers decide which refresh may still be shown. Indices from the view refer to points_, so
 * points and view must be replaced together.
 */
#include "gui/opportunity/OpportunityWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "gui/Dialogs.h"
#include "gui/GuiText.h"
#include "gui/ResultListModel.h"
#include "gui/opportunity/MapView.h"
#include "text/Numbers.h"

namespace kwq::gui {

namespace {

// Cool colours for poor conversion, warm ones for good.
std::array<MapView::Band, kConversionBandCount> Bands() {
  // Ordered from the lowest conversion to the highest. The array's size is kConversionBandCount,
  // so an entry beyond that count does not compile.
  return {{
      {QStringLiteral("转化率 <1%"), QColor(150, 160, 175)},
      {QStringLiteral("1–3%"), QColor(70, 130, 230)},
      {QStringLiteral("3–5%"), QColor(40, 175, 110)},
      {QStringLiteral("5–10%"), QColor(240, 160, 30)},
      {QStringLiteral("≥10%"), QColor(225, 60, 50)},
  }};
}
const QColor kProfitableColour(0, 100, 40);
const QColor kHintColour(200, 30, 30);

// Names a new control after its caption, for tests and assistive tools alike.
template <class Widget>
Widget* Named(Widget* widget, const QString& caption) {
  // The object name is also the key Control() searches by, so changing a caption changes that key
  // too.
  widget->setObjectName(caption);
  widget->setAccessibleName(caption);
  widget->setAccessibleDescription(caption);
  return widget;
}

QString Number(double value) { return ToQString(NumberToText(value)); }

}  // namespace

// One refresh's map: the points, their assessment for the figures set when it started and
// the markers binned for the view's size and font then.
struct OpportunityWindow::Drawing {
  OpportunityPoints points;
  MapArea bounds;
  // Show compares these with figures_ to tell whether the assessment below still applies.
  std::optional<SaleFigures> figures;
  OpportunityAssessment assessment;
  MapView::Binned binned;
};

// Touches no member of the window, since it runs on a pool thread in Refresh and on the UI thread
// in RefreshNow. Without figures the assessment stays default-constructed.
OpportunityWindow::Drawing OpportunityWindow::MakeDrawing(const std::vector<PackedColumn>& columns,
                                                          std::optional<SaleFigures> figures,
                                                          const QSize& size, const QFont& font) {
  Drawing drawing;
  drawing.points = OpportunityPointsFrom(columns);
  drawing.bounds = MapBounds(drawing.points.points);
  drawing.figures = figures;
  if (figures) drawing.assessment = Assess(drawing.points.points, *figures);
  // The scale comes from the size and font captured with the request, as the widget itself must
  // not be read from a pool thread.
  drawing.binned = MapView::Bin(drawing.points.points, drawing.assessment.profitable,
                                MapView::FrameFor(size, font, drawing.bounds).scale);
  return drawing;
}

OpportunityWindow::OpportunityWindow(ResultListModel& list, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Tool), list_(list), dialogs_(dialogs) {
  setObjectName(QStringLiteral("机会图窗口"));
  setAccessibleName(QStringLiteral("机会图"));
  setAccessibleDescription(QStringLiteral("机会图"));
  setWindowTitle(QStringLiteral("机会图：搜索人气与竞争度"));
  BuildControls();
  resize(960, 700);

  // Starting a running timer begins its wait again, so a burst of changes fires once, after the
  // last of them. Rows arriving every 100 ms are drawn 300 ms after the final one.
  for (QTimer* timer : {&followTimer_, &figuresTimer_}) timer->setSingleShot(true);
  followTimer_.setInterval(kFollowMs);
  figuresTimer_.setInterval(150);
  // A hidden window only notes that it is out of date; showEvent does the reading later.
  connect(&followTimer_, &QTimer::timeout, this, [this] {
    stale_ = true;
    if (isVisible()) Refresh();
  });
  connect(&figuresTimer_, &QTimer::timeout, this, [this] {
    ReadFigures();
    Redraw();
  });
  FollowList();
  ReadFigures();
}

QWidget* OpportunityWindow::Control(const char* name) const {
  return findChild<QWidget*>(FromUtf8(name));
}

void OpportunityWindow::BuildControls() {
  view_ = Named(new MapView(Bands(), QStringLiteral("可盈利"), kProfitableColour, this),
                QStringLiteral("机会图表"));
  // The view gets the address of the window's own vector, and the indices in its click and hover
  // signals are used directly on points_.
  view_->SetPoints(&points_.points);
  connect(view_, &MapView::pointClicked, this, &OpportunityWindow::SelectRow);
  connect(view_, &MapView::areaDragged, this, &OpportunityWindow::CheckRowsInside);
  connect(view_, &MapView::pointHovered, this, &OpportunityWindow::ShowPointTip);

  auto* top = new QHBoxLayout;
  top->addLayout(BuildFigureFields(), 1);
  top->addLayout(BuildButtons());

  summary_ = Named(new QLabel(this), QStringLiteral("盈利汇总"));
  leftOutNote_ = Named(new QLabel(this), QStringLiteral("未画出的行"));
  leftOutNote_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(summary_);
  layout->addWidget(view_, 1);
  layout->addWidget(leftOutNote_);
}

// 客单价 and 毛利率, each with its unit and the hint shown beside it.
QGridLayout* OpportunityWindow::BuildFigureFields() {
  auto* figures = new QGridLayout;
  // The edit and hint are references to the member pointers, so each call below fills in its own
  // pair.
  const auto addFigure = [&](int row, const QString& caption, const QString& unit, QLineEdit*& edit,
                             QLabel*& hint) {
    auto* label = new QLabel(caption + QStringLiteral("："), this);
    edit = Named(new QLineEdit(this), caption);
    edit->setMaximumWidth(110);
    hint = Named(new QLabel(this), caption + QStringLiteral("提示"));
    QPalette red = hint->palette();
    red.setColor(QPalette::WindowText, kHintColour);
    hint->setPalette(red);
    figures->addWidget(label, row, 0);
    figures->addWidget(edit, row, 1);
    figures->addWidget(new QLabel(unit, this), row, 2);
    figures->addWidget(hint, row, 3);
    connect(edit, &QLineEdit::textChanged, this, [this] { figuresTimer_.start(); });
  };
  addFigure(0, QStringLiteral("客单价"), QStringLiteral("元"), price_, priceHint_);
  addFigure(1, QStringLiteral("毛利率"), QStringLiteral("%"), margin_, marginHint_);
  // The hint column takes the spare width, so a hint appearing or vanishing does not shift the
  // fields.
  figures->setColumnStretch(3, 1);
  return figures;
}

QHBoxLayout* OpportunityWindow::BuildButtons() {
  const auto addButton = [this](const QString& caption, auto slot) {
    auto* button = Named(new QPushButton(caption, this), caption);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
  };
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(
      addButton(QStringLiteral("勾选可盈利的词"), &OpportunityWindow::CheckProfitableRows));
  buttons->addWidget(addButton(QStringLiteral("保存图片"), &OpportunityWindow::SavePicture));
  buttons->addWidget(addButton(QStringLiteral("刷新"), &OpportunityWindow::Refresh));
  buttons->addStretch(1);
  return buttons;
}

void OpportunityWindow::FollowList() {
  QAbstractItemModel* model = &list_;
  const auto follow = [this] { followTimer_.start(); };
  connect(model, &QAbstractItemModel::rowsInserted, this, follow);
  connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
  connect(model, &QAbstractItemModel::modelReset, this, follow);
  connect(model, &QAbstractItemModel::layoutChanged, this, follow);
  // An empty role list means that any role may have changed, so it passes the first test. A change
  // reaching past kColNumber counts even when it begins in a column before it.
  connect(model, &QAbstractItemModel::dataChanged, this,
          [follow](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
            // Ticks and row numbers are not on the map; the checks the map itself sets
            // must not redraw it.
            if (roles == QList<int>{Qt::CheckStateRole}) return;
            if (bottomRight.column() <= kColNumber && topLeft.column() <= kColNumber) return;
            follow();
          });
}

// stale_ starts true, so the first showing also loads the map.
void OpportunityWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) Refresh();
}

void OpportunityWindow::Refresh() {
  followTimer_.stop();
  figuresTimer_.stop();
  stale_ = false;
  // The finished handler compares its own number with the newest. If run 5 starts while run 4 is
  // working, run 4's result is dropped whichever ends first.
  const quint64 run = ++runs_;
  auto* watcher = new QFutureWatcher<Drawing>(this);
  connect(watcher, &QFutureWatcher<Drawing>::finished, this, [this, watcher, run] {
    // Deletion is deferred because this code runs inside the watcher's own signal.
    watcher->deleteLater();
    if (run == runs_) Show(watcher->future().takeResult());
  });
  // The captures are evaluated here on the UI thread, the lambda's body on the pool. The future is
  // set after connecting, so even a very quick run cannot finish unnoticed.
  watcher->setFuture(QtConcurrent::run(
      [cells = list_.Table().ReadCells(), figures = figures_, size = view_->size(),
       font = view_->font()] { return MakeDrawing(PackColumns(cells), figures, size, font); }));
}

// The map is current when this returns, which CheckProfitableRows relies on before it uses points_
// and assessment_.
void OpportunityWindow::RefreshNow() {
  followTimer_.stop();
  figuresTimer_.stop();
  stale_ = false;
  ++runs_;  // a refresh still running is older than this one
  Show(MakeDrawing(list_.Table().ReadPackedColumns(), figures_, view_->size(), view_->font()));
}

// Called only with the newest run's drawing, so runs_ is the right number to store; Busy() is
// false from here on.
void OpportunityWindow::Show(Drawing drawing) {
  shownRun_ = runs_;
  points_ = std::move(drawing.points);
  view_->SetPoints(&points_.points);
  // Set before the branch below, because Redraw passes bounds_ to the view.
  bounds_ = drawing.bounds;
  leftOutNote_->setText(
      points_.leftOut == 0
          ? QStringLiteral("列表中的 %1 行都已画出。").arg(points_.points.size())
          : QStringLiteral("%1 行未画出：搜索人气、竞争度、支付转化率或直通车参考价为空、为 0 "
                           "或不是有限数。")
                .arg(points_.leftOut));
  // The comparison also covers figures set or cleared since the run began. Redraw then assesses
  // the new points afresh and the drawing's own assessment and markers go unused.
  if (drawing.figures != figures_) {
    Redraw();  // the seller typed other figures meanwhile
  } else {
    assessment_ = std::move(drawing.assessment);
    drawnFigures_ = figures_;
    view_->SetMap(&points_.points, bounds_, &assessment_.profitable, std::move(drawing.binned));
    ShowSummary();
  }
  emit refreshed();
}

void OpportunityWindow::ReadFigures() {
  const FigureInput price = ReadPrice(ToText(price_->text()));
  const FigureInput margin = ReadMargin(ToText(margin_->text()));
  // An empty field before the seller typed anything needs no red hint yet.
  const bool untouched = price_->text().isEmpty() && margin_->text().isEmpty();
  priceHint_->setText(untouched ? QString() : ToQString(price.hint));
  marginHint_->setText(untouched ? QString() : ToQString(margin.hint));
  // Cleared first, so one unreadable field leaves no figures at all rather than the previous pair.
  figures_.reset();
  if (price.value && margin.value) figures_ = SaleFigures{*price.value, *margin.value};
}

// Works on the points already held, on the UI thread. Without figures an empty assessment replaces
// the old one, so no earlier result lingers.
void OpportunityWindow::Redraw() {
  figuresTimer_.stop();
  assessment_ = figures_ ? Assess(points_.points, *figures_) : OpportunityAssessment{};
  drawnFigures_ = figures_;
  // The view bins the points into markers for its size, the rings among the profitable.
  view_->SetMap(&points_.points, bounds_, &assessment_.profitable);
  ShowSummary();
}

// Callers bring assessment_ in line with figures_ first, as the count shown comes from the one and
// the choice of text from the other.
void OpportunityWindow::ShowSummary() {
  if (!figures_) {
    summary_->setText(QStringLiteral("填好客单价和毛利率，图上圈出可盈利的词。"));
    return;
  }
  summary_->setText(QStringLiteral("可盈利的词 %1 个，搜索人气合计 %2。")
                        .arg(assessment_.profitableCount)
                        .arg(Number(RoundNumber(assessment_.profitablePopularity))));
}

void OpportunityWindow::SelectRow(int index) {
  // The list may have been sorted or shortened since it was read, so the point's row is looked up
  // anew; a negative result means there is nothing to select.
  const int row = CurrentRow(list_.Table(), points_.points[index]);
  if (row < 0) return;
  list_.SelectRow(row);
  list_.ScrollToRow(row);
}

// Only adds ticks: the present states are read, changed and written back in one go. With states 0,
// 1, 0 and rows 2 and -1 the result is 0, 1, 1.
void OpportunityWindow::CheckRowsInside(const MapArea& area) {
  std::vector<int> states = list_.Table().ReadCheckStates();
  const int rowCount = static_cast<int>(states.size());
  for (const int row :
       CurrentRows(list_.Table(), points_.points, PointsInside(points_.points, area))) {
    if (row >= 0 && row < rowCount) states[row] = 1;
  }
  list_.Table().SetCheckStates(states);
}

void OpportunityWindow::CheckProfitableRows() {
  // Typing and list changes still waiting are taken in first: the checks follow what the
  // list and the fields hold now.
  ReadFigures();
  // Any of the three means points_ may lag behind the list. ReadFigures has to come first, since
  // RefreshNow assesses with figures_.
  if (stale_ || followTimer_.isActive() || Busy()) {
    RefreshNow();
  } else if (figures_ != drawnFigures_) {
    Redraw();
  }
  if (!figures_) return;
  // The states are built from the row count, points and assessment alone; unlike CheckRowsInside,
  // the present ticks are not read.
  list_.Table().SetCheckStates(
      ProfitableCheckStates(list_.Table().RowCount(), points_.points, assessment_));
}

void OpportunityWindow::SavePicture() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  const std::optional<Dialogs::SaveAnswer> answer =
      dialogs_.AskSaveFileName(this, folder, {QStringLiteral("PNG 图片 (*.png)")});
  if (!answer) return;
  QString path = answer->path;
  // "map" becomes "map.png", while "map.v2" counts as having the suffix "v2" and keeps its name.
  // The data is PNG either way, as save names the format.
  if (QFileInfo(path).suffix().isEmpty()) {
    path += QStringLiteral(".png");
    // The dialog asked about the name without the extension, not about this file.
    if (QFileInfo::exists(path) &&
        !dialogs_.AskYesNo(
            this, QStringLiteral("“%1”已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
            QStringLiteral("替换"), QStringLiteral("取消"))) {
      return;
    }
  }
  if (!view_->grab().save(path, "PNG")) {
    dialogs_.ShowMessage(this, QStringLiteral("图片保存失败：") + path);
  }
}

void OpportunityWindow::ShowPointTip(int index, const QPoint& globalPos) {
  if (index < 0) {
    QToolTip::hideText();
    return;
  }
  const OpportunityPoint& point = points_.points[index];
  // The arg call applies only to the literal, so a percent sign inside a keyword is never taken
  // for a placeholder.
  QString tip = ToQString(point.keyword) +
                QStringLiteral("\n搜索人气：%1\n竞争度：%2\n支付转化率：%3%\n直通车参考价：%4")
                    .arg(Number(point.popularity), Number(point.competition),
                         Number(point.conversion), Number(point.clickPrice));
  if (figures_) {
    tip += QStringLiteral("\n保本点击价：%1")
               .arg(QString::number(BreakEvenClickPrice(*figures_, point.conversion), 'f', 2));
    // The flags are indexed like points_; testing for empty first keeps the index off a vector
    // without entries.
    if (!assessment_.profitable.empty() && assessment_.profitable[index]) {
      tip += QStringLiteral("（可盈利）");
    }
  }
  QToolTip::showText(globalPos, tip, view_);
}

}  // namespace kwq::gui
