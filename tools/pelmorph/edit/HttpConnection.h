// HttpConnection: one client's connection to the editor's server, read a
// request at a time within bounds the HTTP library does not set itself.
//
// A request is read whole before the library sees any of it: its head
// (request line and header fields, CRLF-terminated) within MaxHead bytes,
// then its body, framed by Content-Length or by chunks, within MaxBody
// bytes of content, and all of it within Request of its first byte; the
// connection may wait Idle for a request to begin. What breaks a bound or
// the framing (two lengths, a length and chunks, another transfer or
// content coding, a malformed chunk) is refused with its HTTP status and a
// JSON message, and the connection closes. The library then parses the
// request from memory, as this connection's Stream, and writes its answer
// through it, each write given Write to make progress.
//
// The socket is the caller's; the connection only reads and writes it.
// Another thread may shut it down (to stop the server, or to let the
// connection go), which ends any wait at once.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <string>

class HttpConnection : public httplib::Stream {
 public:
  struct Limits {
    std::size_t maxHead = 16 * 1024;
    std::size_t maxBody = 64 * 1024;
    std::chrono::milliseconds idle{5000};
    std::chrono::milliseconds request{3000};
    std::chrono::milliseconds write{5000};
  };

  /// The outcome of waiting for a request.
  enum class Next {
    Request,  ///< one request is read whole; the library may read it
    Closed,   ///< the client closed, went idle too long, or was let go
    Refused,  ///< the request breaks a bound: Refuse it with Status()
  };

  HttpConnection(int socket, const Limits& limits);
  /// The address of the client at the other end of `socket` ("" if none).
  static std::string RemoteAddress(int socket);

  /// Waits for the next request and reads it whole.
  Next Read();
  /// The HTTP status and message of a request Read refused.
  int Status() const { return _status; }
  const std::string& Problem() const { return _problem; }
  /// Answers `status` with {"error": message} and closes the connection
  /// gracefully (what the client still sends is read and dropped, for a
  /// second at most, so that it gets the answer rather than a reset).
  void Refuse(int status, const std::string& message);

  // The library's view: the request read, and the answer written.
  bool is_readable() const override { return _readAt < _requestEnd; }
  bool is_writable() const override { return true; }
  ssize_t read(char* data, size_t size) override;
  ssize_t write(const char* data, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return _socket; }
  using httplib::Stream::write;

 private:
  using Clock = std::chrono::steady_clock;
  // Receives more bytes by `deadline`: the count, 0 at the end of the
  // stream, -1 when the deadline passed.
  long Receive(Clock::time_point deadline);
  // Has `_in` hold `size` bytes by `deadline`; false (with the status set)
  // when it cannot.
  bool Have(std::size_t size, Clock::time_point deadline);
  Next Refusal(int status, std::string problem);
  Next ReadHead(Clock::time_point deadline, std::size_t* headEnd);
  Next ReadChunks(std::size_t from, Clock::time_point deadline);
  bool Send(const char* data, std::size_t size);

  int _socket;
  Limits _limits;
  std::string _in;              // bytes received and not yet dropped
  std::size_t _requestEnd = 0;  // the end of the current request in _in
  std::size_t _readAt = 0;      // how far the library has read it
  bool _ended = false;          // the client sent the end of its stream
  int _status = 0;
  std::string _problem;
};
