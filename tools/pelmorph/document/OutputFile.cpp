// Writing the tool's results without harming what is at the path.
#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DocumentError.h"

namespace {

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// --- removal of temporaries when the process is interrupted ---------------

// A few fixed slots that a signal handler may read: the path is written
// before the slot is marked used, and the handler only calls unlink.
struct CleanupSlot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
constexpr int kCleanupSlots = 8;
CleanupSlot g_cleanup[kCleanupSlots];
// Interruptions, and the signals of a process that stops itself (the
// development stage aborts at a failed check) or crashes.
constexpr int kCleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                   SIGSEGV, SIGBUS,  SIGFPE, SIGILL};

int RegisterTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    bool expected = false;
    CleanupSlot& slot = g_cleanup[i];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    if (slot.used.compare_exchange_strong(expected, true, std::memory_order_release)) return i;
  }
  return -1;  // more temporaries at once than slots: still removed on every error
}

void UnregisterTemporary(int slot) {
  if (slot >= 0) g_cleanup[slot].used.store(false, std::memory_order_release);
}

extern "C" void RemoveTemporariesAndReraise(int signal) {
  for (CleanupSlot& slot : g_cleanup)
    if (slot.used.load(std::memory_order_acquire)) unlink(slot.path);
  // The signal's usual course (the process ends by it, as the caller
  // expects of an interrupted command).
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(signal, &usual, nullptr);
  raise(signal);
}

// The standard descriptors the tool was started without.
bool g_standardClosed[3] = {false, false, false};

// --- paths ----------------------------------------------------------------

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// `path` with symbolic links followed to the file they finally name (which
// need not exist). Throws for a loop of links.
std::string FollowLinks(const std::string& name, std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0) throw DocumentError(name, "", SystemError("cannot read the link", errno));
    std::string next(target.data(), static_cast<std::size_t>(n));
    path = next[0] == '/' ? next : DirectoryOf(path) + "/" + next;
  }
  throw DocumentError(name, "", "is a loop of symbolic links");
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

// --- the buffer ---------------------------------------------------------------

OutputFile::FdBuffer::FdBuffer() { setp(_space, _space + sizeof _space); }

bool OutputFile::FdBuffer::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && _error == 0) {
    ssize_t n = write(_fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      _error = errno;
      break;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return _error == 0;
}

bool OutputFile::FdBuffer::Drain() {
  bool ok = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(_space, _space + sizeof _space);
  return ok;
}

OutputFile::FdBuffer::int_type OutputFile::FdBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize OutputFile::FdBuffer::xsputn(const char* data, std::streamsize size) {
  if (_error) return 0;
  std::streamsize room = epptr() - pptr();
  if (size <= room) {
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  if (!Drain()) return 0;
  if (size < static_cast<std::streamsize>(sizeof _space)) {
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  return WriteAll(data, static_cast<std::size_t>(size)) ? size : 0;
}

// --- the file ---------------------------------------------------------------

OutputFile::OutputFile(std::string name, std::string target, std::string temporary, int fd,
                       bool ownsFd)
    : _name(std::move(name)),
      _target(std::move(target)),
      _temporary(std::move(temporary)),
      _fd(fd),
      _ownsFd(ownsFd),
      _stream(&_buffer) {
  _buffer.Attach(fd);
  if (!_temporary.empty()) _cleanupSlot = RegisterTemporary(_temporary);
}

OutputFile::~OutputFile() {
  if (!_committed) RemoveTemporary();
  if (_ownsFd && _fd >= 0) close(_fd);
}

void OutputFile::RemoveTemporary() {
  if (_temporary.empty()) return;
  if (_ownsFd && _fd >= 0) {
    close(_fd);
    _fd = -1;
  }
  unlink(_temporary.c_str());
  UnregisterTemporary(_cleanupSlot);
  _cleanupSlot = -1;
  _temporary.clear();
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, bool force) {
  if (path == "-") {
    if (StandardStreamClosed(1))
      throw DocumentError("standard output", "", SystemError("cannot write", EBADF));
    return std::unique_ptr<OutputFile>(new OutputFile("standard output", "", "", 1, false));
  }
  if (path.empty()) throw DocumentError("\"\"", "", "an empty path names no file");

  std::string target = FollowLinks(path, path);
  std::string via = target == path ? std::string() : " (the target of the link " + path + ")";
  struct stat status;
  bool exists = stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT)
    throw DocumentError(path, "", SystemError("cannot be examined" + via, errno));
  if (exists && S_ISDIR(status.st_mode))
    throw DocumentError(path, "", "is a directory" + via + ", not a file");
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or a named pipe takes the output itself.
    int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw DocumentError(path, "", SystemError("cannot be opened for writing", errno));
    return std::unique_ptr<OutputFile>(new OutputFile(path, "", "", fd, true));
  }
  if (exists && !force && ((status.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0))
    throw DocumentError(path, "",
                        "is read-only" + via + " (mode " + ModeText(status.st_mode) +
                            "); pass --force to replace it");
  if (target.back() == '/') throw DocumentError(path, "", "names a folder, not a file");

  std::string directory = DirectoryOf(target);
  std::string base = target.substr(target.find_last_of('/') + 1);
  std::string pattern = (directory == "/" ? "" : directory) + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    throw DocumentError(path, "",
                        SystemError("cannot create a file in the folder " + directory, errno));
  std::unique_ptr<OutputFile> file(new OutputFile(path, target, name.data(), fd, true));
  // The replacement keeps the old file's permissions and owner; a new file
  // gets the permissions a plainly created one would have, not mkstemp's.
  mode_t mode;
  if (exists) {
    mode = status.st_mode & 07777;
    if (geteuid() == 0 && fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Not fatal: the file stays root's.
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0)
    throw DocumentError(path, "", SystemError("cannot set the permissions", errno));
  return file;
}

void OutputFile::Commit() {
  if (_committed) return;
  _stream.flush();
  _buffer.Drain();
  if (!_buffer.Good()) {
    int error = _buffer.Error();
    RemoveTemporary();
    throw DocumentError(_name, "", SystemError("cannot write", error));
  }
  if (!_stream) {
    // The stream's own failure (memory for its text), its buffer being fine.
    RemoveTemporary();
    throw DocumentError(_name, "", "not saved: the output could not be written");
  }
  if (_temporary.empty()) {
    if (_ownsFd && _fd >= 0) {
      int closed = close(_fd);
      _fd = -1;
      if (closed != 0) throw DocumentError(_name, "", SystemError("cannot write", errno));
    }
    _committed = true;
    return;
  }
  auto fail = [&](const std::string& what) {
    int error = errno;
    RemoveTemporary();
    throw DocumentError(_name, "", SystemError(what, error));
  };
  if (fsync(_fd) != 0) fail("cannot flush to disk");
  int closed = close(_fd);
  _fd = -1;
  if (closed != 0) fail("cannot write");
  if (rename(_temporary.c_str(), _target.c_str()) != 0) fail("cannot replace the file");
  UnregisterTemporary(_cleanupSlot);
  _cleanupSlot = -1;
  _temporary.clear();
  _committed = true;
}

void OutputFile::GuardStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    g_standardClosed[fd] = true;
    int placeholder = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (placeholder >= 0 && placeholder != fd) {
      dup2(placeholder, fd);
      close(placeholder);
    }
  }
}

bool OutputFile::StandardStreamClosed(int fd) { return fd >= 0 && fd < 3 && g_standardClosed[fd]; }

void OutputFile::InstallSignalCleanup() {
  struct sigaction handler {};
  handler.sa_handler = RemoveTemporariesAndReraise;
  sigemptyset(&handler.sa_mask);
  for (int signal : kCleanupSignals) sigaddset(&handler.sa_mask, signal);
  for (int signal : kCleanupSignals) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &handler, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}
