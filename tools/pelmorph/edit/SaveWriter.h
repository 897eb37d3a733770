// SaveWriter: writes the editor's saves on a thread of its own, so that an
// output that makes a write wait (a named pipe without a reader, a pipe
// whose reader is slow, a slow disk) never holds the document thread.
//
// The text of a save is made on the document thread; the writer opens the
// output (OutputFile: a file is replaced atomically), writes and commits.
// One write at a time, in order; a save asked for while another waits to
// start takes its place, and both are told the outcome of the one write,
// the one replaced as superseded. Stop ends the write in progress where it
// waits (a file's temporary is removed: nothing half is kept; a pipe keeps
// what reached it) and tells every save not done that it was stopped.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OutputFile.h"

class SaveWriter {
 public:
  enum class Outcome { Written, Failed, Stopped };
  /// Told on the writer's thread, with why when the text was not written;
  /// `superseded` when a newer save's text was written in its place.
  using Done = std::function<void(Outcome outcome, const std::string& failure, bool superseded)>;

  SaveWriter();
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  /// Writes `text` to `path` (replacing a read-only file with `force`),
  /// then tells `done`. After Stop, tells it at once that it was stopped.
  void Write(std::string path, bool force, std::string text, Done done);
  /// Ends the write in progress and every one waiting, and returns once
  /// each has been told. Any thread but the writer's (its Done).
  void Stop();

 private:
  struct Job {
    std::string path;
    bool force = false;
    std::string text;
    Done done;
    std::vector<Done> superseded;
  };
  void Run();

  OutputFile::Cancel _cancel;
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _pending = false;
  Job _next;
  bool _stopping = false;
  std::mutex _joining;
  std::thread _thread;
};
