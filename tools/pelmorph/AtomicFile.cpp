// Writing a file through a temporary renamed over it.
#include "AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "DocumentError.h"

namespace {

// Reads errno when called, so it is evaluated as the argument of fail(), before the close and
// unlink inside fail() can overwrite the cause.
std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

void AtomicFile::Write(const std::string& path, const std::string& text) {
  std::string::size_type slash = path.find_last_of('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) throw DocumentError(path, "", "is a directory, not a file name");
  // The temporary lies in the target's own directory, so the final rename stays within one file
  // system. "out/doc.json" gives "out/.doc.json.XXXXXX", whose X's mkstemp replaces in place.
  std::string pattern = directory + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0)
    throw DocumentError(path, "", SystemError("cannot create a temporary file beside it"));
  std::string temporary = name.data();
  auto fail = [&](const std::string& problem) {
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    throw DocumentError(path, "", problem);
  };
  // The new file gets the permissions a plainly created one would have,
  // not mkstemp's private ones.
  mode_t mask = umask(0);
  // umask tells the old mask only by setting a new one, so this second call puts it back. With
  // mask 022 the file gets 0644.
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) fail(SystemError("cannot set the permissions"));
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(SystemError("cannot write"));
    }
    // write may take fewer bytes than asked; the loop goes on from there.
    written += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) fail(SystemError("cannot flush to disk"));
  int closed = close(fd);
  // Marks the descriptor as closed, so that a later fail() does not close it again.
  fd = -1;
  if (closed != 0) fail(SystemError("cannot close"));
  if (rename(temporary.c_str(), path.c_str()) != 0) fail(SystemError("cannot replace the file"));
}
