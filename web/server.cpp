/*
 * Answers GET and HEAD over HTTP with an accept loop on serve()'s thread, one watcher thread and a
 * pool of workers. A new socket passes through the incoming list to the watcher, which reads until
 * a head is whole and queues the connection in ready; a worker answers it through route() and
 * hands it back with watch(). The connection travels as a unique_ptr, so one thread holds it at a
 * time and dropping it closes the socket. Each queue has its own mutex, and the stop flag is
 * atomic. bind() comes first, then serve(), which blocks until stop() is called.
 */
#include "web/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "web/api.h"
#include "web/page_files.h"
#include "web/query.h"

namespace soltraza::web {

namespace {

using Clock = std::chrono::steady_clock;

// The headers every answer carries: nothing is taken from elsewhere, the
// page is shown in no frame, no address leaks to another site.
const httplib::Headers safety_headers = {
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; connect-src 'self'; "
     "frame-ancestors 'none'; base-uri 'none'; form-action 'self'"},
};

// An answer given without the HTTP machinery, before or instead of a
// request: the connection closes after it.
std::string plain_answer(int status, std::string_view reason, std::string_view message) {
  const std::string body = error_json(message);
  // Content-Length counts bytes, which is what body.size() gives: the "ó" of "petición" is one
  // letter but two bytes of UTF-8.
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
         "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Sent if the socket takes it at once; a client that does not read loses it.
void send_now(int fd, const std::string& bytes) {
  // MSG_DONTWAIT is needed because a refused socket is still in blocking mode here, and a wait
  // would hold up the accept loop. MSG_NOSIGNAL keeps a client that has already gone from ending
  // the process with SIGPIPE.
  [[maybe_unused]] const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Only the line is lowered, so name has to be given in lower case: "Content-Length: 5" matches
// "content-length:", but no line matches "Content-Length:".
bool iequals_prefix(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  return true;
}

// One client's connection: its socket, the bytes of requests read and not
// yet answered, and when it is given up.
struct Connection {
  // Does not count itself: process_and_close_socket has already added one to open, and the
  // destructor gives that one back.
  Connection(int socket, std::atomic<std::size_t>& open) : fd(socket), open_count(open) {}
  ~Connection() {
    ::close(fd);
    // After the close, so the count does not fall while the descriptor is still taken.
    open_count.fetch_sub(1);
  }
  // A copy would close the same descriptor twice and count one connection down two times.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd;
  std::atomic<std::size_t>& open_count;
  std::string buffer;
  std::size_t head_end = 0;  // the bytes of the first whole head in buffer, 0 while there is none
  // While the connection is watched, the time limit of its present phase: idle_timeout before a
  // request's first byte, head_timeout after it.
  Clock::time_point deadline;
  bool started = false;  // a byte of the next request has come
  std::size_t requests = 0;
};

// What a whole head may not be: too many lines, a body (the server is
// read-only, so none is taken). The status of the refusal, 0 when none.
int head_refusal(std::string_view head, std::size_t max_lines, std::string_view& why) {
  std::size_t lines = 0;
  // The first line break ends the request line, so counting starts with the line after it. For
  // "GET / HTTP/1.1\r\nHost: x\r\n\r\n" start is 14, the first line read is "Host: x", and the
  // next one is empty and ends the loop with lines at 1.
  std::size_t start = head.find("\r\n");
  while (start != std::string_view::npos && start + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", start + 2);
    const std::string_view line = head.substr(start + 2, end - start - 2);
    if (line.empty()) break;
    // With the default of 64 the 64th line passes and the 65th is refused.
    if (++lines > max_lines) {
      why = "demasiadas cabeceras";
      return 431;
    }
    if (iequals_prefix(line, "transfer-encoding:")) {
      why = "la petición no puede llevar cuerpo";
      return 413;
    }
    if (iequals_prefix(line, "content-length:")) {
      // 15 is the length of "content-length:"; the blanks around the value are cut before it is
      // compared.
      std::string_view value = line.substr(15);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      // Compared as text, not as a number: "0" passes, while "00", "+0" or an empty value is
      // refused like a real length.
      if (value != "0") {
        why = "la petición no puede llevar cuerpo";
        return 413;
      }
    }
    start = end;
  }
  return 0;
}

// A request head read already, handed to the HTTP library as its stream;
// the answer goes to the socket, waiting at most until the deadline.
class HeadStream final : public httplib::Stream {
 public:
  // head is a view into the connection's buffer, so the buffer must stay unchanged while the
  // stream is in use; answer() erases the head only after process_request has returned.
  HeadStream(int fd, std::string_view head, Clock::time_point deadline) : fd_(fd), head_(head), deadline_(deadline) {}

  bool is_readable() const override { return read_ < head_.size(); }
  bool is_writable() const override { return !failed_; }
  ssize_t read(char* ptr, size_t size) override {
    // Once the head is used up n is 0, which the library takes as the end of the stream, so it
    // cannot read into a following request in the same buffer.
    const std::size_t n = std::min(size, head_.size() - read_);
    std::copy_n(head_.data() + read_, n, ptr);
    read_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    std::size_t sent = 0;
    while (sent < size && !failed_) {
      // The socket is non-blocking and may take part of the bytes; the loop goes on from ptr +
      // sent until the whole piece is out.
      const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // The deadline is fixed when the stream is made, so the writes of one answer share it:
        // with 5000 ms, a client that took 4000 ms over the first piece leaves about 1000 ms for
        // the rest.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        pollfd p{fd_, POLLOUT, 0};
        if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) > 0) continue;
      }
      // Stays set: later writes return -1 without touching the socket, and answer() closes the
      // connection on it.
      failed_ = true;
    }
    return failed_ ? -1 : static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return fd_; }
  bool failed() const { return failed_; }

 private:
  // Shared by the remote and the local side, which differ only in the system call passed as get.
  // When that call fails, ip stays empty and port -1.
  void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    ip.clear();
    port = -1;
    if (get(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  int fd_;
  std::string_view head_;
  std::size_t read_ = 0;
  Clock::time_point deadline_;
  bool failed_ = false;
};

// The library's accept loop hands each new socket over at once, on its own
// thread: the connection's thread is the server's choice.
class HandOver final : public httplib::TaskQueue {
 public:
  // Runs the task on the accept thread before returning, so whatever it calls must not block;
  // process_and_close_socket only queues the socket or refuses it.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

}  // namespace

// Takes numeric addresses only: "localhost" is false, so bind() refuses it without looking any
// name up.
bool is_ip_address(const std::string& address) {
  in6_addr v6{};
  in_addr v4{};
  return ::inet_pton(AF_INET, address.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, address.c_str(), &v6) == 1;
}

bool is_loopback_address(const std::string& address) {
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

struct WebServer::Impl final : httplib::Server {
  explicit Impl(ServerSettings s) : settings(std::move(s)), api(settings.data_folder), page(settings.page_folder) {
    // hardware_concurrency may be 0 when unknown, which the clamp lifts to 4; 2 processors also
    // give 4, 8 give 8 and 64 give 32.
    if (settings.workers == 0) settings.workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 32);
    loopback_only = is_loopback_address(settings.address);
    new_task_queue = [] { return new HandOver; };
    // Handled ends the library's own routing, so a request it could parse is answered by route()
    // alone.
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      route(req, res);
      return HandlerResponse::Handled;
    });
    // The library's own refusals (a malformed request line) in the API's form.
    set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      // The library calls this for error statuses in general, so a 404 or 400 that route() has
      // already given a body must be left as it is.
      if (!res.body.empty()) return HandlerResponse::Unhandled;
      res.set_content(error_json("petición no válida (" + std::to_string(res.status) + ")"),
                      "application/json; charset=utf-8");
      return HandlerResponse::Handled;
    }));
    set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content(error_json("error interno"), "application/json; charset=utf-8");
    });
    set_default_headers(safety_headers);
    // A second server on the same port is refused (the library's default
    // would let it share the port).
    set_socket_options([](socket_t sock) {
      const int one = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    });
    set_keep_alive_max_count(settings.max_requests_per_connection);
  }

  // ---- Answers ----------------------------------------------------------------

  void route(const httplib::Request& req, httplib::Response& res) {
    const auto give = [&](const Answer& a) {
      res.status = a.status;
      res.set_content(a.body, a.content_type);
    };
    if (req.method != "GET" && req.method != "HEAD") {
      res.set_header("Allow", "GET, HEAD");
      give(error_answer(405, "solo se admiten GET y HEAD"));
      return;
    }
    // On the loopback, a page of another site that names this machine
    // under its own name (DNS rebinding) gets nothing.
    if (loopback_only && !loopback_host(req.get_header_value("Host"))) {
      give(error_answer(403, "nombre de servidor no admitido"));
      return;
    }
    // The target is the address as sent, still in percent form, which is the form the query parser
    // decodes. In "/api/buscar?q=EA4" the "?" is at 11, giving path "/api/buscar" and query
    // "q=EA4"; without a "?" the path is the whole target.
    const std::string_view target = req.target;
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    if (path.starts_with("/api/")) {
      res.set_header("Cache-Control", "no-store");
      // An empty optional means the API has no such path and becomes the 404; a bad parameter
      // comes back as an answer with its own status.
      const auto a = api.answer(path, query);
      give(a ? *a : error_answer(404, "no existe " + shown_text(path)));
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    const auto file = page.get(path);
    give(file ? *file : error_answer(404, "no existe " + shown_text(path)));
  }

  static bool loopback_host(std::string_view host) {
    if (host.starts_with('[')) {
      const std::size_t close = host.find(']');
      return close != std::string_view::npos && host.substr(1, close - 1) == "::1";
    }
    host = host.substr(0, host.find(':'));
    return host == "localhost" || is_loopback_address(std::string(host));
  }

  // ---- Connections ------------------------------------------------------------

  // The library's accept loop gives each new socket here.
  bool process_and_close_socket(socket_t sock) override {
    // The count goes up before the test, so fetch_add's old value decides: with a bound of 512, an
    // old value of 511 gets in and 512 is refused. Each way out must give the one back, here by
    // fetch_sub or later by the Connection's destructor.
    if (open.fetch_add(1) >= settings.max_connections || stopping.load()) {
      send_now(sock, plain_answer(503, "Service Unavailable", "servidor ocupado; inténtelo de nuevo"));
      ::close(sock);
      open.fetch_sub(1);
      return true;
    }
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    // Small pieces of an answer go out at once instead of waiting for the client to acknowledge
    // the ones before.
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<Connection>(sock, open);
    c->deadline = Clock::now() + settings.idle_timeout;
    watch(std::move(c));
    return true;
  }

  // The connection waits in the watcher for its next whole head.
  void watch(std::unique_ptr<Connection> c) {
    {
      // Both the accept loop and the workers come here, while the watcher empties the list.
      std::lock_guard lock(incoming_mutex);
      incoming.push_back(std::move(c));
    }
    // Written after the push, so that the watcher finds the connection in the list when the event
    // wakes it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd, &one, sizeof one);
  }

  // Looks for the end of the head in what was read; false when the
  // connection is refused (the refusal sent).
  bool find_head(Connection& c) {
    const std::size_t end = c.buffer.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (c.buffer.size() > settings.max_head_bytes) {
        send_now(c.fd, plain_answer(431, "Request Header Fields Too Large", "cabeceras demasiado largas"));
        return false;
      }
      return true;
    }
    // The end of the head may have come in the same read that passed the limit. With 8192, a blank
    // line starting at 8188 makes a head of exactly 8192 bytes and passes; at 8189 it is refused.
    if (end + 4 > settings.max_head_bytes) {
      send_now(c.fd, plain_answer(431, "Request Header Fields Too Large", "cabeceras demasiado largas"));
      return false;
    }
    std::string_view why;
    if (const int status =
            head_refusal(std::string_view(c.buffer).substr(0, end + 4), settings.max_header_lines, why)) {
      send_now(c.fd,
               plain_answer(status, status == 413 ? "Payload Too Large" : "Request Header Fields Too Large", why));
      return false;
    }
    // A value above 0 is the sign, for the watcher and for answer(), that a request is ready;
    // bytes after it belong to the next one.
    c.head_end = end + 4;
    return true;
  }

  // The watcher: one thread that reads what the watched connections send
  // until a head is whole, and drops those whose time is up.
  void watch_loop() {
    // Used by this thread alone and so without a lock. When the loop ends, the map goes and closes
    // the connections still in it.
    std::unordered_map<int, std::unique_ptr<Connection>> watched;
    std::vector<epoll_event> events(256);
    char chunk[4096];
    auto next_sweep = Clock::now();
    while (!stopping.load()) {
      // Returns after 100 ms even with no event, so the stop flag and the deadlines are looked at
      // on a quiet server too.
      const int n = ::epoll_wait(epoll_fd, events.data(), static_cast<int>(events.size()), 100);
      std::vector<std::unique_ptr<Connection>> arrived;
      {
        std::lock_guard lock(incoming_mutex);
        arrived.swap(incoming);
      }
      for (auto& c : arrived) {
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = c->fd;
        // A connection that epoll does not accept stays in arrived and is closed at the end of
        // this pass. Bytes that came before the add are still reported, since epoll is
        // level-triggered here.
        if (::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, c->fd, &e) == 0) watched.emplace(c->fd, std::move(c));
      }
      for (int i = 0; i < n; ++i) {
        const int fd = events[static_cast<std::size_t>(i)].data.fd;
        if (fd == wake_fd) {
          std::uint64_t count = 0;
          [[maybe_unused]] const ssize_t r = ::read(wake_fd, &count, sizeof count);
          continue;
        }
        const auto it = watched.find(fd);
        if (it == watched.end()) continue;
        Connection& c = *it->second;
        bool keep = true;
        for (;;) {
          const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
          if (got > 0) {
            if (!c.started) {
              c.started = true;
              // Set by the first byte only; later bytes do not move it. With 10 seconds, a client
              // sending one byte a second is dropped 10 seconds after its first byte.
              c.deadline = Clock::now() + settings.head_timeout;
            }
            c.buffer.append(chunk, static_cast<std::size_t>(got));
            // Keeps one fast sender from filling memory or holding the loop: with the defaults
            // reading stops above 12288 bytes. By then find_head either has a whole head or
            // refuses the connection, and what is left in the socket waits there.
            if (c.buffer.size() > settings.max_head_bytes + sizeof chunk) break;
            continue;
          }
          if (got < 0 && errno == EINTR) continue;
          // 0 means the client closed its side. EAGAIN only means that the socket is empty for
          // now, and the connection is kept.
          if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) keep = false;
          break;
        }
        if (keep) keep = find_head(c);
        if (!keep) {
          ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
          watched.erase(it);
        } else if (c.head_end > 0) {
          ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
          // Taken out of the map before the erase, which would otherwise close it. The socket has
          // left epoll by now, so the watcher does not read it while a worker holds it.
          auto whole = std::move(it->second);
          watched.erase(it);
          give_to_worker(std::move(whole));
        }
      }
      // Idle connections and heads that take too long are closed.
      const auto now = Clock::now();
      if (now >= next_sweep) {
        next_sweep = now + std::chrono::milliseconds(100);
        for (auto it = watched.begin(); it != watched.end();) {
          if (it->second->deadline > now) {
            ++it;
            continue;
          }
          // A connection that sent nothing has no request to answer, so it is closed without a
          // 408.
          if (it->second->started)
            send_now(it->first, plain_answer(408, "Request Timeout", "la petición no llegó a tiempo"));
          ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, it->first, nullptr);
          it = watched.erase(it);
        }
      }
    }
  }

  void give_to_worker(std::unique_ptr<Connection> c) {
    {
      std::lock_guard lock(ready_mutex);
      ready.push_back(std::move(c));
    }
    ready_signal.notify_one();
  }

  void work_loop() {
    for (;;) {
      std::unique_ptr<Connection> c;
      {
        std::unique_lock lock(ready_mutex);
        ready_signal.wait(lock, [&] { return !ready.empty() || stopping.load(); });
        // Ready being empty here means that the server is stopping; connections already queued are
        // still taken and answered first.
        if (ready.empty()) return;
        c = std::move(ready.front());
        ready.pop_front();
      }
      answer(std::move(c));
    }
  }

  // Answers the connection's requests that have come whole, then gives it
  // back to the watcher, or closes it.
  void answer(std::unique_ptr<Connection> c) {
    while (c->head_end > 0) {
      // On the last request the library is told to close the connection, and the return below
      // drops it. A stop therefore lets the present request finish but not those behind it in the
      // buffer.
      const bool last = stopping.load() || ++c->requests >= settings.max_requests_per_connection;
      HeadStream stream(c->fd, std::string_view(c->buffer).substr(0, c->head_end),
                        Clock::now() + settings.write_timeout);
      bool closed = false;
      const bool written = process_request(stream, last, closed, [](httplib::Request&) {});
      // Returning destroys c, which closes the socket.
      if (!written || closed || last || stream.failed()) return;
      c->buffer.erase(0, c->head_end);
      c->head_end = 0;
      // Looks again at what is left, since a client may send several requests together. The
      // watcher searches only after new bytes arrive, so a whole head left in the buffer here
      // would wait for them.
      if (!find_head(*c)) return;
    }
    // Left-over bytes are the start of the next request, so the head's time limit applies at once;
    // an empty buffer gets the idle one.
    c->started = !c->buffer.empty();
    c->deadline = Clock::now() + (c->started ? settings.head_timeout : settings.idle_timeout);
    watch(std::move(c));
  }

  // Declared before api and page, which are built from its folders: members are initialized in the
  // order of declaration.
  ServerSettings settings;
  Api api;
  PageFiles page;
  bool loopback_only = true;
  int bound_port = -1;
  std::atomic<bool> stopping{false};
  // Declared before the queues so that it outlives them: a Connection destroyed with incoming or
  // ready still counts itself down here.
  std::atomic<std::size_t> open{0};
  int epoll_fd = -1;
  int wake_fd = -1;
  std::mutex incoming_mutex;
  std::vector<std::unique_ptr<Connection>> incoming;
  std::mutex ready_mutex;
  std::condition_variable ready_signal;
  std::deque<std::unique_ptr<Connection>> ready;

  void listen_longer_queue() {
    // Many clients connecting at once wait in the system's queue, not
    // refused by it.
    ::listen(svr_sock_, 1024);
  }
};

WebServer::WebServer(ServerSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

// The threads of serve() use both descriptors, so serve() must have returned before the server is
// destroyed.
WebServer::~WebServer() {
  if (impl_->epoll_fd >= 0) ::close(impl_->epoll_fd);
  if (impl_->wake_fd >= 0) ::close(impl_->wake_fd);
}

// To be called before serve(). When it throws, descriptors already opened stay in Impl and the
// destructor closes them.
void WebServer::bind() {
  Impl& s = *impl_;
  if (!is_ip_address(s.settings.address))
    throw std::runtime_error("dirección no válida: " + s.settings.address + " (una dirección IP)");
  s.epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  s.wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s.epoll_fd < 0 || s.wake_fd < 0) throw std::runtime_error("no se pudo preparar el servidor");
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = s.wake_fd;
  ::epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, s.wake_fd, &e);
  // Port 0 lets the system choose, and the number it chose is kept for port(); either way a
  // failure comes out as -1.
  const int port = s.settings.port == 0 ? s.bind_to_any_port(s.settings.address)
                                        : (s.bind_to_port(s.settings.address, s.settings.port) ? s.settings.port : -1);
  if (port < 0)
    throw std::runtime_error("no se pudo escuchar en " + s.settings.address + " puerto " +
                             std::to_string(s.settings.port) + " (¿ya en uso?)");
  s.listen_longer_queue();
  s.bound_port = port;
}

int WebServer::port() const { return impl_->bound_port; }

void WebServer::serve() {
  Impl& s = *impl_;
  std::thread watcher([&] { s.watch_loop(); });
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < s.settings.workers; ++i) workers.emplace_back([&] { s.work_loop(); });
  // Blocks here until the accept loop ends; a stop() that came before this line skips it.
  if (!s.stopping.load()) s.listen_after_bind();
  s.stopping.store(true);
  s.ready_signal.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(s.wake_fd, &one, sizeof one);
  watcher.join();
  for (auto& w : workers) w.join();
  // A worker may hand a connection back after the watcher has ended, so what is left in the list
  // is closed here.
  std::lock_guard lock(s.incoming_mutex);
  s.incoming.clear();
}

void WebServer::stop() {
  // Set before the library is stopped, so that sockets accepted in between get the 503.
  impl_->stopping.store(true);
  impl_->httplib::Server::stop();
}

bool WebServer::listening() const { return impl_->is_running(); }

}  // namespace soltraza::web
