// Feeds block and host log chunks in any order, at any place and of any
// length to the message dispatcher, between the progress dialog's sessions
// as the console opens, steps and closes them.
//
// Input: a list of steps, each an op byte (taken modulo 9) and its data:
//   0  one BLOCK_DATA chunk: byte 1, byte 2, block id, chunk number, length
//      (16 bits: top bit set, the length as it is; clear, at most the data
//      given), offset (16 bits), size of the data (16 bits), the data
//   1  one LOG_DATA chunk: as 0, with the chunk number's two bytes in place
//      of block id and chunk number
//   2  a LOG_DATA without data: byte 1, byte 2, byte 3 (never 2), chunk
//      number (16 bits), size (0 to 9 bytes, zero-filled past byte 5)
//   3  a block read answered whole: block id, first chunk, chunk count, fill
//   4  the host log sent whole, as the host sends it: first chunk, chunk
//      count, fill (offsets past 65535 wrap as on the wire)
//   5  a session begins: one of the (mode, total) pairs the console uses
//   6  the worker steps (bit 0 clear) or closes (bit 0 set) a session: the
//      current one (bit 1 clear) or an earlier one
//   7  a new host log transfer begins (LOG_COMMAND 0 is about to be sent)
//   8  the read of a block begins, or no block is read: id (7 and above: none)
//
// Checks after every step: every block keeps its size and the log area its
// 70004 bytes; the blocks and the log area hold exactly what a model built
// from the dispatcher's rules holds (a block chunk is taken only for the
// block being read, a log chunk only between the start of a log transfer and
// its last chunk, number 0; a chunk is cut at the end of its block or of the
// area; a log offset below 70004 - 65536 lands past the 16-bit wrap once the
// transfer has placed a chunk at 32768 or beyond); a chunk whose length
// passes its data, or that is not taken, is dropped whole, notifies nobody
// and completes nothing; each BLOCK_DATA chunk taken steps an open parameter
// read by one and leaves every other session alone; Begin, Step and Close
// keep to the session rules of the progress state.
//
// The count is not checked against the total: nothing holds a read to 56
// chunks (a block read sent twice is answered twice).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "link/frame.h"
#include "link/message_dispatcher.h"

namespace {

using namespace qavo;
using fuzz::Require;

// The image and the log area as the dispatcher's rules make them.
struct Expected {
    std::array<std::vector<uint8_t>, kBlockCount> blocks;
    std::vector<uint8_t> log;
    bool log_open = false;
    size_t log_highest = 0;
    int block_expected = -1;

    explicit Expected(const SystemModel& model) : log(model.live.host_log) {
        for (unsigned id = 0; id < kBlockCount; ++id) {
            const auto block = model.image.Block(id);
            blocks[id].assign(block.begin(), block.end());
        }
    }

    // Whether a whole block chunk for `id` is taken; its bytes when it is.
    bool Block(uint8_t id, size_t offset, std::span<const uint8_t> data) {
        if (block_expected < 0 || id != block_expected) return false;
        if (id < kBlockCount) Copy(blocks[id], offset, data);  // other ids copy nothing
        return true;
    }
    // Whether a whole log chunk is taken; its bytes when it carries data.
    bool Log(uint16_t raw, std::span<const uint8_t> data, bool last) {
        if (!log_open) return false;
        const size_t offset =
            raw < kHostLogSize - 0x10000 && log_highest >= 0x8000 ? raw + 0x10000u : raw;
        if (offset < log.size()) log_highest = std::max(log_highest, offset);
        Copy(log, offset, data);
        if (last) log_open = false;
        return true;
    }
    // A log chunk without data (byte 3 not 2): taken only while a transfer is open.
    bool LogEnd(bool last) {
        if (!log_open) return false;
        if (last) log_open = false;
        return true;
    }
    void BeginLog() {
        log_open = true;
        log_highest = 0;
    }

    static void Copy(std::vector<uint8_t>& to, size_t offset, std::span<const uint8_t> data) {
        if (offset >= to.size() || data.empty()) return;
        const size_t n = std::min(data.size(), to.size() - offset);
        std::memcpy(to.data() + offset, data.data(), n);
    }
};

struct Harness {
    SystemModel model;
    ProgressState progress;
    DeviceList devices;
    fuzz::CountingBus bus;
    AutoResetEvent ack;
    MessageDispatcher dispatcher{model, progress, devices, bus, ack};
    Expected expected{model};
    ProgressSession session = 0;  // the last one begun

    void CheckModel() {
        Require(model.live.host_log.size() == kHostLogSize, "the log area changed its size");
        for (unsigned id = 0; id < kBlockCount; ++id) {
            Require(model.image.Block(id).size() == kBlockSize[id], "a block changed its size");
            Require(std::ranges::equal(model.image.Block(id), expected.blocks[id]),
                    "a block holds other bytes");
        }
        Require(model.live.host_log == expected.log, "the log area holds other bytes");
    }

    // `d` goes to the dispatcher; `whole` says its length fits its data,
    // `taken` that the rules take it.
    void Dispatch(std::span<const uint8_t> d, bool whole, bool taken) {
        const int count = progress.progress_count;
        const bool reading =
            progress.open && progress.progress_mode == ProgressState::kReadingParameters;
        const int mode = progress.progress_mode;
        const int total = progress.progress_total;
        const size_t notified = bus.count;
        ack.Clear();
        dispatcher.Dispatch(d);
        Require(progress.progress_mode == mode && progress.progress_total == total,
                "a chunk changed the session");
        if (!whole || !taken) {
            Require(bus.count == notified, "a dropped chunk notified");
            Require(!ack.IsSignalled(), "a dropped chunk completed a request");
            Require(progress.progress_count == count, "a dropped chunk stepped the progress");
        } else {
            const bool steps = d[0] == BLOCK_DATA && reading;
            Require(progress.progress_count == count + (steps ? 1 : 0),
                    "a chunk stepped the progress wrongly");
        }
        CheckModel();
    }

    // A chunk: the header, then `data`; its length field says `length`.
    // Bytes 4 and 5 are the block id and the chunk number of a block chunk,
    // the chunk number (16 bits) of a log chunk.
    void Chunk(uint8_t code, uint8_t byte1, uint8_t byte2, uint8_t byte4, uint8_t byte5,
               uint16_t length, uint16_t offset, std::span<const uint8_t> data) {
        std::vector<uint8_t> d(kChunkHeader + data.size());
        d[0] = code;
        d[1] = byte1 | 1;  // an incoming message, not an acknowledgement
        d[2] = byte2;
        d[3] = code == BLOCK_DATA ? 1 : 2;
        d[4] = byte4;
        d[5] = byte5;
        WriteLe16(&d[6], length);
        WriteLe16(&d[8], offset);
        std::copy(data.begin(), data.end(), d.begin() + kChunkHeader);
        const bool whole = length <= data.size();
        bool taken = false;
        if (whole) {
            const auto used = data.first(length);
            taken = code == BLOCK_DATA ? expected.Block(byte4, offset, used)
                                       : expected.Log(offset, used, byte4 == 0 && byte5 == 0);
        }
        Dispatch(d, whole, taken);
    }

    void FuzzedChunk(uint8_t code, fuzz::ByteReader& in) {
        const uint8_t byte1 = in.U8();
        const uint8_t byte2 = in.U8();
        const uint8_t byte4 = in.U8();
        const uint8_t byte5 = in.U8();
        const uint16_t raw_length = in.U16();
        const uint16_t offset = in.U16();
        const auto data = in.Take(std::min<size_t>(in.U16(), kMaxDatagram - kChunkHeader));
        const uint16_t length =
            (raw_length & 0x8000)
                ? raw_length & 0x7FFF
                : static_cast<uint16_t>(std::min<size_t>(raw_length, data.size()));
        Chunk(code, byte1, byte2, byte4, byte5, length, offset, data);
    }

    void LogWithoutData(fuzz::ByteReader& in) {
        std::array<uint8_t, kChunkHeader - 1> d{};
        d[0] = LOG_DATA;
        d[1] = in.U8() | 1;
        d[2] = in.U8();
        d[3] = in.U8();
        if (d[3] == 2) d[3] = 0;
        WriteLe16(&d[4], in.U16());
        const size_t size = in.U8() % (d.size() + 1);
        const bool whole = size >= 6;
        const bool taken = whole && expected.LogEnd(d[4] == 0 && d[5] == 0);
        Dispatch(std::span<const uint8_t>(d).first(size), whole, taken);
    }

    // Chunks of 1024 bytes from `first` on, numbered as the host numbers
    // them: from 1, the last of the transfer 0. `id` is the block's.
    void Transfer(uint8_t code, uint8_t id, size_t size, size_t first, size_t count, uint8_t fill) {
        const size_t chunks = (size + kChunkSize - 1) / kChunkSize;
        std::vector<uint8_t> data(kChunkSize);
        for (size_t i = first; i < std::min(chunks, first + count); ++i) {
            const size_t offset = i * kChunkSize;
            const size_t n = std::min(kChunkSize, size - offset);
            for (size_t k = 0; k < n; ++k)
                data[k] = static_cast<uint8_t>(fill + i + k);
            const size_t number = i + 1 == chunks ? 0 : i + 1;
            const auto low = static_cast<uint8_t>(number);
            const auto high = static_cast<uint8_t>(number >> 8);
            Chunk(code, 1, 0, code == BLOCK_DATA ? id : low, code == BLOCK_DATA ? low : high,
                  static_cast<uint16_t>(n), static_cast<uint16_t>(offset & 0xFFFF),
                  std::span<const uint8_t>(data).first(n));
        }
    }

    void BlockTransfer(fuzz::ByteReader& in) {
        const uint8_t id = in.U8() % (kBlockCount + 2);  // two ids that name no block
        const size_t size = id < kBlockCount ? kBlockSize[id] : 2 * kChunkSize;
        const size_t first = in.U8() % 48;
        const size_t count = in.U8() % 48 + 1;
        ExpectBlock(id);  // as the worker does before its BLOCK_READ
        Transfer(BLOCK_DATA, id, size, first, count, in.U8());
    }

    void LogTransfer(fuzz::ByteReader& in) {
        const size_t first = in.U8() % 72;
        const size_t count = in.U8() % 72 + 1;
        if (first == 0) BeginLog();  // a transfer from its start, as LOG_COMMAND 0 asks
        Transfer(LOG_DATA, 0, kHostLogSize, first, count, in.U8());
    }

    void Begin(uint8_t choice, uint16_t firmware_length) {
        struct Kind {
            int mode;
            int total;
        };
        // As the read after login, the editors, the firmware download and the
        // log export begin theirs.
        const Kind kinds[] = {
            {ProgressState::kReadingParameters, 56}, {ProgressState::kWritingToHost, 44},
            {ProgressState::kWritingToHost, 4},      {ProgressState::kWritingToHost, 1},
            {ProgressState::kFirmwareDownload, 0},   {ProgressState::kSavingLog, 0},
        };
        Kind kind = kinds[choice % std::size(kinds)];
        if (kind.mode == ProgressState::kFirmwareDownload) {
            kind.total = static_cast<int>(firmware_length / kChunkSize + 10);
        }
        const ProgressSession before = progress.session;
        session = BeginProgress(progress, bus, kind.mode, kind.total);
        Require(session > before && progress.session == session, "a session is not new");
        Require(progress.open && progress.progress_count == 0 &&
                    progress.progress_mode == kind.mode && progress.progress_total == kind.total,
                "a session begins otherwise");
    }

    void StepOrClose(uint8_t choice) {
        const ProgressSession which =
            (choice & 2) ? session - std::min<ProgressSession>(session, 1) : session;
        const bool current = which != 0 && which == progress.session;
        const bool was_open = progress.open;
        const int count = progress.progress_count;
        if (choice & 1) {
            CloseProgress(progress, bus, which);
            Require(progress.open == (current ? false : was_open), "a close went wrong");
            Require(progress.progress_count == count, "a close stepped");
        } else {
            StepProgress(progress, bus, which);
            Require(progress.progress_count == count + (current && was_open ? 1 : 0),
                    "a step went wrong");
            Require(progress.open == was_open, "a step opened or closed");
        }
    }

    void BeginLog() {
        dispatcher.BeginLogTransfer();
        expected.BeginLog();
    }

    void ExpectBlock(uint8_t id) {
        const int expected_id = id < kBlockCount + 1 ? id : -1;  // one id that names no block
        dispatcher.ExpectBlock(expected_id);
        expected.block_expected = expected_id;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Harness h;
    fuzz::ByteReader in({data, size});
    while (!in.empty()) {
        switch (in.U8() % 9) {
            case 0:
                h.FuzzedChunk(BLOCK_DATA, in);
                break;
            case 1:
                h.FuzzedChunk(LOG_DATA, in);
                break;
            case 2:
                h.LogWithoutData(in);
                break;
            case 3:
                h.BlockTransfer(in);
                break;
            case 4:
                h.LogTransfer(in);
                break;
            case 5: {
                const uint8_t choice = in.U8();
                h.Begin(choice, in.U16());
                break;
            }
            case 6:
                h.StepOrClose(in.U8());
                break;
            case 7:
                h.BeginLog();
                break;
            case 8:
                h.ExpectBlock(in.U8());
                break;
        }
    }
    h.CheckModel();
    return 0;
}
