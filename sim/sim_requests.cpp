// What the simulator answers to each request of the console.
#include <algorithm>
#include <cstdio>

#include "link/frame.h"
#include "sim_host.h"
#include "sim_trace.h"

namespace qavo::sim {

namespace {

// The shortest datagram each request may be; shorter ones are ignored.
size_t MinimumLength(uint8_t op) {
    // Each minimum covers the highest byte that request's handler reads, so the handlers can index
    // fixed positions without checking again; for example SET_RELAYS reads byte 10 and needs 11
    // bytes, FW_BEGIN reads the length in bytes 6 to 13 and needs 14. An op not listed needs only
    // the 3-byte header.
    switch (op) {
        case READ_STATUS:
            return 5;
        case SET_RELAYS:
            return 11;
        case FW_BEGIN:
            return 14;
        case FW_CHUNK:
            return 8;
        case BLOCK_WRITE:
            return 5;
        case LOG_COMMAND:
            return 4;
        case AUDIO_CONTROL:
            return 5;
        case CELL_COMMAND:
            return 5;
        case SET_CLOCK:
            return 10;
        case NET_PARAMS:
            return 4;
        case IMPEDANCE:
            return 5;
        default:
            return 3;
    }
}

bool IsFirmwareOp(uint8_t op) {
    return op == FW_BEGIN || op == FW_CHUNK || op == FW_END;
}

std::vector<uint8_t> DeviceInfo(const SimDevice& device) {
    uint32_t a = device.address;
    return {DEVICE_INFO,
            1,
            0,
            static_cast<uint8_t>(a >> 24),
            static_cast<uint8_t>(a >> 16),
            static_cast<uint8_t>(a >> 8),
            static_cast<uint8_t>(a),
            device.major,
            device.minor};
}

}  // namespace

// Entry point for every datagram received, whether on the host socket or on a device socket
// (`host_socket` says which). It filters out silence, non-requests and short datagrams, then takes
// state_mutex_ and routes the datagram to a device or to the host handler.
void SimHost::HandleDatagram(UdpSocket* socket, bool host_socket, const Endpoint& from,
                             std::span<const uint8_t> d) {
    // Silence is checked before the header, so even a well-formed request gets no answer; the
    // verbose trace still records that it was ignored.
    const bool silent = sender_.silent();
    if (options_.verbose) Diagnose(TraceLine("<-", from, d, true, silent ? "ignored: silent" : ""));
    if (silent) return;
    // A request carries 0 in byte 1; FW_BEGIN alone carries 4 there.
    if (d.size() < 3 || (d[1] != 0 && !(d[0] == FW_BEGIN && d[1] == 4))) {
        if (options_.verbose) Diagnose("ignored: not a request");
        return;
    }
    // Unlike a non-request, a short request is always reported, verbose or not.
    if (d.size() < MinimumLength(d[0])) {
        Diagnose("ignored " + DatagramName(d, true) + " of " + std::to_string(d.size()) +
                 " bytes from " + FormatEndpoint(from) + ": too short");
        return;
    }
    // The lock is held through routing and every handler below, so the handlers touch state_ and
    // devices_ without locking again.
    std::lock_guard lock(state_mutex_);
    if (host_socket_ == nullptr) return;  // stopping
    // Recorded and counted before routing, so a request later ignored for lack of a device still
    // counts.
    last_requester_ = from;
    ++requests_received_[d[0]];
    // The device whose socket received the datagram; end() when no device owns this socket.
    auto device = std::find_if(devices_.begin(), devices_.end(),
                               [&](const Device& dev) { return dev.socket == socket; });
    // Firmware ops from either socket, and DISCOVER on a device socket, go to one device; DISCOVER
    // on the host socket lists every device instead.
    if (IsFirmwareOp(d[0]) || (!host_socket && d[0] == DISCOVER)) {
        if (device == devices_.end()) {
            Diagnose("ignored " + DatagramName(d, true) + ": no device listens at " +
                     FormatAddress(options_.bind_address));
            return;
        }
        HandleFirmware(*device, from, d);
    } else if (host_socket) {
        HandleHostRequest(from, d);
    } else {
        Diagnose("device " + FormatAddress(device->info.address) + " ignored " +
                 DatagramName(d, true));
    }
}

// Runs with state_mutex_ held; MinimumLength has already guaranteed that each fixed index read
// here is inside the datagram.
void SimHost::HandleHostRequest(const Endpoint& from, std::span<const uint8_t> d) {
    switch (d[0]) {
        case READ_STATUS: {
            Acknowledge(from, READ_STATUS);
            // A host count outside 1 to kMaxHosts becomes 0 for HostStatus; for example byte 4 = 0
            // or kMaxHosts + 1 both pass 0.
            const unsigned hosts = d[4];
            Reply(from, state_.InputStatus());
            Reply(from, state_.HostStatus(hosts >= 1 && hosts <= kMaxHosts ? hosts : 0));
            break;
        }
        case SET_RELAYS: {
            // The host number is 1-based on the wire and 0-based for SetRelays: number 1 sets host
            // index 0.
            const unsigned number = d[2];
            bool changed = false;
            if (number >= 1 && number <= state_.HostCount()) {
                changed = state_.SetRelays(number - 1, d[10]);
            } else {
                Diagnose("SET_RELAYS for host " + std::to_string(number) + ", which is not fitted");
            }
            // The relay status is answered even for a host that is not fitted, with the number as
            // asked; only an actual change pushes status.
            Reply(from, state_.RelayStatus(number));
            if (changed) PushStatus();
            break;
        }
        // One DEVICE_INFO per configured device; with no devices the request gets no answer at
        // all.
        case DISCOVER:
            for (const Device& device : devices_)
                Reply(from, DeviceInfo(device.info));
            break;
        case BLOCK_READ:  // and BLOCK_WRITE: byte 3 tells them apart
            // Byte 3 = 2 reads the block named by byte 4; byte 3 = 0 writes one chunk; any other
            // value gets no answer.
            if (d[3] == 2) {
                SendBlock(from, d[4]);
            } else if (d[3] == 0) {
                WriteBlockChunk(from, d);
            } else {
                Diagnose("ignored a block request with byte 3 = " + std::to_string(d[3]));
            }
            break;
        case ACK_RESET:
            Acknowledge(from, ACK_RESET);
            state_.AckReset();
            PushStatus();
            break;
        case LOG_COMMAND:
            Acknowledge(from, LOG_COMMAND);
            // The acknowledgement goes out before any LOG_DATA chunks, and clearing pushes no
            // status.
            if (d[3] == 0) {
                SendLog(from);
            } else if (d[3] == 1) {
                state_.ClearLog();
            } else {
                Diagnose("LOG_COMMAND with parameter " + std::to_string(d[3]) + " ignored");
            }
            break;
        case AUDIO_CONTROL:
            Acknowledge(from, AUDIO_CONTROL);
            Audio(from, d);
            break;
        case CELL_COMMAND:
            Acknowledge(from, CELL_COMMAND);
            // Status is pushed only when Cell accepts the row and column.
            if (state_.Cell(d[3], d[4])) {
                PushStatus();
            } else {
                Diagnose("CELL_COMMAND row " + std::to_string(d[3]) + " column " +
                         std::to_string(d[4]) + " names no installed zone");
            }
            break;
        case HEARTBEAT:
            // The heartbeat reply echoes the HEARTBEAT op in byte 3.
            Reply(from, {HEARTBEAT_REPLY, 1, 0, HEARTBEAT, 0});
            break;
        case SET_CLOCK:
            Acknowledge(from, SET_CLOCK);
            SetClock(d);
            break;
        case NET_PARAMS:
            // Unlike the other requests, the acknowledgement follows the handling, and it is sent
            // even when NetParams finds nothing to change.
            NetParams(from, d);
            Acknowledge(from, NET_PARAMS);
            break;
        case IMPEDANCE:
            // Only byte 3 = 1 sets the level, clamped to 4 (a request for 7 sets 4); any other
            // value just reads the current level back.
            if (d[3] == 1) state_.SetImpedance(std::min<uint8_t>(d[4], 4));
            Reply(from, {IMPEDANCE_LEVEL, 1, 0, 0, state_.live().impedance_level});
            break;
        default:
            Diagnose("ignored unknown request op " + std::to_string(d[0]) + " from " +
                     FormatEndpoint(from));
            break;
    }
}

// An empty or unknown block gets a bare BLOCK_READ acknowledgement and no BLOCK_DATA.
void SimHost::SendBlock(const Endpoint& to, unsigned id) {
    auto block = state_.image().Block(id);
    if (block.empty()) {
        Diagnose("BLOCK_READ of block " + std::to_string(id) + ", which does not exist");
        Acknowledge(to, BLOCK_READ);
        return;
    }
    // Ceiling division: a block of 2 × kChunkSize + 1 bytes gives 3 chunks, the last holding 1
    // byte.
    const size_t chunks = (block.size() + kChunkSize - 1) / kChunkSize;
    for (size_t i = 0; i < chunks; ++i) {
        const size_t offset = i * kChunkSize;
        const size_t n = std::min(kChunkSize, block.size() - offset);
        const bool last = i + 1 == chunks;
        // The vector is zero-filled, so bytes not set below, such as byte 2, go out as 0.
        std::vector<uint8_t> m(kChunkHeader + n);
        m[0] = BLOCK_DATA;
        m[1] = 1;
        m[3] = 1;
        m[4] = static_cast<uint8_t>(id);
        // Byte 5 names the next chunk, and 0 marks the last: for 3 chunks the bytes are 1, 2, 0.
        m[5] = last ? 0 : static_cast<uint8_t>(i + 1);
        WriteLe16(&m[6], static_cast<uint16_t>(n));
        WriteLe16(&m[8], static_cast<uint16_t>(offset));
        std::copy_n(block.begin() + offset, n, m.begin() + kChunkHeader);
        Reply(to, std::move(m));
    }
}

void SimHost::SendLog(const Endpoint& to) {
    // An empty log area gives zero chunks, so the console receives only the acknowledgement sent
    // before this call.
    const std::vector<uint8_t> area = state_.log().Area();
    const size_t chunks = (area.size() + kChunkSize - 1) / kChunkSize;
    for (size_t i = 0; i < chunks; ++i) {
        const size_t offset = i * kChunkSize;
        const size_t n = std::min(kChunkSize, area.size() - offset);
        const bool last = i + 1 == chunks;
        std::vector<uint8_t> m(kChunkHeader + n);
        m[0] = LOG_DATA;
        m[1] = 1;
        m[3] = 2;
        // The next-chunk number here is 16 bits, little-endian, at bytes 4 and 5, where SendBlock
        // uses the single byte 5.
        WriteLe16(&m[4], last ? 0 : static_cast<uint16_t>(i + 1));
        WriteLe16(&m[6], static_cast<uint16_t>(n));
        // Offsets past 65535 wrap; the chunks come in rising order, so the
        // console can tell.
        WriteLe16(&m[8], static_cast<uint16_t>(offset & 0xFFFF));
        std::copy_n(area.begin() + offset, n, m.begin() + kChunkHeader);
        Reply(to, std::move(m));
    }
}

void SimHost::WriteBlockChunk(const Endpoint& to, std::span<const uint8_t> d) {
    const unsigned id = d[4];
    // The length and offset are read only when the header is present; otherwise they stay 0 for
    // the refusal text.
    const size_t n = d.size() >= kChunkHeader ? ReadLe16(&d[6]) : 0;
    const uint32_t offset = d.size() >= kChunkHeader ? ReadLe16(&d[8]) : 0;
    std::string problem;
    // The checks run in this order so that kBlockSize[id] is indexed only after id < kBlockCount
    // has been tested, and WriteBlock sees only a payload that really lies inside the datagram.
    if (d.size() < kChunkHeader || n > kChunkSize || d.size() < kChunkHeader + n) {
        problem = "the datagram of " + std::to_string(d.size()) + " bytes does not hold it";
    } else if (id == kReservedBlock) {
        problem = "block 3 is read-only";
    } else if (id >= kBlockCount) {
        problem = "there is no such block";
    } else if (!state_.WriteBlock(id, offset, d.subspan(kChunkHeader, n))) {
        problem = "it does not fit the block's " + std::to_string(kBlockSize[id]) + " bytes";
    }
    if (!problem.empty()) {
        // Not acknowledged: the console's write fails instead of going on.
        Diagnose("refused BLOCK_WRITE chunk of block " + std::to_string(id) + ", " +
                 std::to_string(n) + " bytes at offset " + std::to_string(offset) + ": " + problem);
        return;
    }
    // Only a chunk that was written is acknowledged.
    Acknowledge(to, BLOCK_WRITE);
}

void SimHost::Audio(const Endpoint&, std::span<const uint8_t> d) {
    const uint8_t action = d[3];
    const uint8_t source = d[4];
    // The bytes after byte 5 are passed on, and may be empty, since AUDIO_CONTROL needs only 5
    // bytes.
    if (state_.Audio(action, source, d.subspan(5))) {
        PushStatus();
    } else {
        char text[80];
        std::snprintf(text, sizeof text, "AUDIO_CONTROL action %u with source 0x%02X ignored",
                      action, source);
        Diagnose(text);
    }
}

void SimHost::SetClock(std::span<const uint8_t> d) {
    // The year is two bytes, high byte first (bytes 0x01, 0x00 give 256), followed by one byte
    // each for month, day, hour, minute and second.
    ClockTime t{(d[3] << 8) | d[4], d[5], d[6], d[7], d[8], d[9]};
    // An impossible moment leaves the clock as it was; the caller has already acknowledged the
    // request.
    if (!IsValidClockTime(t)) {
        char text[96];
        std::snprintf(text, sizeof text, "SET_CLOCK to an impossible moment %d-%d-%d %d:%d:%d",
                      t.year, t.month, t.day, t.hour, t.minute, t.second);
        Diagnose(text);
        return;
    }
    state_.clock().Set(t);
}

void SimHost::NetParams(const Endpoint& from, std::span<const uint8_t> d) {
    // Only parameter 1 in a datagram of at least 18 bytes carries the three addresses and the
    // port; anything else records nothing.
    if (d[3] != 1 || d.size() < 18) {
        Diagnose("NET_PARAMS with parameter " + std::to_string(d[3]) + ": nothing to change");
        return;
    }
    // Addresses are little-endian, the lowest byte least significant: bytes 1, 0, 0, 127 give
    // 0x7F000001, shown as 127.0.0.1. The port at 355 is the other way round, high byte first.
    auto address = [&](size_t at) {
        return uint32_t{d[at]} | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) |
               (uint32_t{d[at + 3]} << 24);
    };
    const unsigned port = (d[16] << 8) | d[17];
    last_net_params_ =
        NetParamsRequest{address(4), address(8), address(12), static_cast<uint16_t>(port), from};
    Diagnose("NET_PARAMS asks for address " + FormatAddress(address(4)) + ", mask " +
             FormatAddress(address(8)) + ", gateway " + FormatAddress(address(12)) + ", port " +
             std::to_string(port) + " (the simulator keeps listening where it is)");
}

// Replies go out through the device's own socket by way of sender_, each with an extra delay;
// `now` is no extra delay.
void SimHost::HandleFirmware(Device& device, const Endpoint& from, std::span<const uint8_t> d) {
    auto answer = [&](std::vector<uint8_t> data, std::chrono::milliseconds extra) {
        sender_.Send(device.socket, from, std::move(data), extra);
    };
    const std::chrono::milliseconds now{0};
    switch (d[0]) {
        case FW_BEGIN: {
            uint64_t length = 0;
            // The 64-bit firmware length is little-endian in bytes 6 to 13: byte 7 = 0x10 with all
            // the others 0 gives 4096.
            for (int i = 7; i >= 0; --i)
                length = (length << 8) | d[6 + i];
            device.firmware.Begin(length);
            answer({FW_BEGIN, 0, 0}, now);
            // Two FW_BEGIN acknowledgements are normally sent, the second after ready_delay_ms;
            // the never_ready fault sends only the first.
            if (device.faults.never_ready) {
                Diagnose("device " + FormatAddress(device.info.address) +
                         " does not say it is ready (as told)");
                break;
            }
            // The second acknowledgement: the device is ready for the chunks.
            answer({FW_BEGIN, 0, 0}, std::chrono::milliseconds(options_.ready_delay_ms));
            break;
        }
        case FW_CHUNK: {
            FirmwareFaults& faults = device.faults;
            // lose_chunk = -1 turns the fault off; the chunk number is little-endian in bytes 3
            // and 4. With lose_left = 2 the first two arrivals of that chunk are dropped and the
            // third is taken; a negative lose_left drops it every time, since the countdown below
            // never reaches 0, and lose_left = 0 drops nothing.
            if (faults.lose_chunk >= 0 && ReadLe16(&d[3]) == unsigned(faults.lose_chunk) &&
                faults.lose_left != 0) {
                // As if it never arrived: neither taken nor acknowledged.
                Diagnose("device " + FormatAddress(device.info.address) + " lost chunk " +
                         std::to_string(faults.lose_chunk) + " (as told)");
                if (faults.lose_left > 0 && --faults.lose_left == 0) faults.lose_chunk = -1;
                break;
            }
            device.firmware.Chunk(d);
            answer({FW_CHUNK, 0, 0}, now);
            break;
        }
        case FW_END: {
            // The report is kept both on the device and as last_firmware_.
            FirmwareReport report = device.firmware.End();
            answer({FW_END, 0, 0}, now);
            Diagnose(report.text);
            device.last_report = report;
            last_firmware_ = std::move(report);
            break;
        }
        case DISCOVER:
            answer(DeviceInfo(device.info), now);
            break;
        // HandleDatagram routes only the three firmware ops and DISCOVER here, so this case is
        // never reached from it.
        default:
            break;
    }
}

}  // namespace qavo::sim
