#include "common/collector_http.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/base/scoped_handle.h"
#include "common/crypto.h"
#include "tests/support/loopback_client.h"

namespace {

using testing_support::LoopbackServer;

struct Outcome {
  bool ok;
  int code;
  std::string response;
  bool on_client_thread;
};

// Collects the callbacks of one Post.
class Outcomes {
 public:
  Outcomes() : first_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  CollectorHttp::Callback Callback(CollectorHttp* client) {
    return [this, client](bool ok, int code, const std::string& response) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        outcomes_.push_back(Outcome{ok, code, response, client->IsTaskThread()});
      }
      SetEvent(first_.get());
    };
  }
  // Waits for the first callback, then a little longer to catch a second one.
  std::vector<Outcome> Wait(DWORD ms) {
    WaitForSingleObject(first_.get(), ms);
    Sleep(100);
    std::lock_guard<std::mutex> lock(mutex_);
    return outcomes_;
  }

 private:
  std::mutex mutex_;
  ScopedHandle first_;
  std::vector<Outcome> outcomes_;
};

class CollectorHttpTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoopbackServer::Clear()) << "the loopback server does not answer";
    client_.Start();
  }
  CollectorHttp client_;
};

TEST_F(CollectorHttpTest, EveryPostEndsInExactlyOneCallbackOnTheClientThread) {
  ASSERT_TRUE(LoopbackServer::SetResponses("/collection", "[{\"status\":200,\"body\":\"thanks\"}]"));
  ASSERT_TRUE(LoopbackServer::SetResponses("/missing", "[{\"status\":404,\"body\":\"no\"}]"));
  struct Case {
    std::string url;
    bool ok;
    std::string response;
  };
  const Case cases[] = {
      {LoopbackServer::Url("/collection"), true, "thanks"},
      {LoopbackServer::Url("/collection?query=dropped"), true, "thanks"},
      {LoopbackServer::Url("/missing"), false, ""},
      {"http://127.0.0.1:1/collection", false, ""},  // refused port
      // Opened with TLS on the given port: the plain server cannot answer it.
      {"https://127.0.0.1:" + std::to_string(LoopbackServer::Port()) + "/collection", false, ""},
      {"not a url", false, ""},
      {"", false, ""},
      {"http://", false, ""},
      {"http://127.0.0.1:" + std::to_string(LoopbackServer::Port()), false, ""},  // no path
      {"ftp://127.0.0.1/collection", false, ""},
      {"file:///c:/windows/win.ini", false, ""},
      {"http://user:secret@127.0.0.1:" + std::to_string(LoopbackServer::Port()) + "/collection", false, ""},
      {"http://\xC3\x28invalid/collection", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Outcomes outcomes;
    client_.Post(c.url, "body", {{"X-Ignored", "1"}}, outcomes.Callback(&client_));
    const auto seen = outcomes.Wait(30000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ok, c.ok);
    EXPECT_EQ(seen[0].code, 0);
    EXPECT_EQ(seen[0].response, c.response);
    EXPECT_TRUE(seen[0].on_client_thread);
  }
  // Only the three plain-HTTP addresses on the server's port reached it as requests, the query left off.
  const auto requests = nlohmann::json::parse(LoopbackServer::RequestsJson());
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["query"], "");
    EXPECT_EQ(r["body_b64"], "Ym9keQ==");
  }
}

DWORD WINAPI NoWork(void*) { return 0; }

// Reserves the free address space in pieces down to 64 KiB, so that no thread stack fits any more
// while the heap's existing free space still serves small allocations.
class AddressSpaceExhausted {
 public:
  AddressSpaceExhausted() {
    for (SIZE_T size = SIZE_T{256} << 20; size >= (SIZE_T{64} << 10); size /= 2) {
      while (void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) blocks_.push_back(block);
    }
  }
  ~AddressSpaceExhausted() {
    for (void* block : blocks_) VirtualFree(block, 0, MEM_RELEASE);
  }

 private:
  std::vector<void*> blocks_;
};

TEST_F(CollectorHttpTest, APostWhoseRequestThreadCannotStartStillCallsBack) {
  Outcomes outcomes;
  std::vector<Outcome> seen;
  {
    AddressSpaceExhausted exhausted;
    const ScopedHandle probe(CreateThread(nullptr, 0, &NoWork, nullptr, 0, nullptr));
    if (probe.valid()) {
      WaitForSingleObject(probe.get(), INFINITE);
      GTEST_SKIP() << "threads can still be created with the address space reserved";
    }
    client_.Post(LoopbackServer::Url("/collection"), "body", {}, outcomes.Callback(&client_));
    seen = outcomes.Wait(5000);
  }
  ASSERT_EQ(seen.size(), 1u) << "a Post that started nothing must still answer";
  EXPECT_FALSE(seen[0].ok);
  EXPECT_EQ(seen[0].response, "");
}

// A bare listening socket on an ephemeral loopback port that records the first bytes of the first
// connection: shows what kind of connection a client opened, and on which port.
class FirstBytesListener {
 public:
  FirstBytesListener() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (socket_ == INVALID_SOCKET || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(socket_, 1) != 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      SOCKET client = accept(socket_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      char buffer[16] = {};
      const int got = recv(client, buffer, sizeof(buffer), 0);
      if (got > 0) bytes_.assign(buffer, static_cast<size_t>(got));
      closesocket(client);
    });
  }
  ~FirstBytesListener() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);  // ends an accept still waiting
    if (thread_.joinable()) thread_.join();
    if (started_) WSACleanup();
  }
  uint16_t port() const { return port_; }
  // Valid once the client's request has ended.
  const std::string& bytes() const { return bytes_; }

 private:
  bool started_ = false;
  SOCKET socket_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::thread thread_;
  std::string bytes_;
};

TEST_F(CollectorHttpTest, AnHttpsAddressOpensATlsConnectionOnItsPort) {
  FirstBytesListener listener;
  ASSERT_NE(listener.port(), 0);
  Outcomes outcomes;
  client_.Post("https://127.0.0.1:" + std::to_string(listener.port()) + "/collection", "body", {},
               outcomes.Callback(&client_));
  const auto seen = outcomes.Wait(30000);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].ok);
  // A TLS handshake record (type 0x16, version 3.x), not a plain "POST".
  ASSERT_GE(listener.bytes().size(), 2u);
  EXPECT_EQ(listener.bytes()[0], '\x16');
  EXPECT_EQ(listener.bytes()[1], '\x03');
}

TEST_F(CollectorHttpTest, PostFromManyThreadsAtOnceAnswersEachOnce) {
  constexpr int kPosts = 20;
  std::atomic<int> ok_count{0}, total{0};
  const ScopedHandle all_done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::vector<std::thread> threads;
  for (int i = 0; i < kPosts; ++i) {
    threads.emplace_back([&, i] {
      client_.Post(LoopbackServer::Url("/collection"), "n=" + std::to_string(i), {},
                   [&](bool ok, int, const std::string&) {
                     if (ok) ++ok_count;
                     if (++total == kPosts) SetEvent(all_done.get());
                   });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(WaitForSingleObject(all_done.get(), 30000), WAIT_OBJECT_0);
  Sleep(100);
  EXPECT_EQ(total, kPosts);
  EXPECT_EQ(ok_count, kPosts);
}

// A collector that answers slowly or not at all holds one request thread, not one per event: the posts
// wait their turn in order, and when too many wait, the oldest fail at once.
TEST_F(CollectorHttpTest, OneRequestAtATimeInPostOrderWithABoundedLine) {
  ASSERT_TRUE(LoopbackServer::SetResponses("/collection", "[{\"status\":200,\"delay_ms\":1500},{\"status\":200}]"));
  constexpr int kPosts = 100;
  std::mutex mutex;
  std::vector<int> sent, dropped;
  size_t recorded_at_first_answer = 0;
  int total = 0;
  const ScopedHandle all_done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  for (int i = 0; i < kPosts; ++i) {
    client_.Post(LoopbackServer::Url("/collection"), "n=" + std::to_string(i), {},
                 [&, i](bool ok, int, const std::string&) {
                   if (i == 0) recorded_at_first_answer = nlohmann::json::parse(LoopbackServer::RequestsJson()).size();
                   std::lock_guard<std::mutex> lock(mutex);
                   (ok ? sent : dropped).push_back(i);
                   if (++total == kPosts) SetEvent(all_done.get());
                 });
  }
  ASSERT_EQ(WaitForSingleObject(all_done.get(), 60000), WAIT_OBJECT_0);
  std::lock_guard<std::mutex> lock(mutex);
  // The next request may have started as the first answer came, none before.
  EXPECT_LE(recorded_at_first_answer, 2u);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), 0);
  EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
  EXPECT_LE(kPosts - static_cast<int>(dropped.size()), static_cast<int>(CollectorHttp::kMaxWaiting) + 1);
  for (int d : dropped) EXPECT_LT(d, sent[1]) << "a newer post was dropped before an older one";
  const auto requests = nlohmann::json::parse(LoopbackServer::RequestsJson());
  ASSERT_EQ(requests.size(), sent.size());
  for (size_t k = 0; k < sent.size(); ++k) {
    const std::string body = "n=" + std::to_string(sent[k]);
    std::string expected;
    ASSERT_TRUE(Base64Encode(&expected, body.data(), body.size()));
    EXPECT_EQ(requests[k]["body_b64"], expected) << k;
  }
}

// The bodies of the requests the loopback server has received, in the order they came.
std::vector<std::string> ReceivedBodies() {
  std::vector<std::string> bodies;
  for (const auto& request : nlohmann::json::parse(LoopbackServer::RequestsJson())) {
    const std::string encoded = request["body_b64"].get<std::string>();
    std::string body(encoded.size() / 4 * 3, '\0');
    const long size = Base64Decode(encoded.data(), encoded.size(), reinterpret_cast<unsigned char*>(&body[0]));
    body.resize(size < 0 ? 0 : static_cast<size_t>(size));
    bodies.push_back(body);
  }
  return bodies;
}

// A post that its sender waits for takes its turn in the line while the collector answers; held
// behind a slow request it goes out beside it after a grace, one at a time, and the line keeps its
// order and its single request.
TEST_F(CollectorHttpTest, AWaitedPostGoesOutBesideASlowRequestOneAtATime) {
  struct Case {
    const char* name;
    int first_answer_ms;
    std::vector<std::string> received_early;  // at 2.5 s
    std::vector<std::string> received;        // in the end
  } cases[] = {
      {"quick collector: the order of the posts", 0, {"a", "b", "w1", "w2"}, {"a", "b", "w1", "w2"}},
      {"slow first answer: w1 beside it, the rest in line", 4000, {"a", "w1"}, {"a", "w1", "b", "w2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoopbackServer::Clear());
    ASSERT_TRUE(LoopbackServer::SetResponses(
        "/collection",
        "[{\"status\":200,\"delay_ms\":" + std::to_string(c.first_answer_ms) + "},{\"status\":200}]"));
    std::mutex mutex;
    std::vector<std::string> answered;
    const ScopedHandle all_done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const auto callback = [&](const std::string& name) {
      return [&, name](bool ok, int, const std::string&) {
        EXPECT_TRUE(ok) << name;
        std::lock_guard<std::mutex> lock(mutex);
        answered.push_back(name);
        if (answered.size() == 4) SetEvent(all_done.get());
      };
    };
    const std::string url = LoopbackServer::Url("/collection");
    client_.Post(url, "a", {}, callback("a"));
    client_.Post(url, "b", {}, callback("b"));
    client_.PostWaited(url, "w1", {}, callback("w1"));
    client_.PostWaited(url, "w2", {}, callback("w2"));
    Sleep(2500);
    EXPECT_EQ(ReceivedBodies(), c.received_early);
    ASSERT_EQ(WaitForSingleObject(all_done.get(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(ReceivedBodies(), c.received);
    std::lock_guard<std::mutex> lock(mutex);
    if (c.first_answer_ms > 0) {
      EXPECT_EQ(answered.front(), "w1") << "answered before the slow request";
    }
  }
}

TEST(CollectorHttpLifetime, ClientReleasedFromItsOwnCallbackDoesNotJoinItself) {
  ASSERT_TRUE(LoopbackServer::Clear());
  auto client = std::make_shared<CollectorHttp>();
  client->Start();
  std::weak_ptr<CollectorHttp> weak = client;
  const ScopedHandle released(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto* raw = client.get();
  // Like a statistics event in flight: the callback holds the last owner of the client.
  raw->Post(LoopbackServer::Url("/collection"), "x", {},
            [&, owner = std::move(client)](bool, int, const std::string&) mutable {
              owner.reset();
              SetEvent(released.get());
            });
  EXPECT_EQ(WaitForSingleObject(released.get(), 10000), WAIT_OBJECT_0);
  Sleep(200);
  EXPECT_TRUE(weak.expired());
}

TEST(CollectorHttpLifetime, DestroyingTheClientWithARequestInFlightDropsItsCallback) {
  ASSERT_TRUE(LoopbackServer::Clear());
  ASSERT_TRUE(LoopbackServer::SetResponses("/collection", "[{\"status\":200,\"delay_ms\":1500}]"));
  std::atomic<int> calls{0};
  {
    CollectorHttp client;
    client.Start();
    client.Post(LoopbackServer::Url("/collection"), "x", {}, [&](bool, int, const std::string&) { ++calls; });
    Sleep(300);
  }
  Sleep(300);
  EXPECT_EQ(calls, 0);
}

}  // namespace
