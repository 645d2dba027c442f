// Feeds the firmware devices' announcements and answers, and any other
// datagram, from any source address through the link's receive loops, while
// the firmware dialog's logic and the worker's discovery and firmware jobs
// run as the operator drives them.
//
// The link runs over sockets without a network: a datagram handed to a
// socket is dispatched by the link's own receive thread before the harness
// goes on, so every step sees the effect of the ones before it. Every request
// the console sends is answered at once from the input. A device that is to
// get ready after FW_BEGIN acknowledges once more as soon as the console has
// taken the first acknowledgement; the acknowledgement waits are 1 ms and the
// ready wait 5 ms, so a stalled machine may take another path (never a wrong
// one: no check depends on which path was taken).
//
// Input: a list of steps, each an op byte (taken modulo 8) and its data:
//   0  datagrams on the host socket: a count (1 to 512 copies), a datagram
//   1  the same on the group socket
//   2  "< Refresh": the device list is emptied and DISCOVER goes out
//   3  WM_DEVICE_ANNOUNCED reaches the dialog
//   4  a click: byte bit 0 the list; bits 1-2: select (then a row byte, 255
//      for none), ">" / "<" from that list, double click (then a row byte)
//   5  the dialog opens (bit 0 clear) or "add default eqt ip" (set); bit 1
//      the link up
//   6  "Update firmware": the job runs for the first two entries of the
//      update list (at most two jobs per input)
//   7  the binary file: 0 the firmware file, 1 a path that is no file, 2 the
//      chooser cancelled (byte taken modulo 3)
// A datagram is its source address (4 bytes, first octet most significant),
// source port (2), size (2, at most 1500) and bytes. Each request sent is
// answered by a byte (bits 0-1: 0 to 3 datagrams follow; bit 2 after
// FW_BEGIN: the device gets ready, from the source that follows) and those
// datagrams.
//
// Checks: no datagram moves the link from its host, and those from
// elsewhere are said once at most; the device list keeps at most 256 entries, never
// changes an entry it shows, takes at most one entry per datagram and drops
// an announcement only when full; every entry reads back (ParseIPv4) as the
// address it shows; the dialog's lists stay sorted with their selections on
// an entry; after an announcement every device of the list is in one of its
// lists; every datagram of a firmware job goes to the device being updated,
// at the host's port; after the job the link points where it pointed before,
// the progress dialog is closed and the operator was told once per device,
// or once and nothing was sent when the file cannot be sent.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/console_core.h"
#include "fuzz_support.h"
#include "link/address_parse.h"
#include "link/command_worker.h"
#include "link/device_list.h"
#include "link/frame.h"
#include "maintenance/fw_dn_logic.h"

namespace {

using namespace qavo;
using fuzz::Require;

struct Incoming {
    Endpoint from;
    std::vector<uint8_t> bytes;
};

// A socket without a network. Sends go to `on_send`; datagrams handed in
// come out of ReceiveFrom on the link's receive thread.
class HandoffSocket final : public UdpSocket {
  public:
    using SendHook = std::function<void(const Endpoint&, std::span<const uint8_t>)>;
    explicit HandoffSocket(const SendHook& on_send) : on_send_(on_send) {}

    bool Bind(const Endpoint& local) override {
        local_ = local;
        return true;
    }
    bool JoinGroup(uint32_t, uint32_t) override { return true; }
    bool SetMulticastLoopback(bool) override { return true; }
    bool SetMulticastTtl(int) override { return true; }
    bool SendTo(const Endpoint& to, std::span<const uint8_t> data) override {
        on_send_(to, data);
        return true;
    }
    Endpoint LocalEndpoint() const override { return local_; }

    ReceiveResult ReceiveFrom(std::span<uint8_t> buffer, int) override {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        Incoming next;
        for (;;) {
            if (interrupted_) return {ReceiveResult::kInterrupted, 0, {}};
            if (!queue_.empty()) {
                next = std::move(queue_.front());
                queue_.pop_front();
                break;
            }
            if (late_ && LateIsDue()) {
                next = std::move(*late_);
                late_.reset();
                break;
            }
            // The console taking an acknowledgement notifies nobody: look again soon.
            if (late_) {
                changed_.wait_for(lock, std::chrono::microseconds(100));
            } else {
                changed_.wait(lock);
            }
        }
        waiting_ = false;
        const size_t n = std::min(next.bytes.size(), buffer.size());
        std::copy_n(next.bytes.begin(), n, buffer.begin());
        return {ReceiveResult::kDatagram, n, next.from};
    }

    void Interrupt() override {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }

    // Returns once the receive loop has dispatched `datagrams` and waits again.
    void Deliver(std::vector<Incoming> datagrams) {
        std::unique_lock lock(mutex_);
        for (Incoming& d : datagrams)
            queue_.push_back(std::move(d));
        changed_.notify_all();
        changed_.wait(lock, [&] { return interrupted_ || (queue_.empty() && waiting_); });
    }

    // `late` comes once `link` has taken the acknowledgement it waited for
    // and waits for none; it is dropped if the console sends again first.
    void DeliverLate(Incoming late, HostLink& link) {
        std::lock_guard lock(mutex_);
        link_ = &link;
        late_ = std::move(late);
        changed_.notify_all();
    }

    // Drops what has not come yet and waits until the receive loop is idle.
    void Settle() {
        std::unique_lock lock(mutex_);
        late_.reset();
        changed_.wait(lock, [&] { return interrupted_ || (queue_.empty() && waiting_); });
    }

  private:
    bool LateIsDue() const { return link_->tries_left() == 0 && !link_->ack_event().IsSignalled(); }

    const SendHook& on_send_;
    Endpoint local_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Incoming> queue_;
    std::optional<Incoming> late_;
    HostLink* link_ = nullptr;
    bool waiting_ = false;
    bool interrupted_ = false;
};

class HandoffFactory final : public SocketFactory {
  public:
    std::unique_ptr<UdpSocket> Create() override {
        auto socket = std::make_unique<HandoffSocket>(on_send);
        made.push_back(socket.get());
        return socket;
    }
    HandoffSocket::SendHook on_send;
    std::vector<HandoffSocket*> made;  // owned by the link
};

// Counts the boxes. A firmware transfer tells the operator how it ended
// before the job turns to the next device or back to the host, so whatever
// was still to come for the device is dropped first.
// The link's own word that datagrams from elsewhere are ignored comes from
// its receive loop, which must not wait for itself: counted apart.
class SettlingPrompter final : public Prompter {
  public:
    BoxAnswer Ask(const BoxRequest&) override {
        ++count;
        if (before_box) before_box();
        return BoxAnswer::kOk;
    }
    void Tell(const BoxRequest& request) override {
        if (request.text.rfind("Datagrams from ", 0) == 0) {
            ++ignored_said;
            return;
        }
        Ask(request);
    }
    std::function<void()> before_box;
    size_t count = 0;
    std::atomic<size_t> ignored_said{0};
};

// Remembers which device a firmware job is at.
class FirmwareBus final : public UiBus {
  public:
    void Post(UiTarget, WindowMessage message, intptr_t wparam) override {
        if (message == WM_FIRMWARE_DEVICE) device = wparam;
    }
    void Send(UiTarget, WindowMessage, intptr_t) override {}
    std::atomic<intptr_t> device{-1};
};

std::string TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// A firmware file of three chunks (the last one short), for the whole run.
// It is removed at once and reached through its descriptor, so no run, not
// even one that crashes, leaves it behind.
class FirmwareFile {
  public:
    FirmwareFile() {
        std::string path = TempDirectory() + "/qavo_fuzz_fw_XXXXXX";
        fd_ = ::mkstemp(path.data());
        Require(fd_ >= 0, "mkstemp");
        ::unlink(path.c_str());
        const std::vector<uint8_t> bytes(2 * kChunkSize + 500, 0x5A);
        Require(::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
                "write of the firmware file");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~FirmwareFile() { ::close(fd_); }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

const std::string& FirmwarePath() {
    static const FirmwareFile file;
    return file.path();
}

Timings FuzzTimings() {
    Timings t;
    for (auto field : kAllTimings)
        t.*field = Timings::ms{0};
    t.ack_wait = Timings::ms{1};
    t.fw_chunk_ack_wait = Timings::ms{1};
    t.fw_ready_wait = Timings::ms{5};
    return t;
}

// The address part of an entry, as FormatDeviceEntry writes it for `address`.
std::string AddressPart(uint32_t address) {
    const std::string entry = FormatDeviceEntry(address, 0, 0);
    return entry.substr(0, entry.size() - 3);  // without "0.0"
}

class Harness {
  public:
    explicit Harness(fuzz::ByteReader& in) : in_(in) {
        factory_.on_send = [this](const Endpoint& to, std::span<const uint8_t> d) { Sent(to, d); };
        link_.OpenHostSocket(NetworkSettings{});
        link_.OpenGroupSocket();
        Require(factory_.made.size() == 2, "the link made other sockets");
        host_ = factory_.made[0];
        group_ = factory_.made[1];
        prompter_.before_box = [this] { host_->Settle(); };
        link_.StartReceiving(core_.dispatcher());
        logic_.Open(true);
        Snapshot();
    }
    ~Harness() { core_.Stop(); }

    void Step() {
        switch (in_.U8() % 8) {
            case 0:
                Datagrams(*host_);
                break;
            case 1:
                Datagrams(*group_);
                break;
            case 2:
                Refresh();
                break;
            case 3:
                logic_.DevicesAnnounced();
                CheckAnnounced();
                break;
            case 4:
                Click(in_.U8());
                break;
            case 5: {
                const uint8_t choice = in_.U8();
                const bool link_up = (choice & 2) != 0;
                if (choice & 1) {
                    if (logic_.AddDefault(link_up)) break;  // refused
                    ++possible_appends_;
                } else {
                    logic_.Open(link_up);
                    std::vector<std::string> sorted = devices_.Entries();
                    std::ranges::sort(sorted, DeviceEntryLess);
                    Require(logic_.equipment() == sorted && logic_.update().empty(),
                            "an opened dialog does not list the devices");
                }
                CheckAnnounced();
                break;
            }
            case 6:
                Update();
                break;
            case 7:
                switch (in_.U8() % 3) {
                    case 0:
                        logic_.FileChosen(FirmwarePath());
                        break;
                    case 1:
                        logic_.FileChosen(TempDirectory());
                        break;
                    default:
                        logic_.FileChosen(std::nullopt);
                        break;
                }
                break;
        }
        host_->Settle();
        CheckDevices();
        CheckLists();
    }

  private:
    Incoming ReadDatagram() {
        Incoming d;
        d.from.address = in_.U32();
        d.from.port = in_.U16();
        const auto bytes = in_.Take(in_.U16() % (kMaxDatagram + 1));
        d.bytes.assign(bytes.begin(), bytes.end());
        return d;
    }

    void Datagrams(HandoffSocket& socket) {
        const size_t copies = in_.U16() % 512 + 1;
        const Incoming d = ReadDatagram();
        const Endpoint before = link_.host_endpoint();
        socket.Deliver(std::vector<Incoming>(copies, d));
        possible_appends_ += copies;
        // The link talks to the configured host whoever sends.
        Require(link_.host_endpoint() == before, "a datagram moved the link");
        Require(prompter_.ignored_said <= 1, "datagrams from elsewhere were said more than once");
    }

    // Every request is answered from the input.
    void Sent(const Endpoint& to, std::span<const uint8_t> d) {
        host_->Settle();  // a device that was to get ready is too late now
        ++sent_;
        if (job_) {
            const intptr_t device = bus_.device;
            Require(device >= 0 && static_cast<size_t>(device) < job_->size(),
                    "a firmware datagram before the job named its device");
            const uint32_t address =
                ParseIPv4((*job_)[static_cast<size_t>(device)], ByteOrder::kHost);
            Require(to.address == address && to.port == job_port_,
                    "a firmware datagram went elsewhere than to its device");
        }
        const uint8_t answer = in_.U8();
        std::vector<Incoming> batch;
        for (int i = 0; i < (answer & 3); ++i)
            batch.push_back(ReadDatagram());
        possible_appends_ += batch.size();
        host_->Deliver(std::move(batch));
        if (!d.empty() && d[0] == FW_BEGIN && (answer & 4)) {
            Incoming ready = ReadDatagram();
            ready.bytes = {FW_BEGIN, 0, 0};  // byte 1 = 0: an acknowledgement
            ++possible_appends_;
            host_->DeliverLate(std::move(ready), link_);
        }
    }

    void Refresh() {
        const Job job = logic_.Refresh();
        Require(devices_.Entries().empty() && devices_.dropped() == 0,
                "refresh leaves devices behind");
        Snapshot();
        worker_.RunJob(job);
    }

    void Click(uint8_t choice) {
        const auto list = (choice & 1) ? FwDnLogic::List::kUpdate : FwDnLogic::List::kEquipment;
        switch ((choice >> 1) & 3) {
            case 0: {
                const uint8_t row = in_.U8();
                logic_.Select(list, row == 255 ? std::nullopt : std::optional<size_t>(row));
                break;
            }
            case 1:
                logic_.MoveToUpdate();
                break;
            case 2:
                logic_.MoveToEquipment();
                break;
            default:
                logic_.DoubleClick(list, in_.U8());
                break;
        }
    }

    void Update() {
        FwDnLogic::UpdateStep step = logic_.Update();
        if (!step.job || jobs_run_ == 2) return;
        ++jobs_run_;
        Job job = std::move(*step.job);
        if (job.firmware_devices.size() > 2) job.firmware_devices.resize(2);
        const bool sendable = job.firmware_path == FirmwarePath();
        const Endpoint before = link_.host_endpoint();
        const size_t asked = prompter_.count;
        const size_t sent = sent_;
        job_ = &job.firmware_devices;
        job_port_ = before.port;
        bus_.device = -1;
        worker_.RunJob(job);
        host_->Settle();
        job_ = nullptr;
        Require(link_.host_endpoint() == before, "the firmware job left the link elsewhere");
        Require(!core_.progress().open, "the firmware job left its progress dialog open");
        if (sendable) {
            Require(prompter_.count - asked == job.firmware_devices.size(),
                    "the operator was not told once per device");
        } else {
            Require(prompter_.count - asked == 1 && sent_ == sent,
                    "a file that cannot be sent was not refused once, sending nothing");
        }
        for (size_t i = 0; i < job.firmware_devices.size(); ++i)
            logic_.FirmwareDevice(i);
    }

    void Snapshot() {
        entries_ = devices_.Entries();
        dropped_ = devices_.dropped();
        possible_appends_ = 0;
    }

    void CheckDevices() {
        const std::vector<std::string> entries = devices_.Entries();
        const size_t dropped = devices_.dropped();
        Require(entries.size() <= DeviceList::kMaxEntries, "the device list grew past its bound");
        Require(entries.size() >= entries_.size() &&
                    std::equal(entries_.begin(), entries_.end(), entries.begin()),
                "an entry the operator sees changed");
        Require(entries.size() + dropped - entries_.size() - dropped_ <= possible_appends_,
                "more devices than announcements");
        Require(dropped == dropped_ || entries.size() == DeviceList::kMaxEntries,
                "an announcement was dropped while the list had room");
        for (size_t i = entries_.size(); i < entries.size(); ++i) {
            const uint32_t address = ParseIPv4(entries[i], ByteOrder::kHost);
            Require(entries[i].starts_with(AddressPart(address)),
                    "an entry does not read back as its address");
        }
        Snapshot();
    }

    void CheckLists() {
        for (auto list : {FwDnLogic::List::kEquipment, FwDnLogic::List::kUpdate}) {
            const auto& entries =
                list == FwDnLogic::List::kEquipment ? logic_.equipment() : logic_.update();
            Require(std::ranges::is_sorted(entries, DeviceEntryLess), "a list is not sorted");
            const auto selected = logic_.selection(list);
            Require(!selected || *selected < entries.size(), "a selection names no entry");
        }
    }

    // Every device of the list is in one of the dialog's lists.
    void CheckAnnounced() {
        std::vector<std::string> shown = logic_.equipment();
        shown.insert(shown.end(), logic_.update().begin(), logic_.update().end());
        std::vector<std::string> devices = devices_.Entries();
        std::ranges::sort(shown);
        std::ranges::sort(devices);
        Require(std::ranges::includes(shown, devices), "an announced device is not listed");
    }

    fuzz::ByteReader& in_;
    // Declared before the core: they outlive its threads.
    HandoffFactory factory_;
    SettlingPrompter prompter_;
    FirmwareBus bus_;
    ConsoleCore core_{ConsoleCoreDeps{factory_, prompter_, bus_, FuzzTimings(), [](int) {}}};
    HostLink& link_ = core_.link();
    DeviceList& devices_ = core_.devices();
    CommandWorker worker_{core_.Context()};
    FwDnLogic logic_{devices_};
    HandoffSocket* host_ = nullptr;
    HandoffSocket* group_ = nullptr;

    // The firmware job running, and the port its datagrams go to.
    const std::vector<std::string>* job_ = nullptr;
    uint16_t job_port_ = 0;
    int jobs_run_ = 0;
    size_t sent_ = 0;

    // The device list at the last check, and the datagrams since.
    std::vector<std::string> entries_;
    size_t dropped_ = 0;
    size_t possible_appends_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in({data, size});
    Harness harness(in);
    while (!in.empty())
        harness.Step();
    return 0;
}
