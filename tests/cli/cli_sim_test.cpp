// qavo-cli run in this process against the simulated host.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>

#include "../persistence/file_test_util.h"
#include "cli_args.h"
#include "cli_output.h"
#include "cli_sim_fixture.h"
#include "console/log_events_logic.h"
#include "link/requests.h"
#include "persistence/config_file.h"
#include "persistence/log_export.h"
#include "platform/forwarding_socket.h"
#include "support/xlsx_reader.h"

namespace qavo::cli {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::WriteBytes;

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Lays `bytes` at `offset` of block `id` of the simulator, as one chunk of
// a write; true once the simulator has acknowledged it.
bool WriteChunk(uint16_t port, uint8_t id, uint16_t offset, std::span<const uint8_t> bytes) {
    // A fresh socket on any free loopback port, apart from whatever socket the command line under
    // test uses.
    auto socket = PosixUdpSocket::Create();
    if (!socket || !socket->Bind({sim::kLoopbackAddress, 0})) return false;
    Datagram d{};
    // BuildBlockWrite fills d and returns how many of its bytes form the datagram.
    const size_t length = BuildBlockWrite(id, 0, offset, bytes, d);
    if (!socket->SendTo({sim::kLoopbackAddress, port}, std::span(d).first(length))) return false;
    std::array<uint8_t, 16> reply{};
    // Only one reply is awaited; the chunk counts as taken only if that reply is a BLOCK_WRITE
    // answer whose second byte is 0.
    const ReceiveResult got = socket->ReceiveFrom(reply, 5000);
    return got.kind == ReceiveResult::kDatagram && got.length >= 2 && reply[0] == BLOCK_WRITE &&
           reply[1] == 0;
}

TEST_F(CliAgainstSimulator, StatusShowsEveryHostAndConsoleOfTheSimulator) {
    // Host 2 gets line B of zone 3 open, host 3 goes offline and console 2 gets a fault; no
    // command's answer may start with "error".
    for (const char* command : {"line 2 3 B open", "host 3 offline", "paging 2 fault"}) {
        ASSERT_THAT(host->Command(command), ::testing::Not(::testing::StartsWith("error")));
    }
    // The expected report comes from the simulator's own blocks and live status through the same
    // TakeStatusReport, so the test checks that the command read both correctly.
    const StatusReport expected = TakeStatusReport(host->Blocks(), host->Live());
    ASSERT_EQ(expected.hosts.size(), 3u);
    ASSERT_EQ(expected.paging_consoles.size(), 2u);

    const CliResult table = Run({"status"});
    EXPECT_EQ(table.status, kExitDone) << table.err;
    EXPECT_EQ(table.out, FormatStatusTable(expected));
    // These substrings pin the simulator's changes themselves: host 2 in fault, its line fault 3B
    // followed by host 3 offline, and console 2 in fault.
    EXPECT_THAT(table.out, HasSubstr("\n02    online   fault"));
    EXPECT_THAT(table.out, HasSubstr("3B open\n03    offline  fault"));
    EXPECT_THAT(table.out, HasSubstr("\n02      online   fault  "));

    const CliResult json = Run({"status", "--json"});
    EXPECT_EQ(json.status, kExitDone) << json.err;
    EXPECT_EQ(json.out, FormatStatusJson(expected));
    EXPECT_THAT(json.out, HasSubstr("{\"number\": 2, \"online\": true, \"fault\": true"));
    EXPECT_THAT(json.out, HasSubstr("\"line_faults\": [{\"zone\": 3, \"line\": \"B\", "
                                    "\"state\": \"open\"}]}"));
    EXPECT_THAT(json.out, HasSubstr("{\"number\": 2, \"online\": true, \"fault\": true, "
                                    "\"state\": 3, \"type\": "));
}

TEST_F(CliAgainstSimulator, TheLogGoesToStandardOutputCsvAndWorkbook) {
    // The expected rows are decoded from the simulator's raw log area, one per event record; the
    // fixture asked for a log of 60.
    const std::vector<LogRow> rows = DecodeHostLog(host->LogArea(), host->Live().host_config);
    ASSERT_EQ(rows.size(), host->EventRecords().size());
    ASSERT_GE(rows.size(), 60u);

    const CliResult printed = Run({"log"});
    EXPECT_EQ(printed.status, kExitDone) << printed.err;
    EXPECT_EQ(printed.out, FormatLogTable(rows));
    // One header line plus one line per row.
    EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'),
              static_cast<long>(rows.size() + 1));

    const std::string csv = File("log.csv");
    const std::string xlsx = File("log.xlsx");
    const CliResult saved = Run({"log", "--csv", csv, "--xlsx", xlsx});
    EXPECT_EQ(saved.status, kExitDone) << saved.err;
    EXPECT_EQ(Text(ReadBytes(csv)), FormatLogCsv(rows));
    const auto sheet = testing::ReadXlsxSheet(xlsx);
    ASSERT_TRUE(sheet.has_value());
    // Row 1 of the sheet holds the header, so log row i sits on sheet row i + 2.
    EXPECT_EQ(sheet->last_row, static_cast<int>(rows.size() + 1));
    EXPECT_EQ(sheet->cells.at("A1"), "ID");
    EXPECT_EQ(sheet->cells.at("D1"), "DETAILED");
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i + 2);
        EXPECT_EQ(sheet->cells.at("A" + n), rows[i].order);
        EXPECT_EQ(sheet->cells.at("B" + n), rows[i].calendar);
        EXPECT_EQ(sheet->cells.at("C" + n), rows[i].event_type);
        EXPECT_EQ(sheet->cells.at("D" + n), rows[i].event_context);
    }
}

TEST_F(CliAgainstSimulator, ABackupIsTheHostsBlocksAndDiffsWithoutDifference) {
    const std::string file = File("site.cfg");
    const CliResult backup = Run({"backup", file});
    EXPECT_EQ(backup.status, kExitDone) << backup.err;
    // The file is the encoding of exactly what the simulator holds.
    EXPECT_EQ(ReadBytes(file), EncodeConfigFile(host->Blocks()));

    // Comparing a fresh backup with the host it came from must find nothing.
    const CliResult diff = Run({"diff", file});
    EXPECT_EQ(diff.status, kExitDone) << diff.err;
    EXPECT_EQ(diff.out, "no difference\n");
}

// The simulator's blocks with a few fields of four blocks changed.
std::vector<uint8_t> ChangedConfiguration(ParamImage image) {
    // Changes one field in each of blocks 2, 5, 1 and 4, matching the diff lines the next test
    // expects.
    image.Set(fields::alarm_delay, 42);
    image.Set(fields::priority_mic, 7);
    image.Set(fields::key_zones, 0x0F, 1, 2, 3);
    auto groups = image.Block(kGroupsBlock);
    // The whole name field is zeroed before the new text goes in, so no byte of the old name
    // remains after it.
    std::memset(groups.data() + fields::group_name.At(1), 0, kNameSize);
    std::memcpy(groups.data() + fields::group_name.At(1), "Atrium", 6);
    return EncodeConfigFile(image);
}

TEST_F(CliAgainstSimulator, DiffNamesEveryFieldThatTheFileChanged) {
    const ParamImage blocks = host->Blocks();
    const std::string file = File("changed.cfg");
    WriteBytes(file, ChangedConfiguration(blocks));

    const CliResult diff = Run({"diff", file});
    EXPECT_EQ(diff.status, kExitDone) << diff.err;
    // The lines come in block order 1, 2, 4, 5, whatever order the fields were changed in, and the
    // host values are read from the blocks rather than assumed.
    EXPECT_EQ(diff.out, "block 1: key_zones[1][2][3]: file 15, host " +
                            std::to_string(blocks.Get(fields::key_zones, 1, 2, 3)) +
                            "\n"
                            "block 2: alarm_delay: file 42, host " +
                            std::to_string(blocks.Get(fields::alarm_delay)) +
                            "\n"
                            "block 4: group_name[1]: file \"Atrium\", host \"" +
                            blocks.GetName(fields::group_name, 1) +
                            "\"\n"
                            "block 5: priority_mic: file 7, host " +
                            std::to_string(blocks.Get(fields::priority_mic)) +
                            "\n"
                            "4 field(s) differ\n");
}

TEST_F(CliAgainstSimulator, ARestoredFileIsWhatTheNextBackupGives) {
    const std::vector<uint8_t> changed = ChangedConfiguration(host->Blocks());
    const std::string file = File("changed.cfg");
    WriteBytes(file, changed);

    const CliResult restore = Run({"restore", file});
    EXPECT_EQ(restore.status, kExitDone) << restore.err;
    // Restore reports by write request: blocks 0 and 1 go in one request, then blocks 2, 4 and 5,
    // and block 3 does not appear.
    EXPECT_EQ(restore.out,
              "blocks 0 and 1 (equipment parameters): written\n"
              "block 2 (fire alarm): written\n"
              "block 4 (grouping): written\n"
              "block 5 (audio priority): written\n");
    // The host now holds exactly the file's content, and a backup taken afterwards gives back the
    // same bytes.
    EXPECT_EQ(EncodeConfigFile(host->Blocks()), changed);

    const std::string again = File("again.cfg");
    const CliResult backup = Run({"backup", again});
    EXPECT_EQ(backup.status, kExitDone) << backup.err;
    EXPECT_EQ(ReadBytes(again), changed);
}

TEST_F(CliAgainstSimulator, SetClockSetsTheHostsClockToThePcsTime) {
    std::tm moment{};
    // tm_year counts from 1900 and tm_mon from 0, so these fields mean 2031-03-04 05:06:07.
    moment.tm_year = 2031 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 4;
    moment.tm_hour = 5;
    moment.tm_min = 6;
    moment.tm_sec = 7;
    // -1 lets mktime decide whether daylight saving applies, so the local time given above is
    // kept.
    moment.tm_isdst = -1;
    // The context's clock returns this value, so the command sends this moment rather than the
    // real time, and the expected text shows it in local time.
    now = std::mktime(&moment);

    const CliResult result = Run({"set-clock"});
    EXPECT_EQ(result.status, kExitDone) << result.err;
    EXPECT_EQ(result.out, "host clock set to 2031-03-04 05:06:07\n");
    // The simulator records the time it was sent, with months counted from 1.
    EXPECT_EQ(host->ClockSetTo(), (sim::ClockTime{2031, 3, 4, 5, 6, 7}));
}

TEST_F(CliAgainstSimulator, ASilentHostEndsEveryCommandWithOne) {
    // The link's waits shortened: each command gives up within moments.
    timings = Timings::Scaled(0.02);
    const std::string file = File("site.cfg");
    WriteBytes(file, EncodeConfigFile(ParamImage{}));
    // The simulator stays silent through every case below, so each command waits out the scaled
    // timings.
    ASSERT_EQ(host->Command("silent on").rfind("error", 0), std::string::npos);
    const std::string backup = File("never.cfg");
    const struct {
        std::vector<std::string> args;
        // The phase named in the message; every command that reads fails while reading the
        // parameter blocks.
        const char* step;
    } cases[] = {
        {{"status"}, "reading the parameter blocks"},
        {{"status", "--timeout", "1"}, "reading the parameter blocks"},
        {{"log"}, "reading the parameter blocks"},
        {{"backup", backup}, "reading the parameter blocks"},
        {{"diff", file}, "reading the parameter blocks"},
        {{"restore", file}, "writing the configuration"},
        {{"set-clock"}, "setting the clock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliResult result = Run(c.args);
        // Each command ends with kExitNoAnswer, and its last line names the host address and the
        // step it was in.
        EXPECT_EQ(result.status, kExitNoAnswer);
        EXPECT_THAT(result.err, EndsWith("qavo-cli: the host at " + HostArgument() +
                                         " did not answer (" + c.step + ")\n"));
    }
    // The failed backup leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(backup));
}

TEST_F(CliAgainstSimulator, ARestoreStopsAtTheFirstWriteTheHostDoesNotTake) {
    // The first block unanswered: the others are not sent.
    timings = Timings::Scaled(0.02);
    const std::string file = File("site.cfg");
    WriteBytes(file, EncodeConfigFile(ParamImage{}));
    ASSERT_EQ(host->Command("silent on").rfind("error", 0), std::string::npos);
    const CliResult result = Run({"restore", file});
    EXPECT_EQ(result.status, kExitNoAnswer);
    // The request that got no answer is reported as failed, and every later one as not sent.
    EXPECT_EQ(result.out,
              "blocks 0 and 1 (equipment parameters): failed\n"
              "block 2 (fire alarm): not sent\n"
              "block 4 (grouping): not sent\n"
              "block 5 (audio priority): not sent\n");
}

TEST_F(CliAgainstSimulator, ASlowHostIsWaitedForAnswerByAnswer) {
    // Each answer comes after 100 ms, well within the second allowed for
    // it; the 53 chunks of a restore take far longer than that in all.
    const std::vector<uint8_t> changed = ChangedConfiguration(host->Blocks());
    const std::string file = File("changed.cfg");
    WriteBytes(file, changed);
    ASSERT_EQ(host->Command("delay 100").rfind("error", 0), std::string::npos);

    const CliResult restore = Run({"restore", file, "--timeout", "1000"});
    EXPECT_EQ(restore.status, kExitDone) << restore.err;
    EXPECT_EQ(restore.out,
              "blocks 0 and 1 (equipment parameters): written\n"
              "block 2 (fire alarm): written\n"
              "block 4 (grouping): written\n"
              "block 5 (audio priority): written\n");
    EXPECT_EQ(restore.err, "");
    // The slow answers still leave the host holding exactly the file's content.
    EXPECT_EQ(EncodeConfigFile(host->Blocks()), changed);
}

// Sockets of the system on which the network fails for good once a given
// number of block-write chunks went out: the host takes those chunks, then
// hears nothing more, as when a cable is pulled in the middle of a write.
class CutAfterChunks final : public SocketFactory {
  public:
    // Every socket this factory makes shares one Shared, so the chunk count spans all sockets a
    // run opens, and the network stops at the first new block-write chunk beyond the limit.
    explicit CutAfterChunks(size_t chunks) : shared_(std::make_shared<Shared>(chunks)) {}
    // Returns nullptr when the system socket cannot be made; otherwise each new socket wraps it
    // and shares the same counter.
    std::unique_ptr<UdpSocket> Create() override {
        std::unique_ptr<UdpSocket> inner = system_.Create();
        if (!inner) return nullptr;
        return std::make_unique<Socket>(std::move(inner), shared_);
    }

  private:
    struct Shared {
        explicit Shared(size_t chunks) : limit(chunks) {}
        // Guards the fields below for every socket that shares them.
        std::mutex mutex;
        size_t limit;
        // Each chunk once (block, number): a chunk sent again is the same chunk.
        std::set<std::pair<uint8_t, uint8_t>> passed;
        bool cut = false;
        // True when `d` may go out.
        bool Passes(std::span<const uint8_t> d) {
            std::lock_guard lock(mutex);
            // Once cut, nothing goes out at all, not even datagrams that are not block writes.
            if (cut) return false;
            // Short datagrams, datagrams other than BLOCK_WRITE, and those with a nonzero byte 3
            // pass without being counted.
            if (d.size() < kChunkHeader || d[0] != BLOCK_WRITE || d[3] != 0) return true;
            const std::pair<uint8_t, uint8_t> chunk{d[4], d[5]};
            if (passed.count(chunk)) return true;
            // With limit 18, block 0's one chunk and the first 17 chunks of block 1 go out, and
            // block 1's next new chunk trips the cut, so the host holds 17 of its 43 chunks.
            if (passed.size() < limit) {
                passed.insert(chunk);
                return true;
            }
            cut = true;
            return false;
        }
    };
    // What the network loses never leaves: the link takes a lost datagram
    // and one refused here alike, as a request that goes unanswered.
    class Socket final : public ForwardingSocket {
      public:
        Socket(std::unique_ptr<UdpSocket> inner, std::shared_ptr<Shared> shared)
            : ForwardingSocket(std::move(inner)), shared_(std::move(shared)) {}

      private:
        // Returning false keeps the datagram from being sent.
        bool BeforeSend(const Endpoint&, std::span<const uint8_t> data) override {
            return shared_->Passes(data);
        }

        std::shared_ptr<Shared> shared_;
    };

    PosixSocketFactory system_;
    std::shared_ptr<Shared> shared_;
};

TEST_F(CliAgainstSimulator, AHostThatStopsAnsweringMidWriteIsToldAsAPartialRestore) {
    const ParamImage before = host->Blocks();
    const std::vector<uint8_t> changed = ChangedConfiguration(before);
    ParamImage wanted;
    // wanted is what the file puts into a default image; the checks below compare the host against
    // it block by block.
    ASSERT_TRUE(ApplyConfigFile(changed, wanted));
    const std::string file = File("changed.cfg");
    WriteBytes(file, changed);
    const std::string equipment_failed =
        "blocks 0 and 1 (equipment parameters): failed\n"
        "block 2 (fire alarm): not sent\n"
        "block 4 (grouping): not sent\n"
        "block 5 (audio priority): not sent\n";
    // With 46 chunks, blocks 0 and 1 take 1 + 43 = 44, and block 2 takes the remaining 2 of its 4.
    const struct {
        size_t chunks;  // that reach the host
        std::string out;
        std::string says;
        uint8_t block;  // that it stopped in
        size_t taken;   // of its chunks
    } cases[] = {
        {18, equipment_failed,
         "the host stopped answering in block 1 after 17 of 43 chunks; the host now holds block "
         "0 of this file, a half-written block 1 and its own blocks 2, 4 and 5: restore again",
         kPagingBlock, 17},
        {46,
         "blocks 0 and 1 (equipment parameters): written\n"
         "block 2 (fire alarm): failed\n"
         "block 4 (grouping): not sent\n"
         "block 5 (audio priority): not sent\n",
         "the host stopped answering in block 2 after 2 of 4 chunks; the host now holds blocks 0 "
         "and 1 of this file, a half-written block 2 and its own blocks 4 and 5: restore again",
         kFireAlarmBlock, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunks);
        // The host back as it was before each case.
        for (uint8_t id : {kEquipmentBlock, kPagingBlock, kFireAlarmBlock}) {
            const auto block = before.Block(id);
            for (size_t at = 0; at < block.size(); at += kChunkSize) {
                ASSERT_TRUE(WriteChunk(host->port(), id, static_cast<uint16_t>(at),
                                       block.subspan(at, std::min(kChunkSize, block.size() - at))));
            }
        }
        ASSERT_EQ(host->Blocks(), before);

        // network lives only for this case, so sockets is reset right after the run; otherwise it
        // would point at a destroyed object.
        CutAfterChunks network(c.chunks);
        sockets = &network;
        const CliResult restore = Run({"restore", file});
        sockets = nullptr;
        // A restore that the host took only in part ends with kExitPartWritten.
        EXPECT_EQ(restore.status, kExitPartWritten);
        EXPECT_EQ(restore.out, c.out);
        EXPECT_EQ(restore.err, "qavo-cli: " + c.says + "\n");

        // The host holds what the message says: the blocks written before
        // in full, the chunks taken of the block it stopped in, and nothing
        // else.
        const ParamImage now = host->Blocks();
        bool before_stop = true;
        // Blocks are checked in the order a restore writes them; the reserved block comes after
        // any stop block here, so it must still equal before.
        for (uint8_t id : {kEquipmentBlock, kPagingBlock, kFireAlarmBlock, kGroupsBlock,
                           kAudioPriorityBlock, kReservedBlock}) {
            SCOPED_TRACE(int{id});
            if (id == c.block) before_stop = false;
            const auto held = now.Block(id);
            // Bytes before split must equal the file and the rest must equal the host's old
            // content; for example, block 1 with 17 chunks taken splits at 17 * kChunkSize.
            const size_t split = before_stop     ? held.size()
                                 : id == c.block ? c.taken * kChunkSize
                                                 : 0;
            EXPECT_TRUE(std::equal(held.begin(), held.begin() + split, wanted.Block(id).begin()));
            EXPECT_TRUE(
                std::equal(held.begin() + split, held.end(), before.Block(id).begin() + split));
        }
    }
}

TEST_F(CliAgainstSimulator, AFileThatIsNotAWholeConfigurationIsRefusedBeforeAnythingIsSent) {
    std::filesystem::create_directories(folder.path() / "a-folder");
    const std::vector<uint8_t> whole = EncodeConfigFile(host->Blocks());
    std::vector<uint8_t> doubled = whole;
    doubled.insert(doubled.end(), whole.begin(), whole.end());
    std::vector<uint8_t> noise(100);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 151 + 17);
    WriteBytes(File("short.cfg"), {whole.begin(), whole.end() - 1});
    WriteBytes(File("long.cfg"), doubled);
    WriteBytes(File("noise.cfg"), noise);
    WriteBytes(File("empty.cfg"), {});
    // Every wrong size gets the same message, with the size found and the 51320 bytes expected.
    const auto not_a_configuration = [](const std::string& file, size_t size) {
        return file + " is not a configuration file: it holds " + std::to_string(size) +
               " bytes, a configuration holds 51320.\n";
    };
    // A doubled file is refused too, rather than read as a configuration followed by extra bytes.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"restore", File("missing.cfg")}, File("missing.cfg") + ": cannot open"},
        {{"diff", File("a-folder")}, File("a-folder") + ": cannot read: not a regular file"},
        {{"restore", File("short.cfg")}, not_a_configuration(File("short.cfg"), 51319)},
        {{"diff", File("short.cfg")}, not_a_configuration(File("short.cfg"), 51319)},
        {{"restore", File("long.cfg")}, not_a_configuration(File("long.cfg"), 102640)},
        {{"diff", File("long.cfg")}, not_a_configuration(File("long.cfg"), 102640)},
        {{"restore", File("noise.cfg")}, not_a_configuration(File("noise.cfg"), 100)},
        {{"diff", File("noise.cfg")}, not_a_configuration(File("noise.cfg"), 100)},
        {{"restore", File("empty.cfg")}, not_a_configuration(File("empty.cfg"), 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.status, kExitBadInput);
        EXPECT_EQ(result.out, "");
        EXPECT_THAT(result.err, ::testing::StartsWith("qavo-cli: " + c.says));
        // Each refusal is a single line on standard error.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    }
    // No request with any operation code reached the simulator.
    for (unsigned op = 0; op < 256; ++op) {
        EXPECT_EQ(host->RequestsReceived(static_cast<uint8_t>(op)), 0u) << "op " << op;
    }
    // The configuration the simulator holds is still the one encoded at the start.
    EXPECT_EQ(EncodeConfigFile(host->Blocks()), whole);
}

TEST_F(CliAgainstSimulator, ARestoreWithCountsOutOfRangeIsRefusedBeforeAnythingIsSent) {
    const ParamImage held = host->Blocks();
    const struct {
        uint32_t hosts, consoles, groups;
        std::string says;
    } cases[] = {
        {0, 2, 6, "host_count 0 (1 to 20)"},
        {21, 2, 6, "host_count 21 (1 to 20)"},
        {3, 33, 6, "paging_count 33 (0 to 32)"},
        {3, 2, 121, "group_count 121 (0 to 120)"},
        {25, 40, 200,
         "host_count 25 (1 to 20), paging_count 40 (0 to 32), group_count 200 (0 to 120)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ParamImage image = held;
        image.Set(fields::host_count, c.hosts);
        image.Set(fields::paging_count, c.consoles);
        image.Set(fields::group_count, c.groups);
        const std::string file = File("counts.cfg");
        // The same file is rewritten for every case.
        WriteBytes(file, EncodeConfigFile(image));
        const CliResult result = Run({"restore", file});
        EXPECT_EQ(result.status, kExitBadInput);
        EXPECT_EQ(result.out, "");
        // Every count out of range is named with its range, and the message says nothing was sent.
        EXPECT_EQ(result.err,
                  "qavo-cli: " + file + ": out of range: " + c.says + "; nothing was sent\n");
    }
    for (unsigned op = 0; op < 256; ++op) {
        EXPECT_EQ(host->RequestsReceived(static_cast<uint8_t>(op)), 0u) << "op " << op;
    }
    EXPECT_EQ(host->Blocks(), held);
}

TEST_F(CliAgainstSimulator, ABackupKeepsTheCountsAsTheHostHoldsThem) {
    // The host holds counts that the console resets after a login.
    ParamImage odd = host->Blocks();
    odd.Set(fields::host_count, 25);
    odd.Set(fields::group_count, 200);
    odd.Set(fields::paging_count, 40);
    // The whole equipment block goes as one chunk at offset 0, while only the first chunk of the
    // paging block is written; the check below confirms that this brings the simulator to odd.
    ASSERT_TRUE(WriteChunk(host->port(), kEquipmentBlock, 0, odd.Block(kEquipmentBlock)));
    ASSERT_TRUE(
        WriteChunk(host->port(), kPagingBlock, 0, odd.Block(kPagingBlock).first(kChunkSize)));
    ASSERT_EQ(host->Blocks(), odd);

    const std::string file = File("site.cfg");
    const CliResult backup = Run({"backup", file});
    // The backup still ends with kExitDone and saves the counts unchanged, warning on standard
    // error that restore will refuse them.
    EXPECT_EQ(backup.status, kExitDone) << backup.err;
    EXPECT_EQ(ReadBytes(file), EncodeConfigFile(odd));
    EXPECT_EQ(backup.err,
              "qavo-cli: the host holds counts out of range: host_count 25 (1 to 20), "
              "paging_count 40 (0 to 32), group_count 200 (0 to 120); they are saved as the "
              "host holds them, and restore refuses them\n");

    // Compared with what the host holds, not with what a login would make of it.
    const CliResult diff = Run({"diff", file});
    EXPECT_EQ(diff.status, kExitDone) << diff.err;
    EXPECT_EQ(diff.out, "no difference\n");
}

TEST_F(CliAgainstSimulator, AFileThatCannotBeWrittenEndsWithTwoAndLeavesNothing) {
    const std::string nowhere = File("no-such-folder/x");
    // Only a regular file is ever replaced, also where a link leads.
    const std::string pipe = File("pipe");
    // A FIFO, and a link to it, stand where the program would write; both must survive the runs
    // unchanged.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, File("to-pipe"));
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"backup", nowhere + ".cfg"}, "no-such-folder"},
        {{"log", "--csv", nowhere + ".csv"}, "no-such-folder"},
        {{"log", "--xlsx", nowhere + ".xlsx"}, "no-such-folder"},
        {{"backup", pipe}, pipe + ": not replaced: it is a pipe (FIFO), not a regular file"},
        {{"log", "--csv", pipe}, pipe + ": not replaced: it is a pipe (FIFO)"},
        {{"log", "--xlsx", File("to-pipe")},
         File("to-pipe") + ": not replaced: it leads to " + pipe + ", a pipe (FIFO)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliResult result = Run(c.args);
        EXPECT_EQ(result.status, kExitBadInput);
        // Each case ends with kExitBadInput. The missing folder is named, and for the pipe the
        // message says what the target is, following the link.
        EXPECT_THAT(result.err, HasSubstr(c.says));
    }
    // No run created the missing folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no-such-folder"));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_TRUE(std::filesystem::is_symlink(File("to-pipe")));
}

TEST_F(CliAgainstSimulator, WithoutHostTheConsolesDatabaseIsFoundAndNeverMade) {
    const std::filesystem::path data_folder = folder.path() / "data";
    // With XDG_DATA_HOME set, the data-folder database lies under data_folder/qavo-console.
    environment["XDG_DATA_HOME"] = data_folder.string();
    const std::filesystem::path in_working = working / "qavo900.db";
    const std::filesystem::path in_data = data_folder / "qavo-console" / "qavo900.db";
    // 127.0.0.1 port 9: nobody listens there; a run that went there would fail.
    const uint16_t nobody = 9;
    // In "working folder first", the working folder's database points at the simulator and the
    // data folder's points at port 9, so success shows that the working folder wins.
    const struct {
        const char* name;
        std::optional<uint16_t> working_port;
        std::optional<uint16_t> data_port;
        int status;
    } cases[] = {
        {"working folder", host->port(), std::nullopt, kExitDone},
        {"data folder", std::nullopt, host->port(), kExitDone},
        {"working folder first", host->port(), nobody, kExitDone},
        {"none", std::nullopt, std::nullopt, kExitBadInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both places are cleared before each case; removing data_folder also removes the database
        // under it.
        std::filesystem::remove_all(data_folder);
        std::filesystem::remove(in_working);
        if (c.working_port) MakeConsoleDatabase(in_working, *c.working_port);
        if (c.data_port) MakeConsoleDatabase(in_data, *c.data_port);
        // Counting SET_CLOCK requests shows whether the run reached the simulator.
        const uint64_t before = host->RequestsReceived(SET_CLOCK);
        // Without --host, set-clock must find the host through a console database.
        const CliResult result = RunWithoutHost({"set-clock"});
        EXPECT_EQ(result.status, c.status) << result.err;
        // The clock was set at the simulator, or nothing was sent.
        EXPECT_EQ(host->RequestsReceived(SET_CLOCK) > before, c.status == kExitDone);
        if (c.status == kExitBadInput) {
            EXPECT_THAT(result.err, HasSubstr("no --host given and no console database"));
            // A failed search creates neither the data folder nor a database in the working
            // folder.
            EXPECT_FALSE(std::filesystem::exists(data_folder));
            EXPECT_FALSE(std::filesystem::exists(in_working));
        }
    }
}

}  // namespace
}  // namespace qavo::cli
