/*
 * Gives tests both ends of a conversation with the server: a child process whose output arrives
 * through pipes, and raw TCP connections whose bytes are cut into responses. WebProcess forks,
 * waits for the line that names the address and takes the port from it; that port goes to Client,
 * and the strings Client returns go to the free functions that pick out status, headers and body.
 * Failures are reported by values rather than exceptions, so a test checks port() and connected()
 * before relying on them.
 */
#pragma once
// soltraza web as a user starts it: the program in a folder of the suite's
// files, on a port of its choosing (read from its first line), spoken to
// over plain sockets on the loopback, and stopped by a signal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace soltraza::web_test {

using Clock = std::chrono::steady_clock;

inline std::string web_program() { return std::string(SOLTRAZA_BIN_DIR) + "/soltraza-web"; }

class WebProcess {
 public:
  // Starts the program with the arguments (--puerto 0 unless a port is
  // given) and waits for its first line.
  WebProcess(const std::filesystem::path& data, std::vector<std::string> args = {},
             const std::map<std::string, std::string>& environment = {}) {
    // Only the start of each argument is compared, so "--puerto" with its number apart or joined
    // to it keeps the default out.
    bool port_given = false;
    for (const auto& a : args) port_given = port_given || a.starts_with("--puerto");
    if (!port_given) args.insert(args.end(), {"--puerto", "0"});
    int out[2], err[2];
    if (::pipe(out) || ::pipe(err)) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      // The child keeps just the copies at 1 and 2. With the parent's write ends closed as well,
      // the pipes reach end of file once the program ends, and read_line and drain need not wait
      // out their time.
      for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
      ::setenv("SOLTRAZA_DATA_DIR", data.c_str(), 1);
      // Applied after SOLTRAZA_DATA_DIR, so an entry of that name in the map replaces the data
      // folder.
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      // The pointers borrow from args and program, which stay alive until execv replaces the
      // process; execv needs the closing null.
      std::vector<char*> argv;
      const std::string program = web_program();
      argv.push_back(const_cast<char*>(program.c_str()));
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
    first_line_ = read_line(out_, std::chrono::seconds(10));
    const std::size_t colon = first_line_.rfind(':');
    if (first_line_.starts_with("soltraza web: escuchando en ") && colon != std::string::npos)
      port_ = std::atoi(first_line_.c_str() + colon + 1);
  }
  // SIGKILL cannot be blocked or handled, so a program that ignores SIGTERM still goes. Once
  // ended_ is set the pid has been reaped and may belong to another process, so it is not
  // signalled again.
  ~WebProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }
  WebProcess(const WebProcess&) = delete;
  WebProcess& operator=(const WebProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& first_line() const { return first_line_; }

  // Sends the signal and waits for the end: the exit status (-1 if killed
  // by a signal or still running after the time given).
  int stop(int signal_number, std::chrono::milliseconds within = std::chrono::seconds(5)) {
    ::kill(pid_, signal_number);
    return wait_end(within);
  }
  // Asks every 10 ms without blocking, so that the deadline holds. On a timeout the child is left
  // running and ended_ stays false, which leaves the killing to the destructor.
  int wait_end(std::chrono::milliseconds within) {
    const auto end = Clock::now() + within;
    int status = 0;
    while (Clock::now() < end) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::usleep(10000);
    }
    return -1;
  }
  // What the program wrote after its first line (once it ended).
  std::string rest_of_output() { return drain(out_); }
  std::string error_output() { return drain(err_); }

  // The resident memory of the process, in kB.
  long resident_kb() const {
    const std::string status = read_file("/proc/" + std::to_string(pid_) + "/status");
    // The label has six characters and atol skips the padding after it: "VmRSS:     5120 kB" gives
    // 5120. An unreadable file comes back empty and ends as -1.
    const std::size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
  }
  int threads() const {
    const std::string status = read_file("/proc/" + std::to_string(pid_) + "/status");
    const std::size_t at = status.find("Threads:");
    return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 8);
  }

  // Reads until end of file instead of asking for the size first, since files under /proc report a
  // size of zero.
  static std::string read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return s;
  }

 private:
  // Takes one byte at a time so that nothing after the newline is consumed and rest_of_output can
  // still return it. At end of file or on a timeout it returns what had come so far.
  static std::string read_line(int fd, std::chrono::milliseconds within) {
    std::string line;
    const auto end = Clock::now() + within;
    char c;
    while (Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(fd, &c, 1) != 1) break;
      if (c == '\n') break;
      line += c;
    }
    return line;
  }
  // Stops at end of file or after 200 ms of silence, so a program that is still running does not
  // block the test.
  static std::string drain(int fd) {
    std::string s;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  int port_ = -1;
  bool ended_ = false;
  std::string first_line_;
};

// A connection to the server on the loopback.
class Client {
 public:
  explicit Client(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  // MSG_NOSIGNAL turns a connection closed by the server into a false result instead of a SIGPIPE
  // that would end the test program. A partial send is false too.
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // One response: the head and as much body as its Content-Length says;
  // empty when nothing came in time or the connection closed first.
  std::string response(std::chrono::milliseconds within = std::chrono::seconds(5)) {
    // One deadline covers the whole response, however many pieces it comes in.
    const auto end = Clock::now() + within;
    for (;;) {
      const std::size_t head_end = buffer_.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::size_t length = 0;
        const std::size_t at = buffer_.find("Content-Length: ");
        // A match beyond head_end lies in the body or in a later response and does not count;
        // without the header the body is taken as empty.
        if (at != std::string::npos && at < head_end) length = std::strtoul(buffer_.c_str() + at + 16, nullptr, 10);
        // With head_end at 96 and a length of 5, 105 bytes are needed. Bytes beyond them stay in
        // buffer_ for the next call, so several requests can be sent before reading.
        if (buffer_.size() >= head_end + 4 + length) {
          std::string one = buffer_.substr(0, head_end + 4 + length);
          buffer_.erase(0, one.size());
          return one;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return {};
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
      char buf[16384];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return {};
      buffer_.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Whether the server closed the connection (within the time).
  bool closed(std::chrono::milliseconds within = std::chrono::seconds(2)) {
    // A closed connection polls as readable, just like data; peeking tells them apart without
    // consuming anything. Unread bytes give false, so take the responses first.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

// Each extra header must bring its own "\r\n", because the one added here is the blank line that
// ends the head.
inline std::string get_request(std::string_view target, std::string_view extra_headers = {}) {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(extra_headers) + "\r\n";
}

// The code starts at offset 9, after "HTTP/1.1 "; an empty response gives 0.
inline int status_of(const std::string& response) { return response.size() > 12 ? std::atoi(response.c_str() + 9) : 0; }
inline std::string body_of(const std::string& response) {
  const std::size_t at = response.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : response.substr(at + 4);
}
// The leading "\r\n" ties the name to the start of a line, and a match past the head is refused.
// The name is compared with its case. The 4 is the "\r\n" before the name plus the ": " after it.
inline std::optional<std::string> header_of(const std::string& response, const std::string& name) {
  const std::size_t end = response.find("\r\n\r\n");
  const std::size_t at = response.find("\r\n" + name + ": ");
  if (at == std::string::npos || at > end) return std::nullopt;
  const std::size_t start = at + 4 + name.size();
  return response.substr(start, response.find("\r\n", start) - start);
}

}  // namespace soltraza::web_test
