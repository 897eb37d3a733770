// Writing saves off the document thread.
#include "SaveWriter.h"

#include "DocumentError.h"

namespace {

// Hands saves from the calling thread to one writer thread through a single slot, _next, which
// _mutex guards and _pending marks as full. Write fills the slot and wakes Run, which takes the
// job out and does the output work with the mutex released. Stop sets _stopping, triggers the
// cancel and joins; Run returns once it finds the slot empty.
const char kStopped[] = "the editor stopped before the save was done (a file is left as it was)";

}  // namespace

// _thread is the last member declared, so the mutex, the condition and the slot exist before Run
// starts.
SaveWriter::SaveWriter() : _thread([this] { Run(); }) {}

SaveWriter::~SaveWriter() { Stop(); }

void SaveWriter::Write(std::string path, bool force, std::string text, Done done) {
  Job replaced;
  bool stopped = false;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopping) {
      stopped = true;
    } else {
      if (_pending) {
        replaced = std::move(_next);
        _next = Job();
      }
      _next.path = std::move(path);
      _next.force = force;
      _next.text = std::move(text);
      _next.done = std::move(done);
      // Saves A, B and C asked for before the writer wakes leave C's job with superseded {A, B}:
      // each replacement inherits the older callbacks, then adds the one it pushed out.
      if (replaced.done) {
        _next.superseded = std::move(replaced.superseded);
        _next.superseded.push_back(std::move(replaced.done));
      }
      _pending = true;
    }
  }
  // Told outside the lock, so a callback that calls Write again does not deadlock.
  if (stopped) {
    done(Outcome::Stopped, kStopped, false);
    return;
  }
  _wake.notify_one();
}

void SaveWriter::Stop() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _cancel.Trigger();
  _wake.notify_one();
  // A second caller of Stop waits here for the first to join, then finds the thread no longer
  // joinable.
  std::lock_guard<std::mutex> joining(_joining);
  if (_thread.joinable()) _thread.join();
}

void SaveWriter::Run() {
  for (;;) {
    Job job;
    bool stopping;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _wake.wait(lock, [this] { return _pending || _stopping; });
      stopping = _stopping;
      if (!_pending) return;
      job = std::move(_next);
      _next = Job();
      _pending = false;
    }
    Outcome outcome = Outcome::Written;
    std::string failure;
    if (stopping) {
      outcome = Outcome::Stopped;
      failure = kStopped;
    } else {
      try {
        std::unique_ptr<OutputFile> output = OutputFile::Open(job.path, job.force, &_cancel);
        output->Stream().write(job.text.data(), static_cast<std::streamsize>(job.text.size()));
        output->Commit();
      } catch (const DocumentError& error) {
        const bool stopped = _cancel.Triggered();
        outcome = stopped ? Outcome::Stopped : Outcome::Failed;
        failure = stopped ? std::string(kStopped) : std::string(error.what());
      } catch (const std::bad_alloc&) {
        outcome = Outcome::Failed;
        failure = "not enough memory to save";
      }
    }
    // The newest first: what it leaves is what the ones it replaced see.
    job.done(outcome, failure, false);
    for (const Done& done : job.superseded) done(outcome, failure, true);
  }
}
