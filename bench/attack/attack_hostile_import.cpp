// Attack (e): Import of the configuration view, given hostile files by the
// file chooser: empty, one byte, 3800 bytes, 10 MB, a directory, a FIFO
// nobody writes to, a symbolic link to /dev/zero.
//
// Each import must end within 2 s and show exactly the boxes its rule
// gives, and the image afterwards must be, byte for byte, the one that rule
// gives:
// - a configuration is taken whole or not at all: a regular file of exactly
//   51320 bytes is laid over the five blocks, then the completion box; one
//   of any other size is refused with one box naming it and its size, and
//   changes nothing;
// - anything that is not a regular file is refused with the read-error box
//   naming the path, and changes nothing.
// A FIFO that held the import would hang the console: after 5 s a watchdog
// opens it for writing to release the import (that counts as a hang), and
// after 10 s the attack gives up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "attack_support.h"
#include "attacks.h"
#include "persistence/config_file.h"
#include "persistence/file_commands.h"
#include "shell/file_view.h"
#include "sim_host.h"

namespace qavo::attack {

namespace {

constexpr const char* kName = "hostile_import";
constexpr double kBoundMs = 2000;
constexpr const char* kReadErrorText = "The configuration file could not be read.\n";

struct Case {
    const char* name;
    std::string path;
    bool regular;  // a regular file (or a link to one): its bytes are laid over the image
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The first kConfigFileSize bytes of `path`.
std::vector<uint8_t> Head(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(kConfigFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Bytes that differ between two images.
size_t Differences(const ParamImage& a, const ParamImage& b) {
    size_t n = 0;
    for (unsigned id = 0; id < kBlockCount; ++id) {
        const auto x = a.Block(id);
        const auto y = b.Block(id);
        for (size_t i = 0; i < x.size(); ++i)
            n += x[i] != y[i];
    }
    return n;
}

// Ends a hang of the import on the FIFO; then gives up.
class Watchdog {
  public:
    explicit Watchdog(std::string fifo) : fifo_(std::move(fifo)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Watch(const char* what) {
        std::lock_guard lock(mutex_);
        what_ = what;
        since_ = Clock::now();
        released_ = false;
    }
    void Done() {
        std::lock_guard lock(mutex_);
        what_ = nullptr;
    }
    bool released() const { return released_; }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, std::chrono::milliseconds(100));
            if (!what_) continue;
            const double ms = Millis(Clock::now() - since_);
            if (ms > 5000 && !released_) {
                released_ = true;
                const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            if (ms > 10000) {
                std::printf("attack %s: FAILED  the import of the %s hangs (over 10 s)\n", kName,
                            what_);
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
    }
    std::string fifo_;
    std::mutex mutex_;
    std::condition_variable wake_;
    const char* what_ = nullptr;
    Clock::time_point since_;
    std::atomic<bool> released_{false};
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

bool RunHostileImport(const AttackConfig&) {
    sim::SimOptions options;
    options.port = 0;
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
    frame.onLogin();
    frame.navigation()->select(NavItem::kConfig);
    if (!frame.session().logged_in || frame.currentView() != kConfigView) {
        Verdict(kName, false, "the configuration view did not show after login");
        return false;
    }

    auto path = [&](const char* name) { return console.path(name).toStdString(); };
    std::vector<uint8_t> pattern(kConfigFileSize);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> part(pattern.begin(), pattern.begin() + 3800);
    std::vector<uint8_t> big = pattern;
    big.resize(10 * 1024 * 1024, 0xA5);
    const std::vector<Case> cases = {
        {"empty file", path("empty.cfg"), true},        {"one-byte file", path("one.cfg"), true},
        {"3800-byte file", path("part.cfg"), true},     {"10 MB file", path("big.cfg"), true},
        {"directory", path("folder.cfg"), false},       {"FIFO", path("pipe.cfg"), false},
        {"link to /dev/zero", path("zero.cfg"), false}, {"whole file", path("whole.cfg"), true},
    };
    const bool made =
        WriteFile(cases[0].path, {}) && WriteFile(cases[1].path, {0x5A}) &&
        WriteFile(cases[2].path, part) && WriteFile(cases[3].path, big) &&
        ::mkdir(cases[4].path.c_str(), 0700) == 0 && ::mkfifo(cases[5].path.c_str(), 0600) == 0 &&
        ::symlink("/dev/zero", cases[6].path.c_str()) == 0 && WriteFile(cases[7].path, pattern);
    if (!made) {
        Verdict(kName, false,
                std::string("the hostile files could not be made: ") + std::strerror(errno));
        return false;
    }

    Watchdog watchdog(cases[5].path);
    bool held = true;
    std::string figures;
    for (const Case& c : cases) {
        // What the rule gives.
        const ParamImage before = console.Image();
        ParamImage expected = before;
        std::vector<BoxRequest> expected_boxes;
        if (c.regular) {
            struct stat st {};
            ::stat(c.path.c_str(), &st);
            const auto size = static_cast<uint64_t>(st.st_size);
            if (size == kConfigFileSize && ApplyConfigFile(Head(c.path), expected)) {
                expected_boxes.push_back(InfoBox(kImportedText));
            } else {
                expected_boxes.push_back(NotAConfigFileBox(NotAConfigFileText(c.path, size)));
            }
        }

        const size_t mark = console.prompter().count();
        console.files().Script(c.path);
        watchdog.Watch(c.name);
        const auto t0 = Clock::now();
        frame.onImport();
        const double ms = Millis(Clock::now() - t0);
        watchdog.Done();
        const ParamImage after = console.Image();

        std::vector<BoxRequest> boxes;
        for (const auto& asked : console.prompter().since(mark))
            boxes.push_back(asked.box);
        bool boxes_ok;
        if (c.regular) {
            boxes_ok = boxes == expected_boxes;
        } else {
            boxes_ok = boxes.size() == 1 && boxes[0].icon == BoxIcon::kError &&
                       boxes[0].text.rfind(kReadErrorText, 0) == 0 &&
                       boxes[0].text.find(c.path) != std::string::npos;
        }
        const bool image_ok = after == expected;
        const bool ok = boxes_ok && image_ok && ms <= kBoundMs && !watchdog.released();
        held = held && ok;
        std::string shown;
        for (const BoxRequest& box : boxes) {
            std::string text = box.text;
            for (char& ch : text)
                if (ch == '\n') ch = ' ';
            shown += (shown.empty() ? "" : " | ") + text;
        }
        std::printf(
            "  %s: %s: %s in %.2f ms; %zu box(es) %s: %s; image %s (%zu bytes changed)\n", kName,
            c.name, ok ? "held" : "FAILED", ms, boxes.size(),
            boxes_ok ? "as the rule gives" : "NOT as the rule gives", shown.c_str(),
            image_ok ? (c.regular ? "as the rule gives" : "unchanged") : "NOT as the rule gives",
            Differences(before, after));
        char part_figures[160];
        std::snprintf(part_figures, sizeof part_figures, "%s%s %s %.2f ms",
                      figures.empty() ? "" : "; ", c.name, ok ? "ok" : "FAILED", ms);
        figures += part_figures;
    }
    Verdict(kName, held,
            figures + " (bound " + std::to_string(static_cast<int>(kBoundMs)) + " ms)");
    host.Stop();
    return held;
}

}  // namespace qavo::attack
