// Reading one request at a time, whole and bounded, for the HTTP library.
#include "HttpConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

// A chunk-size line longer than this is no chunk size.
constexpr std::size_t kMaxChunkLine = 1024;

// A status without a case still gets a phrase, so the status line Refuse builds is complete for
// any number.
const char* Reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 417:
      return "Expectation Failed";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// Folds only ASCII letters and so does not depend on the locale, which suits header names and
// tokens such as "chunked" that HTTP compares without regard to case.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Returns a view into the caller's characters, valid only as long as they are. Only spaces and
// tabs go, the blanks HTTP allows around a field's value.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The -1 marks the end of the digits for ReadChunks, which stops at the first character that is no
// hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The address and port of one end of `socket`, as `name` (getpeername or
// getsockname) gives it; "" and 0 when it gives none.
std::string Endpoint(int socket, int (*name)(int, sockaddr*, socklen_t*), int* port) {
  // Large enough for an address of either family; the family that was filled in then decides which
  // cast is valid. A socket of another family leaves the text empty and the port 0.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  char text[INET6_ADDRSTRLEN] = "";
  *port = 0;
  if (name(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return text;
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    *port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in.sin6_addr, text, sizeof text);
    *port = ntohs(in.sin6_port);
  }
  return text;
}

}  // namespace

// With the socket non-blocking, a `recv` or `send` that finds nothing to do returns EAGAIN instead
// of hanging past the deadline that the poll loops keep.
HttpConnection::HttpConnection(int socket, const Limits& limits)
    : _socket(socket), _limits(limits) {
  // Every wait is a poll with its own deadline.
  int flags = fcntl(_socket, F_GETFL);
  if (flags >= 0) fcntl(_socket, F_SETFL, flags | O_NONBLOCK);
}

// Appends what has arrived to `_in` and returns the number of bytes, 0 when the connection has
// ended or failed, or -1 when the deadline has passed. Appending can move the buffer, so a view
// into `_in` must not be used across a call.
long HttpConnection::Receive(Clock::time_point deadline) {
  if (_ended) return 0;
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Whole milliseconds are counted, so less than one left is already too late.
    if (left <= 0) return -1;
    pollfd ready{_socket, POLLIN, 0};
    int got = poll(&ready, 1, static_cast<int>(left));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? 0 : -1;
    char buffer[16 * 1024];
    ssize_t n = recv(_socket, buffer, sizeof buffer, 0);
    // Readiness can prove empty, or a signal can interrupt; the loop then polls again with only
    // the time still left.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      // Remembered so that later calls return 0 at once without touching the socket.
      _ended = true;
      return 0;
    }
    _in.append(buffer, static_cast<std::size_t>(n));
    return n;
  }
}

// `size` counts from the start of `_in`, not from what is there already. On failure the refusal is
// noted here, so callers only have to return Next::Refused.
bool HttpConnection::Have(std::size_t size, Clock::time_point deadline) {
  while (_in.size() < size) {
    long n = Receive(deadline);
    if (n > 0) continue;
    if (n < 0) {
      Refusal(408, "the request did not arrive whole within " +
                       std::to_string(_limits.request.count()) + " ms");
    } else {
      Refusal(400, "the connection ended inside a request");
    }
    return false;
  }
  return true;
}

// Only notes the status and the reason and returns the value to pass on; nothing is sent until
// Refuse is called.
HttpConnection::Next HttpConnection::Refusal(int status, std::string problem) {
  _status = status;
  _problem = std::move(problem);
  return Next::Refused;
}

// Frames one whole request in `_in` before any of it is handed out through read. Waiting for a
// request to begin is bounded by the idle limit, and its arrival by the request limit, which
// starts once there are bytes. An idle timeout gives Closed, not a refusal.
HttpConnection::Next HttpConnection::Read() {
  // What the library left of the last request goes; what came after it
  // (a pipelined request) stays.
  _in.erase(0, _requestEnd);
  _requestEnd = _readAt = 0;
  _status = 0;
  _problem.clear();
  if (_in.empty() && Receive(Clock::now() + _limits.idle) <= 0) return Next::Closed;
  const Clock::time_point deadline = Clock::now() + _limits.request;

  std::size_t headEnd = 0;
  Next head = ReadHead(deadline, &headEnd);
  if (head != Next::Request) return head;

  // The framing, from the head's fields.
  std::string_view text(_in.data(), headEnd);
  std::size_t lengths = 0, codings = 0;
  std::string_view length, coding, expect;
  std::size_t expectLine = std::string_view::npos, expectLineEnd = 0;
  // The head ends with an empty line, so this search always finds something.
  std::size_t at = text.find("\r\n") + 2;  // past the request line
  // Stops at the closing empty line. For "GET / HTTP/1.1", "Host: a" and the empty line the text
  // has 27 characters; `at` goes from 16 to 25, where 25 + 2 is no longer below 27. No line inside
  // the loop is empty, so `front` is valid.
  while (at + 2 < text.size()) {
    std::size_t end = text.find("\r\n", at);
    std::string_view line = text.substr(at, end - at);
    if (line.front() == ' ' || line.front() == '\t')
      return Refusal(400, "a header field is folded over lines");
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
      return Refusal(400, "a header line is no field");
    std::string_view name = line.substr(0, colon), value = Trimmed(line.substr(colon + 1));
    if (SameWord(name, "Content-Length")) {
      // Fields are only counted and remembered here; the checks wait until the loop is done, so
      // the order of the headers does not matter.
      ++lengths;
      length = value;
    } else if (SameWord(name, "Transfer-Encoding")) {
      ++codings;
      coding = value;
    } else if (SameWord(name, "Content-Encoding")) {
      if (!value.empty() && !SameWord(value, "identity"))
        return Refusal(415, "a body is taken as it is, not with the content coding \"" +
                                std::string(value) + "\"");
    } else if (SameWord(name, "Expect")) {
      expect = value;
      expectLine = at;
      expectLineEnd = end + 2;
    }
    at = end + 2;
  }
  // Each of the two says where the body ends. If they disagreed, the start of the next request on
  // this connection would be in doubt.
  if (lengths > 0 && codings > 0)
    return Refusal(400, "a request has a Content-Length or chunks, not both");
  if (lengths > 1 || codings > 1)
    return Refusal(400, "a request has one Content-Length and one Transfer-Encoding at most");
  if (codings == 1 && !SameWord(coding, "chunked"))
    return Refusal(501, "the transfer coding \"" + std::string(coding) + "\" is not taken");
  std::size_t bodyLength = 0;
  if (lengths == 1) {
    // Nineteen digits give at most 9999999999999999999, which fits an unsigned 64-bit number, so
    // the sum below cannot wrap there; a twentieth digit could make it.
    if (length.empty() || length.size() > 19)
      return Refusal(400, "the Content-Length is no length");
    for (char c : length) {
      if (c < '0' || c > '9') return Refusal(400, "the Content-Length is no length");
      bodyLength = bodyLength * 10 + static_cast<std::size_t>(c - '0');
    }
    if (bodyLength > _limits.maxBody)
      return Refusal(
          413, "the request body is larger than " + std::to_string(_limits.maxBody) + " bytes");
  }
  const bool hasBody = codings == 1 || bodyLength > 0;
  if (expectLine != std::string_view::npos) {
    if (!SameWord(expect, "100-continue"))
      return Refusal(417, "the expectation \"" + std::string(expect) + "\" is not met");
    // Answered here, where the body is read; the library does not see it.
    _in.erase(expectLine, expectLineEnd - expectLine);
    headEnd -= expectLineEnd - expectLine;
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    // The interim answer is sent only when a body is to come, since a client may hold the body
    // back until it sees it. The size leaves out the string's closing zero.
    if (hasBody && !Send(kContinue, sizeof kContinue - 1)) return Next::Closed;
  }

  if (codings == 1) return ReadChunks(headEnd, deadline);
  if (!Have(headEnd + bodyLength, deadline)) return Next::Refused;
  // The limit for read and the point the next Read erases up to: a head of 100 bytes and a body of
  // 20 give 120, and bytes from 120 on belong to the next request.
  _requestEnd = headEnd + bodyLength;
  return Next::Request;
}

// Looks for the empty line that ends the head. A connection that ends before it gives Closed
// without a problem noted, unlike one that ends inside a body, which Have refuses with 400.
HttpConnection::Next HttpConnection::ReadHead(Clock::time_point deadline, std::size_t* headEnd) {
  std::size_t searched = 0;
  for (;;) {
    std::size_t end = _in.find("\r\n\r\n", searched);
    if (end != std::string::npos) {
      *headEnd = end + 4;
      // The size is tested here as well, because one receive can bring both the end of the head
      // and more bytes than the limit allows.
      if (*headEnd > _limits.maxHead) break;
      return Next::Request;
    }
    if (_in.size() > _limits.maxHead) break;
    // Steps back three bytes, as the four-byte mark may be split between two receives: with 103
    // bytes ending in "\r\n\r" the next search starts at 100 and finds the mark once "\n" arrives.
    searched = _in.size() < 3 ? 0 : _in.size() - 3;
    long n = Receive(deadline);
    if (n < 0)
      return Refusal(408, "the request's head did not arrive within " +
                              std::to_string(_limits.request.count()) + " ms");
    if (n == 0) return Next::Closed;
  }
  return Refusal(431,
                 "the request's head is larger than " + std::to_string(_limits.maxHead) + " bytes");
}

// Checks and measures the chunks without unpacking them: they stay in `_in` with their framing,
// and read hands them on that way. `from` is where the body begins.
HttpConnection::Next HttpConnection::ReadChunks(std::size_t from, Clock::time_point deadline) {
  // The chunks' content is bounded as the body is, and so is their
  // framing: no more than the body's limit again.
  const std::size_t maxRaw = from + 2 * _limits.maxBody + kMaxChunkLine;
  // `at` walks the raw bytes, while `content` adds up the chunk sizes alone.
  std::size_t at = from, content = 0;
  for (;;) {
    std::size_t lineEnd;
    for (;;) {
      lineEnd = _in.find("\r\n", at);
      if (lineEnd != std::string::npos) break;
      if (_in.size() - at > kMaxChunkLine) return Refusal(400, "a chunk size line is too long");
      // Asks for just one byte more, though a receive may bring many. The view of the line is made
      // only after this loop, as the buffer may have moved.
      if (!Have(_in.size() + 1, deadline)) return Next::Refused;
    }
    std::string_view line(_in.data() + at, lineEnd - at);
    std::size_t size = 0, digits = 0;
    for (; digits < line.size() && HexDigit(line[digits]) >= 0; ++digits) {
      size = size * 16 + static_cast<std::size_t>(HexDigit(line[digits]));
      // Tested after every digit, so a long row of digits is refused before it can grow on. With a
      // limit of 1000 and 900 already taken, "64" (100) passes and "65" (101) is refused.
      // `content` grows only by sizes that passed, so the subtraction does not go below zero.
      if (size > _limits.maxBody - content)
        return Refusal(
            413, "the request body is larger than " + std::to_string(_limits.maxBody) + " bytes");
    }
    std::string_view rest = Trimmed(line.substr(digits));
    // At least one digit is needed; after it only blanks or an extension starting with ";" may
    // follow. "1a;x=y" is a chunk of 26 bytes, and the extension is ignored.
    if (digits == 0 || (!rest.empty() && rest.front() != ';'))
      return Refusal(400, "a chunk does not begin with its size");
    at = lineEnd + 2;
    if (size == 0) {
      // The last chunk, then the end (trailer fields are not taken).
      if (!Have(at + 2, deadline)) return Next::Refused;
      if (_in.compare(at, 2, "\r\n") != 0)
        return Refusal(400, "a chunked request has no trailer fields here");
      _requestEnd = at + 2;
      return Next::Request;
    }
    content += size;
    // Small chunks cost far more than their content: one byte sent as "1", "x" and two line ends
    // takes 6 bytes. This bounds the raw size before more is read.
    if (at + size + 2 > maxRaw)
      return Refusal(
          413, "the request body is larger than " + std::to_string(_limits.maxBody) + " bytes");
    if (!Have(at + size + 2, deadline)) return Next::Refused;
    if (_in.compare(at + size, 2, "\r\n") != 0)
      return Refusal(400, "a chunk is longer than its size");
    // Past the content and its line end: a size line "5" at 100 puts the content at 103, and the
    // next chunk at 110.
    at += size + 2;
  }
}

// Returns true only when all bytes have been handed to the socket. The write limit applies to each
// stall, not to the whole answer, so a slow client that keeps reading is not cut off.
bool HttpConnection::Send(const char* data, std::size_t size) {
  Clock::time_point deadline = Clock::now() + _limits.write;
  while (size > 0) {
    // MSG_NOSIGNAL turns writing to a closed connection into an error return; without it SIGPIPE
    // would end the process by default.
    ssize_t n = ::send(_socket, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      deadline = Clock::now() + _limits.write;  // progress
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{_socket, POLLOUT, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    if (ready.revents & (POLLERR | POLLHUP)) return false;
  }
  return true;
}

// Writes a complete answer itself and announces the close, since after a refusal the place where
// the next request would begin is not known.
void HttpConnection::Refuse(int status, const std::string& message) {
  const std::string body = nlohmann::json{{"error", message}}.dump();
  const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                             "\r\nContent-Type: application/json; charset=utf-8\r\n"
                             "Cache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
  if (!Send(answer.data(), answer.size())) return;
  // Closes only the sending side, so the client sees the end of the answer while its own bytes can
  // still be received.
  shutdown(_socket, SHUT_WR);
  // Drops what the client still sends until it has read the answer and
  // closed, so that closing now does not reset the connection under it.
  const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
  // Bounded both ways: by the one second that all receives share and by 64 MiB dropped.
  for (std::size_t dropped = 0; dropped < (64u << 20);) {
    // Emptied each round so that the dropped bytes do not pile up in memory.
    _in.clear();
    long n = Receive(until);
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
}

// Serves the framed request from the buffer and never waits on the socket. With 20 bytes left, a
// call for 4096 gets 20 and the next one 0, so the reader cannot run on into a pipelined request.
ssize_t HttpConnection::read(char* data, size_t size) {
  const std::size_t left = _requestEnd - _readAt;
  if (size > left) size = left;
  std::memcpy(data, _in.data() + _readAt, size);
  _readAt += size;
  return static_cast<ssize_t>(size);
}

// Reports all or nothing: after a failed send, part of the data may have gone out already, but the
// result is still -1.
ssize_t HttpConnection::write(const char* data, size_t size) {
  return Send(data, size) ? static_cast<ssize_t>(size) : -1;
}

// Works on a bare socket and uses nothing of a connection object; the port is looked up but
// dropped.
std::string HttpConnection::RemoteAddress(int socket) {
  int port = 0;
  return Endpoint(socket, getpeername, &port);
}

// When the peer cannot be determined, `ip` becomes empty and `port` 0, so the caller's old values
// do not survive.
void HttpConnection::get_remote_ip_and_port(std::string& ip, int& port) const {
  ip = Endpoint(_socket, getpeername, &port);
}

void HttpConnection::get_local_ip_and_port(std::string& ip, int& port) const {
  ip = Endpoint(_socket, getsockname, &port);
}
