#include "gui/analysis/AnalysisRun.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "banned/BannedRows.h"
#include "gui/GuiText.h"
#include "history/KeywordTrend.h"

namespace kwq::gui {

namespace {

// Each root's 人气变化 from the history of the keywords that hold it.
void AddRootChanges(const std::vector<AnalysedKeyword>& keywords, std::vector<RootStats>& roots,
                    const RootHistory& history) {
  // Entry i of both lists comes from keyword i, so the two must be filled together.
  std::vector<Text> texts;
  std::vector<std::vector<Text>> rootsOf;
  texts.reserve(keywords.size());
  rootsOf.reserve(keywords.size());
  for (const AnalysedKeyword& keyword : keywords) {
    texts.push_back(TrimSpaces(keyword.keyword));
    rootsOf.push_back(keyword.roots);
  }
  const auto changes =
      RootChanges(rootsOf, history.store->Popularity(texts, history.period, history.device, 2));
  for (RootStats& root : roots) {
    if (const auto found = changes.find(root.root); found != changes.end()) {
      root.popularityChange = found->second;
    }
  }
}

}  // namespace

ListSnapshot ReadListSnapshot(KeywordTable& list) {
  ListSnapshot snapshot;
  snapshot.cells = list.ReadCells();
  // On the UI thread nothing comes between the two reads: they hold the same rows.
  snapshot.checks = list.ReadCheckStates();
  return snapshot;
}

std::vector<ListRow> ListSnapshot::Rows() const {
  const std::size_t count = cells.size();
  std::vector<ListRow> rows(count);
  for (std::size_t row = 0; row < count; ++row) cells[row].UnpackInto(rows[row].cells);
  for (std::size_t row = 0; row < count && row < checks.size(); ++row) {
    rows[row].checkState = checks[row];
  }
  return rows;
}

QFuture<ListAnalysis> StartAnalysis(AnalysisRequest request) {
  return QtConcurrent::run([request = std::move(request)] {
    const std::shared_ptr<const BannedWordMatcher>& banned = request.banned;
    const Text& coreWord = request.coreWord;
    ListAnalysis result;
    const DictionaryLoad& load = request.dictionary->Get();
    result.dictionaryProblem = load.problem;
    // Roots are learned from the whole list even when the title uses only checked rows.
    std::vector<AnalysedKeyword> keywords =
        AnalyseRows(request.list.Rows(), load.dictionary.get(), request.seeds);
    result.keywordCount = static_cast<int>(keywords.size());
    if (request.kind == AnalysisKind::kRootTable) {
      std::vector<RootStats> roots = BuildRootTable(keywords);
      if (request.history.store) AddRootChanges(keywords, roots, request.history);
      std::vector<Text> categories;
      categories.reserve(roots.size());
      for (const RootStats& root : roots) {
        categories.push_back(banned ? BannedCategoryOf(*banned, root.root) : Text());
      }
      result.rootRows = MakeRootRows(std::move(roots), std::move(categories));
      result.rootSort = request.rootSort;
      result.rootOrder =
          RootOrder(result.rootRows, request.rootSort.column, request.rootSort.descending);
      return result;
    }
    std::vector<AnalysedKeyword> chosen;
    for (const AnalysedKeyword& keyword : keywords) {
      if (keyword.checked) chosen.push_back(keyword);
    }
    if (chosen.empty()) chosen = std::move(keywords);
    std::vector<AnalysedKeyword> usable = chosen;
    if (banned) {
      UsableKeywords withoutBanned = WithoutBannedWords(std::move(usable), *banned);
      result.skippedBanned = withoutBanned.skipped;
      usable = std::move(withoutBanned.keywords);
    }
    // One product per title: the keywords about the core word only.
    result.coreWord = coreWord.empty() ? DefaultCoreWord(chosen, BuiltInNouns()) : coreWord;
    if (!result.coreWord.empty()) usable = KeywordsAbout(usable, result.coreWord, BuiltInNouns());
    result.proposal = ProposeTitle(usable);
    // The window shows the coverage of the checked keywords by the title as its edit holds
    // it; worked out here, the window only shows it.
    result.proposedTitle = ToText(ToQString(result.proposal.title));
    result.proposedCoverage = EvaluateTitle(result.proposedTitle, chosen);
    result.chosen = std::make_shared<const std::vector<AnalysedKeyword>>(std::move(chosen));
    return result;
  });
}

// Each call makes a separate LazyDictionary, so analyses must share one returned pointer to share
// its loaded dictionary. The application object must already exist for the directory lookup.
std::shared_ptr<LazyDictionary> ProgramDictionary() {
  return std::make_shared<LazyDictionary>(
      DictionaryCandidates(QCoreApplication::applicationDirPath().toStdString()));
}

}  // namespace kwq::gui
