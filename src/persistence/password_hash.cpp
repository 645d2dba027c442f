#include "persistence/password_hash.h"

#include <sodium.h>

namespace qavo {
namespace {

// libsodium is started once, by whichever thread first needs it (a
// function-local static is initialised exactly once, whatever the threads).
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// `stored` as the NUL-terminated text libsodium reads; false when it cannot
// be a hash (too long, or a NUL inside).
bool ToHashText(std::string_view stored, char (&text)[crypto_pwhash_STRBYTES]) {
    if (stored.size() >= sizeof text || stored.find('\0') != std::string_view::npos) return false;
    stored.copy(text, stored.size());
    text[stored.size()] = '\0';
    return true;
}

// The password's bytes; never a null pointer, which libsodium refuses even
// for an empty password.
const char* Bytes(std::string_view password) {
    return password.data() != nullptr ? password.data() : "";
}

}  // namespace

std::optional<std::string> HashPassword(std::string_view password) {
    if (!SodiumReady()) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, Bytes(password), password.size(), kPasswordOpsLimit,
                              kPasswordMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out);
}

bool VerifyPassword(std::string_view stored_hash, std::string_view password) {
    if (!SodiumReady() || !LooksLikeHash(stored_hash)) return false;
    char text[crypto_pwhash_STRBYTES];
    if (!ToHashText(stored_hash, text)) return false;
    return crypto_pwhash_str_verify(text, Bytes(password), password.size()) == 0;
}

bool HashNeedsRehash(std::string_view stored_hash) {
    if (!SodiumReady() || !LooksLikeHash(stored_hash)) return true;
    char text[crypto_pwhash_STRBYTES];
    if (!ToHashText(stored_hash, text)) return true;
    return crypto_pwhash_str_needs_rehash(text, kPasswordOpsLimit, kPasswordMemLimit) != 0;
}

bool LooksLikeHash(std::string_view stored) {
    return stored.starts_with(kArgon2idPrefix);
}

}  // namespace qavo
