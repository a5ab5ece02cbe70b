#pragma once
// Analyses of the list off the UI thread. The dictionary is read once per program, by the
// first analysis that needs it, never at start-up.

#include <QFuture>
#include <functional>
#include <memory>

#include "analysis/ListAnalysis.h"
#include "analysis/RootOrder.h"
#include "analysis/TitleBuilder.h"
#include "analysis/WordDictionary.h"
#include "app/KeywordTable.h"
#include "banned/BannedWords.h"
#include "history/HistoryStore.h"

namespace kwq::gui {

// How the root table is sorted: a RootColumn, -1 for the roots' own order.
struct RootSort {
  int column = -1;
  bool descending = false;
};

// What an analysis hands to its window: only what the window shows, so that taking it is a
// few moves. The keywords themselves stay in the run and are freed there.
struct ListAnalysis {
  int keywordCount = 0;
  // For the root table: the rows, and their order for rootSort.
  RootRows rootRows;
  std::vector<std::size_t> rootOrder;
  RootSort rootSort;
  // For the title builder: the keywords checked, or all, and the proposed title's coverage
  // of them as the title edit will hold it (proposedTitle).
  std::shared_ptr<const std::vector<AnalysedKeyword>> chosen;
  TitleProposal proposal;
  Text proposedTitle;
  TitleCoverage proposedCoverage;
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

// The list as an analysis reads it, taken on the UI thread in one step: the rows' shared
// cells (a pointer each, nothing copied while the list leaves them as they are) and the
// check states; the rows are made from them on the thread pool.
struct ListSnapshot {
  std::vector<PackedCells> cells;
  std::vector<int> checks;
  std::vector<ListRow> Rows() const;
};
ListSnapshot ReadListSnapshot(KeywordTable& list);

// What an analysis reads. The list is a copy, so it may change meanwhile.
struct AnalysisRequest {
  ListSnapshot list;
  std::shared_ptr<LazyDictionary> dictionary;
  AnalysisKind kind = AnalysisKind::kRootTable;
  // Marks roots and keeps keywords out of proposed titles; kept alive by the run.
  std::shared_ptr<const BannedWordMatcher> banned;
  std::vector<Text> seeds;  // the seed keywords that built the list, kept whole as roots
  Text coreWord;            // the title's product; "" for the default core word
  RootHistory history;      // where the root table's 人气变化 comes from
  RootSort rootSort;        // the root table's order when the run started
};

// Starts on the thread pool.
QFuture<ListAnalysis> StartAnalysis(AnalysisRequest request);

// The seed keywords in the seed box, as a search would ask them.
using SeedSource = std::function<std::vector<Text>()>;

// The program's dictionary, looked for beside the running program first.
std::shared_ptr<LazyDictionary> ProgramDictionary();

}  // namespace kwq::gui
