// Where the tool writes: never harming what is at the path. Every device,
// link, pipe and file here is made by the test in its own scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "ToolRunner.h"

namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
    tool.Write("empty.txt", "");
  }
  mode_t Mode(const std::string& name) {
    struct stat status;
    EXPECT_EQ(lstat(tool.Path(name).c_str(), &status), 0) << name;
    return status.st_mode;
  }
  /// A character device of our own (the kernel's null or full device
  /// numbers), or false when this process may not make one.
  bool MakeDevice(const std::string& name, unsigned minor) {
    return mknod(tool.Path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
  }
  ToolRunner tool;
};

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndAReadOnlyOneIsRefusedWithoutForce) {
  tool.Write("private.json", "OLD");
  ASSERT_EQ(chmod(tool.Path("private.json").c_str(), 0600), 0);
  ToolResult saved = tool.Run("run sample.json empty.txt -o private.json");
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(Mode("private.json") & 07777, 0600u);
  EXPECT_NE(tool.Read("private.json"), "OLD");

  tool.Write("locked.json", "LOCKED");
  tool.Write("locked.svg", "LOCKED");
  ASSERT_EQ(chmod(tool.Path("locked.json").c_str(), 0444), 0);
  ASSERT_EQ(chmod(tool.Path("locked.svg").c_str(), 0444), 0);
  for (const char* command :
       {"run sample.json empty.txt -o locked.json", "render sample.json -o locked.svg",
        "inspect sample.json -o locked.json"}) {
    SCOPED_TRACE(command);
    const std::string target = std::string(command).substr(std::string(command).rfind(' ') + 1);
    ToolResult refused = tool.Run(command);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "pelmorph: error: " + target +
                               ": is read-only (mode 0444); pass --force to replace it\n");
    EXPECT_EQ(tool.Read(target), "LOCKED");
  }
  ToolResult forced = tool.Run("run sample.json empty.txt -o locked.json --force");
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(Mode("locked.json") & 07777, 0444u);
  EXPECT_FALSE(nlohmann::json::parse(tool.Read("locked.json"), nullptr, false).is_discarded());
  EXPECT_EQ(tool.CountEntries("."), 2);  // .stdout and .stderr, no temporary
}

TEST_F(OutputFileTest, ALinkIsFollowedAndItsTargetReplaced) {
  ASSERT_EQ(tool.Shell("mkdir real && echo OLD > real/target.svg && ln -s real/target.svg link.svg "
                       "&& ln -s nowhere.svg dangling.svg"),
            0);
  for (const char* link : {"link.svg", "dangling.svg"}) {
    SCOPED_TRACE(link);
    ToolResult result = tool.Run(std::string("render sample.json -o ") + link);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(S_ISLNK(Mode(link)));
  }
  EXPECT_EQ(tool.Read("real/target.svg").rfind("<?xml", 0), 0u);
  EXPECT_EQ(tool.Read("nowhere.svg").rfind("<?xml", 0), 0u);
  EXPECT_EQ(tool.CountEntries(".real"), 0);
  EXPECT_EQ(tool.Shell("ls -A real | grep -q '^\\.' "), 256) << "a temporary is left in real/";
}

TEST_F(OutputFileTest, APipeIsWrittenToNotReplaced) {
  // A named pipe: what is written arrives at its reader.
  ASSERT_EQ(tool.Shell("mkfifo pipe"), 0);
  ASSERT_EQ(tool.Shell("(cat pipe > got.svg &) && '" + std::string(PELMORPH_TOOL_PATH) +
                       "' render sample.json -o pipe"),
            0);
  for (int tries = 0; tries < 100 && tool.Read("got.svg").find("</svg>") == std::string::npos;
       ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(tool.Read("got.svg").find("</svg>"), std::string::npos);
  EXPECT_TRUE(S_ISFIFO(Mode("pipe")));
}

TEST_F(OutputFileTest, DevicesAreWrittenToNotReplaced) {
  // Device nodes of its own need root; as root (as CI runs) they must be
  // made, so that a failure here cannot pass as a skip.
  if (geteuid() != 0) GTEST_SKIP() << "not root: the device cases need nodes made with mknod";
  ASSERT_TRUE(MakeDevice("null", 3)) << std::strerror(errno);
  ASSERT_TRUE(MakeDevice("full", 7)) << std::strerror(errno);
  ToolResult toNull = tool.Run("render sample.json -o null");
  EXPECT_EQ(toNull.exitCode, 0) << toNull.err;
  EXPECT_TRUE(S_ISCHR(Mode("null"))) << "the device was replaced by a file";

  // A full device: the write fails, and says so.
  struct Row {
    const char* label;
    const char* arguments;  // with where standard output goes
    const char* message;
  } rows[] = {
      {"render to it", "render sample.json -o full >out.txt",
       "pelmorph: error: full: cannot write: No space left on device\n"},
      {"save to it", "run sample.json empty.txt -o full >out.txt",
       "pelmorph: error: full: cannot write: No space left on device\n"},
      {"standard output on it", "inspect sample.json >full",
       "pelmorph: error: standard output: cannot write: No space left on device\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    int status =
        tool.Shell("'" + std::string(PELMORPH_TOOL_PATH) + "' " + row.arguments + " 2>err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(tool.Read("err.txt"), row.message);
    EXPECT_TRUE(S_ISCHR(Mode("full")));
  }
}

TEST_F(OutputFileTest, StandardOutputThatIsClosedOrGoneIsAnError) {
  // A pipe whose reader has gone, and no standard output at all.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(ends[1], 1);
    int err = open(tool.Path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    execl(PELMORPH_TOOL_PATH, PELMORPH_TOOL_PATH, "inspect", tool.Path("sample.json").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(tool.Read("err.txt"), "pelmorph: error: standard output: cannot write: Broken pipe\n");

  status =
      tool.Shell("'" + std::string(PELMORPH_TOOL_PATH) + "' inspect sample.json >&- 2>err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(tool.Read("err.txt"),
            "pelmorph: error: standard output: cannot write: Bad file descriptor\n");
  EXPECT_EQ(tool.Read("sample.json"), ToolRunner::Sample("sample-symbol.pelmorph.json"));
}

TEST_F(OutputFileTest, DashIsStandardOutputForEveryCommand) {
  ToolResult run = tool.Run("run sample.json empty.txt -o -");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(nlohmann::json::parse(run.out, nullptr, false).is_discarded()) << run.out;
  EXPECT_FALSE(tool.Exists("-"));
  ToolResult render = tool.Run("render sample.json -o -");
  EXPECT_EQ(render.out.rfind("<?xml", 0), 0u);
  ToolResult inspect = tool.Run("inspect sample.json --json -o -");
  EXPECT_FALSE(nlohmann::json::parse(inspect.out, nullptr, false).is_discarded());
  // With the document on standard output, the run's report goes to
  // standard error.
  tool.Write("script.txt", "width body 44\n");
  ToolResult edited = tool.Run("run - script.txt -o - <sample.json");
  ASSERT_EQ(edited.exitCode, 0) << edited.err;
  EXPECT_EQ(edited.err, "[1] width body 44\n    S_OK\n");
  nlohmann::json saved = nlohmann::json::parse(edited.out);
  EXPECT_EQ(saved["symbols"][0]["features"][3]["attributes"]["width"], 44);
}

TEST_F(OutputFileTest, AnInterruptedSaveLeavesNoTemporaryAndTheTargetAsItWas) {
  // A document large enough that loading and saving it take a while.
  std::string features;
  for (int i = 0; i < 200000; ++i)
    features += std::string(i ? "," : "") + "{\"id\": \"r" + std::to_string(i) +
                "\", \"type\": \"DifRectangle\", \"attributes\": {\"position\": [" +
                std::to_string(i) + ", 0], \"width\": 4, \"height\": 2}}";
  tool.Write("big.json",
             "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": "
             "[{\"name\": \"big\", \"features\": [" +
                 features + "]}]}");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    tool.Write("out.json", "KEPT");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int out = open(tool.Path("report.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      execl(PELMORPH_TOOL_PATH, PELMORPH_TOOL_PATH, "run", tool.Path("big.json").c_str(),
            tool.Path("empty.txt").c_str(), "-o", tool.Path("out.json").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The temporary is made before the document is read.
    for (int tries = 0; tries < 500 && tool.CountEntries(".out.json.") == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(tool.CountEntries(".out.json."), 1);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the tool finished before the signal";
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(tool.CountEntries(".out.json."), 0);
    EXPECT_EQ(tool.Read("out.json"), "KEPT");
  }
}

TEST_F(OutputFileTest, AFailedSaveLeavesTheTargetAsItWas) {
  // A folder cannot be replaced by a file.
  ASSERT_EQ(tool.Shell("mkdir target && touch target/kept"), 0);
  ToolResult result = tool.Run("run sample.json empty.txt -o target");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "pelmorph: error: target: is a directory, not a file\n");
  EXPECT_EQ(tool.CountEntries(".target"), 0);
  EXPECT_EQ(ToolRunner::ReadFile(tool.Path("target/kept")), "");
  // A document that cannot be read leaves the target too.
  tool.Write("out.json", "KEPT");
  tool.Write("bad.json", "{");
  EXPECT_EQ(tool.Run("run bad.json empty.txt -o out.json").exitCode, 2);
  EXPECT_EQ(tool.Read("out.json"), "KEPT");
  EXPECT_EQ(tool.CountEntries(".out.json."), 0);
}

}  // namespace
