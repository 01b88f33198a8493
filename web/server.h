#pragma once
// The HTTP server of soltraza web: the page's files and the API, read-only,
// on one address. Connections are watched by one thread until a whole
// request head has arrived (bounded in bytes, in header lines and in time,
// so a slow or idle client holds no worker), then answered by a worker;
// connections beyond the bound are refused with 503 at once.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace soltraza::web {

struct ServerSettings {
  std::string address = "127.0.0.1";  // an IP address, 0.0.0.0 or :: for every one
  int port = 8073;                    // 0: a free port chosen by the system
  std::filesystem::path page_folder;  // the page's files
  std::filesystem::path data_folder;  // the suite's files (QTH.DAT, WOLF, LATLONG ...)
  std::size_t max_connections = 512;  // open at once, idle ones included
  std::size_t workers = 0;            // answering at once; 0: one a processor (4 to 32)
  std::size_t max_head_bytes = 8192;  // request line and headers
  std::size_t max_header_lines = 64;
  std::chrono::milliseconds head_timeout{10000};  // from a request's first byte to its whole head
  std::chrono::milliseconds idle_timeout{5000};   // an open connection waiting for its next request
  std::chrono::milliseconds write_timeout{5000};  // an answer the client does not take
  std::size_t max_requests_per_connection = 100000;
};

class WebServer {
 public:
  explicit WebServer(ServerSettings settings);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Takes the address and port; a std::runtime_error with a Spanish
  // message when it cannot.
  void bind();
  int port() const;
  // Serves until stop(), then closes every connection and returns.
  void serve();
  // From any thread (not from a signal handler). A stop that comes as
  // serve() starts may find nothing to stop yet: call it again while
  // listening() is true.
  void stop();
  bool listening() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether the address is of this machine's loopback (127.0.0.0/8 or ::1).
bool is_loopback_address(const std::string& address);
// Whether a text is an IPv4 or IPv6 address.
bool is_ip_address(const std::string& address);

}  // namespace soltraza::web
