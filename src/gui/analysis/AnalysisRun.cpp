#include "gui/analysis/AnalysisRun.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "banned/BannedRows.h"

namespace kwq::gui {

QFuture<ListAnalysis> StartAnalysis(std::vector<ListRow> rows,
                                    std::shared_ptr<LazyDictionary> dictionary, AnalysisKind kind,
                                    std::shared_ptr<const BannedWordMatcher> banned) {
  return QtConcurrent::run([rows = std::move(rows), dictionary = std::move(dictionary), kind,
                            banned = std::move(banned)] {
    ListAnalysis result;
    const DictionaryLoad& load = dictionary->Get();
    result.dictionaryProblem = load.problem;
    // Roots are learned from the whole list even when the title uses only checked rows.
    result.keywords = AnalyseRows(rows, load.dictionary.get());
    if (kind == AnalysisKind::kRootTable) {
      result.roots = BuildRootTable(result.keywords);
      result.rootCategories.reserve(result.roots.size());
      for (const RootStats& root : result.roots) {
        result.rootCategories.push_back(banned ? BannedCategoryOf(*banned, root.root) : Text());
      }
      return result;
    }
    for (const AnalysedKeyword& keyword : result.keywords) {
      if (keyword.checked) result.chosen.push_back(keyword);
    }
    if (result.chosen.empty()) result.chosen = result.keywords;
    if (banned) {
      UsableKeywords usable = WithoutBannedWords(result.chosen, *banned);
      result.skippedBanned = usable.skipped;
      result.proposal = ProposeTitle(usable.keywords);
    } else {
      result.proposal = ProposeTitle(result.chosen);
    }
    return result;
  });
}

std::shared_ptr<LazyDictionary> ProgramDictionary() {
  return std::make_shared<LazyDictionary>(
      DictionaryCandidates(QCoreApplication::applicationDirPath().toStdString()));
}

}  // namespace kwq::gui
