// Attack (a): the console flooded with full HOST_STATUS datagrams, built as
// the simulator builds them, at 100,000 a second for 10 s (--rate and
// --minutes change both), half to its host port and half to its group port
// (a free loopback port standing in for the group's). Every second (every
// minute in a flood of minutes): the resident memory, and the round trip of
// tasks posted to the GUI thread. After the flood the simulator reports a
// line fault; the console must show that state within one second.
//
// Held when the memory at the end is at most 32 MiB above the memory after
// the first second, the GUI answered in every second in less than 1 s, and
// the last state showed within 1 s. A flood of more than a minute must
// also hold its memory after the first minute: at most 2 MiB of growth from
// then to the end. The console runs in this process (with the simulator's
// host and the flooder), so the memory is this process's VmRSS.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTreeWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "attack_support.h"
#include "attacks.h"
#include "console/control_logic.h"
#include "console/ctl_view.h"
#include "console/zone_list.h"
#include "link/frame.h"
#include "sim_host.h"
#include "sim_state.h"

namespace qavo::attack {

namespace {

constexpr const char* kName = "status_flood";
constexpr uint64_t kDefaultRate = 100000;
// --minutes, or QAVO_ATTACK_FLOOD_SECONDS, changes it, to watch the memory
// for longer.
int FloodSeconds(const AttackConfig& config) {
    if (config.flood_seconds > 0) return config.flood_seconds;
    const char* text = std::getenv("QAVO_ATTACK_FLOOD_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 10;
}
constexpr long kMarginKiB = 32 * 1024;
// After its first minute a console under a steady flood has filled what it
// caches; from then on its memory must hold.
constexpr int kSettleSeconds = 60;
constexpr long kSettledMarginKiB = 2 * 1024;
constexpr double kGuiBoundMs = 1000;
constexpr double kLastStateBoundMs = 1000;

int ZoneImage(ZoneList* zones, int row, int zone) {
    QTreeWidgetItem* item = zones->topLevelItem(row);
    return item ? item->data(zone + 2, ZoneList::kImageRole).toInt() : -1;
}

}  // namespace

bool RunStatusFlood(const AttackConfig& config) {
    const int seconds_total = FloodSeconds(config);
    const uint64_t rate = config.flood_rate > 0 ? config.flood_rate : kDefaultRate;
    const bool settled_rule = seconds_total > kSettleSeconds;
    // The largest system: 20 hosts and 32 paging consoles.
    sim::SimOptions options;
    options.port = 0;
    options.host_count = 20;
    options.paging_count = 32;
    options.diagnostics = [](const std::string&) {};
    sim::SimHost host(options);
    std::string error;
    if (!host.Start(&error)) {
        Verdict(kName, false, "the simulator did not start: " + error);
        return false;
    }
    const uint16_t group_port = FreeLoopbackPort();
    ConsoleUnderAttack console(host.port(), Timings{}, group_port);
    if (!console.ok() || group_port == 0) {
        Verdict(kName, false, "the console did not start");
        return false;
    }
    CMainFrame& frame = console.frame();
    frame.onLogin();
    auto* view = dynamic_cast<CCtlView*>(frame.view());
    ZoneList* zones = view ? view->findChild<ZoneList*>("zoneList") : nullptr;
    if (!zones || !PumpUntil([&] { return ZoneImage(zones, 1, 2) == kCellIdle; }, 5000)) {
        Verdict(kName, false, "the control view did not show the host's zones after login");
        return false;
    }

    // What a busy host sends: its full status, with one more zone of host 1
    // on the air in each of eight variants.
    sim::SimState state(options);
    std::vector<std::vector<uint8_t>> variants;
    for (unsigned zone = 0; zone < 8; ++zone) {
        state.Cell(0, 2 + zone);
        variants.push_back(state.HostStatus(0));
    }
    std::printf(
        "  %s: %zu-byte HOST_STATUS datagrams, %llu a second for %d s, to ports %u and %u\n", kName,
        variants[0].size(), static_cast<unsigned long long>(rate), seconds_total,
        frame.link().host_socket_port(), group_port);

    GuiProbe probe;
    const Endpoint targets[2] = {{kLoopback, frame.link().host_socket_port()},
                                 {kLoopback, group_port}};
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> refused{0};
    Clock::time_point flood_end;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds_total);
    std::thread flooder([&] {
        auto socket = PosixUdpSocket::Create();
        if (!socket || !socket->Bind({kLoopback, 0})) return;
        uint64_t i = 0;
        for (;;) {
            const auto now = Clock::now();
            if (now >= end) break;
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
            const uint64_t due = static_cast<uint64_t>(elapsed) * rate / 1'000'000;
            // Behind time, it sends as fast as it can, but looks at the
            // clock again every 1000 datagrams.
            for (const uint64_t stop = std::min(due, i + 1000); i < stop; ++i) {
                const auto& d = variants[i % variants.size()];
                if (socket->SendTo(targets[i % 2], d)) {
                    sent.fetch_add(1, std::memory_order_relaxed);
                } else {
                    refused.fetch_add(1, std::memory_order_relaxed);
                }
            }
            if (i >= due) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        flood_end = Clock::now();
    });

    std::vector<long> rss(static_cast<size_t>(seconds_total) + 1, -1);
    rss[0] = ResidentKiB();
    // Each second of GUI round trips is judged a second after it ended (a
    // probe that has not run by then counts with its age), then forgotten:
    // the attack's own bookkeeping must not grow with the flood's length.
    bool gui_ok = true;
    double gui_worst = 0;
    // A line a second; in a flood of minutes, a line a minute with the
    // worst second of that minute.
    const int stride = settled_rule ? kSettleSeconds : 1;
    std::vector<double> period_trips;
    period_trips.reserve(static_cast<size_t>(stride) * 200);
    double period_worst = 0;
    auto judge = [&](int second) {
        const auto from = start + std::chrono::seconds(second - 1);
        const auto to = from + std::chrono::seconds(1);
        const std::vector<double> trips = probe.RoundTrips(from, to);
        probe.Forget(to);
        const double worst = Max(trips);
        gui_worst = std::max(gui_worst, worst);
        period_worst = std::max(period_worst, worst);
        period_trips.insert(period_trips.end(), trips.begin(), trips.end());
        if (trips.empty() || worst >= kGuiBoundMs) gui_ok = false;
        if (second % stride != 0 && second != seconds_total) return;
        std::printf(
            "  %s: %s %2d: rss %ld KiB, GUI round trip median %.2f ms, max %.2f ms "
            "(%zu probes)\n",
            kName, stride == 1 ? "second" : "minute", (second + stride - 1) / stride,
            rss[static_cast<size_t>(second)], Median(period_trips), period_worst,
            period_trips.size());
        std::fflush(stdout);
        period_trips.clear();
        period_worst = 0;
    };
    for (int second = 1; second <= seconds_total; ++second) {
        const auto boundary = start + std::chrono::seconds(second);
        while (Clock::now() < boundary)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        rss[static_cast<size_t>(second)] = ResidentKiB();
        if (second >= 2) judge(second - 1);
    }
    flooder.join();
    const double flood_seconds = Millis(flood_end - start) / 1000;
    judge(seconds_total);

    // The datagrams already on their way are older than the change: let them
    // land, then the simulator reports a line fault on line B of zone 3 of
    // host 2, and with it the idle zones of host 1.
    Pump(300);
    const auto changed = Clock::now();
    host.Command("line 2 3 B open");
    auto last_state_shown = [&] {
        if (ZoneImage(zones, 1, 2) != kCellLineFault) return false;
        for (int zone = 0; zone < 8; ++zone) {
            if (ZoneImage(zones, 0, zone) != kCellIdle) return false;
        }
        return true;
    };
    const bool shown = PumpUntil(last_state_shown, static_cast<int>(kLastStateBoundMs));
    const double shown_ms = Millis(Clock::now() - changed);
    const long rss_first = rss[1];
    const long rss_end = rss[static_cast<size_t>(seconds_total)];
    const bool rss_ok = rss_first > 0 && rss_end - rss_first <= kMarginKiB;
    bool settled_ok = true;
    std::string settled;
    if (settled_rule) {
        const long rss_minute = rss[kSettleSeconds];
        const long growth = rss_end - rss_minute;
        settled_ok = rss_minute > 0 && growth <= kSettledMarginKiB;
        char line[256];
        std::snprintf(line, sizeof line,
                      "VmRSS %ld KiB after the first minute, %ld KiB at the end (%d min): growth "
                      "after the first minute %+ld KiB (%.1f KiB a minute), bound +%ld: %s",
                      rss_minute, rss_end, seconds_total / 60, growth,
                      60.0 * static_cast<double>(growth) / (seconds_total - kSettleSeconds),
                      kSettledMarginKiB, settled_ok ? "held" : "FAILED");
        std::printf("  %s: %s\n", kName, line);
        settled = std::string("; ") + line;
    }

    char figures[512];
    std::snprintf(figures, sizeof figures,
                  "sent %llu datagrams in %.1f s (%.0f/s, %llu refused); rss %ld KiB before, "
                  "%ld KiB after 1 s, %ld KiB after %d s (growth %+ld KiB, bound +%ld); GUI max "
                  "round trip %.1f ms (bound %.0f); last state %s in %.0f ms (bound %.0f)",
                  static_cast<unsigned long long>(sent.load()), flood_seconds,
                  static_cast<double>(sent.load()) / flood_seconds,
                  static_cast<unsigned long long>(refused.load()), rss[0], rss_first, rss_end,
                  seconds_total, rss_end - rss_first, kMarginKiB, gui_worst, kGuiBoundMs,
                  shown ? "shown" : "NOT shown", shown_ms, kLastStateBoundMs);
    const bool held = rss_ok && settled_ok && gui_ok && shown && console.sockets().refused() == 0;
    Verdict(kName, held, figures + settled);
    host.Stop();
    return held;
}

}  // namespace qavo::attack
