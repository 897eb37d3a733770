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
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
  /// Runs the tool with descriptor `fd` (1 or 2) on a pipe whose reader
  /// has gone and the other one into `other`; its status as waitpid gives it.
  int RunIntoAGonePipe(int fd, const std::vector<std::string>& arguments, const char* other,
                       bool developmentStage = false) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    pid_t child = fork();
    if (child == 0) {
      dup2(ends[1], fd);
      int file = open(tool.Path(other).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, 3 - fd);
      if (developmentStage) setenv("VOR_DEVELOPMENT_STAGE", "1", 1);
      std::vector<std::string> words{PELMORPH_TOOL_PATH};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      if (chdir(tool.Dir().c_str()) == 0) execv(PELMORPH_TOOL_PATH, argv.data());
      _exit(127);
    }
    close(ends[1]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return status;
  }
  /// A document large enough that loading and saving it take a while.
  void WriteBigDocument(const std::string& name) {
    std::string features;
    for (int i = 0; i < 200000; ++i)
      features += std::string(i ? "," : "") + "{\"id\": \"r" + std::to_string(i) +
                  "\", \"type\": \"DifRectangle\", \"attributes\": {\"position\": [" +
                  std::to_string(i) + ", 0], \"width\": 4, \"height\": 2}}";
    tool.Write(name,
               "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": "
               "[{\"name\": \"big\", \"features\": [" +
                   features + "]}]}");
  }
  /// Starts `run big.json empty.txt -o out.json`, its report into
  /// report.txt, with the signals `ignored` ignored as a caller (nohup)
  /// may leave them, and waits until it made its temporary.
  pid_t StartSaving(std::initializer_list<int> ignored = {}) {
    pid_t child = fork();
    if (child == 0) {
      int out = open(tool.Path("report.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      for (int signal : ignored) ::signal(signal, SIG_IGN);
      execl(PELMORPH_TOOL_PATH, PELMORPH_TOOL_PATH, "run", tool.Path("big.json").c_str(),
            tool.Path("empty.txt").c_str(), "-o", tool.Path("out.json").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The temporary is made before the document is read.
    for (int tries = 0; tries < 500 && tool.CountEntries(".out.json.") == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(tool.CountEntries(".out.json."), 1);
    return child;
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
  // One link leads to an existing file in another folder, the other to a name that does not exist
  // yet, so following a link must cover both replacing and creating.
  ASSERT_EQ(tool.Shell("mkdir real && echo OLD > real/target.svg && ln -s real/target.svg link.svg "
                       "&& ln -s nowhere.svg dangling.svg"),
            0);
  for (const char* link : {"link.svg", "dangling.svg"}) {
    SCOPED_TRACE(link);
    ToolResult result = tool.Run(std::string("render sample.json -o ") + link);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(S_ISLNK(Mode(link)));
  }
  // rfind with position 0 can match only at the very start, so it returns 0 when the text begins
  // with the XML header and npos otherwise.
  EXPECT_EQ(tool.Read("real/target.svg").rfind("<?xml", 0), 0u);
  EXPECT_EQ(tool.Read("nowhere.svg").rfind("<?xml", 0), 0u);
  EXPECT_EQ(tool.CountEntries(".real"), 0);
  // The shell's result is a raw wait status: grep exits with 1 when nothing matches, and 1 shifted
  // left by 8 bits is 256. Any hidden file in real/ would make it 0.
  EXPECT_EQ(tool.Shell("ls -A real | grep -q '^\\.' "), 256) << "a temporary is left in real/";
}

TEST_F(OutputFileTest, APipeIsWrittenToNotReplaced) {
  // A named pipe: what is written arrives at its reader.
  ASSERT_EQ(tool.Shell("mkfifo pipe"), 0);
  // The reader goes to the background first, because opening a named pipe for writing blocks until
  // someone opens it for reading.
  ASSERT_EQ(tool.Shell("(cat pipe > got.svg &) && '" + std::string(PELMORPH_TOOL_PATH) +
                       "' render sample.json -o pipe"),
            0);
  // The background cat may still be copying when the shell returns, so wait for the closing tag,
  // for about 2 seconds at most (100 tries of 20 ms).
  for (int tries = 0; tries < 100 && tool.Read("got.svg").find("</svg>") == std::string::npos;
       ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(tool.Read("got.svg").find("</svg>"), std::string::npos);
  EXPECT_TRUE(S_ISFIFO(Mode("pipe")));
}

// Runs the tool with `arguments`, descriptor `fd` the writing end of a
// pipe; what arrives in the pipe and the exit status.
std::pair<std::string, int> RunIntoPipe(const ToolRunner& tool,
                                        const std::vector<std::string>& arguments, int fd) {
  int ends[2];
  if (pipe(ends) != 0) return {"", -1};
  pid_t child = fork();
  if (child == 0) {
    if (ends[0] != fd) close(ends[0]);  // else dup2 puts the writing end in its place
    if (ends[1] != fd) {
      dup2(ends[1], fd);
      close(ends[1]);
    }
    int err = open(tool.Path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    if (chdir(tool.Dir().c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(PELMORPH_TOOL_PATH)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(PELMORPH_TOOL_PATH, argv.data());
    _exit(127);
  }
  close(ends[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {got, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Standard output named by a path (as scripts and `>(...)` name it) is a
// pipe, reached through the kernel's links: it is written to.
TEST_F(OutputFileTest, APathThatLeadsToAPipeIsWrittenToWhateverLinkLeadsThere) {
  ASSERT_EQ(symlink("/dev/stdout", tool.Path("to-stdout").c_str()), 0);
  ASSERT_EQ(symlink("to-stdout", tool.Path("to-link").c_str()), 0);
  struct Row {
    const char* output;
    int fd;  // where the pipe is
  } rows[] = {
      {"/dev/stdout", 1}, {"/proc/self/fd/1", 1},
      {"/dev/fd/1", 1},   {"/dev/fd/3", 3},  // as bash's >(...) names its pipe
      {"to-stdout", 1},   {"to-link", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.output);
    auto [picture, status] = RunIntoPipe(tool, {"render", "sample.json", "-o", row.output}, row.fd);
    EXPECT_EQ(status, 0) << tool.Read("err.txt");
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    EXPECT_NE(picture.find("</svg>"), std::string::npos);
    auto [document, saved] =
        RunIntoPipe(tool, {"run", "sample.json", "empty.txt", "-o", row.output, "--json"}, row.fd);
    EXPECT_EQ(saved, 0) << tool.Read("err.txt");
    EXPECT_NE(document.find("\"format\": \"pelmorph-document\""), std::string::npos);
  }
  EXPECT_TRUE(S_ISLNK(Mode("to-stdout")));
}

// A symbolic link in a sticky folder that others may write to (/tmp) is
// followed only when it is the follower's or the folder owner's, as the
// kernel's fs.protected_symlinks has it: another user's link there could
// make root replace any file.
TEST_F(OutputFileTest, ALinkOfAnotherUserInAStickyFolderIsNotFollowed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "not root: the links of another user are made with chown, which needs root";
  const uid_t other = 4242;
  ASSERT_EQ(tool.Shell("mkdir -m 1777 shared && mkdir real && echo PRECIOUS > victim.json && "
                       "echo PRECIOUS > real/out.json && ln -s ../victim.json shared/planted && "
                       "ln -s ../real shared/folder && ln -s ../victim.json shared/mine"),
            0);
  ASSERT_EQ(lchown(tool.Path("shared/planted").c_str(), other, other), 0);
  ASSERT_EQ(lchown(tool.Path("shared/folder").c_str(), other, other), 0);
  struct Row {
    const char* output;
    const char* refused;  // the link named in the message
  } rows[] = {{"shared/planted", "shared/planted"},
              {"shared/folder/out.json", "shared/folder"},
              {"./shared/../shared/planted", "shared/../shared/planted"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.output);
    for (const char* command :
         {"run sample.json empty.txt -o ", "export sample.json --format svg -o "}) {
      ToolResult result = tool.Run(command + std::string(row.output));
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_NE(result.err.find("leads through the symbolic link " + std::string(row.refused) +
                                " of another user (uid 4242) in a sticky folder"),
                std::string::npos)
          << result.err;
      EXPECT_EQ(result.err.rfind("pelmorph: error: " + std::string(row.output) + ": ", 0), 0u)
          << result.err;
    }
  }
  EXPECT_EQ(tool.Read("victim.json"), "PRECIOUS\n");
  EXPECT_EQ(tool.Read("real/out.json"), "PRECIOUS\n");
  EXPECT_EQ(tool.CountEntries(".victim"), 0);

  // The follower's own link is followed; so is one of the folder's owner.
  ToolResult own = tool.Run("run sample.json empty.txt -o shared/mine");
  EXPECT_EQ(own.exitCode, 0) << own.err;
  EXPECT_EQ(tool.Read("victim.json").rfind("{", 0), 0u);
  ASSERT_EQ(lchown(tool.Path("shared").c_str(), other, other), 0);
  ToolResult owners = tool.Run("run sample.json empty.txt -o shared/folder/out.json");
  EXPECT_EQ(owners.exitCode, 0) << owners.err;
  EXPECT_EQ(tool.Read("real/out.json").rfind("{", 0), 0u);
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
    // Standard error goes to a file of its own, so the message can be compared exactly even when
    // standard output is the full device.
    int status =
        tool.Shell("'" + std::string(PELMORPH_TOOL_PATH) + "' " + row.arguments + " 2>err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(tool.Read("err.txt"), row.message);
    EXPECT_TRUE(S_ISCHR(Mode("full")));
  }
}

TEST_F(OutputFileTest, StandardOutputThatIsClosedOrGoneIsAnError) {
  // A pipe whose reader has gone, and no standard output at all.
  int status = RunIntoAGonePipe(1, {"inspect", "sample.json"}, "err.txt");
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
  // The first dash reads the document from standard input, the second writes the result to
  // standard output.
  ToolResult edited = tool.Run("run - script.txt -o - <sample.json");
  ASSERT_EQ(edited.exitCode, 0) << edited.err;
  EXPECT_EQ(edited.err, "[1] width body 44\n    S_OK\n");
  nlohmann::json saved = nlohmann::json::parse(edited.out);
  // Index 3 must stay the feature named body in the sample, since the script changes that one by
  // name.
  EXPECT_EQ(saved["symbols"][0]["features"][3]["attributes"]["width"], 44);
}

TEST_F(OutputFileTest, AnInterruptedSaveLeavesNoTemporaryAndTheTargetAsItWas) {
  WriteBigDocument("big.json");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    tool.Write("out.json", "KEPT");
    pid_t child = StartSaving();
    ASSERT_GT(child, 0);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the tool finished before the signal";
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(tool.CountEntries(".out.json."), 0);
    EXPECT_EQ(tool.Read("out.json"), "KEPT");
  }
}

TEST_F(OutputFileTest, ASignalIgnoredWhenTheToolStartsStaysIgnored) {
  // Started under nohup, or in the background of a shell without job
  // control: the save goes on, and ends whole.
  WriteBigDocument("big.json");
  tool.Write("out.json", "KEPT");
  pid_t child = StartSaving({SIGHUP, SIGINT});
  ASSERT_GT(child, 0);
  kill(child, SIGHUP);
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(tool.Read("out.json").rfind("{\n  \"format\": \"pelmorph-document\"", 0), 0u);
  EXPECT_EQ(tool.CountEntries(".out.json."), 0);
}

TEST_F(OutputFileTest, ANewFileHasThePermissionsAPlainlyCreatedOneWould) {
  for (const auto& [mask, mode] :
       {std::pair<const char*, mode_t>{"022", 0644}, {"002", 0664}, {"077", 0600}, {"027", 0640}}) {
    SCOPED_TRACE(mask);
    ASSERT_EQ(tool.Shell(std::string("rm -f new.svg && umask ") + mask + " && '" +
                         PELMORPH_TOOL_PATH + "' render sample.json -o new.svg"),
              0);
    EXPECT_EQ(Mode("new.svg") & 07777, mode);
  }
}

TEST_F(OutputFileTest, ARelativeLinkIsFollowedFromTheFolderItLiesIn) {
  // sub/first.svg -> second.svg (in sub/) -> deeper/final.svg (in sub/),
  // named from the scratch folder.
  ASSERT_EQ(tool.Shell("mkdir -p sub/deeper && ln -s second.svg sub/first.svg && "
                       "ln -s deeper/final.svg sub/second.svg"),
            0);
  ToolResult result = tool.Run("render sample.json -o sub/first.svg");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(tool.Read("sub/deeper/final.svg").rfind("<?xml", 0), 0u);
  EXPECT_TRUE(S_ISLNK(Mode("sub/first.svg")));
  EXPECT_TRUE(S_ISLNK(Mode("sub/second.svg")));
  EXPECT_FALSE(tool.Exists("second.svg"));
  EXPECT_FALSE(tool.Exists("deeper"));
}

TEST_F(OutputFileTest, ADocumentThatCannotBeSavedGivesAPipeNothing) {
  // Far more than the output's buffer of the document comes before the
  // shape whose width cannot be saved.
  std::string features;
  for (int i = 0; i < 3000; ++i)
    features += "{\"id\": \"r" + std::to_string(i) +
                "\", \"type\": \"DifRectangle\", \"attributes\": {\"width\": 4}},\n";
  tool.Write("big.json",
             "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": "
             "[{\"name\": \"s\", \"features\": [\n" +
                 features + "{\"id\": \"wheel\", \"type\": \"DifArcCircle\"}]}]}");
  tool.Write("script.txt", "radius wheel 1e308\n");
  ASSERT_EQ(
      tool.Shell(
          "mkfifo pipe && (cat pipe > got.json &) && ('" + std::string(PELMORPH_TOOL_PATH) +
          "' run big.json script.txt -o pipe >report.txt 2>err.txt; echo $? > code.txt) && ('" +
          PELMORPH_TOOL_PATH +
          "' run big.json script.txt -o - 2>>err.txt; echo $? >> code.txt) | "
          "cat > piped.json"),
      0);
  for (int tries = 0; tries < 100 && !tool.Exists("got.json"); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(tool.Read("code.txt"), "2\n2\n");
  EXPECT_EQ(tool.Read("piped.json"), "");
  EXPECT_EQ(tool.Read("got.json"), "");
  const std::string says =
      ": not saved: the attribute \"width\" of feature \"wheel\" is not finite (inf), which a "
      "document cannot hold\n";
  EXPECT_EQ(tool.Read("err.txt"), "pelmorph: error: pipe" + says +
                                      "[1] radius wheel 1e308\n    S_OK\n"
                                      "pelmorph: error: standard output" +
                                      says);
}

TEST_F(OutputFileTest, AScriptStopsWhereItsReportCannotBeWrittenAndSavesNothing) {
  tool.Write("script.txt", "width body 50\nwidth port 3\n");
  // The report on standard output, in the development stage: the second
  // command's failed check, which would stop the tool, is never reached.
  int status =
      RunIntoAGonePipe(1, {"run", "sample.json", "script.txt", "-o", "out.json"}, "err.txt", true);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(tool.Read("err.txt"), "pelmorph: error: standard output: cannot write: Broken pipe\n");
  EXPECT_FALSE(tool.Exists("out.json"));
  // The report on standard error, the document on standard output: a
  // script cut short is not saved as if it had run.
  status = RunIntoAGonePipe(2, {"run", "sample.json", "script.txt", "-o", "-"}, "saved.json");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(tool.Read("saved.json"), "");
}

TEST_F(OutputFileTest, AFailedSaveLeavesTheTargetAsItWas) {
  // A folder cannot be replaced by a file, nor can a path that names one.
  ASSERT_EQ(tool.Shell("mkdir target && touch target/kept && ln -s newer/ slash"), 0);
  for (const auto& [path, says] :
       {std::pair<const char*, const char*>{"target", "target: is a directory, not a file"},
        {"target/", "target/: names a folder, not a file"},
        {"newer/", "newer/: names a folder, not a file"},
        {"slash", "slash: cannot be written: the folder newer does not exist"}}) {
    SCOPED_TRACE(path);
    ToolResult result = tool.Run(std::string("run sample.json empty.txt -o ") + path);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, std::string("pelmorph: error: ") + says + "\n");
  }
  EXPECT_FALSE(tool.Exists("newer"));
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
