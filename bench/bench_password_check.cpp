// The password check at the login: one Argon2id verification with the
// console's costs (kPasswordOpsLimit, kPasswordMemLimit), 20 times, plus
// the hashing a password change or a first login does. Prints the median
// and the longest; never fails on time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_stats.h"
#include "persistence/password_hash.h"

int main() {
    using qavo::bench::Median;
    using qavo::bench::Millis;
    using Clock = std::chrono::steady_clock;
    constexpr int kChecks = 20;

    // A made-up password of a usual length; not one any console uses.
    constexpr std::string_view kPassword = "bench-only-Passw0rd";
    std::vector<double> hash_ms;
    std::optional<std::string> hash;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        hash = qavo::HashPassword(kPassword);
        hash_ms.push_back(Millis(Clock::now() - start));
        if (!hash) {
            std::fprintf(stderr, "password_check: hashing failed\n");
            return 1;
        }
    }

    std::vector<double> check_ms;
    int wrong = 0;
    for (int i = 0; i < kChecks; ++i) {
        const auto start = Clock::now();
        const bool right = qavo::VerifyPassword(*hash, kPassword);
        check_ms.push_back(Millis(Clock::now() - start));
        if (!right) ++wrong;
    }

    std::printf("password_check: Argon2id, %llu passes over %zu MiB\n", qavo::kPasswordOpsLimit,
                qavo::kPasswordMemLimit / (1024 * 1024));
    std::printf("password_check: check median %.1f ms, max %.1f ms over %d checks\n",
                Median(check_ms), *std::max_element(check_ms.begin(), check_ms.end()), kChecks);
    std::printf("password_check: hash median %.1f ms over %zu hashes\n", Median(hash_ms),
                hash_ms.size());
    std::printf("password_check: target < 500 ms a check on a 2-core machine: %s\n",
                *std::max_element(check_ms.begin(), check_ms.end()) < 500.0 ? "met" : "NOT met");
    if (wrong != 0) {
        std::fprintf(stderr, "password_check: %d checks refused the right password\n", wrong);
        return 1;
    }
    return 0;
}
