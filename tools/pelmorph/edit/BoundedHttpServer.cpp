// The HTTP library's server, a thread a connection and bounded clients.
#include "BoundedHttpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Set on the accepting thread when no thread could be had for a
// connection: the connection is then closed at once, on that thread.
thread_local bool t_closeAtOnce = false;

// The library's task queue, as a thread for each task (a connection); the
// threads that have ended are joined as new ones come, the rest at
// shutdown.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _threads.begin(); it != _threads.end();) {
      if (it->ended) {
        it->thread.join();
        it = _threads.erase(it);
      } else {
        ++it;
      }
    }
    auto entry = _threads.emplace(_threads.end());
    try {
      // The thread marks its end under the lock this creation holds.
      entry->thread = std::thread([this, entry, task = std::move(task)] {
        task();
        std::lock_guard<std::mutex> ended(_mutex);
        entry->ended = true;
      });
    } catch (const std::system_error&) {
      _threads.erase(entry);
      t_closeAtOnce = true;
      task();
      t_closeAtOnce = false;
    }
  }
  void shutdown() override {
    std::list<Entry> threads;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      threads.swap(_threads);
    }
    for (Entry& entry : threads) entry.thread.join();
  }

 private:
  struct Entry {
    std::thread thread;
    bool ended = false;
  };
  std::mutex _mutex;
  std::list<Entry> _threads;
};

}  // namespace

struct BoundedHttpServer::Client {
  int socket;
  std::string address;
  bool serving = false;
  bool letGo = false;
  Clock::time_point waitingSince = Clock::now();
};

BoundedHttpServer::BoundedHttpServer(const HttpConnection::Limits& limits) : _limits(limits) {
  new_task_queue = [] { return new ThreadPerConnection; };
  // The library's own timeouts, on each socket it accepts (the connections
  // keep their own deadlines besides).
  set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idle));
  set_write_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.write));
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits.idle).count());
  set_payload_max_length(limits.maxBody);
}

BoundedHttpServer::~BoundedHttpServer() {
  if (_stoppedListening != INVALID_SOCKET) ::close(_stoppedListening);
}

bool BoundedHttpServer::WidenBacklog() {
  // The library listens with a backlog of 5: connections beyond it wait
  // for the client's retry, a second or more.
  return ::listen(svr_sock_, kBacklog) == 0;
}

std::shared_ptr<BoundedHttpServer::Client> BoundedHttpServer::Admit(socket_t socket) {
  auto client = std::make_shared<Client>();
  client->socket = socket;
  client->address = HttpConnection::RemoteAddress(socket);
  std::lock_guard<std::mutex> lock(_mutex);
  if (_stopping) return nullptr;
  std::size_t fromAddress = 0;
  for (const auto& other : _clients) fromAddress += other->address == client->address ? 1 : 0;
  if (fromAddress >= kMaxPerClient) LetGoLongestWaiting(&client->address);
  if (_clients.size() >= kMaxConnections) LetGoLongestWaiting(nullptr);
  if (_clients.size() >= kMaxConnections) return nullptr;  // every one is being served
  _clients.push_back(client);
  return client;
}

void BoundedHttpServer::LetGoLongestWaiting(const std::string* address) {
  auto longest = _clients.end();
  for (auto it = _clients.begin(); it != _clients.end(); ++it) {
    const Client& client = **it;
    if (client.serving || (address && client.address != *address)) continue;
    if (longest == _clients.end() || client.waitingSince < (*longest)->waitingSince) longest = it;
  }
  if (longest == _clients.end()) return;
  // Its thread sees the end of its stream and closes the socket; it is no
  // longer counted, nor shut down again once its number may be reused.
  (*longest)->letGo = true;
  ::shutdown((*longest)->socket, SHUT_RDWR);
  _clients.erase(longest);
  _left.notify_all();
}

bool BoundedHttpServer::Serving(const std::shared_ptr<Client>& client, bool serving) {
  std::lock_guard<std::mutex> lock(_mutex);
  client->serving = serving && !_stopping;
  if (!serving) client->waitingSince = Clock::now();
  return !_stopping;
}

void BoundedHttpServer::Leave(const std::shared_ptr<Client>& client) {
  std::lock_guard<std::mutex> lock(_mutex);
  auto it = std::find(_clients.begin(), _clients.end(), client);
  if (it != _clients.end()) _clients.erase(it);
  _left.notify_all();
}

bool BoundedHttpServer::process_and_close_socket(socket_t socket) {
  std::shared_ptr<Client> client = t_closeAtOnce ? nullptr : Admit(socket);
  if (!client) {
    ::close(socket);
    return false;
  }
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  HttpConnection connection(socket, _limits);
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    HttpConnection::Next next = connection.Read();
    if (next == HttpConnection::Next::Closed) break;
    if (next == HttpConnection::Next::Refused) {
      connection.Refuse(connection.Status(), connection.Problem());
      break;
    }
    if (!Serving(client, true)) {
      connection.Refuse(503, "the editor is stopping: the request was not carried out");
      break;
    }
    bool closed = false;
    bool served = process_request(connection, left == 1, closed, nullptr);
    if (!Serving(client, false) || !served || closed) break;
  }
  Leave(client);
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return true;
}

void BoundedHttpServer::Stop(std::chrono::milliseconds grace) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
    for (const auto& client : _clients)
      if (!client->serving) ::shutdown(client->socket, SHUT_RDWR);
  }
  // The listening socket, whether or not listen has begun (the library's
  // own stop does nothing before it has): shut down, so that an accept
  // waiting on it, or about to be, returns. It is closed once the server
  // is gone, never while listen may still name its number, which could by
  // then be another file's.
  socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
  if (listening != INVALID_SOCKET) {
    ::shutdown(listening, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(_mutex);
    _stoppedListening = listening;
  }
  std::unique_lock<std::mutex> lock(_mutex);
  _left.wait_for(lock, grace, [this] { return _clients.empty(); });
  for (const auto& client : _clients) ::shutdown(client->socket, SHUT_RDWR);
}
