// The editor's web server: checks, routes and the document thread.
#include "EditServer.h"

#include <httplib.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <future>
#include <thread>

#include "BoundedHttpServer.h"
#include "CommandTable.h"
#include "DocumentError.h"
#include "EditorPage.h"

namespace {

using json = nlohmann::json;

// The bounds of a connection: a request in its first 3 s, sent whole in
// 3 s more; an answer that makes no progress for 5 s is given up.
HttpConnection::Limits ConnectionLimits() {
  HttpConnection::Limits limits;
  limits.maxHead = 16 * 1024;
  limits.maxBody = EditServer::kMaxBody;
  limits.idle = std::chrono::seconds(5);
  limits.request = std::chrono::seconds(3);
  limits.write = std::chrono::seconds(5);
  return limits;
}

// Time the requests being served get to send their answers once the
// editor stops.
constexpr std::chrono::milliseconds kStopGrace{500};

const char kStopping[] = "the editor is stopping: the request was not carried out";

// Puts an EditSession behind a small HTTP server and keeps all work on the document on one thread.
// Each request first passes the checks on its host, origin and token, then goes to a handler on a
// library thread. Handlers for the document queue a task with Post and block until the loop in
// Serve has run it, so the session needs no lock of its own; _mutex guards just the queue and the
// two end flags. The order of calls is construct, Bind, then Serve, since the address and the
// request checks both use the port that Bind stores.
std::string NewToken() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char* kDigits = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

// Compares every byte of the token whatever is given, so that the time
// taken tells nothing of it: neither where a guess first differs nor
// whether it has the token's length. A text of another length differs,
// the token's prefixes and the token with more behind it included.
bool SameToken(const std::string& given, const std::string& token) {
  std::size_t difference = given.size() ^ token.size();
  for (std::size_t i = 0; i < token.size(); ++i) {
    const unsigned char got = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= got ^ static_cast<unsigned char>(token[i]);
  }
  return difference == 0;
}

void Answer(httplib::Response& response, int status, std::string body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  // With a charset the HTTP library does not compress the answer: on the
  // loopback interface that only costs time (seconds, for a large state).
  response.set_content(std::move(body), "application/json; charset=utf-8");
}

void Answer(httplib::Response& response, int status, const json& body) {
  Answer(response, status, body.dump());
}

// Errors share one shape, an object with the single key "error", so the page can read any refusal
// the same way.
void Refuse(httplib::Response& response, int status, const std::string& message) {
  Answer(response, status, json{{"error", message}});
}

// For the three parts of the page. The policy allows scripts, styles and requests from this server
// only, so inline script or style put into the page would not run.
void Static(httplib::Response& response, const std::string& body, const char* type) {
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("Content-Security-Policy",
                      "default-src 'none'; script-src 'self'; style-src 'self'; "
                      "img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'; "
                      "base-uri 'none'; form-action 'none'");
  response.set_content(body, type);
}

// The JSON object of a POST body. Throws EditRequestError saying what is
// wrong with it.
json Body(const httplib::Request& request) {
  std::string type = request.get_header_value("Content-Type");
  // Compares only the first 16 characters, the length of "application/json", so that a following
  // "; charset=utf-8" is accepted too.
  if (type.compare(0, 16, "application/json") != 0)
    throw EditRequestError("the body must be JSON, sent as Content-Type: application/json");
  // An empty body counts as {}, so undo, redo and save can be posted without one. A command
  // request still fails later, for want of "commands".
  if (request.body.empty()) return json::object();
  // With the last argument false the parser reports bad input as a discarded value instead of
  // throwing, which lets the next line give its own message.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) throw EditRequestError("the body is not valid JSON");
  if (!body.is_object()) throw EditRequestError("the body must be a JSON object");
  return body;
}

bool WithBoxes(const json& body) {
  // Must come before the lookups below: on a const object, operator[] may not be used with a key
  // that is not there. A missing "boxes" means false.
  if (!body.contains("boxes")) return false;
  if (!body["boxes"].is_boolean()) throw EditRequestError("\"boxes\" must be true or false");
  return body["boxes"].get<bool>();
}

std::vector<std::string> Ids(const json& body) {
  if (!body.contains("ids") || !body["ids"].is_array())
    throw EditRequestError("the body needs \"ids\", a list of the shapes' ids");
  std::vector<std::string> ids;
  for (const json& id : body["ids"]) {
    if (!id.is_string()) throw EditRequestError("an id is a string, not " + id.dump());
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

std::vector<json> Commands(const json& body) {
  if (!body.contains("commands"))
    throw EditRequestError("the body needs \"commands\", a list of commands");
  const json& commands = body["commands"];
  if (!commands.is_array()) throw EditRequestError("\"commands\" must be a list of commands");
  return std::vector<json>(commands.begin(), commands.end());
}

}  // namespace

EditServer::EditServer(EditSession& session)
    : _session(session), _http(new BoundedHttpServer(ConnectionLimits())), _token(NewToken()) {
  Routes();
}

EditServer::~EditServer() = default;

bool EditServer::Bind(int port, std::string* error) {
  if (port < 0 || port > 65535) {
    *error = "the port must be between 0 and 65535, not " + std::to_string(port);
    return false;
  }
  if (port == 0) {
    _port = _http->bind_to_any_port("127.0.0.1");
  } else {
    _port = _http->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (_port <= 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(port) +
             " (is the port taken by another program?)";
    return false;
  }
  if (!_http->WidenBacklog()) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(_port);
    return false;
  }
  return true;
}

std::string EditServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(_port) + "/?token=" + _token;
}

void EditServer::Post(Task task) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_stopped) {
      _tasks.push_back(std::move(task));
      _wake.notify_one();
      return;
    }
  }
  task(false);
}

void EditServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // A flag and not a task, so that Serve can put it ahead of the queue. It is never cleared, so
    // a second call changes nothing.
    _stopRequested = true;
  }
  _wake.notify_one();
}

void EditServer::Serve() {
  std::thread http([this] { _http->listen_after_bind(); });
  for (;;) {
    Task task;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _wake.wait(lock, [&] { return !_tasks.empty() || _stopRequested; });
      // Before any further task: under a steady stream of requests the
      // queue may never be empty.
      if (_stopRequested) break;
      task = std::move(_tasks.front());
      _tasks.pop_front();
    }
    task(true);
  }
  // The save being written stops where it waits; what the saver has done
  // is told to this thread below, as tasks.
  _saver.Stop();
  // What was asked and not carried out is answered 503 and changes
  // nothing; so is everything asked from now on.
  std::deque<Task> left;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopped = true;
    left.swap(_tasks);
  }
  for (Task& task : left) task(false);
  _http->Stop(kStopGrace);
  http.join();
}

void EditServer::Routes() {
  httplib::Server& http = *_http;
  // The library's default also sets SO_REUSEPORT, with which a second
  // editor (or any program of the same user) could listen on the same port
  // and take part of the requests. Only the address is reused, so that a
  // port freed a moment ago can be had again.
  http.set_socket_options([](socket_t socket) {
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  http.set_payload_max_length(kMaxBody);
  http.set_keep_alive_max_count(100);

  http.set_pre_routing_handler([this](const httplib::Request& request,
                                      httplib::Response& response) {
    const std::string port = std::to_string(_port);
    std::string host = request.get_header_value("Host");
    if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
      Refuse(response, 403,
             "refused: the request is addressed to \"" + host +
                 "\", not to this editor (127.0.0.1:" + port + ")");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (request.has_header("Origin")) {
      std::string origin = request.get_header_value("Origin");
      if (origin != "http://127.0.0.1:" + port && origin != "http://localhost:" + port) {
        Refuse(response, 403,
               "refused: the request comes from the page \"" + origin + "\", not from the editor");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    std::string given = request.has_param("token") ? request.get_param_value("token")
                                                   : request.get_header_value("X-Pelmorph-Token");
    // The page's modules import one another by relative paths, which
    // carry no query: their token is in the path, /page/TOKEN/NAME.
    if (given.empty() && request.path.compare(0, 6, "/page/") == 0)
      given = request.path.substr(6, request.path.find('/', 6) - 6);
    if (!SameToken(given, _token)) {
      Refuse(response, 403,
             given.empty() ? "refused: the request carries no token (open the address the "
                             "editor printed, with its ?token=...)"
                           : "refused: the token is not this editor's");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  http.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    if (!response.body.empty()) return;
    std::string message;
    switch (response.status) {
      case 404:
        message = "nothing is served at " + request.method + " " + request.path;
        break;
      case 413:
        message = "the request body is larger than " + std::to_string(kMaxBody) + " bytes";
        break;
      default:
        message = "the request cannot be served (HTTP " + std::to_string(response.status) + ")";
    }
    Refuse(response, response.status, message);
  });

  http.Get("/", [this](const httplib::Request&, httplib::Response& response) {
    // The page's own requests carry the token; it is made of hex digits
    // only, so it goes into the page as it is.
    std::string page(EditorPage::Html());
    for (std::string::size_type at; (at = page.find("@TOKEN@")) != std::string::npos;)
      page.replace(at, 7, _token);
    Static(response, page, "text/html; charset=utf-8");
  });
  http.Get(R"(/page/[0-9a-f]+/([A-Za-z0-9_-]+\.(js|css)))",
           [](const httplib::Request& request, httplib::Response& response) {
             const EditorPage::File* file = EditorPage::Find(request.matches[1].str());
             if (!file) {
               Refuse(response, 404, "the page has no file " + request.matches[1].str());
               return;
             }
             Static(response, std::string(file->content), file->type.data());
           });

  // Runs `work`; false when it failed, the failure answered: the
  // request's own faults with 400, a save that cannot be made with 500.
  auto attempt = [](httplib::Response& response, const std::function<void()>& work) {
    try {
      work();
      return true;
    } catch (const EditRequestError& error) {
      Refuse(response, 400, error.what());
    } catch (const DocumentError& error) {
      Refuse(response, 500, std::string("cannot save: ") + error.what());
    } catch (const std::exception& error) {
      Refuse(response, 500, std::string("unexpected failure: ") + error.what());
    }
    return false;
  };
  // Answers with what `work` gives (a JSON text), or with its failure.
  auto answer = [attempt](httplib::Response& response, const std::function<std::string()>& work) {
    std::string result;
    if (attempt(response, [&] { result = work(); })) Answer(response, 200, std::move(result));
  };
  // Runs `work` on the document thread and answers with what it gives.
  auto onDocument = [this, answer](httplib::Response& response, std::function<std::string()> work) {
    std::promise<void> done;
    Post([&](bool carryOut) {
      if (carryOut)
        answer(response, work);
      else
        Refuse(response, 503, kStopping);
      done.set_value();
    });
    done.get_future().wait();
  };
  auto body = [](const httplib::Request& request, httplib::Response& response, json* out) {
    try {
      *out = Body(request);
      return true;
    } catch (const EditRequestError& error) {
      Refuse(response, 400, error.what());
      return false;
    }
  };
  auto post = [this, onDocument, body](const char* path,
                                       std::function<std::string(EditSession&, const json&)> work) {
    _http->Post(path, [onDocument, body, work, this](const httplib::Request& request,
                                                     httplib::Response& response) {
      json given;
      if (!body(request, response, &given)) return;
      onDocument(response, [&] { return work(_session, given); });
    });
  };

  http.Get("/api/state", [this, onDocument](const httplib::Request&, httplib::Response& response) {
    onDocument(response, [this] { return _session.State(); });
  });
  http.Get("/api/boxes", [this, onDocument](const httplib::Request&, httplib::Response& response) {
    onDocument(response, [this] { return _session.Boxes().dump(); });
  });
  http.Get("/api/commands", [](const httplib::Request&, httplib::Response& response) {
    Answer(response, 200, CommandTable::Describe());
  });
  post("/api/command", [](EditSession& session, const json& body) {
    return session.Apply(Commands(body), WithBoxes(body));
  });
  post("/api/shapes",
       [](EditSession& session, const json& body) { return session.Shapes(Ids(body)); });
  post("/api/undo",
       [](EditSession& session, const json& body) { return session.Undo(WithBoxes(body)); });
  post("/api/redo",
       [](EditSession& session, const json& body) { return session.Redo(WithBoxes(body)); });
  // The text is made on the document thread and written by the saver;
  // once it is written, the document thread takes note and answers.
  _http->Post("/api/save", [this, attempt, answer, body](const httplib::Request& request,
                                                         httplib::Response& response) {
    json given;
    if (!body(request, response, &given)) return;
    std::promise<void> done;
    Post([&](bool carryOut) {
      if (!carryOut) {
        Refuse(response, 503, kStopping);
        return done.set_value();
      }
      auto text = std::make_shared<EditSession::SaveText>();
      if (!attempt(response, [&] { *text = _session.PrepareSave(); })) return done.set_value();
      std::string bytes = std::move(text->text);
      _saver.Write(
          _session.Output(), _session.Force(), std::move(bytes),
          [&, text](SaveWriter::Outcome outcome, const std::string& failure, bool superseded) {
            // Carried out even once the editor stops: the saver
            // has ended by then, and what it wrote is noted.
            Post([&, text, outcome, failure, superseded](bool) {
              if (outcome == SaveWriter::Outcome::Stopped)
                Refuse(response, 503, failure);
              else if (outcome == SaveWriter::Outcome::Failed)
                Refuse(response, 500, "cannot save: " + failure);
              else
                answer(response, [&] { return _session.Saved(superseded ? nullptr : text.get()); });
              done.set_value();
            });
          });
    });
    done.get_future().wait();
  });
  post("/api/grid", [](EditSession& session, const json& body) {
    if (!body.contains("spacing") || !body["spacing"].is_number())
      throw EditRequestError("the body needs \"spacing\", the grid's spacing as a number");
    return session.SetGrid(body["spacing"].get<double>());
  });
}
