/*
 * Proposes a product title from the keyword list and shows, as the seller edits it, its byte
 * count, the keywords it covers and misses, and the banned words in it. Rebuild snapshots the list
 * and starts a run on the thread pool; ShowResult stores what comes back and puts the title in the
 * edit. Whatever changes the title or the banned words ends in UpdateCoverage, which redraws
 * everything derived from the text. The keyword lists hold only indexes into one shared vector, so
 * that vector and the indexes must be replaced together.
 */
#include "gui/analysis/TitleBuilderWindow.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Dialogs.h"
#include "gui/GuiText.h"
#include "gui/ResultListModel.h"
#include "gui/analysis/AnalysisWidgets.h"
#include "gui/banned/BannedWordsDialog.h"
#include "gui/banned/BannedWordsStore.h"
#include "gui/banned/MarkedLineEdit.h"

namespace kwq::gui {

// The rows are indexes into the vector: {4, 0} shows its fifth keyword, then its first. Both
// change inside one reset because old indexes may not fit a new vector.
void KeywordListModel::Show(std::shared_ptr<const std::vector<AnalysedKeyword>> keywords,
                            std::vector<int> rows) {
  beginResetModel();
  keywords_ = std::move(keywords);
  rows_ = std::move(rows);
  endResetModel();
}

int KeywordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant KeywordListModel::data(const QModelIndex& index, int role) const {
  // Before the first Show the vector pointer is null, but there are no rows then, so this check
  // returns before it is followed.
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const AnalysedKeyword& keyword = (*keywords_)[rows_[index.row()]];
  // The popularity follows in brackets without decimals, 1234.4 as (1234).
  return ToQString(keyword.keyword) + QStringLiteral("  (") +
         QString::number(keyword.popularity, 'f', 0) + QLatin1Char(')');
}

// chosen_ starts as an empty vector and not as null, because UpdateCoverage follows the pointer at
// the end of this constructor, before any run has filled it.
TitleBuilderWindow::TitleBuilderWindow(ResultListModel& list,
                                       std::shared_ptr<LazyDictionary> dictionary,
                                       BannedWordsStore& bannedWords, Dialogs& dialogs,
                                       QWidget* parent)
    : QWidget(parent, Qt::Tool),
      list_(list),
      dictionary_(std::move(dictionary)),
      bannedWords_(bannedWords),
      dialogs_(dialogs),
      chosen_(std::make_shared<std::vector<AnalysedKeyword>>()),
      covered_(new KeywordListModel(this)),
      uncovered_(new KeywordListModel(this)) {
  Named(this, "标题组合窗口");
  setWindowTitle(QStringLiteral("标题组合"));
  resize(680, 520);

  coreWord_ = Named(new QLineEdit(this), "核心词", QStringLiteral("核心词"));
  coreWord_->setToolTip(QStringLiteral("标题只围绕这一个商品词组合；默认是最热门的商品词"));
  title_ = Named(new MarkedLineEdit(this), "标题", QStringLiteral("标题"));
  bannedLine_ = Named(new QLabel(this), "违禁词提示");
  bannedLine_->setWordWrap(true);
  auto* wordList = Named(new QPushButton(QStringLiteral("违禁词表…"), this), "违禁词表…");
  bytes_ = Named(new QLabel(this), "标题字节数");
  bytes_->setMinimumWidth(70);
  auto* copy = Named(new QPushButton(QStringLiteral("复制标题"), this), "复制标题");
  auto* rebuild = Named(new QPushButton(QStringLiteral("重新组合"), this), "重新组合");
  coveredSummary_ = Named(new QLabel(this), "已覆盖关键词合计");
  uncoveredSummary_ = Named(new QLabel(this), "未覆盖关键词合计");
  status_ = Named(new QLabel(this), "标题组合状态");
  status_->setWordWrap(true);
  auto* coveredView = Named(new QListView(this), "已覆盖关键词");
  auto* uncoveredView = Named(new QListView(this), "未覆盖关键词");
  coveredView->setModel(covered_);
  uncoveredView->setModel(uncovered_);
  for (QListView* view : {coveredView, uncoveredView}) {
    view->setUniformItemSizes(true);  // long lists stay quick to lay out
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }

  connect(title_, &QLineEdit::textChanged, this, &TitleBuilderWindow::UpdateCoverage);
  connect(copy, &QPushButton::clicked, this, &TitleBuilderWindow::CopyTitle);
  connect(rebuild, &QPushButton::clicked, this, &TitleBuilderWindow::Rebuild);
  // Changing the core word rebuilds at once; emptied, the default comes back.
  connect(coreWord_, &QLineEdit::textEdited, this, [this](const QString& text) {
    coreChosen_ = !text.trimmed().isEmpty();
    Rebuild();
  });
  connect(wordList, &QPushButton::clicked, this, &TitleBuilderWindow::OpenWordsDialog);
  // A change of the banned words only marks the present title anew; it does not propose another
  // one, so the seller's edits stay.
  connect(&bannedWords_, &BannedWordsStore::changed, this, &TitleBuilderWindow::UpdateCoverage);
  connect(&watcher_, &QFutureWatcher<ListAnalysis>::finished, this,
          &TitleBuilderWindow::ShowResult);

  auto* coreRow = new QHBoxLayout;
  coreRow->addWidget(new QLabel(QStringLiteral("核心词："), this));
  coreRow->addWidget(coreWord_);
  coreRow->addStretch(1);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(QStringLiteral("标题："), this));
  titleRow->addWidget(title_, 1);
  titleRow->addWidget(bytes_);
  titleRow->addWidget(copy);
  titleRow->addWidget(rebuild);
  auto* bannedRow = new QHBoxLayout;
  bannedRow->addWidget(bannedLine_, 1);
  bannedRow->addWidget(wordList);
  auto* lists = new QGridLayout;
  lists->addWidget(coveredSummary_, 0, 0);
  lists->addWidget(uncoveredSummary_, 0, 1);
  lists->addWidget(coveredView, 1, 0);
  lists->addWidget(uncoveredView, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(coreRow);
  layout->addLayout(titleRow);
  layout->addLayout(bannedRow);
  layout->addLayout(lists, 1);
  layout->addWidget(status_);
  // Comes last because it writes to the labels and models made above; the window then starts with
  // 0 bytes and two empty lists.
  UpdateCoverage();
}

// Cut off before the members go, so that a run ending late cannot call ShowResult on a window
// being destroyed.
TitleBuilderWindow::~TitleBuilderWindow() { watcher_.disconnect(this); }

void TitleBuilderWindow::Rebuild() {
  // Typing a core word asks for a rebuild at each keystroke. Those made during a run only set the
  // flag, and one more run then reads the word as it stands.
  if (watcher_.isRunning()) {
    rebuildAgain_ = true;
    return;
  }
  status_->setText(QStringLiteral("正在组合标题……"));
  pending_ = true;
  AnalysisRequest request;
  request.list = ReadListSnapshot(list_.Table());
  request.dictionary = dictionary_;
  request.kind = AnalysisKind::kTitle;
  request.banned = bannedWords_.Matcher();
  if (seeds_) request.seeds = seeds_();
  // When the seller has not typed a word, the edit may still show the default of an earlier run.
  // It is not sent, so the default is chosen afresh from the present list.
  if (coreChosen_) request.coreWord = ToText(coreWord_->text().trimmed());
  watcher_.setFuture(StartAnalysis(std::move(request)));
}

void TitleBuilderWindow::ShowResult() {
  // The result belongs to an earlier list or core word, so it is skipped; pending_ stays true
  // until the run that follows is shown.
  if (rebuildAgain_) {
    rebuildAgain_ = false;
    Rebuild();
    return;
  }
  pending_ = false;
  // Taken, not copied: the run has done the work, the window only shows it.
  ListAnalysis result = watcher_.future().takeResult();
  const std::size_t count = result.chosen->size();
  // 12 keywords chosen out of 200 are reported as the checked ones; with all 200 checked the
  // status reads the same as with none checked.
  const bool checkedOnly = count < static_cast<std::size_t>(result.keywordCount);
  // These three are set before the title edit, because setText fires textChanged and so
  // UpdateCoverage, which would otherwise judge the new title by the old keywords.
  chosen_ = std::move(result.chosen);
  proposedTitle_ = std::move(result.proposedTitle);
  proposedCoverage_ = std::move(result.proposedCoverage);
  QString status = checkedOnly ? QStringLiteral("从勾选的 %1 个关键词组合").arg(count)
                               : QStringLiteral("从全部 %1 个关键词组合").arg(count);
  if (result.skippedBanned > 0) {
    status += QStringLiteral("，跳过 %1 个含违禁词的关键词").arg(result.skippedBanned);
  }
  if (!result.dictionaryProblem.empty()) {
    status += QStringLiteral("。") + QString::fromStdString(result.dictionaryProblem);
  }
  status_->setText(status);
  if (!coreChosen_) coreWord_->setText(ToQString(result.coreWord));
  title_->setText(ToQString(result.proposal.title));
  UpdateCoverage();  // also when the text did not change
  emit rebuilt();
}

void TitleBuilderWindow::UpdateCoverage() {
  const Text title = ToText(title_->text());
  // The size is in bytes, not characters, and a title exactly at the limit is not too long. In GBK
  // a Chinese character takes two bytes, so 30 of them make 60.
  const bool tooLong = title.size() > kTitleMaxBytes;
  bytes_->setText(QStringLiteral("%1 字节").arg(title.size()));
  bytes_->setStyleSheet(tooLong ? QStringLiteral("color: red;") : QString());
  // The proposed title's coverage came with it; an edited title is evaluated here.
  TitleCoverage coverage = proposedCoverage_ && title == proposedTitle_
                               ? *proposedCoverage_
                               : EvaluateTitle(title, *chosen_);
  // The counts are read here because the index vectors are moved into the list models below.
  coveredSummary_->setText(QStringLiteral("已覆盖 %1 个关键词，搜索人气合计 %2")
                               .arg(coverage.covered.size())
                               .arg(QString::number(coverage.coveredPopularity, 'f', 0)));
  uncoveredSummary_->setText(
      QStringLiteral("未覆盖 %1 个关键词（人气高的在前）").arg(coverage.uncovered.size()));
  covered_->Show(chosen_, std::move(coverage.covered));
  uncovered_->Show(chosen_, std::move(coverage.uncovered));

  // One matcher is held throughout: the entry numbers in the hits have a meaning only for the
  // matcher that found them.
  const std::shared_ptr<const BannedWordMatcher> matcher = bannedWords_.Matcher();
  const std::vector<BannedHit> hits = matcher->FindAll(title);
  std::vector<MarkedLineEdit::Mark> marks;
  for (const BannedHit& hit : hits) {
    const BannedEntry& entry = matcher->Entry(hit.entry);
    // Hits are byte offsets, while the edit counts UTF-16 units, so the text before the hit and
    // the hit itself are converted and measured. In GBK, a hit from byte 4 to 8 after two Chinese
    // characters gives start 2 and length 2.
    const auto start =
        static_cast<int>(ToQString(std::string_view(title).substr(0, hit.begin)).size());
    const auto length = static_cast<int>(
        ToQString(std::string_view(title).substr(hit.begin, hit.end - hit.begin)).size());
    marks.push_back({start, length,
                     ToQString(entry.category) + QStringLiteral("：") + ToQString(entry.reason)});
  }
  // Handed over even when empty, so that marks of the previous text do not stay.
  title_->SetMarks(std::move(marks));
  bannedLine_->setStyleSheet(hits.empty() ? QString() : QStringLiteral("color: red;"));
  bannedLine_->setText(hits.empty() ? QStringLiteral("未发现违禁词")
                                    : QStringLiteral("含 %1 个违禁词：%2")
                                          .arg(DistinctWords(hits))
                                          .arg(ToQString(DescribeHits(*matcher, hits))));
}

// Defined here because the header only declares MarkedLineEdit, and turning it into a QLineEdit
// pointer needs the full class.
QLineEdit* TitleBuilderWindow::TitleEdit() const { return title_; }

void TitleBuilderWindow::OpenWordsDialog() {
  // Made once and owned by this window; later openings show the same dialog. It is shown without
  // waiting, so the title can be edited beside it.
  if (!wordsDialog_) wordsDialog_ = new BannedWordsDialog(bannedWords_, this);
  wordsDialog_->show();
  wordsDialog_->raise();
}

void TitleBuilderWindow::CopyTitle() {
  // The title is searched again with the present matcher. With no banned word it is copied without
  // a question; a refusal leaves the clipboard as it was.
  const std::size_t banned = DistinctWords(bannedWords_.Matcher()->FindAll(ToText(title_->text())));
  if (banned > 0 &&
      !dialogs_.AskYesNo(this, QStringLiteral("标题含 %1 个违禁词，仍要复制吗？").arg(banned),
                         QStringLiteral("是"), QStringLiteral("否"))) {
    return;
  }
  QGuiApplication::clipboard()->setText(title_->text());
}

}  // namespace kwq::gui
