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
// POST bodies are JSON of at most kMaxBody bytes; a body that is not, or
// asks for what cannot be done, gets a 400 with a message and changes
// nothing. Answers are JSON, errors {"error": "..."}.
//
// Requests are received on the HTTP library's threads; everything that
// touches the document runs on the one thread that called Serve.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "EditSession.h"

namespace httplib {
class Server;
}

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

  /// Serves until Stop is called: HTTP on threads of the library, every
  /// request on the document on the calling thread. Returns once no
  /// request is being served any more.
  void Serve();
  /// Makes Serve return. Any thread may call it, at any time.
  void Stop();

 private:
  void Post(std::function<void()> task);
  void Routes();

  EditSession& _session;
  std::unique_ptr<httplib::Server> _http;
  int _port = 0;
  std::string _token;

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void()>> _tasks;
  bool _stopRequested = false;
  bool _httpEnded = false;
};
