// OutputFile: where the tool writes what it makes (a document, a picture,
// a report), without ever harming what is at the path.
//
// - "-" is standard output.
// - A path that does not exist, or names a regular file, is written
//   through a temporary file beside it, flushed to disk and renamed over
//   the path at Commit: the path holds either its old content or the whole
//   new one. A file that is replaced keeps its permissions (and, for root,
//   its owner); a read-only one (no write permission for anyone, or not
//   writable by this process) is refused unless `force` is given.
// - A symbolic link is followed (link after link) and its final target is
//   replaced that way; the link itself stays as it was. The path is
//   resolved one entry at a time, each folder opened without following
//   what may have been put in its place, and a link in a sticky folder
//   others may write to (/tmp) is followed only when it is this user's or
//   the folder owner's (the kernel's fs.protected_symlinks rule, applied
//   whatever the system's setting).
// - Anything else (a device, a named pipe), whatever links lead to it
//   (/dev/stdout, /proc/self/fd/N), is written to directly: it is never
//   replaced by a file.
//
// The temporary goes away whatever happens: when the OutputFile is
// destroyed without Commit (an error, an exception), and when the process
// is interrupted or stops itself (InstallSignalCleanup). A
// write that fails (a full disk, a closed pipe) is remembered and reported
// by Commit, naming the path ("standard output" for "-").
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

class OutputFile {
 public:
  /// Lets another thread stop a write that waits: for a named pipe's
  /// reader to come, for room in a pipe or a device. Without one, such a
  /// write waits as any program's would (until Ctrl+C).
  class Cancel {
   public:
    /// Throws std::system_error when no event descriptor can be had.
    Cancel();
    ~Cancel();
    Cancel(const Cancel&) = delete;
    Cancel& operator=(const Cancel&) = delete;
    /// Stops every write that waits or will wait on it. Any thread.
    void Trigger();
    bool Triggered() const;
    /// Readable once triggered.
    int Descriptor() const { return _fd; }

   private:
    int _fd;
  };

  /// How the refusal of a read-only file says to force it, in the tool's
  /// words (a client that takes `force` otherwise says it its own way).
  static constexpr const char* kForceAdvice = "pass --force";

  /// Opens `path` as above. Throws DocumentError naming the path when it
  /// cannot be written (a directory, a read-only file without `force`, a
  /// folder that does not exist or cannot take the temporary), or when
  /// `cancel` is triggered while a named pipe waits for its reader.
  static std::unique_ptr<OutputFile> Open(const std::string& path, bool force,
                                          const Cancel* cancel = nullptr);
  /// Throws as Open would, and when the output cannot be made (a folder
  /// that does not take files, a device or pipe this user may not write),
  /// without making, opening or changing anything.
  static void Check(const std::string& path, bool force);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// The stream to write to. After a failed write the stream is bad and
  /// later writes are dropped; Commit reports the failure.
  std::ostream& Stream() { return _stream; }
  /// Whether every write so far went through.
  bool Good() const { return _buffer.Good(); }
  /// Flushes the stream and makes the result final (renames the temporary
  /// over the target). Throws DocumentError naming the path when a write,
  /// the flush to disk or the rename failed, or the write was cancelled;
  /// the target is then as it was and the temporary is gone (a pipe or a
  /// device keeps what reached it).
  void Commit();
  /// The name messages use for the output: the path, or "standard output".
  const std::string& Name() const { return _name; }
  /// Whether the output goes through a temporary renamed at Commit (else
  /// what is written arrives at once, and cannot be taken back).
  bool ReplacesAtomically() const { return !_temporary.empty(); }

  /// Removes registered temporaries when the process is interrupted
  /// (SIGINT, SIGTERM, SIGHUP, SIGQUIT), aborts or crashes, then lets the
  /// signal take its usual course; SIGPIPE is ignored, so that a closed
  /// pipe is a failed write. Call once, early in main.
  static void InstallSignalCleanup();
  /// Makes sure descriptors 0, 1 and 2 are taken: one the tool was started
  /// without is held by a placeholder, so that no file opened later takes
  /// its number (a report meant for standard output would go into it), and
  /// is remembered as closed. Call first in main.
  static void GuardStandardStreams();
  /// Whether descriptor `fd` (0, 1 or 2) was closed when the tool started.
  static bool StandardStreamClosed(int fd);

 private:
  // Writes to a file descriptor through a buffer of its own; the first
  // failure is kept (errno) and everything after it is dropped.
  class FdBuffer : public std::streambuf {
   public:
    FdBuffer();
    /// Writes to `fd`; a write that waits ends when `cancel` (a descriptor,
    /// or -1) is readable.
    void Attach(int fd, int cancel = -1) {
      _fd = fd;
      _cancel = cancel;
    }
    bool Good() const { return _error == 0; }
    int Error() const { return _error; }
    /// Writes out what is buffered; false after a failure.
    bool Drain();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override { return Drain() ? 0 : -1; }

   private:
    bool WriteAll(const char* data, std::size_t size);
    int _fd = -1;
    int _cancel = -1;
    int _error = 0;
    char _space[1 << 16];
  };

  // Written to directly.
  OutputFile(std::string name, int fd, bool ownsFd);
  // Written through `temporary`, renamed over `target`, both in `folder`.
  OutputFile(std::string name, int folder, std::string target, std::string temporary, int fd);
  void RemoveTemporary();
  void Watch(const Cancel* cancel);

  std::string _name;       // for messages
  int _folder = -1;        // the target's folder (O_PATH); -1 for a direct write
  std::string _target;     // the target's name in it
  std::string _temporary;  // the temporary's name in it; empty unless writing through one
  int _fd;
  bool _ownsFd;
  int _cleanupSlot = -1;  // the signal-cleanup slot of the temporary
  const Cancel* _cancel = nullptr;
  bool _committed = false;
  FdBuffer _buffer;
  std::ostream _stream;
};
