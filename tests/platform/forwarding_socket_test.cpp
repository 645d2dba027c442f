/*
 * Tests ForwardingSocket through a subclass that records what passes its two hooks, wrapped around
 * a fake UDP socket on a shared fake network. Calls on the wrapper reach the inner socket, and its
 * results, failures and error text come back unchanged. BeforeSend can keep a datagram off the
 * network, and AfterReceive sees each received datagram with its sender. The fixture keeps a raw
 * pointer to the fake, so tests can inject datagrams and read its options after the wrapper owns
 * it.
 */
#include "platform/forwarding_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "support/fake_udp_socket.h"

namespace qavo {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::FakeNetwork;
using testing::FakeUdpSocket;

constexpr Endpoint kPeer{0x7F000001, 16888};  // 127.0.0.1

// Keeps what it is shown and refuses every datagram whose code is `refused`.
class Watching final : public ForwardingSocket {
  public:
    explicit Watching(std::unique_ptr<UdpSocket> inner) : ForwardingSocket(std::move(inner)) {}

    // By default a datagram whose first byte is 0xFF is refused; an empty datagram has no first
    // byte and always passes.
    uint8_t refused = 0xFF;
    std::vector<std::pair<Endpoint, Bytes>> offered;
    std::vector<std::pair<Endpoint, Bytes>> received;

  private:
    // Every datagram is recorded before the decision, refused ones included. Returning false keeps
    // it from the inner socket, and SendTo then returns false.
    bool BeforeSend(const Endpoint& to, std::span<const uint8_t> data) override {
        offered.push_back({to, Bytes(data.begin(), data.end())});
        return data.empty() || data[0] != refused;
    }
    // Called only for a real datagram: an interrupted or empty receive leaves `received`
    // untouched.
    void AfterReceive(const Endpoint& from, std::span<const uint8_t> data) override {
        received.push_back({from, Bytes(data.begin(), data.end())});
    }
};

class ForwardingSocketTest : public ::testing::Test {
  protected:
    // Each call replaces the previous socket. `fake` stays valid only as long as `socket` owns the
    // fake.
    Watching& Over(FakeUdpSocket::Failures failures = {}) {
        auto inner = std::make_unique<FakeUdpSocket>(network, failures);
        fake = inner.get();
        socket = std::make_unique<Watching>(std::move(inner));
        return *socket;
    }

    // Shared with the fake, which records binds, joined groups and sent datagrams here.
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    FakeUdpSocket* fake = nullptr;
    std::unique_ptr<Watching> socket;
};

TEST_F(ForwardingSocketTest, EveryCallReachesTheInnerSocket) {
    Watching& s = Over();
    EXPECT_TRUE(s.Bind(Endpoint{0, 4000}));
    EXPECT_TRUE(s.JoinGroup(0xE00003A3, 0));
    EXPECT_TRUE(s.SetMulticastLoopback(false));
    EXPECT_TRUE(s.SetMulticastTtl(3));
    EXPECT_EQ(network->bound, (std::vector<Endpoint>{{0, 4000}}));
    EXPECT_EQ(network->joined, (std::vector<uint32_t>{0xE00003A3}));
    EXPECT_FALSE(fake->multicast_loopback());
    EXPECT_EQ(fake->multicast_ttl(), 3);
    EXPECT_EQ(s.LocalEndpoint(), (Endpoint{0, 4000}));
    std::array<uint8_t, 16> buffer{};
    // An Interrupt made before ReceiveFrom makes that receive return kInterrupted, and
    // AfterReceive is not called.
    s.Interrupt();
    EXPECT_EQ(s.ReceiveFrom(buffer).kind, ReceiveResult::kInterrupted);
    EXPECT_TRUE(s.received.empty());
}

TEST_F(ForwardingSocketTest, TheInnerSocketsFailuresAreItsOwn) {
    // Each failure flag makes the fake refuse that call; the wrapper passes the false through, and
    // the network records nothing.
    Watching& s = Over({.bind = true, .join = true, .loopback = true, .ttl = true});
    EXPECT_FALSE(s.Bind(Endpoint{0, 4000}));
    EXPECT_FALSE(s.JoinGroup(0xE00003A3, 0));
    EXPECT_FALSE(s.SetMulticastLoopback(false));
    EXPECT_FALSE(s.SetMulticastTtl(3));
    EXPECT_TRUE(network->bound.empty());
    EXPECT_TRUE(network->joined.empty());
}

TEST_F(ForwardingSocketTest, ARefusedDatagramIsNeverSent) {
    Watching& s = Over();
    s.refused = 7;
    const Bytes refused = {7, 0, 0, 1};
    const Bytes let_through = {1, 0, 0, 5};
    // Both datagrams reach BeforeSend, in order, but only the second reaches the network.
    EXPECT_FALSE(s.SendTo(kPeer, refused));
    EXPECT_TRUE(s.SendTo(kPeer, let_through));
    ASSERT_EQ(network->sent.size(), 1u);
    EXPECT_EQ(network->sent[0].to, kPeer);
    EXPECT_EQ(network->sent[0].data, let_through);
    EXPECT_EQ(s.offered,
              (std::vector<std::pair<Endpoint, Bytes>>{{kPeer, refused}, {kPeer, let_through}}));
}

TEST_F(ForwardingSocketTest, EachDatagramReceivedIsShownWithItsSender) {
    Watching& s = Over();
    const Endpoint from{0x7F000002, 5000};
    fake->Inject({1, 2, 3}, from);
    std::array<uint8_t, 16> buffer{};
    // With 0 as second argument the call returns at once when nothing waits, as the kNothing below
    // shows.
    const ReceiveResult got = s.ReceiveFrom(buffer, 0);
    ASSERT_EQ(got.kind, ReceiveResult::kDatagram);
    EXPECT_EQ(got.length, 3u);
    EXPECT_EQ(got.from, from);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{1, 2, 3}));
    // Nothing waiting: nothing is shown.
    EXPECT_EQ(s.ReceiveFrom(buffer, 0).kind, ReceiveResult::kNothing);
    EXPECT_EQ(s.received, (std::vector<std::pair<Endpoint, Bytes>>{{from, {1, 2, 3}}}));
}

// An inner socket that only says why it failed.
class SaysWhy final : public UdpSocket {
  public:
    bool Bind(const Endpoint&) override { return false; }
    bool JoinGroup(uint32_t, uint32_t) override { return false; }
    bool SetMulticastLoopback(bool) override { return false; }
    bool SetMulticastTtl(int) override { return false; }
    bool SendTo(const Endpoint&, std::span<const uint8_t>) override { return false; }
    // A default ReceiveResult; no test here reads it.
    ReceiveResult ReceiveFrom(std::span<uint8_t>, int) override { return {}; }
    void Interrupt() override {}
    Endpoint LocalEndpoint() const override { return {}; }
    std::string LastError() const override { return "Address already in use"; }
};

TEST_F(ForwardingSocketTest, TheReasonOfAFailureIsTheInnerSockets) {
    // Built directly, not through Over, because this inner socket is no FakeUdpSocket. The
    // wrapper's LastError returns the inner socket's text.
    Watching s(std::make_unique<SaysWhy>());
    EXPECT_FALSE(s.Bind(Endpoint{0, 4000}));
    EXPECT_EQ(s.LastError(), "Address already in use");
}

}  // namespace
}  // namespace qavo
