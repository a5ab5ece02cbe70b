#pragma once
// Analyses of the list off the UI thread. The dictionary is read once per program, by the
// first analysis that needs it, never at start-up.

#include <QFuture>
#include <memory>

#include "analysis/ListAnalysis.h"
#include "analysis/TitleBuilder.h"
#include "analysis/WordDictionary.h"
#include "banned/BannedWords.h"
#include "history/HistoryStore.h"

namespace kwq::gui {

struct ListAnalysis {
  std::vector<AnalysedKeyword> keywords;
  std::vector<RootStats> roots;         // filled for the root table
  std::vector<Text> rootCategories;     // for each root, its banned-word category or ""
  std::vector<AnalysedKeyword> chosen;  // filled for the title builder: checked, or all
  TitleProposal proposal;
  Text coreWord;                  // the product the title is about; "" when the keywords name none
  int skippedBanned = 0;          // chosen keywords left out of the title for a banned word
  std::string dictionaryProblem;  // UTF-8; empty when the dictionary was read
};

enum class AnalysisKind { kRootTable, kTitle };

// Where the root table's 人气变化 comes from: the keyword history, for a period and device.
struct RootHistory {
  std::shared_ptr<HistoryStore> store;  // none: no column values
  int period = 0;
  int device = 0;
};

// Starts on the thread pool; the rows are a copy, so the list may change meanwhile.
// `banned` (kept alive by the run) marks roots and keeps keywords out of proposed titles.
// A title is built around `coreWord`, or around the default core word when it is empty.
QFuture<ListAnalysis> StartAnalysis(std::vector<ListRow> rows,
                                    std::shared_ptr<LazyDictionary> dictionary, AnalysisKind kind,
                                    std::shared_ptr<const BannedWordMatcher> banned,
                                    Text coreWord = {}, RootHistory history = {});

// The program's dictionary, looked for beside the running program first.
std::shared_ptr<LazyDictionary> ProgramDictionary();

}  // namespace kwq::gui
