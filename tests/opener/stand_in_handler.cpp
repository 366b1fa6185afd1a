// A stand-in for the desktop's default handlers in the opener's tests. Whatever starts it, it
// reports its arguments exactly as it received them (a JSON list, argv[0] left out) in a POST to
// http://127.0.0.1:$VIREO_STAND_IN_PORT/opened, and exits.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
  const char* port = std::getenv("VIREO_STAND_IN_PORT");
  if (port == nullptr) return 2;
  nlohmann::json args = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  const std::string body = args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string request =
      "POST /opened HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 3;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 4;
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = write(fd, request.data() + sent, request.size() - sent);
    if (n <= 0) return 5;
    sent += static_cast<std::size_t>(n);
  }
  char answer[256];
  while (read(fd, answer, sizeof answer) > 0) {
  }
  close(fd);
  return 0;
}
