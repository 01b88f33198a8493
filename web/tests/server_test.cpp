// soltraza web as a process: where it listens and how it says so, the
// answers over HTTP with their headers, the limits on what a client may
// send, and its end on Ctrl-C and SIGTERM.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "cli/tests/cli_process.h"
#include "web/tests/web_data.h"
#include "web/tests/web_process.h"

namespace soltraza::web_test {
namespace {

using namespace std::chrono_literals;

// Each test gets its own copy of the data files and starts its own server on them, so no state
// passes from one test to the next.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { copy_supplied_files(folder_.path()); }
  testing::TempFolder folder_;
};

TEST_F(ServerTest, SaysWhereItListensAndEndsCleanly) {
  // A server ends once, so each signal needs a fresh process.
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    WebProcess web(folder_.path());
    ASSERT_GT(web.port(), 0) << web.first_line();
    EXPECT_EQ(web.first_line(), "soltraza web: escuchando en http://127.0.0.1:" + std::to_string(web.port()) +
                                    "/ (Ctrl-C para terminar)");
    {
      // A connection open at the end does not hold it.
      Client idle(web.port());
      // The second connection has had an answer and is kept alive, while the first has never sent
      // a byte; both are still open when the signal goes out.
      Client c(web.port());
      ASSERT_TRUE(c.send(get_request("/api/version")));
      EXPECT_EQ(status_of(c.response()), 200);
      // Called inside the block, before the clients are destroyed and close their sockets. The
      // expected value is a clean exit status, not death by the signal.
      EXPECT_EQ(web.stop(signal_number), 0);
    }
    // What follows the first line is compared whole, so any other output on the way to the end
    // fails here.
    EXPECT_EQ(web.rest_of_output(), "soltraza web: terminado\n");
    EXPECT_EQ(web.error_output(), "");
  }
}

TEST_F(ServerTest, RefusesBadArgumentsInOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  // Status 2 is for arguments that cannot be accepted, status 1, further down, for a server that
  // could not start. An empty error means the text is not compared, only that it is a single line.
  const Case cases[] = {
      {{"--puerto", "70000"}, 2, "soltraza web: puerto no válido: 70000 (--puerto de 0 a 65535)\n"},
      {{"--puerto", "-1"}, 2, "soltraza web: puerto no válido: -1 (--puerto de 0 a 65535)\n"},
      {{"--direccion", "localhost"},
       2,
       "soltraza web: dirección no válida: localhost (--direccion IP, como 127.0.0.1 o 0.0.0.0)\n"},
      {{"--otra"}, 2, ""},
      {{"extra"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto r =
        cli_test::run_process(web_program(), c.args, folder_.path(), {{"SOLTRAZA_DATA_DIR", folder_.path().string()}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    if (!c.error.empty()) {
      EXPECT_EQ(r.err, c.error);
    }
    // Counts line ends, so a usage text of several lines after the error would fail, and so would
    // silence.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // A port taken by another server, and a folder without the suite's files.
  WebProcess first(folder_.path());
  // The first server must be listening before its port is offered to the second, or the second
  // would have nothing to collide with.
  ASSERT_GT(first.port(), 0);
  const auto taken = cli_test::run_process(web_program(), {"--puerto", std::to_string(first.port())}, folder_.path(),
                                           {{"SOLTRAZA_DATA_DIR", folder_.path().string()}});
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.err, "soltraza web: no se pudo escuchar en 127.0.0.1 puerto " + std::to_string(first.port()) +
                           " (¿ya en uso?)\n");
  testing::TempFolder empty;
  // Port 0 lets the system choose a free one, so a port in use cannot be the cause of this
  // failure; only the empty folder is left.
  const auto bare = cli_test::run_process(web_program(), {"--puerto", "0"}, empty.path(),
                                          {{"SOLTRAZA_DATA_DIR", empty.path().string()}});
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.err, "soltraza web: no se encuentra LATLONG en " + empty.path().string() + "\n");
}

TEST_F(ServerTest, AnswersWithSafeHeaders) {
  WebProcess web(folder_.path());
  ASSERT_GT(web.port(), 0);
  Client c(web.port());
  // Pages, an API answer, a forecast without hasta and a missing file go over one connection, as
  // the headers are due on refusals too.
  for (const char* target : {"/", "/pagina.js", "/api/prevision?desde=EA4&hasta=W2&actividad=100",
                             "/api/prevision?desde=EA4", "/no-existe.html"}) {
    SCOPED_TRACE(target);
    // The foreign Origin and the cookie are bait: a server that echoed the origin or kept sessions
    // would answer with one of the two headers expected absent below.
    ASSERT_TRUE(c.send(get_request(target, "Origin: http://otro.example\r\nCookie: a=b\r\n")));
    const std::string r = c.response();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(header_of(r, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(header_of(r, "X-Frame-Options"), "DENY");
    EXPECT_EQ(header_of(r, "Referrer-Policy"), "no-referrer");
    // Only its presence is checked, so the policy can change without touching this test.
    EXPECT_TRUE(header_of(r, "Content-Security-Policy"));
    EXPECT_FALSE(header_of(r, "Set-Cookie"));
    EXPECT_FALSE(header_of(r, "Access-Control-Allow-Origin"));
  }
}

struct Exchange {
  std::string request;
  int status;
  std::string body;  // empty: not compared
};

TEST_F(ServerTest, RefusesWhatItDoesNotServe) {
  WebProcess web(folder_.path());
  ASSERT_GT(web.port(), 0);
  const std::string many_headers = [] {
    std::string h;
    // The 65 headers take under 600 bytes in all, so the refusal comes from their number and not
    // from the size of the head.
    for (int i = 0; i < 65; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
    return h;
  }();
  // Several limits overlap, and the sizes choose which one answers: a query of 3000 fits in the
  // head and is refused as a query with 400, while one of 8200 is already too long for the head
  // and gets 431. The Host cases ask for /, a page that exists, so their 403 comes from the name
  // alone, foreign or absent.
  const Exchange cases[] = {
      {"POST /api/prevision HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405,
       "{\"error\":\"solo se admiten GET y HEAD\",\"parametro\":null}\n"},
      {"DELETE / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, ""},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello", 413,
       "{\"error\":\"la petición no puede llevar cuerpo\",\"parametro\":null}\n"},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 413, ""},
      {get_request("/", many_headers), 431, "{\"error\":\"demasiadas cabeceras\",\"parametro\":null}\n"},
      {get_request("/", "X-Long: " + std::string(9000, 'a') + "\r\n"), 431, ""},
      {"GET /?" + std::string(8200, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 431, ""},
      {get_request("/api/buscar?q=" + std::string(3000, 'a')), 400,
       "{\"error\":\"consulta demasiado larga\",\"parametro\":null}\n"},
      {"GET / HTTP/1.1\r\nHost: rebind.example\r\n\r\n", 403,
       "{\"error\":\"nombre de servidor no admitido\",\"parametro\":null}\n"},
      {"GET / HTTP/1.1\r\n\r\n", 403, ""},
      {get_request("/../../../etc/passwd"), 404, ""},
      {get_request("/%2e%2e/%2e%2e/etc/passwd"), 404, ""},
      {get_request("/api/nada"), 404, "{\"error\":\"no existe /api/nada\",\"parametro\":null}\n"},
      {get_request("/api/prevision?desde=EA4&hasta=W2&fecha=ayer"), 400,
       "{\"error\":\"fecha no válida: ayer (fecha AAAA-MM-DD)\",\"parametro\":\"fecha\"}\n"},
      {"GARBAGE\r\n\r\n", 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 60));
    // A new connection for each case, so one that the server closes after a refusal cannot spoil
    // the next.
    Client client(web.port());
    ASSERT_TRUE(client.send(c.request));
    const std::string r = client.response();
    EXPECT_EQ(status_of(r), c.status) << r.substr(0, 200);
    if (!c.body.empty()) {
      EXPECT_EQ(body_of(r), c.body);
    }
  }
  // Each of those left the server as it was.
  Client after(web.port());
  ASSERT_TRUE(after.send(get_request("/api/version")));
  EXPECT_EQ(status_of(after.response()), 200);
}

TEST_F(ServerTest, KeepsConnectionsAndTakesRequestsInARow) {
  WebProcess web(folder_.path());
  ASSERT_GT(web.port(), 0);
  Client c(web.port());
  // Three requests sent at once, answered in order on one connection.
  ASSERT_TRUE(
      c.send(get_request("/api/version") + get_request("/api/buscar?q=EA4") + get_request("/api/ahora?orden=x")));
  // Each call takes the next answer, so these checks must stay in the order in which the requests
  // were sent.
  EXPECT_EQ(status_of(c.response()), 200);
  const std::string second = c.response();
  EXPECT_EQ(status_of(second), 200);
  // Ties the second answer to the second request; two statuses of 200 would not show a swap.
  EXPECT_NE(body_of(second).find("\"nombre\":\"EA4\""), std::string::npos);
  // The refused orden does not end the connection: the request for / below goes over the same one.
  EXPECT_EQ(status_of(c.response()), 400);
  // Then one more, and one that asks to close.
  ASSERT_TRUE(c.send(get_request("/", "Connection: close\r\n")));
  const std::string last = c.response();
  EXPECT_EQ(status_of(last), 200);
  EXPECT_EQ(header_of(last, "Connection"), "close");
  EXPECT_TRUE(c.closed());
  // A HEAD has the head alone.
  Client h(web.port());
  // Closing is asked for so that the loop below ends: recv returns 0 once the server has closed.
  ASSERT_TRUE(h.send("HEAD / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n"));
  // Read by hand until the close, so any body sent after the head would be gathered here and show
  // in body_of.
  std::string head;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(h.fd(), buf, sizeof buf, 0)) > 0) head.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(status_of(head), 200);
  EXPECT_EQ(body_of(head), "");
}

TEST_F(ServerTest, ClosesIdleAndUnfinishedConnections) {
  WebProcess web(folder_.path());
  ASSERT_GT(web.port(), 0);
  Client idle(web.port());
  Client unfinished(web.port());
  // The blank line that ends a head is never sent, so the server keeps waiting for the rest.
  ASSERT_TRUE(unfinished.send("GET / HTTP/1.1\r\n"));
  // Idle 5 s, a head at most 10 s.
  const auto start = Clock::now();
  // Waits up to 8 s for a close due at 5 s, which leaves room for a loaded machine.
  EXPECT_TRUE(idle.closed(8s));
  // The lower bound catches a server that drops idle connections too early, with a second of slack
  // since the connection opened before the clock was read.
  EXPECT_GE(Clock::now() - start, 4s);
  // About 5 s have passed by now, so the 408 due at 10 s falls well within these 12 s. Unlike the
  // idle connection, an unfinished request gets an answer before the close.
  const std::string r = unfinished.response(12s);
  EXPECT_EQ(status_of(r), 408);
  EXPECT_TRUE(unfinished.closed());
}

TEST_F(ServerTest, ListensOnTheAddressGiven) {
  // Needs a machine with IPv6 loopback; without it the server cannot listen and the port check
  // below fails.
  WebProcess web(folder_.path(), {"--direccion", "::1"});
  ASSERT_GT(web.port(), 0) << web.first_line();
  // An IPv6 address goes in brackets in a URL, or its colons would run into the one before the
  // port.
  EXPECT_EQ(web.first_line(),
            "soltraza web: escuchando en http://[::1]:" + std::to_string(web.port()) + "/ (Ctrl-C para terminar)");
  // Not on 127.0.0.1.
  Client v4(web.port());
  // Same port number, other address: a server listening on every address would accept this
  // connection.
  EXPECT_FALSE(v4.connected());
}

}  // namespace
}  // namespace soltraza::web_test
