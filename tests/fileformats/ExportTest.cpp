/*
 * Checks the tab-separated export in two layers: the text built from a list, then the file written
 * from it after a save dialog. The first tests compare the built text with literal GBK lines. The
 * fixture tests write into a fresh temporary folder through a fake desktop and a fake window, and
 * judge the outcome by the files left there and the messages shown. The failure tests share one
 * rule: an export that cannot finish reports a reason, keeps the old target and leaves no other
 * file behind.
 */
#include "fileformats/Export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeDesktop.h"
#include "FakeWindow.h"
#include "ListRows.h"
#include "listtools/ColumnSort.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;
using test::AddRow;
using test::FakeDesktop;
using test::FakeWindow;
using test::G;

// Holds for an unsorted list only, since a sorted column carries an arrow in its title. The last
// title has a tab too, so the line ends in tab, CR, LF.
Text HeaderLine() {
  Text line;
  for (const char* title : kColumnTitlesUtf8) line += G(title) + "\t";
  return line + "\r\n";
}

TEST(BuildExportTextTest, EmptyListIsTheHeaderLineAlone) {
  KeywordTable list;
  EXPECT_EQ(BuildExportText(list), HeaderLine());
}

TEST(BuildExportTextTest, EveryFieldEndsInTabAndEveryLineInCrLf) {
  KeywordTable list;
  AddRow(list,
         {"1", "连衣裙", "120", "300", "2.5%", "10%", "4000", "0.85", "3.5%", "33.3", "24.29"});
  // Two cells are given, yet the line expected below still has 11 tabs, so short rows keep their
  // columns aligned.
  AddRow(list, {"2", "T恤"});
  EXPECT_EQ(BuildExportText(list),
            HeaderLine() +
                G("1\t连衣裙\t120\t300\t2.5%\t10%\t4000\t0.85\t3.5%\t33.3\t24.29\t\r\n") +
                G("2\tT恤\t\t\t\t\t\t\t\t\t\t\r\n"));
}

TEST(BuildExportTextTest, HeaderShowsTheSortArrow) {
  KeywordTable list;
  AddRow(list, {"1", "a", "5"});
  // A first sort on this column gives the down arrow, which belongs to the title and so stands
  // before the tab.
  SortByColumn(list, kColPopularity);
  const Text text = BuildExportText(list);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            G("编号\t关键词\t搜索人气↓\t搜索热度\t点击率\t商城点击占比\t在线商品数\t直通车参考价\t"
              "支付转化率\t竞争度\t成交花费\t"));
}

TEST(BuildExportTextTest, TabsAndLineBreaksInsideCellsBecomeSpaces) {
  KeywordTable list;
  AddRow(list, {"1", "a\tb\r\nc\nd\re", "5"});
  const Text text = BuildExportText(list);
  // Each character becomes its own space, so CR LF leaves two: "b\r\nc" turns into "b  c".
  EXPECT_EQ(text.substr(HeaderLine().size()), "1\ta b  c d e\t5\t\t\t\t\t\t\t\t\t\r\n");
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ExportListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "kwq-export-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    AddRow(list, {"1", "连衣裙", "120"});
    AddRow(list, {"2", "T恤", "80"});
    desktop.desktopFolder = dir.string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // True when the export says it wrote the file (the list store then counts it saved).
  bool ExportTo(const fs::path& path) {
    desktop.saveAnswer = path.string();
    return ExportList(list, desktop, window);
  }
  std::vector<std::string> FilesInDir() {
    std::vector<std::string> names;
    // A directory is listed in no particular order, hence the sort before names are compared.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Expects exactly one message since the fixture was made, so it suits tests that export once.
  // The size check demands some text after the prefix.
  bool FailedWithReason() {
    const std::vector<Text> messages = window.Messages();
    return messages.size() == 1 && messages[0].starts_with(G("导出失败：")) &&
           messages[0].size() > G("导出失败：").size();
  }

  fs::path dir;
  KeywordTable list;
  FakeWindow window;
  FakeDesktop desktop;
};

TEST_F(ExportListTest, WritesTheTextAndSaysSo) {
  EXPECT_TRUE(ExportTo(dir / "words.xls"));
  EXPECT_EQ(desktop.dialogFolder, dir.string());
  EXPECT_EQ(desktop.dialogFileTypes,
            (std::vector<std::string>{"制表符分隔文本 (*.xls)", "Excel 工作簿 (*.xlsx)",
                                      "CSV UTF-8 (*.csv)"}));
  // Compares raw bytes: the file holds the GBK text with its CR LF unchanged.
  EXPECT_EQ(ReadFile(dir / "words.xls"), BuildExportText(list));
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("导出成功")});
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"words.xls"});
}

TEST_F(ExportListTest, ExtensionIsAddedOnlyWhenMissing) {
  // The bare name gets ".xls", the first type the dialog offers; ".txt" is kept although it is
  // none of those types.
  ExportTo(dir / "plain");
  ExportTo(dir / "other.txt");
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"other.txt", "plain.xls"}));
}

TEST_F(ExportListTest, CancelWritesNothingAndSaysNothing) {
  desktop.saveAnswer.reset();
  EXPECT_FALSE(ExportList(list, desktop, window));
  // Shows that the dialog did appear, so the empty folder and silence come from the cancel.
  EXPECT_EQ(desktop.dialogsShown, 1);
  EXPECT_TRUE(FilesInDir().empty());
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(ExportListTest, ReplacesTheWholeOldContent) {
  // Far longer than the new text, so overwriting without truncating would leave a tail of x's.
  WriteFile(dir / "words.xls", std::string(100000, 'x'));
  ExportTo(dir / "words.xls");
  EXPECT_EQ(ReadFile(dir / "words.xls"), BuildExportText(list));
}

TEST_F(ExportListTest, WritesThroughASymbolicLink) {
  WriteFile(dir / "real.xls", "old");
  // Renaming a finished file onto the link's own path would replace the link and leave real.xls
  // old; the checks below catch both.
  fs::create_symlink(dir / "real.xls", dir / "link.xls");
  ExportTo(dir / "link.xls");
  EXPECT_TRUE(fs::is_symlink(dir / "link.xls"));
  EXPECT_EQ(ReadFile(dir / "real.xls"), BuildExportText(list));
}

TEST_F(ExportListTest, FolderThatIsAFileFailsWithTheReason) {
  WriteFile(dir / "notafolder", "keep");
  // The parent of the target is a regular file, so nothing can be created under that path.
  EXPECT_FALSE(ExportTo(dir / "notafolder" / "words.xls"));
  EXPECT_TRUE(FailedWithReason()) << window.Messages().size();
  EXPECT_EQ(ReadFile(dir / "notafolder"), "keep");
}

TEST_F(ExportListTest, TargetThatIsAFolderFailsAndLeavesNoTemporaryFile) {
  // A folder in the target's place lets the export start but not finish, which is where a
  // temporary file could be left over.
  fs::create_directory(dir / "words.xls");
  ExportTo(dir / "words.xls");
  EXPECT_TRUE(FailedWithReason());
  EXPECT_TRUE(fs::is_directory(dir / "words.xls"));
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"words.xls"});
}

TEST_F(ExportListTest, FailedWriteLeavesTheOldFileIntact) {
  // Files may not grow past 1 KiB: the write itself fails (EFBIG), as on a full disk,
  // whatever the permissions of the user running the tests.
  for (int i = 0; i < 200; ++i) AddRow(list, {"3", "长长的关键词", "1"});
  // The 200 added rows take 27 bytes each in GBK, about 5,400 in all, so the new text must run
  // into the 1,024-byte limit.
  WriteFile(dir / "words.xls", "old content");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so an unprivileged process can raise it
  // again.
  small.rlim_cur = 1024;
  // By default SIGXFSZ ends the process. It has to be ignored before the limit drops, so that the
  // write returns an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ExportTo(dir / "words.xls");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Restored after the limit, and both before the checks, because the limit covers every file the
  // process writes, test output included.
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(FailedWithReason());
  EXPECT_EQ(ReadFile(dir / "words.xls"), "old content");
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"words.xls"});
}

// The workbook writer keeps its rows in a temporary file whose writes it does not check:
// when that file is cut short, the workbook it packs lacks rows. Such a workbook is not
// reported written, and the old file stays.
TEST_F(ExportListTest, AWorkbookCutShortIsNotReportedWritten) {
  // The number makes each keyword distinct, which leaves compression less to fold away.
  for (int i = 0; i < 3000; ++i) AddRow(list, {"3", "长长的关键词" + std::to_string(i), "1"});
  constexpr rlim_t kLimit = 16 * 1024;
  // This unlimited export proves that the same list succeeds and exceeds 16 KiB, so the failure
  // below is due to the limit.
  ASSERT_TRUE(ExportTo(dir / "whole.xlsx"));
  ASSERT_GT(fs::file_size(dir / "whole.xlsx"), kLimit);  // the limit cuts it
  fs::remove(dir / "whole.xlsx");

  WriteFile(dir / "words.xlsx", "old content");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = kLimit;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = ExportTo(dir / "words.xlsx");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  const std::vector<Text> messages = window.Messages();
  // The first message belongs to whole.xlsx, the second to the limited export, which is why
  // FailedWithReason does not fit here.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], G("导出成功"));
  EXPECT_TRUE(messages[1].starts_with(G("导出失败："))) << messages[1];
  EXPECT_EQ(ReadFile(dir / "words.xlsx"), "old content");
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"words.xlsx"});
}

// The dialog confirmed "words"; the file written is "words.xls", so the seller is asked
// about that one before it is replaced.
TEST_F(ExportListTest, AddedExtensionNeverReplacesAFileTheSellerWasNotAskedAbout) {
  WriteFile(dir / "words.xls", "old content");
  desktop.replaceAnswer = false;
  ExportTo(dir / "words");
  // The question names the full path with the extension added. Declining counts as a cancel: no
  // write, no message.
  EXPECT_EQ(desktop.replaceQuestions, std::vector<std::string>{(dir / "words.xls").string()});
  EXPECT_EQ(ReadFile(dir / "words.xls"), "old content");
  EXPECT_TRUE(window.Messages().empty());

  desktop.replaceAnswer = true;
  ExportTo(dir / "words");
  // The fake keeps its questions, so two means that the second export asked again.
  EXPECT_EQ(desktop.replaceQuestions.size(), 2u);
  EXPECT_EQ(ReadFile(dir / "words.xls"), BuildExportText(list));
  EXPECT_EQ(window.Messages(), std::vector<Text>{G("导出成功")});
}

TEST_F(ExportListTest, NoQuestionWhenTheDialogConfirmedTheNameOrTheFileIsNew) {
  WriteFile(dir / "words.xls", "old content");
  ExportTo(dir / "words.xls");  // the dialog itself asked about this name
  // This name gains an extension as well, but no fresh.xls exists, so there is nothing to ask
  // about.
  ExportTo(dir / "fresh");
  EXPECT_TRUE(desktop.replaceQuestions.empty());
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"fresh.xls", "words.xls"}));
}

}  // namespace
}  // namespace kwq
