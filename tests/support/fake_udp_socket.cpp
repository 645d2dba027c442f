/*
 * Fake UDP sockets that record binds, joins and sends in a FakeNetwork shared by every socket one
 * factory makes, and receive only what Inject queues. SendTo records each datagram, then may
 * fabricate an answer from the per-op script and releases any answer held late by the previous
 * send. Injected datagrams queue under each socket's own mutex, where ReceiveFrom waits for them
 * or for Interrupt.
 */
#include "support/fake_udp_socket.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qavo::testing {

bool FakeUdpSocket::Bind(const Endpoint& local) {
    if (failures_.bind) return false;
    local_ = local;
    std::lock_guard lock(network_->mutex);
    network_->bound.push_back(local);
    return true;
}

bool FakeUdpSocket::JoinGroup(uint32_t group, uint32_t) {
    if (failures_.join) return false;
    std::lock_guard lock(network_->mutex);
    network_->joined.push_back(group);
    return true;
}

bool FakeUdpSocket::SetMulticastLoopback(bool enabled) {
    if (failures_.loopback) return false;
    loopback_ = enabled;
    return true;
}

bool FakeUdpSocket::SetMulticastTtl(int ttl) {
    if (failures_.ttl) return false;
    ttl_ = ttl;
    return true;
}

bool FakeUdpSocket::SendTo(const Endpoint& to, std::span<const uint8_t> data) {
    std::optional<std::pair<std::vector<uint8_t>, Endpoint>> late;
    std::optional<Endpoint> answer_from;
    // The default answer is the acknowledgement {op, 0, 0}, with op 0 for empty data.
    std::vector<uint8_t> answer = {data.empty() ? uint8_t{0} : data[0], 0, 0};
    std::function<void(uint8_t)> on_send;
    {
        std::lock_guard lock(network_->mutex);
        network_->sent.push_back({to, std::vector<uint8_t>(data.begin(), data.end())});
        // Any late answer is released by this send, whatever its op, and is delivered before this
        // send's own answer.
        late = std::exchange(network_->held, std::nullopt);
        // acks_left of -1 never reaches 0, because only positive counts are decremented; empty
        // datagrams are never answered.
        if (network_->auto_ack && network_->acks_left != 0 && !data.empty()) {
            if (network_->acks_left > 0) --network_->acks_left;
            Endpoint from = to;
            auto script = network_->scripts.find(data[0]);
            if (script != network_->scripts.end()) {
                if (script->second.from) from.address = *script->second.from;
                if (script->second.reply) answer = *script->second.reply;
                // lose is spent before late: with lose 1 and late 1, the first send goes
                // unanswered, the second is held, and the third is answered at once after
                // releasing the second.
                if (script->second.lose > 0) {
                    --script->second.lose;
                } else if (script->second.late > 0) {
                    --script->second.late;
                    network_->held = std::make_pair(answer, from);
                } else {
                    answer_from = from;
                }
            } else {
                answer_from = from;
            }
        }
        on_send = network_->on_send;
    }
    // Called after the network lock is dropped, so the callback can itself take that mutex.
    if (on_send && !data.empty()) on_send(data[0]);
    if (late) Inject(std::move(late->first), late->second);
    if (answer_from) Inject(std::move(answer), *answer_from);
    return true;
}

ReceiveResult FakeUdpSocket::ReceiveFrom(std::span<uint8_t> buffer, int timeout_ms) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return interrupted_ || !incoming_.empty(); };
    // A negative timeout waits without limit; an expired wait returns a default ReceiveResult.
    if (timeout_ms < 0) {
        cv_.wait(lock, ready);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
        return {};
    }
    // An interrupt wins over queued data and stays set, so every later receive returns at once.
    if (interrupted_) return {ReceiveResult::kInterrupted, 0, {}};
    auto [data, from] = std::move(incoming_.front());
    incoming_.pop_front();
    // A datagram longer than the buffer is cut short, and the size returned is the count copied.
    size_t n = std::min(data.size(), buffer.size());
    std::memcpy(buffer.data(), data.data(), n);
    return {ReceiveResult::kDatagram, n, from};
}

void FakeUdpSocket::Interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    cv_.notify_all();
}

void FakeUdpSocket::Inject(std::vector<uint8_t> data, Endpoint from) {
    {
        std::lock_guard lock(mutex_);
        incoming_.emplace_back(std::move(data), from);
    }
    cv_.notify_all();
}

std::unique_ptr<UdpSocket> FakeSocketFactory::Create() {
    // Each failed creation uses up one of create_failures; the pointer kept in `made` does not own
    // the socket.
    if (create_failures > 0) {
        --create_failures;
        return nullptr;
    }
    auto socket = std::make_unique<FakeUdpSocket>(network, next_failures);
    made.push_back(socket.get());
    return socket;
}

}  // namespace qavo::testing
