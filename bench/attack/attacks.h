#pragma once

// The reliability attacks on the console. Each runs bounded in time, prints
// its figures as it goes and its verdict line last, and returns whether the
// console held.
#include <cstdint>
#include <string>

namespace qavo::attack {

struct AttackConfig {
    std::string sim_program;   // qavo-host-sim, for the attacks that kill it
    std::string self_program;  // this program, for the attacks that crash a child
    // The status flood's length and rate; 0: its defaults (10 s, or
    // QAVO_ATTACK_FLOOD_SECONDS; 100,000 datagrams a second).
    int flood_seconds = 0;
    uint64_t flood_rate = 0;
};

// Full status datagrams (100,000 a second for 10 s unless told otherwise) to
// the host port and the group port: memory, GUI responsiveness, and the
// last state shown. A flood of more than a minute is also judged by the
// memory's growth after its first minute.
bool RunStatusFlood(const AttackConfig& config);
// The simulator (a process) killed during the read after login, an
// editor's block write and a firmware transfer; a new one on the same port
// must then serve the next login.
bool RunSimulatorKilled(const AttackConfig& config);
// A minute of lost and late answers: every operator command reaches the
// host, and the link state changes only as the heartbeat rule allows.
bool RunLossyLink(const AttackConfig& config);
// A child rewriting the log table killed at random moments: the database
// stays whole, the table holds one generation or the other.
bool RunDatabaseRewriteCrash(const AttackConfig& config);
// Configuration imports of hostile files through the console's Import.
bool RunHostileImport(const AttackConfig& config);
// Status, heartbeat replies, acknowledgements and block and log chunks
// forged from another address on the LAN: nothing forged reaches the
// operator.
bool RunSpoof(const AttackConfig& config);

// The child of the database attack: rewrites the log table of `path` in a
// loop, writing one byte to standard output after each completed rewrite.
int DatabaseRewriteChild(const char* path);

}  // namespace qavo::attack
