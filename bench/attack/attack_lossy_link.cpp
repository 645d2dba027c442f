// Attack (c): for one minute the simulator loses 30 % of its answers and
// sends the rest 800 ms late. Meanwhile the operator gives a known sequence
// of commands the way the views give them: ACK / RESET, a relay switch of
// host 1, a line input started and stopped on every group from the control
// view's buttons.
//
// Held when every command the operator gave left the console, in order,
// and every datagram of them arrived at the simulator; and the link state
// changed only as the heartbeat rule allows: the link goes down on the
// fourth heartbeat step (3 s apart) after the last reply, so a down needs
// more than 9 s without a heartbeat reply (8.5 s is taken, for timer
// jitter), and each such gap allows one down and the up that follows.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "attack_support.h"
#include "attacks.h"
#include "console/ctl_view.h"
#include "link/frame.h"
#include "sim_host.h"

namespace qavo::attack {

namespace {

constexpr const char* kName = "lossy_link";
constexpr int kLossSeconds = 60;
constexpr double kDropFraction = 0.3;
constexpr int kCommandSeconds = 52;  // the last command leaves time to be sent
constexpr int kCommandPeriodMs = 2000;
constexpr double kDownGapMs = 8500;
constexpr uint8_t kCommandOps[] = {ACK_RESET, SET_RELAYS, AUDIO_CONTROL};

bool IsCommand(std::span<const uint8_t> d) {
    if (d.size() < 5 || d[1] != 0) return false;
    for (uint8_t op : kCommandOps) {
        if (d[0] == op) return true;
    }
    return false;
}

// What identifies one command among the others of the sequence.
std::string Signature(std::span<const uint8_t> d) {
    char text[64];
    switch (d[0]) {
        case ACK_RESET:
            return "ack/reset";
        case SET_RELAYS:
            std::snprintf(text, sizeof text, "relays host %u = 0x%02X", d[2],
                          d.size() > 10 ? d[10] : 0);
            return text;
        default:
            std::snprintf(text, sizeof text, "audio action %u source %u", d[3], d[4]);
            return text;
    }
}

struct Tapped {
    std::mutex mutex;
    std::vector<std::string> commands;       // every send of a command, tries included
    std::map<uint8_t, uint64_t> sends;       // by op
    std::vector<Clock::time_point> replies;  // heartbeat replies that arrived
    uint64_t heartbeats = 0;
};

struct LinkChange {
    Clock::time_point at;
    bool up;
};

}  // namespace

bool RunLossyLink(const AttackConfig&) {
    sim::SimOptions options;
    options.port = 0;
    options.host_count = 3;
    options.group_count = 6;
    options.seed = static_cast<uint32_t>(std::time(nullptr));
    options.diagnostics = [](const std::string&) {};
    sim::SimHost host(options);
    std::string error;
    if (!host.Start(&error)) {
        Verdict(kName, false, "the simulator did not start: " + error);
        return false;
    }
    ConsoleUnderAttack console(host.port(), Timings{});
    if (!console.ok()) {
        Verdict(kName, false, "the console did not start");
        return false;
    }
    CMainFrame& frame = console.frame();
    Tapped tapped;
    const TapObservers observers(console.sockets());
    console.sockets().OnSend([&](const Endpoint&, std::span<const uint8_t> d) {
        std::lock_guard lock(tapped.mutex);
        if (!d.empty() && d[0] == HEARTBEAT) ++tapped.heartbeats;
        if (!IsCommand(d)) return;
        tapped.commands.push_back(Signature(d));
        ++tapped.sends[d[0]];
    });
    console.sockets().OnReceive([&](const Endpoint&, std::span<const uint8_t> d) {
        if (d.size() < 2 || d[0] != HEARTBEAT_REPLY || d[1] == 0) return;
        std::lock_guard lock(tapped.mutex);
        tapped.replies.push_back(Clock::now());
    });

    frame.onLogin();
    auto* view = dynamic_cast<CCtlView*>(frame.view());
    auto button = [&](const char* name) {
        return view ? view->findChild<QAbstractButton*>(name) : nullptr;
    };
    QAbstractButton* all_zones = button("allZonesButton");
    QAbstractButton* off = button("offButton");
    if (!all_zones || !off) {
        Verdict(kName, false, "the control view did not show after login");
        return false;
    }

    // The link state, watched from a thread of its own.
    std::mutex changes_mutex;
    std::vector<LinkChange> changes;
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        bool last;
        {
            auto lock = frame.model().Lock();
            last = frame.model().live.link_up;
        }
        while (watching) {
            bool up;
            {
                auto lock = frame.model().Lock();
                up = frame.model().live.link_up;
            }
            if (up != last) {
                std::lock_guard lock(changes_mutex);
                changes.push_back({Clock::now(), up});
                last = up;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    std::printf("  %s: drop %.1f and delay 800 for %d s (simulator seed %u)\n", kName,
                kDropFraction, kLossSeconds, options.seed);
    host.Command("drop " + std::to_string(kDropFraction));
    host.Command("delay 800");
    const auto start = Clock::now();
    std::vector<std::string> issued;
    int step = 0;
    uint8_t relays = 0;
    auto next_command = start;
    while (Clock::now() < start + std::chrono::seconds(kLossSeconds)) {
        if (Clock::now() >= next_command &&
            Clock::now() < start + std::chrono::seconds(kCommandSeconds)) {
            char text[64];
            switch (step % 4) {
                case 0:
                    frame.services().send_to_main(WM_ACK_RESET, 0);
                    issued.push_back("ack/reset");
                    break;
                case 1: {
                    // As the host dialog switches a relay of host 1.
                    relays = static_cast<uint8_t>(relays * 5 + 3);
                    frame.services().send_to_main(WM_SET_RELAYS, RelayRequest(1, relays));
                    std::snprintf(text, sizeof text, "relays host 1 = 0x%02X", relays);
                    issued.push_back(text);
                    break;
                }
                case 2: {
                    const int line = step / 4 % 6 + 1;
                    all_zones->click();
                    QAbstractButton* line_button =
                        button(QString("line%1Button").arg(line).toLatin1().constData());
                    if (line_button) line_button->click();
                    std::snprintf(text, sizeof text, "audio action 1 source %d",
                                  kSourceLineBase + line);
                    issued.push_back(text);
                    break;
                }
                default:
                    all_zones->click();
                    off->click();
                    std::snprintf(text, sizeof text, "audio action 0 source %d", kSourceNone);
                    issued.push_back(text);
                    break;
            }
            ++step;
            next_command += std::chrono::milliseconds(kCommandPeriodMs);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const auto loss_end = Clock::now();

    // Every command given must have left the console by now, or soon.
    auto sent_sequence = [&] {
        std::vector<std::string> sequence;
        std::lock_guard lock(tapped.mutex);
        for (const std::string& s : tapped.commands) {
            // A second try repeats the datagram right after the first.
            if (sequence.empty() || sequence.back() != s) sequence.push_back(s);
        }
        return sequence;
    };
    PumpUntil([&] { return sent_sequence().size() >= issued.size(); }, 20000);
    host.Command("drop 0");
    host.Command("delay 0");
    // The last tries end within two acknowledgement waits.
    Pump(2500);
    watching = false;
    watcher.join();

    const std::vector<std::string> sent = sent_sequence();
    bool in_order = sent == issued;
    if (!in_order) {
        std::printf("  %s: issued %zu commands, the console sent %zu distinct ones:\n", kName,
                    issued.size(), sent.size());
        for (size_t i = 0; i < std::max(sent.size(), issued.size()); ++i) {
            std::printf("  %s:   %-28s %s\n", kName, i < issued.size() ? issued[i].c_str() : "-",
                        i < sent.size() ? sent[i].c_str() : "-");
        }
    }
    bool all_arrived = true;
    std::string arrivals;
    uint64_t heartbeats;
    std::vector<Clock::time_point> replies;
    {
        std::lock_guard lock(tapped.mutex);
        for (uint8_t op : kCommandOps) {
            const uint64_t out = tapped.sends[op];
            const uint64_t in = host.RequestsReceived(op);
            all_arrived = all_arrived && in == out;
            arrivals += (arrivals.empty() ? "" : ", ") + std::string("op ") + std::to_string(op) +
                        ": " + std::to_string(out) + " sent, " + std::to_string(in) + " arrived";
        }
        heartbeats = tapped.heartbeats;
        replies = tapped.replies;
    }

    // The heartbeat rule against what happened.
    int gaps = 0;
    Clock::time_point previous = start;
    for (const auto& at : replies) {
        if (at > start && Millis(at - previous) > kDownGapMs) ++gaps;
        if (at > start) previous = at;
    }
    if (Millis(loss_end - previous) > kDownGapMs) ++gaps;
    int downs = 0;
    int unexplained = 0;
    for (const LinkChange& change : changes) {
        if (change.up) continue;
        ++downs;
        bool reply_recent = false;
        for (const auto& at : replies) {
            if (at <= change.at && Millis(change.at - at) < kDownGapMs) reply_recent = true;
        }
        if (reply_recent) ++unexplained;
        std::printf("  %s: link down %.1f s into the loss%s\n", kName,
                    Millis(change.at - start) / 1000,
                    reply_recent ? " with a heartbeat reply less than 8.5 s before" : "");
    }
    const int allowance = 2 * gaps;
    // For scale: a down needs the replies to three heartbeats in a row lost.
    const double steps = kLossSeconds / 3.0 - 3;
    const double expected_downs = steps * kDropFraction * kDropFraction * kDropFraction;
    const bool link_ok = static_cast<int>(changes.size()) <= allowance && unexplained == 0;

    char figures[700];
    std::snprintf(figures, sizeof figures,
                  "%zu commands given, %zu left the console %s; %s (%s); link changes %zu (%d "
                  "down), allowance %d (%d heartbeat reply gaps over %.1f s; %llu heartbeats "
                  "sent, %zu replies; about %.1f downs expected at this loss)",
                  issued.size(), sent.size(), in_order ? "in order" : "NOT as given",
                  all_arrived ? "all arrived" : "NOT all arrived", arrivals.c_str(), changes.size(),
                  downs, allowance, gaps, kDownGapMs / 1000,
                  static_cast<unsigned long long>(heartbeats), replies.size(), expected_downs);
    const bool held = in_order && all_arrived && link_ok && console.sockets().refused() == 0;
    Verdict(kName, held, figures);
    host.Stop();
    return held;
}

}  // namespace qavo::attack
