// EditServer: the editor's web server, on the loopback interface only.
//
// It serves the page (compiled into the tool) and a small JSON API on one
// EditSession:
//
//   GET  /                 the page
//   GET  /editor.js, /editor.css
//   GET  /api/state        the whole state (EditSession::State)
//   GET  /api/boxes        the representations with their boxes
//   POST /api/command      {"commands": ["width body 30", ...], "boxes": false}
//   POST /api/undo, /api/redo   {"boxes": false}
//   POST /api/save         {}
//
// Every request must carry the token made at start, as the query
// parameter `token` or the header X-Pelmorph-Token; its Host must be the
// server's own address and its Origin, when it has one, the server's own
// origin. Anything else is refused with 403 before it is read further.
// POST bodies are JSON of at most kMaxBody bytes, however they are framed
// (BoundedHttpServer bounds every connection and request before the
// library reads it); a body that is not, or asks for what cannot be done,
// gets a 400 with a message and changes nothing. Answers are JSON, errors
// {"error": "..."}.
//
// Requests are received on a thread per connection; everything that
// touches the document runs on the one thread that called Serve. A save
// makes its text there and is written by a SaveWriter, so that an output
// that makes writes wait holds no other request; the save's answer comes
// once it is written. Stop ends it all at once: a request not yet carried
// out, or a save not yet written, is answered 503 and changes nothing.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "EditSession.h"
#include "SaveWriter.h"

class BoundedHttpServer;

class EditServer {
 public:
  static constexpr std::size_t kMaxBody = 64 * 1024;

  explicit EditServer(EditSession& session);
  ~EditServer();
  EditServer(const EditServer&) = delete;
  EditServer& operator=(const EditServer&) = delete;

  /// Listens on 127.0.0.1:`port` (0: a free port the system picks). False,
  /// with the reason in `error`, when the port cannot be had.
  bool Bind(int port, std::string* error);
  int Port() const { return _port; }
  const std::string& Token() const { return _token; }
  /// The page's address with the token: http://127.0.0.1:PORT/?token=...
  std::string Address() const;

  /// Serves until Stop is called: HTTP on a thread per connection, every
  /// request on the document on the calling thread. Returns once no
  /// request is being served any more.
  void Serve();
  /// Makes Serve return at once. Any thread may call it, at any time.
  void Stop();

 private:
  /// Work on the document: called with true on the document thread, or
  /// with false (on any thread) when the server has stopped and it must
  /// answer 503 instead.
  using Task = std::function<void(bool carryOut)>;
  void Post(Task task);
  void Routes();

  EditSession& _session;
  std::unique_ptr<BoundedHttpServer> _http;
  SaveWriter _saver;
  int _port = 0;
  std::string _token;

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Task> _tasks;
  bool _stopRequested = false;
  bool _stopped = false;  // no task is carried out any more
};
