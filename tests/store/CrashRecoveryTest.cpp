// A search killed with SIGKILL in the middle of its run loses no row of a finished seed:
// started again, the program offers the rows back and resumes exactly the seeds left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AnswerFixtures.h"
#include "FakeRelatedWordService.h"

extern char** environ;

namespace kwq {
namespace {

namespace fs = std::filesystem;
using test::AnswerFor;
using test::FakeRelatedWordService;

class CrashRecoveryTest : public ::testing::Test {
 protected:
  CrashRecoveryTest() {
    std::string pattern = (fs::temp_directory_path() / "kwq-crash-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    service.SetAnswer("s1", AnswerFor({"w1", "w2"}));
    service.SetAnswer("s2", AnswerFor({"w2", "w3"}));
    service.SetAnswer("s3", AnswerFor({"w4"}));
    service.SetAnswer("s4", AnswerFor({"w5", "w1"}));
    service.SetAnswer("s5", AnswerFor({"w6"}));
  }
  ~CrashRecoveryTest() override { fs::remove_all(root_); }

  // Starts the child with its data folder under the test's folder; its stdout goes to a file.
  pid_t Spawn(std::vector<std::string> args) {
    args.insert(args.begin(), {KWQ_CRASH_CHILD, std::to_string(service.Port())});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + (root_ / "data").string(),
                                    "HOME=" + root_.string()};
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, KWQ_CRASH_CHILD, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
  }
  // How the child ended: its exit code, or 128 + the signal.
  static int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Output() const {
    std::ifstream in(out());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path out() const { return root_ / "stdout"; }
  std::vector<std::string> RequestedKeywords(std::size_t from) {
    const std::vector<std::string> keywords = service.EncodedKeywords();
    return {keywords.begin() + std::min(from, keywords.size()), keywords.end()};
  }

  fs::path root_;
  FakeRelatedWordService service;
};

TEST_F(CrashRecoveryTest, KilledMidRunThenStartedAgainOffersTheRowsAndResumes) {
  // Killed while its request for s4 is out: s1 to s3 have ended, and so were written.
  std::atomic<pid_t> child{-1};
  service.OnRequest([&](int n) {
    if (n == 3) ::kill(child.load(), SIGKILL);
  });
  child = Spawn({"run", "s1,s2,s3,s4,s5"});
  ASSERT_GT(child.load(), 0);
  ASSERT_EQ(Wait(child), 128 + SIGKILL) << Output();
  ASSERT_EQ(RequestedKeywords(0),
            (std::vector<std::string>{"%73%31", "%73%32", "%73%33", "%73%34"}));

  service.OnRequest(nullptr);
  const pid_t again = Spawn({"resume"});
  ASSERT_EQ(Wait(again), 0) << Output();
  // s4 never answered: it is asked again, with s5; rows numbered from 1 as in any run.
  EXPECT_EQ(RequestedKeywords(4), (std::vector<std::string>{"%73%34", "%73%35"}));
  EXPECT_EQ(Output(),
            "offer 4\n"
            "row 1 w1 0\nrow 2 w2 0\nrow 3 w3 0\nrow 4 w4 0\n"
            "row 1 w5 0\nrow 2 w6 0\n");
}

}  // namespace
}  // namespace kwq
