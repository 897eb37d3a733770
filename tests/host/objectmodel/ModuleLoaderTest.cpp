// The loader refuses what would harm the process or register twice: a
// truncated file, and a copy of a loaded module under another path; and a
// load that runs out of memory fails with a message, after which loading
// again registers everything exactly once.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RuntimeTestSupport.h"
#include "VORDictionary.h"
#include "VORLogs.h"
#include "VOROMModule.h"
#include "VORTestTemporaryDirectory.h"

namespace {

// Where the module's last loadable segment ends in its file (what follows,
// its debugging sections, is never mapped).
std::size_t SegmentsEnd(const std::vector<char>& module) {
  Elf64_Ehdr header;
  std::memcpy(&header, module.data(), sizeof header);
  std::size_t end = 0;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, module.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD)
      end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

std::vector<char> ReadModule() {
  std::ifstream in(PELMORPH_MODULE_PATH, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::vector<char>& bytes, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(size));
}

}  // namespace

TEST(ModuleLoader, ATruncatedFileIsRefusedBeforeItIsMapped) {
  VORTestTemporaryDirectory dir("pelmorph-loader");
  const std::vector<char> module = ReadModule();
  ASSERT_GT(module.size(), 4096u);
  const struct {
    const char* label;
    std::size_t size;
    const char* says;
  } cases[] = {
      {"cut in its segments", SegmentsEnd(module) / 2, "is truncated: its segments need"},
      {"cut in its program headers", 80, "is truncated: its program headers end"},
      {"cut in its ELF header", 20, "is truncated: it ends inside its ELF header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Named apart from the module, so that only the file's state decides.
    const std::string path = dir.Path() + "/libTruncatedCopy.so";
    Write(path, module, c.size);
    std::string error;
    EXPECT_FALSE(VORModuleLoader::Load(path, &error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ModuleLoader, ACopyOfTheModuleUnderAnotherPathRegistersNothing) {
  VORTestTemporaryDirectory dir("pelmorph-loader");
  const std::vector<char> module = ReadModule();
  const std::string path = dir.Path() + "/libVORPelmorph.so";
  Write(path, module, module.size());
  const std::size_t before = kvr::internal::GetRegistrationLog().size();
  VORLogCapture capture;
  std::string error;
  EXPECT_FALSE(VORModuleLoader::Load(path, &error));
  EXPECT_NE(error.find("already loaded from"), std::string::npos) << error;
  EXPECT_EQ(kvr::internal::GetRegistrationLog().size(), before);
  EXPECT_TRUE(capture.Errors().empty());
  // The module itself still loads (again: nothing to do).
  EXPECT_TRUE(VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) << error;
}

TEST(ModuleLoader, EachAllocationOfALoadFailsInTurnAndALaterLoadRegistersEverythingOnce) {
  int status = -1;
  const std::string output = runtimetest::RunCommand(
      std::string(LOADER_PROBE_PATH) + " sweep " + PELMORPH_MODULE_PATH, status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("loads, each failing at one allocation"), std::string::npos) << output;
}
