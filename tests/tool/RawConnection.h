// RawConnection: a TCP connection to a port on 127.0.0.1 that sends bytes
// as the test says, for clients an HTTP library would not make (slow,
// idle, malformed), and reads what comes back.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

class RawConnection {
 public:
  explicit RawConnection(int port) {
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (_fd >= 0 && connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(_fd);
      _fd = -1;
    }
  }
  ~RawConnection() {
    if (_fd >= 0) close(_fd);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return _fd >= 0; }
  /// Sends all of `bytes`; false when the server has closed or reset.
  bool Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (_fd >= 0 && sent < bytes.size()) {
      ssize_t n = send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return _fd >= 0;
  }
  /// Stops sending (the server reads the end of the stream).
  void EndSending() {
    if (_fd >= 0) shutdown(_fd, SHUT_WR);
  }
  /// What arrives until the server closes or `seconds` pass.
  std::string ReadAll(double seconds) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (_fd >= 0) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      end - std::chrono::steady_clock::now())
                                      .count());
      pollfd ready{_fd, POLLIN, 0};
      if (poll(&ready, 1, left > 0 ? left : 0) <= 0) break;
      char buffer[4096];
      ssize_t n = recv(_fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        _closed = true;
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  /// Whether the server closed the connection (seen by ReadAll or now,
  /// without waiting).
  bool ClosedByServer() {
    if (!_closed && _fd >= 0) ReadAll(0.001);
    return _closed;
  }

  /// "HTTP/1.1 413 ..." -> 413; 0 when `answer` is none.
  static int Status(const std::string& answer) {
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
  }

 private:
  int _fd = -1;
  bool _closed = false;
};
