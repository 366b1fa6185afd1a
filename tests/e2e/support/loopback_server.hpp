// A small HTTP/1.1 server on 127.0.0.1 for end-to-end tests: serves fixed pages and records every
// request, so a test can wait (with a deadline) for what a page reported.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

struct HttpRequest {
  std::string method;
  std::string path;                            // without the query
  std::string query;                           // decoded "a=b&c=d" text after "?", as sent
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;

  // The percent-decoded value of a query parameter.
  std::optional<std::string> param(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// A socket listening on 127.0.0.1:`port` (0 picks a free port), waiting up to two minutes for a
// fixed port that another run still holds; throws when it cannot listen. The caller closes it.
int listen_on_loopback(int port);

class LoopbackServer {
 public:
  // Listens on 127.0.0.1:`port` (0 picks a free port).
  explicit LoopbackServer(int port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Answers requests for `path` (exact, without query) with `response`.
  void serve(const std::string& path, HttpResponse response);
  // From now on, answers to `path` announce the whole body's length but send only its first `bytes`,
  // then close the connection: a server that drops the connection halfway.
  void cut_body(const std::string& path, std::size_t bytes);
  // From now on, answers to `path` announce the whole body's length, send its first `bytes`, then
  // nothing more until the client closes the connection: a download that is still running. The
  // server answers one connection at a time, so no other request is answered meanwhile.
  void stall_body(const std::string& path, std::size_t bytes);

  // Waits for a request to `path`, the `index`-th one (0 first); nothing when the deadline passes.
  std::optional<HttpRequest> wait_for(const std::string& path, std::chrono::milliseconds timeout,
                                      std::size_t index = 0);
  std::vector<HttpRequest> requests_to(const std::string& path) const;

 private:
  void accept_loop();
  void handle(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, HttpResponse> routes_;
  std::map<std::string, std::size_t> cuts_;
  std::map<std::string, std::size_t> stalls_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

std::string url_decode(const std::string& text);

}  // namespace e2e
