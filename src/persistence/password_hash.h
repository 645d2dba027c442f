#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qavo {

// Salted Argon2id password hashes (libsodium), in the self-describing text
// form "$argon2id$v=19$m=...,t=...,p=1$<salt>$<hash>": the salt and the
// costs travel with the hash, so that a hash made with other costs still
// verifies. Every function is safe to call from any thread.

// The costs of a new hash: 3 passes over 64 MiB (libsodium's "interactive"
// memory with one more pass). Measured with bench/bench_password_check on
// the 2-core build machine, with a test run keeping both cores busy: one
// check took a median of 73 to 82 ms and at most 95 to 134 ms over 20
// checks (three runs), so even a PC several times slower stays under the
// half second an operator may wait at the login. A guesser holding the
// database file pays the same for every guess, and 64 MiB a guess keeps
// graphics cards slow at it.
inline constexpr unsigned long long kPasswordOpsLimit = 3;
inline constexpr std::size_t kPasswordMemLimit = 64u * 1024u * 1024u;

// What every hash this console makes starts with.
inline constexpr std::string_view kArgon2idPrefix = "$argon2id$";

// A new hash of `password` with a fresh random salt; nothing when libsodium
// cannot be started or runs out of memory.
std::optional<std::string> HashPassword(std::string_view password);

// True when `password` is the one `stored_hash` was made from. False for a
// wrong password and for anything that is not an Argon2id hash.
bool VerifyPassword(std::string_view stored_hash, std::string_view password);

// True when `stored_hash` is not an Argon2id hash made with this console's
// costs: after the next successful check it is to be replaced by a new hash.
// Only the kind and the costs are read: a damaged hash with them intact
// gives false (it never verifies, so it is never replaced either).
bool HashNeedsRehash(std::string_view stored_hash);

// True when `stored` starts as an Argon2id hash does ("$argon2id$").
bool LooksLikeHash(std::string_view stored);

}  // namespace qavo
