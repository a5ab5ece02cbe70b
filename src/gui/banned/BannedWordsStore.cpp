/*
 * Parses the seller's words into a list and a matcher built from it, at start from the file and
 * later from edited text, giving out each new matcher as a fresh shared object so that holders of
 * the old one are undisturbed.
 */
#include "gui/banned/BannedWordsStore.h"

#include "banned/CustomWords.h"

namespace kwq::gui {

BannedWordsStore::BannedWordsStore(std::filesystem::path file, QObject* parent)
    : QObject(parent), file_(std::move(file)) {
  const CustomWords read = LoadCustomWords(file_);
  words_ = read.words;
  loadProblem_ = QString::fromStdString(read.problem);
  matcher_ = std::make_shared<const BannedWordMatcher>(MakeBannedWordMatcher(words_));
}

QString BannedWordsStore::Replace(const QString& lines) {
  const CustomWords parsed = ParseCustomWords(lines.toStdString());
  if (!parsed.problem.empty()) return QString::fromStdString(parsed.problem);
  words_ = parsed.words;
  loadProblem_.clear();
  matcher_ = std::make_shared<const BannedWordMatcher>(MakeBannedWordMatcher(words_));
  // Sent before the write, so listeners take up the new words even if saving fails.
  emit changed();
  if (file_.empty()) return {};
  if (const std::error_code error = SaveCustomWords(file_, words_)) {
    return QStringLiteral("无法保存自定义违禁词表：") + QString::fromStdString(error.message());
  }
  return {};
}

}  // namespace kwq::gui
