// Password hashes: Argon2id with a fresh salt, verified only by the right
// password; hashes of other costs or kinds are recognised for replacement.
#include "persistence/password_hash.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qavo {
namespace {

// Made by libsodium with 2 passes over 32 MiB: what a console with lower
// costs would have stored for "old-password".
constexpr std::string_view kCheaperHash =
    "$argon2id$v=19$m=32768,t=2,p=1$v8ReiggxtfxIhjDYFNpP1g$"
    "k6z5e/YJurp5M20CkXGCNgO/AESFymTSXU8KFvIE2Bc";
// The same password as Argon2i (not Argon2id), 3 passes over 32 MiB.
constexpr std::string_view kArgon2iHash =
    "$argon2i$v=19$m=32768,t=3,p=1$tzIQAIpSFAwf55AESIscXw$"
    "dDvNMV3VeQXdE8fHtdJlne92ydk7C1sglZengzwiCeY";

// `text` with the base64 character at `at` replaced by another.
std::string Changed(std::string text, std::size_t at) {
    text[at] = text[at] == 'A' ? 'B' : 'A';
    return text;
}

TEST(PasswordHash, OnlyThePasswordItWasMadeFromVerifies) {
    struct Case {
        const char* name;
        std::string password;
        std::vector<std::string> wrong;
    };
    const std::vector<Case> cases = {
        {"factory password",
         "qvl704219",
         {"qvl70421", "qvl7042190", "QVL704219", "", " qvl704219"}},
        {"one character", "x", {"", "X", "xx"}},
        {"non-ASCII", "Passw\xc3\xb6rt \xe2\x82\xac", {"Passwort \xe2\x82\xac", "Passw\xc3\xb6rt"}},
        {"a NUL inside", std::string("ab\0cd", 5), {"ab", std::string("ab\0ce", 5)}},
        {"long", std::string(300, 'p'), {std::string(299, 'p'), std::string(301, 'p')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> hash = HashPassword(c.password);
        ASSERT_TRUE(hash.has_value());
        EXPECT_TRUE(hash->starts_with("$argon2id$v=19$m=65536,t=3,p=1$")) << *hash;
        EXPECT_TRUE(LooksLikeHash(*hash));
        EXPECT_TRUE(VerifyPassword(*hash, c.password));
        EXPECT_FALSE(HashNeedsRehash(*hash));
        for (const std::string& wrong : c.wrong) {
            SCOPED_TRACE("wrong: " + wrong);
            EXPECT_FALSE(VerifyPassword(*hash, wrong));
        }
    }
}

TEST(PasswordHash, EachHashHasItsOwnSalt) {
    const std::optional<std::string> first = HashPassword("same");
    const std::optional<std::string> second = HashPassword("same");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(VerifyPassword(*first, "same"));
    EXPECT_TRUE(VerifyPassword(*second, "same"));
}

TEST(PasswordHash, OtherCostsStillVerifyButAskForANewHash) {
    EXPECT_TRUE(LooksLikeHash(kCheaperHash));
    EXPECT_TRUE(VerifyPassword(kCheaperHash, "old-password"));
    EXPECT_FALSE(VerifyPassword(kCheaperHash, "old-passwore"));
    EXPECT_TRUE(HashNeedsRehash(kCheaperHash));

    const std::optional<std::string> renewed = HashPassword("old-password");
    ASSERT_TRUE(renewed.has_value());
    EXPECT_FALSE(HashNeedsRehash(*renewed));
}

TEST(PasswordHash, WhatIsNoArgon2idHashNeverVerifies) {
    const std::string valid = HashPassword("secret").value_or("");
    ASSERT_FALSE(valid.empty());
    // A damaged hash with its kind and costs intact asks for no new hash:
    // it never verifies, so it is never replaced either. A hash cut short
    // may or may not still decode (that depends on its last bits): only its
    // check is asked.
    struct Case {
        const char* name;
        std::string stored;
        std::optional<bool> needs_rehash;
    };
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"the clear password", "secret", true},
        {"Argon2i", std::string(kArgon2iHash), true},
        {"only the prefix", "$argon2id$", true},
        {"garbage after the prefix", "$argon2id$secret", true},
        {"too long", valid + std::string(200, 'A'), true},
        {"a NUL after a valid hash", valid + std::string(1, '\0'), true},
        {"cut short", valid.substr(0, valid.size() - 4), std::nullopt},
        {"one character of the hash changed", Changed(valid, valid.size() - 10), false},
        {"one character of the salt changed", Changed(valid, valid.rfind('$') - 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VerifyPassword(c.stored, "secret"));
        if (c.needs_rehash) {
            EXPECT_EQ(HashNeedsRehash(c.stored), *c.needs_rehash);
        }
    }
    EXPECT_FALSE(LooksLikeHash(kArgon2iHash));
    EXPECT_FALSE(LooksLikeHash("secret"));
    EXPECT_FALSE(LooksLikeHash("$ARGON2ID$v=19"));
}

TEST(PasswordHash, ThreadsHashAndVerifyAtOnce) {
    // Run alone (as ctest runs every test, in its own process), both threads
    // are the first to use libsodium: it is started once for both.
    constexpr int kThreads = 2;
    std::vector<std::string> hashes(kThreads);
    std::vector<int> verified(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const std::string password = "thread-" + std::to_string(i);
            hashes[i] = HashPassword(password).value_or("");
            verified[i] = VerifyPassword(hashes[i], password) ? 1 : 0;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(verified[i], 1);
        EXPECT_FALSE(VerifyPassword(hashes[i], "thread-" + std::to_string(1 - i)));
    }
}

}  // namespace
}  // namespace qavo
