// BoundedHttpServer: the HTTP library's server with what it does not bound
// itself, so that no client can hold the user's page back.
//
// Each connection is served on a thread of its own (the library would
// queue connections behind a fixed pool of threads, which slow or idle
// clients fill), and read a request at a time by HttpConnection, within
// its bounds on time and size. At most MaxConnections are open at once,
// MaxPerClient from one address: beyond that the connection that has
// waited longest for its next request is let go (a browser opens another
// when it needs one); a connection whose request is being served is never
// let go. The listening socket takes a backlog of Backlog connections.
//
// Stop ends the server at once: the listening socket is shut down, every
// connection waiting for a request is let go, a request that arrives from
// then on is refused with 503, and the requests being served get `grace`
// to send their answers before their connections are shut down too.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HttpConnection.h"

class BoundedHttpServer : public httplib::Server {
 public:
  static constexpr std::size_t kMaxConnections = 256;
  static constexpr std::size_t kMaxPerClient = 64;
  static constexpr int kBacklog = 512;

  explicit BoundedHttpServer(const HttpConnection::Limits& limits);
  ~BoundedHttpServer() override;

  /// After binding: takes a backlog of kBacklog connections.
  bool WidenBacklog();
  /// Stops serving, as above; returns once every connection is let go or
  /// `grace` has passed (then the rest are shut down). Any thread but a
  /// connection's may call it; listen returns once their threads end.
  void Stop(std::chrono::milliseconds grace);

 private:
  struct Client;
  bool process_and_close_socket(socket_t socket) override;
  std::shared_ptr<Client> Admit(socket_t socket);
  /// Marks `client` as being served (false once the server stops) or as
  /// waiting for its next request.
  bool Serving(const std::shared_ptr<Client>& client, bool serving);
  void Leave(const std::shared_ptr<Client>& client);
  void LetGoLongestWaiting(const std::string* address);

  HttpConnection::Limits _limits;
  std::mutex _mutex;
  std::condition_variable _left;
  std::vector<std::shared_ptr<Client>> _clients;
  bool _stopping = false;
  /// The listening socket once Stop has shut it down, closed with the
  /// server.
  socket_t _stoppedListening = INVALID_SOCKET;
};
