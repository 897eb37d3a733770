// A folder of the test's own under $TMPDIR (else /tmp), removed with all it
// holds when the object goes. When the folder cannot be made, the
// constructor throws, so a test never falls back on a folder it did not
// make.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

class VORTestTemporaryDirectory {
 public:
  explicit VORTestTemporaryDirectory(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
      throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
    _path = buffer.data();
  }
  ~VORTestTemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  VORTestTemporaryDirectory(const VORTestTemporaryDirectory&) = delete;
  VORTestTemporaryDirectory& operator=(const VORTestTemporaryDirectory&) = delete;

  const std::string& Path() const { return _path; }

 private:
  std::string _path;
};
