/*
 * A one-thread HTTP/1.1 test server on 127.0.0.1. The constructor binds the socket and starts
 * accept_loop, which takes one connection at a time. For each connection it reads a single
 * request, parses its line, query and headers, records it, answers from the routes set by serve,
 * and then closes the connection. cut_body and stall_body shorten the body actually sent for a
 * path, and a stall also keeps the connection open. The mutex guards the routes, the cut and stall
 * tables, the request log and the stop flag. Each recorded request wakes the condition variable
 * that wait_for sleeps on.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace e2e {

std::string url_decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" is decoded only when two hex digits follow, so "a%2Fb" gives "a/b", while "%zz" or a
    // trailing "%4" is copied as it is. A "+" becomes a space.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else if (text[i] == '+') {
      out.push_back(' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Splits the query on "&", decodes each name and compares it with name; the first match wins. A
// parameter without "=" gives an empty string, so "x&y=2" gives "" for x and "2" for y.
std::optional<std::string> HttpRequest::param(const std::string& name) const {
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    if (url_decode(pair.substr(0, eq)) == name) {
      return eq == std::string::npos ? std::string() : url_decode(pair.substr(eq + 1));
    }
    // After the last pair, end equals query.size(), so start moves past it and the loop stops.
    start = end + 1;
  }
  return std::nullopt;
}

int listen_on_loopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A fixed port may still be held by another run of the same test (tests built against a loopback
  // site share its port): wait for it to come free, up to a deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Retries bind every 200 ms only while the failure is EADDRINUSE, the port is fixed and the
  // deadline has not passed. Any other error falls through at once.
  while (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE &&
         port != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  socklen_t bound_length = sizeof address;
  // Checks that the socket really holds the requested port. A fixed-port bind that gave up
  // therefore ends in the throw below instead of listening elsewhere.
  const bool bound = ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &bound_length) == 0 &&
                     (port == 0 || ntohs(address.sin_port) == port);
  if (!bound || ::listen(fd, 64) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  return fd;
}

LoopbackServer::LoopbackServer(int port) {
  listen_fd_ = listen_on_loopback(port);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  // The port is read back from the socket, so that with port 0 it is the one the kernel chose.
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // The flag is set under the mutex because accept_loop and a stalled handle read it there.
    // Shutting down the listening socket then wakes the poll. The descriptor is closed only after
    // join, so the thread never polls a closed one.
    stopping_ = true;
  }
  ::shutdown(listen_fd_, SHUT_RDWR);
  thread_.join();
  ::close(listen_fd_);
}

void LoopbackServer::serve(const std::string& path, HttpResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

void LoopbackServer::cut_body(const std::string& path, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  cuts_[path] = bytes;
}

void LoopbackServer::stall_body(const std::string& path, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  stalls_[path] = bytes;
}

void LoopbackServer::accept_loop() {
  while (true) {
    // The 100 ms poll bounds how long the loop takes to notice stopping_. Each connection is
    // handled to completion before the next accept, so a stalled answer holds up every other
    // request.
    pollfd p{listen_fd_, POLLIN, 0};
    ::poll(&p, 1, 100);
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if ((p.revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is skipped, and the loop goes back to polling.
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

namespace {

// Reads one request (headers, then Content-Length bytes of body), with a short deadline.
bool read_request(int fd, std::string& head, std::string& body) {
  // Bytes accumulate in data until the blank line after the headers appears. Content-Length is
  // then read case-insensitively, and the request is complete once data holds the headers, the
  // four-byte separator and that many body bytes. For example, headers ending at offset 100 with
  // Content-Length 10 need 114 bytes. Five seconds of silence, a closed connection or an error
  // gives false.
  std::string data;
  char buffer[8192];
  std::size_t header_end = std::string::npos;
  std::size_t content_length = 0;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
    if (header_end == std::string::npos) {
      header_end = data.find("\r\n\r\n");
      if (header_end == std::string::npos) continue;
      head = data.substr(0, header_end);
      std::string lower;
      for (char c : head) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      const std::size_t at = lower.find("content-length:");
      // 15 is the length of "content-length:", and stoul skips the spaces after it.
      if (at != std::string::npos) content_length = std::stoul(head.substr(at + 15));
    }
    if (data.size() >= header_end + 4 + content_length) {
      body = data.substr(header_end + 4, content_length);
      return true;
    }
  }
}

// Statuses not listed here get the generic reason "Status"; the number still goes out as given.
const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

void LoopbackServer::handle(int fd) {
  std::string head, body;
  // A request that was not read completely gets no answer; the caller just closes the connection.
  if (!read_request(fd, head, body)) return;
  HttpRequest request;
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const std::size_t sp1 = request_line.find(' ');
  // For example, "GET /a?x=1 HTTP/1.1" gives method GET, path /a and query x=1.
  const std::size_t sp2 = request_line.find(' ', sp1 + 1);
  request.method = request_line.substr(0, sp1);
  const std::string target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::size_t q = target.find('?');
  request.path = target.substr(0, q);
  if (q != std::string::npos) request.query = target.substr(q + 1);
  // Header lines follow the request line. Each "name: value" is stored with a lower-case name and
  // its leading spaces trimmed, a repeated name keeps its last value, and lines without a colon
  // are skipped.
  std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    std::size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(pos, end - pos);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name;
      for (char c : line.substr(0, colon))
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      request.headers[name] = value;
    }
    pos = end + 2;
  }
  request.body = body;

  HttpResponse response{404, "text/plain", {}, "not found"};
  std::size_t cut = std::string::npos;
  bool stall = false;
  {
    std::lock_guard lock(mutex_);
    // The stall table is looked up second, so a stall for a path overrides a cut for it. A path
    // with no route gets 200 "ok".
    if (auto it = cuts_.find(request.path); it != cuts_.end()) cut = it->second;
    if (auto it = stalls_.find(request.path); it != stalls_.end()) {
      cut = it->second;
      stall = true;
    }
    if (auto it = routes_.find(request.path); it != routes_.end()) {
      response = it->second;
    } else {
      response = HttpResponse{200, "text/plain", {}, "ok"};
    }
    // The request is recorded and waiters notified before the answer is written. A test can
    // therefore see the request while a stalled answer still holds the connection.
    requests_.push_back(request);
  }
  changed_.notify_all();

  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  out += "Content-Type: " + response.content_type + "\r\n";
  // Content-Length always announces the full body, even when a cut or stall sends less.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += "Cache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  // With no cut, cut is npos and substr keeps the whole body. A cut of 10 on a 100-byte body
  // announces 100 and sends 10.
  out += "\r\n" + response.body.substr(0, cut);
  std::size_t sent = 0;
  while (sent < out.size()) {
    const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    // A failed send stops the writing. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // Held open, sending nothing, until the client goes or the server stops.
  while (stall) {
    pollfd p{fd, POLLIN, 0};
    // Anything the client sends is read and discarded. A recv of 0 or less means the client closed
    // the connection.
    if (::poll(&p, 1, 100) > 0) {
      char buffer[4096];
      if (::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) break;
  }
}

std::optional<HttpRequest> LoopbackServer::wait_for(const std::string& path,
                                                    std::chrono::milliseconds timeout, std::size_t index) {
  std::unique_lock lock(mutex_);
  std::optional<HttpRequest> found;
  // The predicate counts requests to path in arrival order and takes the index-th one, so index 1
  // is the second. It is rechecked on each notify, and found stays empty if the timeout passes
  // first.
  changed_.wait_for(lock, timeout, [&] {
    std::size_t seen = 0;
    for (const auto& r : requests_) {
      if (r.path == path && seen++ == index) {
        found = r;
        return true;
      }
    }
    return false;
  });
  return found;
}

// Copies, taken under the lock, of the requests to path recorded so far.
std::vector<HttpRequest> LoopbackServer::requests_to(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<HttpRequest> out;
  for (const auto& r : requests_) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

}  // namespace e2e
