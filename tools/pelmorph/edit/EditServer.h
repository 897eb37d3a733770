// EditServer: the editor's web server, on the loopback interface only.
//
// It serves the page (compiled into the tool) and a small JSON API on one
// EditSession:
//
//   GET  /                 the page
//   GET  /page/TOKEN/NAME  its modules and style sheet
//   GET  /api/state        the whole state (EditSession::State)
//   GET  /api/boxes        the representations with their boxes
//   GET  /api/commands     the command table's rows (CommandTable::Describe)
//   POST /api/shapes       {"ids": [...]}: what the module says of those shapes
//   POST /api/command      one action: {"commands": [CALL, ...], "boxes": false}
//   POST /api/undo, /api/redo   {"boxes": false}
//   POST /api/save         {}
//   POST /api/grid         {"spacing": 2.5}
//
// A CALL is one command of the table, its values by parameter name, never
// a line of text (an id holding a blank is a plain string):
//
//   {"command": "position", "arguments": {"shape": "my body", "x": 5, "y": -6}}
//   {"command": "add", "variant": "rectangle",
//    "arguments": {"representation": "valve.main", "x": 0, "y": 0, "width": 8,
//                  "height": 4, "angle": 30, "filled": true, "id": "lid"}}
//   {"command": "turn", "arguments": {"features": ["body", "pipe"], "angle": "0.5rad"}}
//
// A feature, choice or text is a string; a number or length a number; an
// angle a number of degrees or a string with its unit ("90deg", "1.2rad");
// a flag true or false; a parameter of several values a list (the offset
// of duplicate: [dx, dy]). /api/commands says each command's parameters:
// {"command", "variant", "alias", "usage", "summary", "effect" (query,
// edit, structure, make or history), "field" (the shape value it sets),
// "parameters": [{"name", "kind", "least", "most", "step", "option",
// "help", "choices"}]}.
//
// The commands of one request are one undo step. The answer to a command,
// an undo or a redo is {"results": [RESULT, ...], "state": STATE}, where
// RESULT is {"command" (the call as a script line), "code" (the result
// code's name, null when the module was not called), "refused" (true when
// it failed or the module refused it), "reason" (plain words, when not
// plain success), "values" (what it read or made: "id" of a shape made,
// "ids" of copies, "deleted"), "reports" (the module's assertion
// reports)}; an undo's or redo's RESULT also has "action", the step's
// commands. STATE is what EditSession answers: the whole state for
// /api/state, and what the action changed otherwise (docs/EDITOR.md says
// each member).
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
