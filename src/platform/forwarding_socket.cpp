/*
 * Passes every socket call to the owned inner socket and adds two hooks on the datagram path.
 * BeforeSend can stop a send, and AfterReceive sees each received datagram. The base hooks let
 * every datagram through and do nothing with it.
 */
#include "platform/forwarding_socket.h"

namespace qavo {

bool ForwardingSocket::Bind(const Endpoint& local) {
    return inner_->Bind(local);
}

bool ForwardingSocket::JoinGroup(uint32_t group, uint32_t interface_address) {
    return inner_->JoinGroup(group, interface_address);
}

bool ForwardingSocket::SetMulticastLoopback(bool enabled) {
    return inner_->SetMulticastLoopback(enabled);
}

bool ForwardingSocket::SetMulticastTtl(int ttl) {
    return inner_->SetMulticastTtl(ttl);
}

bool ForwardingSocket::SendTo(const Endpoint& to, std::span<const uint8_t> data) {
    // A refused datagram returns false without ever reaching the inner socket.
    if (!BeforeSend(to, data)) return false;
    return inner_->SendTo(to, data);
}

ReceiveResult ForwardingSocket::ReceiveFrom(std::span<uint8_t> buffer, int timeout_ms) {
    ReceiveResult got = inner_->ReceiveFrom(buffer, timeout_ms);
    // The hook sees only the got.length bytes that the receive wrote, and only for kDatagram;
    // interrupts and time-outs pass by without it.
    if (got.kind == ReceiveResult::kDatagram) AfterReceive(got.from, buffer.first(got.length));
    return got;
}

void ForwardingSocket::Interrupt() {
    inner_->Interrupt();
}

Endpoint ForwardingSocket::LocalEndpoint() const {
    return inner_->LocalEndpoint();
}

std::string ForwardingSocket::LastError() const {
    return inner_->LastError();
}

bool ForwardingSocket::BeforeSend(const Endpoint&, std::span<const uint8_t>) {
    return true;
}

void ForwardingSocket::AfterReceive(const Endpoint&, std::span<const uint8_t>) {}

}  // namespace qavo
