// The module's registration table as the runtime ran it, and loading
// modules from their files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "PelmorphInterfaceList.h"
#include "VORDictionary.h"
#include "VOROMModule.h"

namespace {

// Keeps the records whose class name resolves to a meta object with the framework name "Pelmorph";
// a name that resolves to no meta object is dropped. The log's order is preserved, and the order
// test below depends on that.
std::vector<kvr::internal::RegistrationRecord> PelmorphRecords() {
  std::vector<kvr::internal::RegistrationRecord> all = kvr::internal::GetRegistrationLog(), mine;
  for (const auto& r : all) {
    VORMetaClass* meta = kvr::internal::LookupMetaObject(r.className.c_str());
    if (meta && std::string(meta->GetFWname()) == "Pelmorph") mine.push_back(r);
  }
  return mine;
}

}  // namespace

TEST(RegistrationTable, InterfacesRegisterLastInTheirOrder) {
  std::vector<kvr::internal::RegistrationRecord> records = PelmorphRecords();
  std::vector<std::string> expected;
#define NAME(I) expected.push_back(#I);
  PELMORPH_INTERFACES(NAME)
#undef NAME
  ASSERT_GE(records.size(), expected.size());
  // The interfaces are matched against the tail of the records: with 14 interfaces and, say, 20
  // records, first is 6 and records 6 to 19 must follow the list. The assertion above keeps this
  // unsigned subtraction from wrapping.
  const std::size_t first = records.size() - expected.size();
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k]);
    EXPECT_EQ(records[first + k].kind, kvr::internal::RegistrationRecord::Interface);
    EXPECT_EQ(records[first + k].className, expected[k]);
  }
  // Whatever precedes the tail must be a class, so an interface registered ahead of a class fails
  // here.
  for (std::size_t k = 0; k < first; ++k) {
    SCOPED_TRACE(records[k].className);
    EXPECT_EQ(records[k].kind, kvr::internal::RegistrationRecord::Class);
  }
}

TEST(RegistrationTable, LoadingTheModuleAgainRegistersNothingTwice) {
  // The size is compared with a count taken here, so the test needs no fixed number of
  // registrations.
  const std::size_t before = kvr::internal::GetRegistrationLog().size();
  std::string error;
  ASSERT_TRUE(VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) << error;
  EXPECT_EQ(kvr::internal::GetRegistrationLog().size(), before);
  EXPECT_EQ(kvr::internal::RunPendingModules(), 0);
  EXPECT_EQ(VORModuleLoader::Loaded().size(), 1u);
}

TEST(RegistrationTable, AFileThatIsNotAModuleIsRefused) {
  const std::string text = std::string(PELMORPH_BINARY_DIR) + "/not-a-module.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before Load
  // opens the file.
  std::ofstream(text) << "plain text\n";
  struct Case {
    const char* label;
    std::string path;
    const char* why;
  } cases[] = {
      {"no such file", std::string(PELMORPH_BINARY_DIR) + "/libMissing.so", "cannot be loaded"},
      {"not a shared library", text, "cannot be loaded"},
      {"a library without the module marker",
       std::string(PELMORPH_BINARY_DIR) + "/lib/libVORHost.so", "is not a module"},
  };
  const std::size_t before = kvr::internal::GetRegistrationLog().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_FALSE(VORModuleLoader::Load(c.path, &error));
    // The message has to give both the path and the reason, which tells a file that cannot be
    // opened as a library from a library that lacks the marker.
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  EXPECT_EQ(kvr::internal::GetRegistrationLog().size(), before);
}

// The directory, a leading "lib" and everything from ".so" on are dropped; a name without the
// prefix or with a version suffix gives the same result.
TEST(RegistrationTable, ModuleNameFromItsFile) {
  EXPECT_EQ(VORModuleLoader::ModuleName("/x/y/libVORPelmorph.so"), "VORPelmorph");
  EXPECT_EQ(VORModuleLoader::ModuleName("VORPelmorph.so.1"), "VORPelmorph");
}
