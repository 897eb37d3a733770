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

// A shared object of the machine's kind, 32- or 64-bit, whose one loadable
// segment holds the bytes 4096 to 4608 of the file (the rest is zeros).
template <class Ehdr, class Phdr>
std::vector<char> OneSegmentFile(unsigned char elfClass) {
  std::vector<char> file(4608, 0);
  Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = elfClass;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof header;
  header.e_ehsize = sizeof header;
  header.e_phentsize = sizeof(Phdr);
  header.e_phnum = 1;
  Phdr segment{};
  segment.p_type = PT_LOAD;
  segment.p_offset = 4096;
  segment.p_vaddr = 4096;
  segment.p_filesz = 512;
  segment.p_memsz = 512;
  segment.p_flags = PF_R;
  segment.p_align = 4096;
  std::memcpy(file.data(), &header, sizeof header);
  std::memcpy(file.data() + sizeof header, &segment, sizeof segment);
  return file;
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

// Only a file that ends before its segments do is truncated: its whole
// last segment counts, to the byte, whichever the file's class.
TEST(ModuleLoader, EachSegmentIsCountedWholeInFilesOfBothClasses) {
  VORTestTemporaryDirectory dir("pelmorph-loader");
  const std::vector<char> module = ReadModule();
  const std::vector<char> file64 = OneSegmentFile<Elf64_Ehdr, Elf64_Phdr>(ELFCLASS64);
  const std::vector<char> file32 = OneSegmentFile<Elf32_Ehdr, Elf32_Phdr>(ELFCLASS32);
  const std::string moduleNeeds = std::to_string(SegmentsEnd(module));
  const struct {
    const char* label;
    const std::vector<char>& bytes;
    std::size_t size;
    std::string says;  // "" for a file that is whole (the dynamic loader refuses it)
  } cases[] = {
      {"the module a byte short", module, SegmentsEnd(module) - 1,
       "is truncated: its segments need " + moduleNeeds + " bytes, the file has " +
           std::to_string(SegmentsEnd(module) - 1)},
      {"64-bit, a byte short", file64, 4607,
       "is truncated: its segments need 4608 bytes, the file has 4607"},
      {"64-bit, 64 bytes short", file64, 4544,
       "is truncated: its segments need 4608 bytes, the file has 4544"},
      {"64-bit, short of its whole segment", file64, 4097,
       "is truncated: its segments need 4608 bytes, the file has 4097"},
      {"64-bit, ending with its segment", file64, 4608, ""},
      {"32-bit, a byte short", file32, 4607,
       "is truncated: its segments need 4608 bytes, the file has 4607"},
      {"32-bit, ending with its segment", file32, 4608, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.Path() + "/libSegmentsCase.so";
    Write(path, c.bytes, c.size);
    std::string error;
    EXPECT_FALSE(VORModuleLoader::Load(path, &error));
    if (c.says.empty()) {
      EXPECT_EQ(error.find("truncated"), std::string::npos) << error;
      EXPECT_NE(error.find(path + ": cannot be loaded: "), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, path + ": " + c.says);
    }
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

namespace {

// Two module objects of the test's own, over tables that record what runs.
std::vector<std::string> g_ran;
VOROMModule* g_first = nullptr;
VOROMModule* g_second = nullptr;
VOROMModule* FirstA() {
  g_ran.push_back("first A");
  return g_first;
}
VOROMModule* FirstB() {
  g_ran.push_back("first B");
  return g_first;
}
VOROMModule* SecondA() {
  g_ran.push_back("second A");
  return g_second;
}

}  // namespace

TEST(ModuleObject, PendingTablesRunOnceEachTheOldestModuleFirst) {
  VORRegistrationFunction firstTable[] = {nullptr, &FirstA, &FirstB, nullptr};
  VORRegistrationFunction secondTable[] = {nullptr, &SecondA, nullptr};
  VOROMModule first(VOROMModuleInfo{&firstTable[0], &firstTable[3]});
  VOROMModule second(VOROMModuleInfo{&secondTable[0], &secondTable[2]});
  g_first = &first;
  g_second = &second;
  g_ran.clear();
  EXPECT_FALSE(first.HasRun());
  EXPECT_EQ(kvr::internal::RunPendingModules(), 3);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"first A", "first B", "second A"}));
  EXPECT_TRUE(first.HasRun());
  EXPECT_TRUE(second.HasRun());
  // Run once: neither a later round nor the module's own call runs anything.
  EXPECT_EQ(kvr::internal::RunPendingModules(), 0);
  EXPECT_EQ(first.RunTable(), 0);
  EXPECT_EQ(g_ran.size(), 3u);
}
