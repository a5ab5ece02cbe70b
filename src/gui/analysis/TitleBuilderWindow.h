#pragma once
// The title builder (标题组合): a title of at most 60 GBK bytes proposed from the checked
// rows (all rows when none is checked); the seller edits it and sees its byte count and
// the keywords it covers after every keystroke. Banned words in the title are marked red
// with their reason and listed under it; keywords holding one are never proposed.

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QWidget>
#include <memory>
#include <optional>

#include "gui/analysis/AnalysisRun.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace kwq::gui {

class BannedWordsDialog;
class BannedWordsStore;
class Dialogs;
class MarkedLineEdit;
class ResultListModel;

// Keywords by index into a shared vector: a new coverage is a cheap reset, however long.
class KeywordListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  void Show(std::shared_ptr<const std::vector<AnalysedKeyword>> keywords, std::vector<int> rows);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<const std::vector<AnalysedKeyword>> keywords_;
  std::vector<int> rows_;
};

class TitleBuilderWindow : public QWidget {
  Q_OBJECT
 public:
  TitleBuilderWindow(ResultListModel& list, std::shared_ptr<LazyDictionary> dictionary,
                     BannedWordsStore& bannedWords, Dialogs& dialogs, QWidget* parent);
  ~TitleBuilderWindow() override;

  // Where the seeds that built the list come from, read at each refresh.
  void SetSeedSource(SeedSource seeds) { seeds_ = std::move(seeds); }
  QLineEdit* TitleEdit() const;
  MarkedLineEdit* MarkedTitle() const { return title_; }
  QLineEdit* CoreWord() const { return coreWord_; }
  // "含 N 个违禁词：…" or "未发现违禁词".
  QLabel* BannedLine() const { return bannedLine_; }
  QLabel* Status() const { return status_; }
  BannedWordsDialog* WordsDialog() const { return wordsDialog_; }  // null until opened
  QLabel* ByteCount() const { return bytes_; }
  QLabel* CoveredSummary() const { return coveredSummary_; }
  KeywordListModel* Covered() const { return covered_; }
  KeywordListModel* Uncovered() const { return uncovered_; }
  // From a refresh until its result is shown.
  bool Busy() const { return pending_; }

 public slots:
  // Reads the list as it is now and proposes a title on the thread pool.
  void Rebuild();
  void CopyTitle();        // 复制标题
  void OpenWordsDialog();  // 违禁词表…

 signals:
  void rebuilt();

 private:
  void ShowResult();
  void UpdateCoverage();

  ResultListModel& list_;
  std::shared_ptr<LazyDictionary> dictionary_;
  BannedWordsStore& bannedWords_;
  Dialogs& dialogs_;
  SeedSource seeds_;
  BannedWordsDialog* wordsDialog_ = nullptr;
  std::shared_ptr<const std::vector<AnalysedKeyword>> chosen_;
  // The proposed title as the edit holds it, and its coverage of chosen_.
  Text proposedTitle_;
  std::optional<TitleCoverage> proposedCoverage_;
  QLineEdit* coreWord_;
  bool coreChosen_ = false;  // the seller typed the core word: rebuilding keeps it
  MarkedLineEdit* title_;
  QLabel* bannedLine_;
  QLabel* bytes_;
  QLabel* coveredSummary_;
  QLabel* uncoveredSummary_;
  QLabel* status_;
  KeywordListModel* covered_;
  KeywordListModel* uncovered_;
  QFutureWatcher<ListAnalysis> watcher_;
  bool pending_ = false;
  bool rebuildAgain_ = false;
};

}  // namespace kwq::gui
