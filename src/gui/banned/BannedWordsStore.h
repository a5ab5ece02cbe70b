#pragma once
// The banned words the windows check against: the built-in list and the seller's own words,
// read from their file at start and saved there at once when the seller edits them.

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <vector>

#include "banned/BannedWords.h"

namespace kwq::gui {

class BannedWordsStore : public QObject {
  Q_OBJECT
 public:
  // `file` empty: the seller's words live for this run only (tests).
  BannedWordsStore(std::filesystem::path file, QObject* parent);

  // Shared with analyses running off the UI thread; replaced whole on every change.
  std::shared_ptr<const BannedWordMatcher> Matcher() const { return matcher_; }
  const std::vector<Text>& Words() const { return words_; }
  // What was wrong with the file read at start ("" when nothing); its good lines are used.
  const QString& LoadProblem() const { return loadProblem_; }

  // The seller's words as one a line. A text with a bad line changes nothing and returns
  // what is wrong; otherwise the words are saved and take effect, and "" is returned
  // (or why the file could not be written: the words still take effect for this run).
  QString Replace(const QString& lines);

 signals:
  void changed();

 private:
  std::filesystem::path file_;
  std::vector<Text> words_;
  std::shared_ptr<const BannedWordMatcher> matcher_;
  QString loadProblem_;
};

}  // namespace kwq::gui
