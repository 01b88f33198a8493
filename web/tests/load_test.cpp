// soltraza web under load, for correctness only (the figures are measured
// apart, on an idle machine): no error from eight connections for ten
// seconds, memory flat over 10^5 requests, a thousand idle connections
// refused or held without harm, and slow clients that stall no one.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "web/tests/web_data.h"
#include "web/tests/web_process.h"

namespace soltraza::web_test {
namespace {

using namespace std::chrono_literals;

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    copy_supplied_files(folder_.path());
    web_ = std::make_unique<WebProcess>(folder_.path());
    ASSERT_GT(web_->port(), 0) << web_->first_line();
  }
  std::string url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(web_->port()) + target;
  }
  testing::TempFolder folder_;
  std::unique_ptr<WebProcess> web_;
};

std::string run_command(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

long requests_of(const std::string& wrk_output) {
  const std::size_t at = wrk_output.find(" requests in ");
  if (at == std::string::npos) return -1;
  std::size_t start = wrk_output.rfind('\n', at);
  return std::atol(wrk_output.c_str() + (start == std::string::npos ? 0 : start + 1));
}

TEST_F(LoadTest, NoErrorFromEightConnectionsForTenSeconds) {
  if (run_command("command -v wrk").empty()) GTEST_SKIP() << "wrk is not installed (tools/ensure-deps.sh installs it)";
  // Six connections on the forecast and two on the map picture, at once.
  std::string forecast, picture;
  std::thread a([&] {
    forecast = run_command("wrk -t3 -c6 -d10s '" + url("/api/prevision?desde=EA4&hasta=W2&actividad=100") + "' 2>&1");
  });
  std::thread b([&] {
    picture = run_command("wrk -t1 -c2 -d10s '" + url("/api/mapa.png?desde=EA4&hora=12&actividad=100") + "' 2>&1");
  });
  a.join();
  b.join();
  for (const auto* out : {&forecast, &picture}) {
    SCOPED_TRACE(*out);
    EXPECT_GT(requests_of(*out), 100);
    EXPECT_EQ(out->find("Non-2xx"), std::string::npos);
    EXPECT_EQ(out->find("Socket errors"), std::string::npos);
  }
}

// Requests over keep-alive connections from eight threads, each question
// one of a few hundred (stations, dates, hours), each answer checked.
long ask_many(int port, long count) {
  std::atomic<long> failures{0};
  std::vector<std::thread> threads;
  const char* stations[] = {"EA4", "W2", "JA1", "VK2", "ZS6", "IN80", "FN20", "40.4,-3.7", "PY1", "UA3"};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      auto c = std::make_unique<Client>(port);
      for (long i = 0; i < count / 8; ++i) {
        const long k = i * 8 + t;
        std::string target;
        if (k % 4 == 3) {
          target = "/api/buscar?q=" + std::string(stations[k % 10]);
        } else {
          char date[16];
          std::snprintf(date, sizeof date, "2026-%02ld-%02ld", k % 12 + 1, k % 28 + 1);
          target = "/api/prevision?desde=" + std::string(stations[k % 10]) + "&hasta=" + stations[(k / 10) % 10] +
                   "&fecha=" + date + "&actividad=" + std::to_string(k % 150 + 1);
        }
        if (!c->send(get_request(target)) || status_of(c->response()) != 200) {
          ++failures;
          c = std::make_unique<Client>(port);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  return failures.load();
}

TEST_F(LoadTest, MemoryStaysFlatOverAHundredThousandRequests) {
  // Under AddressSanitizer freed memory waits in a quarantine, which would
  // read as growth: the server of this test frees at once.
  const char* asan = std::getenv("ASAN_OPTIONS");
  web_ = std::make_unique<WebProcess>(
      folder_.path(), std::vector<std::string>{},
      std::map<std::string, std::string>{
          {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=0"}});
  ASSERT_GT(web_->port(), 0);
  EXPECT_EQ(ask_many(web_->port(), 20000), 0);
  const long warm_kb = web_->resident_kb();
  EXPECT_EQ(ask_many(web_->port(), 100000), 0);
  const long after_kb = web_->resident_kb();
  RecordProperty("resident_kb_warm", std::to_string(warm_kb));
  RecordProperty("resident_kb_after", std::to_string(after_kb));
  EXPECT_GT(warm_kb, 0);
  EXPECT_LT(after_kb, warm_kb + 4096) << "warm " << warm_kb << " kB, after 10^5 requests " << after_kb << " kB";
}

TEST_F(LoadTest, AThousandIdleConnectionsRefusedOrHeldWithoutHarm) {
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_max < 1100) GTEST_SKIP() << "this machine lets a process open " << files.rlim_max << " files";
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  {
    Client c(web_->port());
    ASSERT_TRUE(c.send(get_request("/api/version")));
    ASSERT_EQ(status_of(c.response()), 200);
  }
  const int threads_before = web_->threads();

  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 1000; ++i) {
    idle.push_back(std::make_unique<Client>(web_->port()));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  // Each is refused at once with 503 or held; none hangs the server.
  int refused = 0;
  for (auto& c : idle) {
    pollfd p{c->fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
      EXPECT_EQ(status_of(c->response(1s)), 503);
      ++refused;
    }
  }
  std::this_thread::sleep_for(200ms);
  refused = 0;
  for (auto& c : idle) {
    pollfd p{c->fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) ++refused;
  }
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 1000);
  EXPECT_EQ(web_->threads(), threads_before);
  // A new client meanwhile is answered or refused at once.
  {
    Client c(web_->port());
    ASSERT_TRUE(c.send(get_request("/api/version")));
    const int status = status_of(c.response(2s));
    EXPECT_TRUE(status == 200 || status == 503) << status;
  }
  idle.clear();
  // Once they are gone, everyone is answered again.
  std::this_thread::sleep_for(300ms);
  for (int i = 0; i < 20; ++i) {
    Client c(web_->port());
    ASSERT_TRUE(c.send(get_request("/api/version")));
    EXPECT_EQ(status_of(c.response(2s)), 200);
  }
}

TEST_F(LoadTest, SlowClientsStallNoOne) {
  // Twenty clients sending a request a byte a second.
  std::atomic<bool> done{false};
  std::vector<std::thread> slow;
  for (int i = 0; i < 20; ++i) {
    slow.emplace_back([&] {
      Client c(web_->port());
      const std::string request = get_request("/api/version");
      for (std::size_t k = 0; k < request.size() && !done.load(); ++k) {
        if (!c.send(request.substr(k, 1))) break;
        for (int w = 0; w < 10 && !done.load(); ++w) std::this_thread::sleep_for(100ms);
      }
    });
  }
  std::this_thread::sleep_for(500ms);
  // Meanwhile every other request is answered at once.
  const auto start = Clock::now();
  Clock::duration slowest{};
  for (int i = 0; i < 300; ++i) {
    Client c(web_->port());
    const auto sent = Clock::now();
    ASSERT_TRUE(c.send(get_request("/api/prevision?desde=EA4&hasta=W2&actividad=100")));
    EXPECT_EQ(status_of(c.response(3s)), 200);
    slowest = std::max(slowest, Clock::now() - sent);
    if (Clock::now() - start > 4s) break;
  }
  done = true;
  for (auto& t : slow) t.join();
  EXPECT_LT(slowest, 1s);
}

}  // namespace
}  // namespace soltraza::web_test
