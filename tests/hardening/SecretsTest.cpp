// The session's cookies and token never reach anything the program writes: a sign-in and
// a search run in a child process (SecretsFlow) with fresh home and temp folders, and its
// stdout, stderr and every file under those folders are searched for the values.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SecretValues.h"
#include "query/Codecs.h"

namespace kwq {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each value as written out plainly, percent-encoded byte by byte, and in UTF-16.
std::vector<std::string> Needles() {
  std::vector<std::string> needles = {std::string(kSecretMark)};
  for (std::string_view value : kSecretValues) {
    needles.emplace_back(value);
    needles.push_back(UrlEncode(value, false, false));
    std::string utf16;
    for (char c : value) {
      utf16.push_back(c);
      utf16.push_back('\0');
    }
    needles.push_back(utf16);
  }
  return needles;
}

// Every file in which some needle occurs, with the needle.
std::vector<std::string> Findings(const std::vector<fs::path>& files) {
  std::vector<std::string> findings;
  for (const fs::path& file : files) {
    const std::string bytes = ReadFile(file);
    for (const std::string& needle : Needles()) {
      if (bytes.find(needle) != std::string::npos) findings.push_back(file.string());
    }
  }
  return findings;
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

class SecretsTest : public ::testing::Test {
 protected:
  SecretsTest() {
    std::string pattern = (fs::temp_directory_path() / "kwq-secrets-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    fs::create_directories(home());
    fs::create_directories(temp());
  }
  ~SecretsTest() override { fs::remove_all(root_); }

  fs::path home() const { return root_ / "home"; }
  fs::path temp() const { return root_ / "tmp"; }
  fs::path out() const { return root_ / "stdout"; }
  fs::path err() const { return root_ / "stderr"; }

  // Runs the flow with HOME and TMPDIR in the fresh folders; its exit status.
  int RunFlow() {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("HOME", home().c_str(), 1);
      ::setenv("TMPDIR", temp().c_str(), 1);
      for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                               "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        ::unsetenv(name);
      }
      const int outFd = ::open(out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = ::open(err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(126);
      ::execl(KWQ_SECRETS_FLOW, KWQ_SECRETS_FLOW, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  fs::path root_;
};

TEST_F(SecretsTest, SignInAndSearchLeaveNoSessionValueBehind) {
  // The search finds the values where they are.
  const fs::path control = root_ / "control";
  std::ofstream(control, std::ios::binary) << "Cookie: sid=" << kSessionCookieValue << "\n";
  ASSERT_EQ(Findings({control}).size(), 2u);  // the mark and the value
  fs::remove(control);

  // 0: the session was really used (see SecretsFlow).
  ASSERT_EQ(RunFlow(), 0) << "stdout:\n" << ReadFile(out()) << "stderr:\n" << ReadFile(err());
  const std::string stdoutText = ReadFile(out());
  EXPECT_NE(stdoutText.find("登录成功"), std::string::npos);
  EXPECT_NE(stdoutText.find("关键词已经处理完毕"), std::string::npos);
  EXPECT_NE(stdoutText.find("rows: 3"), std::string::npos);
  ASSERT_TRUE(fs::exists(home() / "Desktop" / "keywords.xls"));
  // The list store in the data folder is among the files searched.
  ASSERT_TRUE(fs::exists(home() / ".local" / "share" / "kwquery" / "list.sqlite3"));

  std::vector<fs::path> written = {out(), err()};
  for (const fs::path& folder : {home(), temp()}) {
    for (const fs::path& file : FilesUnder(folder)) written.push_back(file);
  }
  EXPECT_EQ(Findings(written), std::vector<std::string>{}) << "stdout:\n" << stdoutText;
}

}  // namespace
}  // namespace kwq
