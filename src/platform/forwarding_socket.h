#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/udp_socket.h"

namespace qavo {

// A socket that hands every call to the socket it owns, and lets a subclass
// see each datagram on its way: before it is sent (and keep it from going)
// and once it is received. The hooks run on the thread that sends or
// receives, with the datagram only for the length of the call.
class ForwardingSocket : public UdpSocket {
  public:
    explicit ForwardingSocket(std::unique_ptr<UdpSocket> inner) : inner_(std::move(inner)) {}

    bool Bind(const Endpoint& local) override { return inner_->Bind(local); }
    bool JoinGroup(uint32_t group, uint32_t interface_address) override {
        return inner_->JoinGroup(group, interface_address);
    }
    bool SetMulticastLoopback(bool enabled) override {
        return inner_->SetMulticastLoopback(enabled);
    }
    bool SetMulticastTtl(int ttl) override { return inner_->SetMulticastTtl(ttl); }
    // Sent by the inner socket when BeforeSend lets it go; false, and
    // nothing sent, when it does not.
    bool SendTo(const Endpoint& to, std::span<const uint8_t> data) final {
        return BeforeSend(to, data) && inner_->SendTo(to, data);
    }
    // The inner socket's receive; a datagram is shown to AfterReceive before
    // it is given back.
    ReceiveResult ReceiveFrom(std::span<uint8_t> buffer, int timeout_ms = -1) final {
        ReceiveResult got = inner_->ReceiveFrom(buffer, timeout_ms);
        if (got.kind == ReceiveResult::kDatagram) AfterReceive(got.from, buffer.first(got.length));
        return got;
    }
    void Interrupt() override { inner_->Interrupt(); }
    Endpoint LocalEndpoint() const override { return inner_->LocalEndpoint(); }
    std::string LastError() const override { return inner_->LastError(); }

  protected:
    // A datagram about to go to `to`; false keeps it from being sent.
    virtual bool BeforeSend(const Endpoint& /*to*/, std::span<const uint8_t> /*data*/) {
        return true;
    }
    // A datagram the inner socket received from `from`.
    virtual void AfterReceive(const Endpoint& /*from*/, std::span<const uint8_t> /*data*/) {}

  private:
    std::unique_ptr<UdpSocket> inner_;
};

}  // namespace qavo
