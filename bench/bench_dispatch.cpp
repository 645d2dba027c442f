// Dispatch throughput: full HOST_STATUS datagrams (20 hosts, 32 paging
// consoles, every section) through the handler into the model, on one
// thread, no socket. Notifications go through the same coalescing the
// windows use, never handled, as in a flood.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "link/frame.h"
#include "link/message_dispatcher.h"
#include "platform/notification_coalescer.h"

namespace {

class CoalescingBus final : public qavo::UiBus {
  public:
    void Post(qavo::UiTarget t, qavo::WindowMessage m, intptr_t) override {
        if (pending_.MarkPending(t, m)) ++queued;
    }
    void Send(qavo::UiTarget, qavo::WindowMessage, intptr_t) override { ++queued; }
    size_t queued = 0;

  private:
    qavo::NotificationCoalescer pending_;
};

}  // namespace

int main() {
    using namespace qavo;
    using Clock = std::chrono::steady_clock;

    SystemModel model;
    model.image.Set(fields::host_count, 20);
    model.image.Set(fields::paging_count, 32);
    model.confirmed = ConfirmedEquipment::Of(model.image);
    ProgressState progress;
    DeviceList devices;
    CoalescingBus bus;
    AutoResetEvent ack;
    MessageDispatcher dispatcher(model, progress, devices, bus, ack);

    std::vector<uint8_t> datagram = {HOST_STATUS, 1, 0, kFlagFault, 0x7F};
    auto add = [&](size_t n, uint8_t v) { datagram.insert(datagram.end(), n, v); };
    add(20, 0xFF);  // host state
    add(4, 3);      // counts
    add(80, 0x12);  // speaker lines
    add(20, 0x22);  // audio sources
    add(20, 0x0F);  // zones on air
    add(32, 0x0B);  // paging consoles
    add(20, 0x60);  // equipment fitted

    constexpr int kRounds = 7;
    constexpr size_t kPerRound = 2'000'000;
    std::vector<double> rates;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        for (size_t i = 0; i < kPerRound; ++i) {
            datagram[5] = static_cast<uint8_t>(i);  // a different host state each time
            dispatcher.Dispatch(datagram);
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rates.push_back(static_cast<double>(kPerRound) / seconds);
    }
    std::sort(rates.begin(), rates.end());
    std::printf("dispatch: HOST_STATUS of %zu bytes (20 hosts, 32 consoles, every section)\n",
                datagram.size());
    std::printf("dispatch: median %.0f datagrams/s (min %.0f, max %.0f) over %d rounds of %zu\n",
                rates[kRounds / 2], rates.front(), rates.back(), kRounds, kPerRound);
    std::printf("dispatch: target >= 1000000 datagrams/s on one core: %s\n",
                rates[kRounds / 2] >= 1e6 ? "met" : "NOT met");
    std::printf("dispatch: notifications queued %zu (coalesced)\n", bus.queued);
    return 0;
}
