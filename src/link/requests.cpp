/*
 * Builds the console's outgoing request datagrams in a buffer the caller owns. Each builder first
 * calls Header, which zero-fills the datagram and writes the op code into byte 0, so any byte a
 * case leaves alone goes out as 0. It then fills in its fields and returns the length to send.
 * Multi-byte fields go least significant byte first, except the SET_CLOCK year and the NET_PARAMS
 * port, which go most significant byte first.
 */
#include "link/requests.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "link/address_parse.h"

namespace qavo {

namespace {

// Least significant byte first: 0x0A0B0C0D is written as 0D 0C 0B 0A.
void WriteLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Zero-fills the first `length` bytes, so `d` must hold at least that many. Returns `length` so
// that a case with no fields of its own can return Header's result directly.
size_t Header(uint8_t op, std::span<uint8_t> d, size_t length) {
    std::fill(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(length), 0);
    d[0] = op;
    return length;
}

}  // namespace

size_t BuildSingleRequest(const Job& job, std::span<uint8_t> d) {
    const auto param = static_cast<uint8_t>(job.job_param);
    switch (job.job_op) {
        case READ_STATUS:
            Header(READ_STATUS, d, 5);
            d[4] = param;
            return 5;
        case SET_RELAYS:
            Header(SET_RELAYS, d, 11);
            d[2] = param;         // the host number
            WriteLe16(&d[6], 1);  // one byte of data at offset 0
            d[10] = job.relay_outputs;
            return 11;
        // Ten bytes with only the op code set.
        case ACK_RESET:
            return Header(ACK_RESET, d, 10);
        case LOG_COMMAND:
            Header(LOG_COMMAND, d, 4);
            d[3] = param;
            return 4;
        case CELL_COMMAND:
            Header(CELL_COMMAND, d, 5);
            d[3] = param;
            d[4] = static_cast<uint8_t>(job.job_param2);
            return 5;
        case SET_CLOCK: {
            Header(SET_CLOCK, d, 10);
            // Converts clock_to_set to the console's local time, not UTC. Month and year are
            // adjusted because tm counts months from 0 and years from 1900.
            std::time_t t = static_cast<std::time_t>(job.clock_to_set);
            std::tm local{};
            localtime_r(&t, &local);
            const int year = local.tm_year + 1900;
            d[3] = static_cast<uint8_t>(year >> 8);
            d[4] = static_cast<uint8_t>(year);
            d[5] = static_cast<uint8_t>(local.tm_mon + 1);
            d[6] = static_cast<uint8_t>(local.tm_mday);
            d[7] = static_cast<uint8_t>(local.tm_hour);
            d[8] = static_cast<uint8_t>(local.tm_min);
            d[9] = static_cast<uint8_t>(local.tm_sec);
            return 10;
        }
        case NET_PARAMS: {
            // Only param 1 carries the address block; any other param is sent as a bare 4-byte
            // request.
            if (param != 1) {
                Header(NET_PARAMS, d, 4);
                d[3] = param;
                return 4;
            }
            Header(NET_PARAMS, d, 18);
            d[3] = 1;
            // Least significant byte first: the last octet comes first.
            WriteLe32(&d[4], job.new_host_ip);
            // Byte 3 is set explicitly even though param is already known to be 1 here.
            WriteLe32(&d[8], job.new_host_mask);
            WriteLe32(&d[12], job.new_host_gateway);
            const uint32_t port = ParsePort(job.new_host_port);
            // Only the low 16 bits of whatever ParsePort returns are sent.
            d[16] = static_cast<uint8_t>(port >> 8);  // the port goes most significant byte first
            d[17] = static_cast<uint8_t>(port);
            return 18;
        }
        case IMPEDANCE:
            Header(IMPEDANCE, d, 5);
            d[3] = param;
            // The level is sent only with param 1; any other param sends 0 in its place.
            d[4] = param == 1 ? job.impedance_level : 0;
            return 5;
        default:
            return 0;
    }
}

size_t BuildAudioControl(const Job& job, unsigned host_count, std::span<uint8_t> d) {
    // The clamp keeps the datagram within 25 bytes. With 20 hosts, length is 25 and bytes 4 to 24
    // take 21 bytes of audio_request, so audio_request must hold host_count + 1 bytes.
    host_count = std::min(host_count, 20u);
    const size_t length = host_count + 5;
    Header(AUDIO_CONTROL, d, length);
    d[3] = static_cast<uint8_t>(job.job_param);
    std::copy_n(job.audio_request.begin(), host_count + 1, d.begin() + 4);
    return length;
}

size_t BuildHeartbeat(uint8_t code, std::span<uint8_t> d) {
    Header(code, d, 5);
    // The code is written twice, into byte 0 through Header and into byte 3.
    d[3] = code;
    return 5;
}

std::optional<uint8_t> WriteRequestBlock(WindowMessage request) {
    switch (request) {
        case WM_WRITE_EQUIPMENT:
            return kEquipmentBlock;
        case WM_WRITE_FIRE_ALARM:
            return kFireAlarmBlock;
        case WM_WRITE_GROUPS:
            return kGroupsBlock;
        case WM_WRITE_AUDIO_PRIORITY:
            return kAudioPriorityBlock;
        default:
            return std::nullopt;
    }
}

size_t BuildBlockRead(uint8_t block_id, std::span<uint8_t> d) {
    Header(BLOCK_READ, d, 5);
    // Byte 3 is the fixed value 2; byte 4 names the block to read.
    d[3] = 2;
    d[4] = block_id;
    return 5;
}

size_t BuildBlockWrite(uint8_t block_id, uint8_t number, uint16_t offset,
                       std::span<const uint8_t> data, std::span<uint8_t> d) {
    // At most kChunkSize bytes of `data` go into one chunk, so the caller advances by the returned
    // length minus kChunkHeader. Only the header is zero-filled, because the data fills the rest.
    // The length field at byte 6 is the actual count n, and the offset goes at byte 8.
    const size_t n = std::min(data.size(), kChunkSize);
    Header(BLOCK_WRITE, d, kChunkHeader);
    d[4] = block_id;
    d[5] = number;
    WriteLe16(&d[6], static_cast<uint16_t>(n));
    WriteLe16(&d[8], offset);
    std::copy_n(data.begin(), n, d.begin() + kChunkHeader);
    return n + kChunkHeader;
}

size_t BuildFirmwareChunk(uint16_t number, uint16_t counted, std::span<const uint8_t> data,
                          std::span<uint8_t> d) {
    // Header zero-fills the whole fixed-size datagram, so everything past the copied data stays 0;
    // this gives the zero padding up to `counted`. The result is always the full size.
    Header(FW_CHUNK, d, kFirmwareChunkDatagram);
    WriteLe16(&d[3], number);
    WriteLe16(&d[5], counted);
    d[7] = kFirmwareChunkMarker;
    std::copy_n(data.begin(), std::min(data.size(), kChunkSize), d.begin() + 8);
    return kFirmwareChunkDatagram;
}

}  // namespace qavo
