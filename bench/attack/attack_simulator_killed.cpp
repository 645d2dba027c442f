// Attack (b): the simulator, a process of its own, is killed (SIGKILL) in
// the middle of three exchanges, each time at the moment the console sends
// one datagram of it:
//   1. the read of all blocks after login (the 3rd BLOCK_READ);
//   2. "Application" of the equipment editor (the 10th of its 44 BLOCK_WRITE
//      chunks);
//   3. a firmware transfer to a device (its 5th FW_CHUNK).
// Each time the path's own failure box must come within the path's limit
// plus 1 s, the GUI thread must never stay busy longer than that limit, and
// a new simulator started on the same port must serve the next login: no
// box, the blocks read equal the new simulator's, and a line fault it
// reports shows in the control view.
#include <QAbstractButton>
#include <QFile>
#include <QListWidget>
#include <QTreeWidget>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup_sync.h"
#include "attack_support.h"
#include "attacks.h"
#include "console/control_logic.h"
#include "console/ctl_view.h"
#include "console/zone_list.h"
#include "editors/dev_param_cfg.h"
#include "editors/send_edited_blocks_logic.h"
#include "link/frame.h"
#include "maintenance/fw_dn.h"
#include "shell/file_view.h"
#include "sim_options.h"
#include "sim_state.h"

namespace qavo::attack {

namespace {

constexpr const char* kName = "simulator_killed";
constexpr const char* kSyncTimeoutText = "Sync Timeout, loading the default parameters!";
constexpr const char* kDownloadErrorText = "Downloading error!";
constexpr const char* kDevice = "127.0.0.22";
constexpr double kMarginMs = 1000;
// The editor's own wait for "Application" of the equipment parameters.
constexpr double kEquipmentWriteLimitMs = 5000;

// Kills the simulator when the console sends the `nth` datagram that
// `matches` (on the sending thread, before the datagram leaves).
class KillSwitch {
  public:
    explicit KillSwitch(TapSocketFactory& sockets) : observers_(sockets) {
        sockets.OnSend([this](const Endpoint&, std::span<const uint8_t> d) { Sent(d); });
    }
    void Arm(SimProcess* target, std::function<bool(std::span<const uint8_t>)> matches, int nth) {
        std::lock_guard lock(mutex_);
        target_ = target;
        matches_ = std::move(matches);
        left_ = nth;
        killed_at_.reset();
    }
    // Before the simulator armed against goes away.
    void Disarm() {
        std::lock_guard lock(mutex_);
        target_ = nullptr;
    }
    std::optional<Clock::time_point> killed_at() const {
        std::lock_guard lock(mutex_);
        return killed_at_;
    }

  private:
    void Sent(std::span<const uint8_t> d) {
        std::lock_guard lock(mutex_);
        if (!target_ || !matches_ || !matches_(d) || --left_ > 0) return;
        killed_at_ = target_->Kill();
        target_ = nullptr;
    }
    mutable std::mutex mutex_;
    SimProcess* target_ = nullptr;
    std::function<bool(std::span<const uint8_t>)> matches_;
    int left_ = 0;
    std::optional<Clock::time_point> killed_at_;
    TapObservers observers_;  // gone first: the observer runs no more
};

int ZoneImage(CMainFrame& frame, int row, int zone) {
    auto* view = dynamic_cast<CCtlView*>(frame.view());
    ZoneList* zones = view ? view->findChild<ZoneList*>("zoneList") : nullptr;
    QTreeWidgetItem* item = zones ? zones->topLevelItem(row) : nullptr;
    return item ? item->data(zone + 2, ZoneList::kImageRole).toInt() : -1;
}

template <typename T>
T* ChildOf(QWidget* window, const char* name) {
    for (T* child : window->findChildren<T*>(name)) {
        if (child->window() == window) return child;
    }
    return nullptr;
}

// The first box with `text` asked since position `from`.
std::optional<RecordingPrompter::Asked> BoxSaying(const RecordingPrompter& prompter, size_t from,
                                                  const std::string& text) {
    for (const auto& asked : prompter.since(from)) {
        if (asked.box.text == text) return asked;
    }
    return std::nullopt;
}

struct PathResult {
    bool held = false;
    std::string figures;
};

// Judges one killed exchange.
PathResult Judge(const char* path, const RecordingPrompter& prompter, size_t mark,
                 const std::string& text, const KillSwitch& kill, double limit_ms,
                 double gui_max_ms) {
    PathResult r;
    const auto killed = kill.killed_at();
    const auto box = BoxSaying(prompter, mark, text);
    const double box_ms = killed && box ? Millis(box->at - *killed) : -1;
    const size_t boxes = prompter.since(mark).size();
    r.held =
        killed && box && box_ms <= limit_ms + kMarginMs && gui_max_ms <= limit_ms && boxes == 1;
    char line[400];
    std::snprintf(line, sizeof line,
                  "%s: %s; \"%s\" %s %.0f ms after the kill (bound %.0f), %zu box(es); GUI max "
                  "round trip %.1f ms (bound %.0f)",
                  path, killed ? "killed" : "NOT killed", text.c_str(), box ? "came" : "NEVER came",
                  box_ms, limit_ms + kMarginMs, boxes, gui_max_ms, limit_ms);
    r.figures = line;
    return r;
}

}  // namespace

bool RunSimulatorKilled(const AttackConfig& config) {
    const uint16_t port = FreeLoopbackPort();
    const std::vector<std::string> args = {
        "--port",   std::to_string(port),          "--hosts",       "3", "--groups", "6",
        "--device", std::string(kDevice) + ",1.0", "--ready-delay", "50"};
    sim::SimOptions options;
    options.host_count = 3;
    options.group_count = 6;
    const ParamImage sim_image = sim::SimState(options).image();

    const Timings timings{};
    ConsoleUnderAttack console(port, timings);
    if (!console.ok() || port == 0) {
        Verdict(kName, false, "the console did not start");
        return false;
    }
    CMainFrame& frame = console.frame();
    RecordingPrompter& prompter = console.prompter();
    KillSwitch kill(console.sockets());
    GuiProbe probe;
    int started = 0;
    int logins = 0;  // logins after a kill
    std::unique_ptr<SimProcess> sim;
    auto start_sim = [&]() -> bool {
        ++started;
        sim = std::make_unique<SimProcess>(
            config.sim_program, args,
            console.path(QString("sim-%1.log").arg(started)).toStdString());
        std::string error;
        if (sim->Start(&error)) return true;
        std::printf("  %s: simulator %d: %s\n", kName, started, error.c_str());
        return false;
    };

    bool held = true;
    std::vector<std::string> summary;
    auto report = [&](const PathResult& r) {
        std::printf("  %s: %s: %s\n", kName, r.held ? "held" : "FAILED", r.figures.c_str());
        summary.push_back(r.figures.substr(0, r.figures.find(':')) + (r.held ? " ok" : " FAILED"));
        held = held && r.held;
    };
    // After a kill: a new simulator on the same port, then logout and login.
    auto next_login = [&](const char* after) {
        PathResult r;
        kill.Disarm();
        if (!start_sim()) {
            r.figures = std::string("login after ") + after + ": no simulator";
            report(r);
            return;
        }
        frame.onLogout();
        const size_t mark = prompter.count();
        const auto t0 = Clock::now();
        frame.onLogin();
        const double login_ms = Millis(Clock::now() - t0);
        const bool image_same = console.Image() == sim_image;
        // The new simulator's status replaces what the old one reported: every
        // zone of host 1 idle. Then it reports a fault on another zone each time.
        const bool status_shown = PumpUntil(
            [&] {
                for (int zone = 0; zone < 8; ++zone) {
                    if (ZoneImage(frame, 0, zone) != kCellIdle) return false;
                }
                return true;
            },
            3000);
        ++logins;
        sim->Command("line 1 " + std::to_string(logins) + " A open");
        const auto t1 = Clock::now();
        const bool fault_shown =
            PumpUntil([&] { return ZoneImage(frame, 0, logins - 1) == kCellLineFault; }, 3000);
        const double fault_ms = Millis(Clock::now() - t1);
        const size_t boxes = prompter.since(mark).size();
        r.held = frame.session().logged_in && frame.currentView() == kControlView && boxes == 0 &&
                 image_same && status_shown && fault_shown;
        char line[400];
        std::snprintf(line, sizeof line,
                      "login after %s: %s in %.0f ms, %zu box(es), blocks %s the new "
                      "simulator's, its status %s, its line fault on zone %d %s in %.0f ms",
                      after, frame.session().logged_in ? "logged in" : "NOT logged in", login_ms,
                      boxes, image_same ? "equal" : "DIFFER from",
                      status_shown ? "shown" : "NOT shown", logins,
                      fault_shown ? "shown" : "NOT shown", fault_ms);
        r.figures = line;
        report(r);
    };

    // 1. The read of all blocks after login.
    if (!start_sim()) {
        Verdict(kName, false, "the first simulator did not start");
        return false;
    }
    {
        kill.Arm(
            sim.get(), [](auto d) { return d.size() > 3 && d[0] == BLOCK_READ && d[3] == 2; }, 3);
        const size_t mark = prompter.count();
        const auto t0 = Clock::now();
        frame.onLogin();
        PumpUntil([&] { return BoxSaying(prompter, mark, kSyncTimeoutText).has_value(); },
                  static_cast<int>(timings.startup_read_limit.count() + kMarginMs));
        report(Judge("startup read", prompter, mark, kSyncTimeoutText, kill,
                     static_cast<double>(timings.startup_read_limit.count()), probe.MaxSince(t0)));
    }
    next_login("the startup read");

    // 2. "Application" of the equipment editor.
    {
        frame.navigation()->select(NavItem::kEquipment);
        CDevParamCfg* editor = frame.equipmentDialog();
        auto* apply = editor ? ChildOf<QAbstractButton>(editor, "applyButton") : nullptr;
        PathResult r;
        if (!apply) {
            r.figures = "editor write: the equipment editor did not open";
            report(r);
        } else {
            kill.Arm(
                sim.get(), [](auto d) { return d.size() > 3 && d[0] == BLOCK_WRITE && d[3] == 0; },
                10);
            const size_t mark = prompter.count();
            const auto t0 = Clock::now();
            apply->click();
            PumpUntil([&] { return BoxSaying(prompter, mark, kSyncFailedText).has_value(); },
                      static_cast<int>(kEquipmentWriteLimitMs + kMarginMs));
            report(Judge("editor write", prompter, mark, kSyncFailedText, kill,
                         kEquipmentWriteLimitMs, probe.MaxSince(t0)));
            editor->reject();
        }
    }
    next_login("the editor write");

    // 3. A firmware transfer to the device.
    {
        PathResult r;
        QByteArray data(20 * 1024 + 100, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>((i * 11 + i / 1024) & 0xFF);
        const QString path = console.path("firmware.bin");
        QFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
        file.close();
        frame.onFirmware();
        CFwDn* dialog = frame.firmwareDialog();
        auto button = [&](const char* name) {
            return dialog ? ChildOf<QAbstractButton>(dialog, name) : nullptr;
        };
        QAbstractButton* refresh = button("refreshButton");
        QAbstractButton* choose = button("binaryFileButton");
        QAbstractButton* move = button("moveRightButton");
        QAbstractButton* update = button("updateFirmwareButton");
        if (!written || !refresh || !choose || !move || !update) {
            r.figures = "firmware transfer: the firmware dialog did not open";
            report(r);
        } else {
            refresh->click();
            PumpUntil([&] { return dialog->equipmentList()->count() == 1; }, 5000);
            console.files().Script(path.toStdString());
            choose->click();
            dialog->equipmentList()->setCurrentRow(0);
            move->click();
            if (dialog->updateList()->count() != 1) {
                r.figures = "firmware transfer: the device was not found or not picked";
                report(r);
            } else {
                const double limit_ms = static_cast<double>(
                    kTriesPerRequest * timings.fw_chunk_ack_wait.count() +
                    2 * timings.fw_end_pause.count() + kTriesPerRequest * timings.ack_wait.count());
                kill.Arm(
                    sim.get(), [](auto d) { return !d.empty() && d[0] == FW_CHUNK; }, 5);
                const size_t mark = prompter.count();
                const auto t0 = Clock::now();
                update->click();
                PumpUntil([&] { return BoxSaying(prompter, mark, kDownloadErrorText).has_value(); },
                          static_cast<int>(limit_ms + kMarginMs));
                report(Judge("firmware transfer", prompter, mark, kDownloadErrorText, kill,
                             limit_ms, probe.MaxSince(t0)));
            }
            dialog->reject();
        }
    }
    next_login("the firmware transfer");

    std::string figures;
    for (const std::string& s : summary)
        figures += (figures.empty() ? "" : "; ") + s;
    figures += "; " + std::to_string(started) + " simulators on port " + std::to_string(port);
    Verdict(kName, held, figures);
    return held;
}

}  // namespace qavo::attack
