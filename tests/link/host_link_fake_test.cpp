// The host link over fake sockets: socket failures, the options of the
// group socket, what SendWithAck puts on the wire and how often.
#include <gtest/gtest.h>

#include <thread>

#include "app/console_core.h"
#include "link/host_link.h"
#include "support/fake_prompter.h"
#include "support/fake_udp_socket.h"
#include "support/fake_ui_bus.h"

namespace qavo {
namespace {

using testing::FakeNetwork;
using testing::FakePrompter;
using testing::FakeSocketFactory;
using testing::FakeUdpSocket;

struct LinkFixture : ::testing::Test {
    LinkFixture()
        : link(factory, prompter, Timings::Scaled(0.01),
               [this](int code) { exit_codes.push_back(code); }) {}

    std::vector<FakeNetwork::Sent> Sent() {
        std::lock_guard lock(factory.network->mutex);
        return factory.network->sent;
    }

    FakeSocketFactory factory;
    FakePrompter prompter;
    std::vector<int> exit_codes;
    HostLink link;
};

const BoxRequest kCreateFailure{"Create socket failure", "Socket error message",
                                BoxButtons::kAbortRetryIgnore, BoxIcon::kError};
// The stated text, then the port (the fake sockets give no reason).
BoxRequest BindFailure(uint16_t port) {
    return {"Create socket failure\n\nUDP port " + std::to_string(port),
            "EmergencyVoiceAlarmSystem", BoxButtons::kOk, BoxIcon::kError};
}

TEST_F(LinkFixture, OpensBothSocketsAsConfigured) {
    NetworkSettings settings;
    settings.pc_udp_port = "0x41F9";
    link.OpenHostSocket(settings);
    link.OpenGroupSocket();
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_TRUE(exit_codes.empty());
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(factory.network->bound, (std::vector<Endpoint>{{0, 16889}, {0, 16816}}));
    EXPECT_EQ(factory.network->joined, std::vector<uint32_t>{0xE00003A3});
    EXPECT_FALSE(factory.made[1]->multicast_loopback());
    EXPECT_EQ(factory.made[1]->multicast_ttl(), 1);
    // The endpoint is the configured host until a datagram says otherwise.
    EXPECT_EQ(link.host_endpoint(), (Endpoint{0xC0A86308, 16888}));
}

TEST_F(LinkFixture, CreationFailureAsksAgainUntilRetrySucceeds) {
    factory.create_failures = 2;
    prompter.Script({BoxAnswer::kRetry, BoxAnswer::kRetry});
    link.OpenHostSocket(NetworkSettings{});
    EXPECT_EQ(prompter.asked(), (std::vector<BoxRequest>{kCreateFailure, kCreateFailure}));
    EXPECT_TRUE(exit_codes.empty());
    EXPECT_EQ(factory.made.size(), 1u);
}

TEST_F(LinkFixture, CreationFailureAbortOrIgnoreEndsTheProcess) {
    for (BoxAnswer answer : {BoxAnswer::kAbort, BoxAnswer::kIgnore}) {
        factory.create_failures = 1;
        prompter.Script({answer});
        link.OpenGroupSocket();
    }
    EXPECT_EQ(exit_codes, (std::vector<int>{-1, -1}));
    EXPECT_TRUE(factory.made.empty());
}

TEST_F(LinkFixture, EveryGroupSocketOptionFailureEndsTheProcess) {
    const FakeUdpSocket::Failures failures[] = {
        {.bind = true}, {.join = true}, {.loopback = true}, {.ttl = true}};
    for (const auto& f : failures) {
        factory.next_failures = f;
        link.OpenGroupSocket();
    }
    EXPECT_EQ(exit_codes, std::vector<int>(4, -1));
    EXPECT_EQ(prompter.asked(), std::vector<BoxRequest>(4, BindFailure(16816)));
}

TEST_F(LinkFixture, HostBindFailureEndsTheProcess) {
    factory.next_failures.bind = true;
    link.OpenHostSocket(NetworkSettings{});
    EXPECT_EQ(exit_codes, std::vector<int>{-1});
    EXPECT_EQ(prompter.asked(), std::vector<BoxRequest>{BindFailure(16888)});
}

TEST_F(LinkFixture, UnansweredRequestIsSentExactlyTwice) {
    link.OpenHostSocket(NetworkSettings{});
    Datagram d{};
    d[3] = 0;
    d[4] = 255;
    EXPECT_EQ(link.SendWithAck(READ_STATUS, d, 5), -1);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data, (std::vector<uint8_t>{1, 0, 0, 0, 255}));
    EXPECT_EQ(sent[1].data, sent[0].data);
    EXPECT_EQ(sent[0].to, (Endpoint{0xC0A86308, 16888}));
    EXPECT_EQ(link.tries_left(), 0);
}

TEST_F(LinkFixture, OpsThatFixTheirOwnLength) {
    link.OpenHostSocket(NetworkSettings{});
    struct Case {
        uint8_t op;
        size_t caller_length;
        uint8_t param;
        uint64_t firmware_length;
        std::vector<uint8_t> head;  // the first bytes on the wire
        size_t length;
    };
    const Case cases[] = {
        {SET_RELAYS, 11, 2, 0, {2, 0, 2, 0xEE}, 11},
        {FW_BEGIN, 3, 0, 0x0102030405060708ull, {4, 4, 4, 4, 4, 4, 8, 7, 6, 5, 4, 3, 2, 1}, 14},
        {DISCOVER, 99, 0, 0, {5, 0, 0}, 3},
        {FW_CHUNK, 10, 0, 0, {7, 0, 0}, 1032},
        {FW_END, 50, 0, 0, {8, 0, 0}, 3},
        {READ_STATUS, 5, 9, 0, {1, 0, 0}, 5},  // byte 2 of READ_STATUS is always 0
        {SET_CLOCK, 10, 0, 0, {15, 0, 0}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.op});
        Datagram d;
        d.fill(0xEE);
        link.SendWithAck(c.op, d, c.caller_length, c.param, c.firmware_length);
        auto sent = Sent();
        ASSERT_GE(sent.size(), 1u);
        const auto& last = sent.back().data;
        EXPECT_EQ(last.size(), c.length);
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), last.begin()));
        std::lock_guard lock(factory.network->mutex);
        factory.network->sent.clear();
    }
}

TEST_F(LinkFixture, AcknowledgementOnEitherSocketCompletesTheRequest) {
    // Real waits: the answer comes from another thread and ends the wait at once.
    testing::FakeUiBus bus;
    ConsoleCore core(ConsoleCoreDeps{factory, prompter, bus, Timings{},
                                     [this](int code) { exit_codes.push_back(code); }});
    core.Start(NetworkSettings{});
    HostLink& patient = core.link();
    for (size_t socket : {0u, 1u}) {
        std::thread host([&] {
            while (Sent().empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            factory.made[socket]->Inject({10, 0, 0}, patient.host_endpoint());
        });
        Datagram d{};
        EXPECT_EQ(patient.SendWithAck(ACK_RESET, d, 10), 0);
        host.join();
        EXPECT_EQ(Sent().size(), 1u);
        std::lock_guard lock(factory.network->mutex);
        factory.network->sent.clear();
    }
}

// The link over a running core, the host configured on the loopback; a
// second loopback address stands for another device on the LAN.
struct TrustFixture : LinkFixture {
    TrustFixture() {
        NetworkSettings settings;
        settings.qavo_host_ip = kHost.address;
        settings.qavo_host_udp_port = std::to_string(kHost.port);
        core.Start(settings);
        std::lock_guard lock(factory.network->mutex);
        factory.network->auto_ack = true;
    }
    // How the fake host answers `op` from now on (see FakeNetwork::OpScript).
    void Script(uint8_t op, int lose, int late = 0, std::optional<uint32_t> from = std::nullopt,
                std::optional<std::vector<uint8_t>> reply = std::nullopt) {
        std::lock_guard lock(factory.network->mutex);
        auto& script = factory.network->scripts[op];
        script.lose = lose;
        script.late = late;
        script.from = from;
        script.reply = std::move(reply);
    }
    // What reached the model: the status notifications delivered.
    size_t StatusNotes() const { return bus.To(UiTarget::kActiveView).size(); }
    // Waits until the receive loops have taken or dropped `n` datagrams in all.
    bool Handled(uint64_t dropped, size_t notes) {
        for (int i = 0; i < 5000; ++i) {
            if (core.link().foreign_datagrams() == dropped && StatusNotes() == notes) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    static constexpr Endpoint kHost{0x7F000001, 16888};
    static constexpr uint32_t kOther = 0x7F000009;
    testing::FakeUiBus bus;
    // Waits long enough that an answer is handled inside the wait it could
    // wrongly end.
    ConsoleCore core{ConsoleCoreDeps{factory, prompter, bus, Timings::Scaled(0.2),
                                     [this](int code) { exit_codes.push_back(code); }}};
};

TEST_F(TrustFixture, OnlyTheConfiguredHostIsHeardAndItsEndpointNeverMoves) {
    HostLink& link = core.link();
    const std::vector<uint8_t> forged_normal = {1, 1, 0, 0, 0};
    for (size_t socket : {0u, 1u}) {
        factory.made[socket]->Inject(forged_normal, Endpoint{kOther, kHost.port});
        factory.made[socket]->Inject({14, 1}, Endpoint{kOther, 17000});  // a heartbeat reply
    }
    ASSERT_TRUE(Handled(4, 0));
    // Said once, without waiting for anyone.
    ASSERT_EQ(prompter.told().size(), 1u);
    EXPECT_EQ(prompter.told()[0].text,
              "Datagrams from 127.0.0.9 are ignored: the host is configured at 127.0.0.1.");
    EXPECT_EQ(link.host_endpoint(), kHost);

    // The host itself, from any port, on either socket.
    factory.made[0]->Inject({0, 1, 0, kFlagFault, 0, 0}, Endpoint{kHost.address, 40000});
    factory.made[1]->Inject({0, 1, 0, kFlagFault, 0, 0}, Endpoint{kHost.address, 16816});
    ASSERT_TRUE(Handled(4, 2));
    EXPECT_EQ(link.host_endpoint(), kHost);
    link.SendPlain(std::vector<uint8_t>{14, 0, 0, 14, 0});
    EXPECT_EQ(Sent().back().to, kHost);

    // A firmware job's device is heard while the job talks to it, and no longer.
    link.SetHostEndpointAddress(0x7F000042);
    factory.made[0]->Inject({0, 1, 0, 0, 0, 0}, Endpoint{0x7F000042, 16888});
    ASSERT_TRUE(Handled(4, 3));
    link.SetHostEndpoint(kHost);
    factory.made[0]->Inject({0, 1, 0, 0, 0, 0}, Endpoint{0x7F000042, 16888});
    ASSERT_TRUE(Handled(5, 3));
    EXPECT_EQ(prompter.told().size(), 1u);
}

TEST_F(TrustFixture, AnAnswerCompletesOnlyTheRequestItAnswersFromWhereItWent) {
    HostLink& link = core.link();
    Datagram d{};
    Script(ACK_RESET, 0, 0, kOther);
    EXPECT_EQ(link.SendWithAck(ACK_RESET, d, 10), -1);  // answered from elsewhere only

    // The host acknowledges ACK / RESET late: during the next request, a
    // block chunk the host never acknowledges.
    Script(ACK_RESET, 1, 1);
    Script(BLOCK_WRITE, 2);
    EXPECT_EQ(link.SendWithAck(ACK_RESET, d, 10), -1);
    EXPECT_EQ(link.SendWithAck(BLOCK_WRITE, d, 20), -1);

    // An acknowledgement that names no request (a host that does not repeat
    // the op) still counts when it comes from the host.
    Script(SET_CLOCK, 0, 0, std::nullopt, std::vector<uint8_t>{3, 0, 0});
    EXPECT_EQ(link.SendWithAck(SET_CLOCK, d, 10), 0);
}

TEST_F(TrustFixture, DevicesAreHeardOnlyWhileADiscoveryIsOpen) {
    HostLink& link = core.link();
    const std::vector<uint8_t> announce = {DEVICE_INFO, 1, 0, 127, 0, 0, 50, 1, 2};
    factory.made[1]->Inject(announce, Endpoint{0x7F000032, 16816});
    ASSERT_TRUE(Handled(1, 0));
    EXPECT_EQ(core.devices().Entries().size(), 0u);

    Script(DISCOVER, 0, 0, 0x7F000032, announce);
    Datagram d{};
    EXPECT_EQ(link.SendWithAck(DISCOVER, d, 3), 0);  // the device's announcement answers it
    EXPECT_EQ(core.devices().Entries().size(), 1u);
    EXPECT_EQ(link.host_endpoint(), kHost);  // an announcement never moves the endpoint
    // Anything else from the device is still not heard.
    factory.made[1]->Inject({0, 1, 0, 0, 0, 0}, Endpoint{0x7F000032, 16816});
    ASSERT_TRUE(Handled(2, 0));
}

TEST_F(TrustFixture, EndingADiscoveryWaitNeverEndsAnotherRequestsWait) {
    HostLink& link = core.link();
    Script(FW_CHUNK, 2);
    Script(DISCOVER, 2);
    {
        // "Exit" is pressed while each request waits.
        std::lock_guard lock(factory.network->mutex);
        factory.network->on_send = [&link](uint8_t) { link.EndWaitFor(DISCOVER); };
    }
    Datagram d{};
    EXPECT_EQ(link.SendWithAck(FW_CHUNK, d, 10), -1);  // the chunk was never acknowledged
    EXPECT_EQ(link.SendWithAck(DISCOVER, d, 3), 0);    // "Exit" ends its own discovery
    std::lock_guard lock(factory.network->mutex);
    factory.network->on_send = nullptr;
}

}  // namespace
}  // namespace qavo
