// Writing the tool's results without harming what is at the path.
#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include "DocumentError.h"

namespace {

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// --- removal of temporaries when the process is interrupted ---------------

// A few fixed slots that a signal handler may read: the folder and name
// are written before the slot is marked used, and the handler only calls
// unlinkat.
struct CleanupSlot {
  std::atomic<bool> used{false};
  int folder = -1;
  char name[NAME_MAX + 1];
};
constexpr int kCleanupSlots = 8;
CleanupSlot g_cleanup[kCleanupSlots];
// Interruptions, and the signals of a process that stops itself (the
// development stage aborts at a failed check) or crashes.
constexpr int kCleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                   SIGSEGV, SIGBUS,  SIGFPE, SIGILL};

int RegisterTemporary(int folder, const std::string& name) {
  if (name.size() > NAME_MAX) return -1;
  static std::mutex claiming;  // two threads never fill one slot
  std::lock_guard<std::mutex> lock(claiming);
  for (int i = 0; i < kCleanupSlots; ++i) {
    CleanupSlot& slot = g_cleanup[i];
    if (slot.used.load(std::memory_order_acquire)) continue;
    slot.folder = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.used.store(true, std::memory_order_release);
    return i;
  }
  return -1;  // more temporaries at once than slots: still removed on every error
}

void UnregisterTemporary(int slot) {
  if (slot >= 0) g_cleanup[slot].used.store(false, std::memory_order_release);
}

extern "C" void RemoveTemporariesAndReraise(int signal) {
  for (CleanupSlot& slot : g_cleanup)
    if (slot.used.load(std::memory_order_acquire)) unlinkat(slot.folder, slot.name, 0);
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

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : _fd(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : _fd(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  int Get() const { return _fd; }
  int Release() {
    int fd = _fd;
    _fd = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (_fd >= 0) close(_fd);
    _fd = fd;
  }

 private:
  int _fd;
};

// Where a path leads: the folder that holds its last entry (an O_PATH
// descriptor), and that entry's name in it.
struct Place {
  Descriptor folder;
  std::string folderName;  // for messages
  std::string name;
  // The entry is a link whose target only the kernel can reach (a pipe or
  // socket named under /proc/self/fd): opened through it, never replaced.
  bool throughKernel = false;
};

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> components;
  std::string::size_type at = 0;
  while (at <= path.size()) {
    std::string::size_type slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) components.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return components;
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The kernel's fs.protected_symlinks rule: a link in a sticky folder that
// others may write to is followed only when it is the follower's or the
// folder owner's. (Applied here whatever the system's setting: root would
// otherwise replace any file another user's link points at.)
void CheckLinkMayBeFollowed(const std::string& shown, int folder, const std::string& folderName,
                            const std::string& name, const struct stat& link) {
  struct stat holder;
  if (fstat(folder, &holder) != 0)
    throw DocumentError(shown, "", SystemError("cannot examine the folder " + folderName, errno));
  const bool sticky = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
  if (!sticky || link.st_uid == geteuid() || link.st_uid == holder.st_uid) return;
  throw DocumentError(shown, "",
                      "leads through the symbolic link " + Joined(folderName, name) +
                          " of another user (uid " + std::to_string(link.st_uid) +
                          ") in a sticky folder others may write to: not followed, as the "
                          "kernel's fs.protected_symlinks rule has it");
}

// Resolves `path` one entry at a time from the folder it starts in, each
// folder opened without following a link in its place, so that what is
// checked is what is used; links are followed (at most 40) under the rule
// above. The last entry need not exist.
Place Resolve(const std::string& shown, const std::string& path) {
  const int kFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
  Place place;
  auto start = [&](bool absolute) {
    place.folder.Reset(open(absolute ? "/" : ".", kFolder));
    if (place.folder.Get() < 0)
      throw DocumentError(shown, "", SystemError("cannot open the folder it is in", errno));
    place.folderName = absolute ? "/" : ".";
  };
  start(path[0] == '/');
  std::vector<std::string> rest = Components(path);
  std::reverse(rest.begin(), rest.end());  // the next entry at the back
  // The last link followed, when it was the path's last entry: a target
  // that is no path (pipe:[123]) is the kernel's to reach.
  Descriptor linkFolder;
  std::string linkName, linkFolderName;
  int hops = 0;
  while (!rest.empty()) {
    std::string name = std::move(rest.back());
    rest.pop_back();
    const bool last = rest.empty();
    if (name == ".") {
      if (last) throw DocumentError(shown, "", "names a folder, not a file");
      continue;
    }
    if (name == "..") {
      if (last) throw DocumentError(shown, "", "names a folder, not a file");
      place.folder.Reset(openat(place.folder.Get(), "..", kFolder));
      if (place.folder.Get() < 0)
        throw DocumentError(shown, "", SystemError("cannot open a folder on its way", errno));
      place.folderName = Joined(place.folderName, "..");
      continue;
    }
    struct stat status;
    if (fstatat(place.folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      if (error == ENOENT && last) {
        struct stat reached;
        if (linkFolder.Get() >= 0 &&
            fstatat(linkFolder.Get(), linkName.c_str(), &reached, 0) == 0) {
          place.folder = std::move(linkFolder);
          place.folderName = linkFolderName;
          place.name = linkName;
          place.throughKernel = true;
          return place;
        }
        place.name = name;  // made at Commit
        return place;
      }
      if (error == ENOENT)
        throw DocumentError(
            shown, "",
            "cannot be written: the folder " + Joined(place.folderName, name) + " does not exist");
      throw DocumentError(
          shown, "", SystemError("cannot be examined at " + Joined(place.folderName, name), error));
    }
    if (S_ISLNK(status.st_mode)) {
      if (++hops > 40) throw DocumentError(shown, "", "is a loop of symbolic links");
      CheckLinkMayBeFollowed(shown, place.folder.Get(), place.folderName, name, status);
      std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
      ssize_t n = readlinkat(place.folder.Get(), name.c_str(), target.data(), target.size() - 1);
      if (n <= 0)
        throw DocumentError(shown, "",
                            SystemError("cannot read the link " + Joined(place.folderName, name),
                                        n < 0 ? errno : ENOENT));
      std::string next(target.data(), static_cast<std::size_t>(n));
      if (last) {
        linkFolder.Reset(fcntl(place.folder.Get(), F_DUPFD_CLOEXEC, 0));
        linkName = name;
        linkFolderName = place.folderName;
      } else {
        linkFolder.Reset();
      }
      if (next[0] == '/') start(true);
      std::vector<std::string> steps = Components(next);
      // A target that ends in "/" names a folder, which is refused below.
      if (next.back() == '/') steps.push_back(".");
      for (auto it = steps.rbegin(); it != steps.rend(); ++it) rest.push_back(*it);
      continue;
    }
    if (last) {
      if (S_ISDIR(status.st_mode)) throw DocumentError(shown, "", "is a directory, not a file");
      place.name = name;
      return place;
    }
    if (!S_ISDIR(status.st_mode))
      throw DocumentError(
          shown, "", "cannot be written: " + Joined(place.folderName, name) + " is not a folder");
    place.folder.Reset(openat(place.folder.Get(), name.c_str(), kFolder | O_NOFOLLOW));
    if (place.folder.Get() < 0)
      throw DocumentError(
          shown, "",
          SystemError("cannot open the folder " + Joined(place.folderName, name), errno));
    place.folderName = Joined(place.folderName, name);
    linkFolder.Reset();
  }
  throw DocumentError(shown, "", "names a folder, not a file");
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// A name for the temporary beside `base`, not taken yet with luck.
std::string TemporaryName(const std::string& base) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[8];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string name = "." + base.substr(0, NAME_MAX - 16) + ".";
  for (unsigned char byte : bytes) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

}  // namespace

// --- the buffer ---------------------------------------------------------------

OutputFile::FdBuffer::FdBuffer() { setp(_space, _space + sizeof _space); }

bool OutputFile::FdBuffer::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && _error == 0) {
    ssize_t n = write(_fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor that does not wait (opened so, or inherited so):
        // wait for room here, or for the cancellation.
        pollfd ready[2] = {{_fd, POLLOUT, 0}, {_cancel, POLLIN, 0}};
        if (poll(ready, _cancel >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
          _error = errno;
          break;
        }
        if (_cancel >= 0 && (ready[1].revents & POLLIN)) _error = ECANCELED;
        continue;
      }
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

OutputFile::OutputFile(std::string name, int fd, bool ownsFd)
    : _name(std::move(name)), _fd(fd), _ownsFd(ownsFd), _stream(&_buffer) {
  _buffer.Attach(fd);
}

OutputFile::OutputFile(std::string name, int folder, std::string target, std::string temporary,
                       int fd)
    : _name(std::move(name)),
      _folder(folder),
      _target(std::move(target)),
      _temporary(std::move(temporary)),
      _fd(fd),
      _ownsFd(true),
      _stream(&_buffer) {
  _buffer.Attach(fd);
  _cleanupSlot = RegisterTemporary(_folder, _temporary);
}

OutputFile::~OutputFile() {
  if (!_committed) RemoveTemporary();
  if (_ownsFd && _fd >= 0) close(_fd);
  if (_folder >= 0) close(_folder);
}

void OutputFile::RemoveTemporary() {
  if (_temporary.empty()) return;
  if (_ownsFd && _fd >= 0) {
    close(_fd);
    _fd = -1;
  }
  unlinkat(_folder, _temporary.c_str(), 0);
  UnregisterTemporary(_cleanupSlot);
  _cleanupSlot = -1;
  _temporary.clear();
}

namespace {

// What is at a path an output may be written to.
struct Target {
  Place place;
  bool exists = false;
  struct stat status {};
  /// Written to as it is (a device, a pipe), not replaced.
  bool Direct() const { return exists && !S_ISREG(status.st_mode); }
};

// Resolves `path` and refuses what cannot be written there: a folder, a
// read-only file without `force`, a file only the kernel's link reaches.
Target Examine(const std::string& path, bool force) {
  if (path.empty()) throw DocumentError("\"\"", "", "an empty path names no file");
  if (path.back() == '/') throw DocumentError(path, "", "names a folder, not a file");
  Target target;
  target.place = Resolve(path, path);
  const Place& place = target.place;
  const int folder = place.folder.Get();
  const char* name = place.name.c_str();
  const std::string via =
      Joined(place.folderName, place.name) == path
          ? std::string()
          : " (the target of the link, " + Joined(place.folderName, place.name) + ")";
  // What is there now, itself: what a replacement would replace.
  target.exists =
      fstatat(folder, name, &target.status, place.throughKernel ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
  if (!target.exists && errno != ENOENT)
    throw DocumentError(path, "", SystemError("cannot be examined" + via, errno));
  const mode_t mode = target.status.st_mode;
  if (target.exists && S_ISDIR(mode))
    throw DocumentError(path, "", "is a directory" + via + ", not a file");
  if (target.Direct()) return target;
  if (place.throughKernel)
    throw DocumentError(path, "",
                        "is a file reached only through the kernel's link " +
                            Joined(place.folderName, place.name) + ", which cannot be replaced");
  if (target.exists && !force &&
      ((mode & 0222) == 0 || faccessat(folder, name, W_OK, AT_EACCESS) != 0))
    throw DocumentError(path, "",
                        "is read-only" + via + " (mode " + ModeText(mode) + "); " +
                            OutputFile::kForceAdvice + " to replace it");
  return target;
}

}  // namespace

void OutputFile::Check(const std::string& path, bool force) {
  if (path == "-") {
    if (StandardStreamClosed(1))
      throw DocumentError("standard output", "", SystemError("cannot write", EBADF));
    return;
  }
  Target target = Examine(path, force);
  const Place& place = target.place;
  // A device or pipe is not opened (a pipe's reader would take it for the
  // output); the folder of a replacement must take the temporary.
  const bool writable =
      target.Direct() ? faccessat(place.folder.Get(), place.name.c_str(), W_OK, AT_EACCESS) == 0
                      : faccessat(place.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
  if (!writable)
    throw DocumentError(
        path, "",
        SystemError(target.Direct() ? std::string("cannot be opened for writing")
                                    : "cannot create a file in the folder " + place.folderName,
                    errno));
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, bool force,
                                             const Cancel* cancel) {
  if (path == "-") {
    if (StandardStreamClosed(1))
      throw DocumentError("standard output", "", SystemError("cannot write", EBADF));
    return std::unique_ptr<OutputFile>(new OutputFile("standard output", 1, false));
  }
  Target target = Examine(path, force);
  Place& place = target.place;
  const int folder = place.folder.Get();
  const char* name = place.name.c_str();
  if (target.Direct()) {
    // A device or a named pipe takes the output itself. A link that only
    // the kernel resolves is opened through it; anything else is opened
    // as it is, so that nothing put in its place since is followed.
    // With a cancellation nothing waits in open: a named pipe without a
    // reader is tried again until one comes or the cancellation does.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (place.throughKernel ? 0 : O_NOFOLLOW) |
                      (cancel ? O_NONBLOCK : 0);
    int fd;
    while ((fd = openat(folder, name, flags)) < 0 && cancel && errno == ENXIO) {
      pollfd stop{cancel->Descriptor(), POLLIN, 0};
      if (poll(&stop, 1, 100) > 0)
        throw DocumentError(path, "", "not written: stopped while waiting for a reader");
    }
    if (fd < 0) throw DocumentError(path, "", SystemError("cannot be opened for writing", errno));
    struct stat opened;
    if (fstat(fd, &opened) != 0 || S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) {
      close(fd);
      throw DocumentError(path, "", "changed while it was being opened; nothing was written");
    }
    std::unique_ptr<OutputFile> file(new OutputFile(path, fd, true));
    file->Watch(cancel);
    return file;
  }
  const bool exists = target.exists;
  const struct stat& status = target.status;

  // The temporary beside the target, made new (never through a link).
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(place.name);
    fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0)
    throw DocumentError(
        path, "", SystemError("cannot create a file in the folder " + place.folderName, errno));
  std::unique_ptr<OutputFile> file(
      new OutputFile(path, place.folder.Release(), place.name, temporary, fd));
  file->Watch(cancel);
  // The replacement keeps the old file's permissions and owner; a new file
  // gets the permissions a plainly created one would have.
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
  if (_cancel && _cancel->Triggered()) {
    errno = ECANCELED;
    fail("not written");
  }
  int closed = close(_fd);
  _fd = -1;
  if (closed != 0) fail("cannot write");
  // Replaces the entry itself: a link put there meanwhile is replaced,
  // not followed.
  if (renameat(_folder, _temporary.c_str(), _folder, _target.c_str()) != 0)
    fail("cannot replace the file");
  UnregisterTemporary(_cleanupSlot);
  _cleanupSlot = -1;
  _temporary.clear();
  _committed = true;
}

void OutputFile::Watch(const Cancel* cancel) {
  _cancel = cancel;
  if (cancel) _buffer.Attach(_fd, cancel->Descriptor());
}

OutputFile::Cancel::Cancel() : _fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (_fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

OutputFile::Cancel::~Cancel() { close(_fd); }

void OutputFile::Cancel::Trigger() {
  const std::uint64_t one = 1;
  ssize_t written = write(_fd, &one, sizeof one);
  (void)written;  // a count already at its most is triggered too
}

bool OutputFile::Cancel::Triggered() const {
  pollfd ready{_fd, POLLIN, 0};
  return poll(&ready, 1, 0) > 0;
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
