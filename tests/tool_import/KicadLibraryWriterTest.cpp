// KicadLibraryWriter's numbers: to 1e-10 without trailing zeros, and whole
// at any size (a number cut short would be another number).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>

#include "KicadLibraryWriter.h"

namespace {

TEST(KicadLibraryWriterTest, NumbersReadBackAsTheValueWritten) {
  struct Row {
    const char* label;
    double value;
    const char* text;  // or null: only read back
  };
  const Row rows[] = {
      {"zero", 0, "0"},
      {"minus zero", -0.0, "0"},
      {"a pin pitch", 2.54, "2.54"},
      {"negative", -7.62, "-7.62"},
      {"the finest step", 1e-10, "0.0000000001"},
      {"a whole number", 20211014, "20211014"},
      {"sixty digits", 1e60, nullptr},
      {"the largest double", DBL_MAX, nullptr},
      {"the most negative double", -DBL_MAX, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string text = KicadLibraryWriter::Number(row.value);
    if (row.text) {
      EXPECT_EQ(text, row.text);
    }
    char* end = nullptr;
    EXPECT_EQ(std::strtod(text.c_str(), &end), row.value) << text;
    EXPECT_EQ(*end, '\0') << text;
  }
}

}  // namespace
