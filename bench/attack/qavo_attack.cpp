// qavo_attack: the standing reliability attacks on the console (not part of
// the tests). Run by scripts/attack inside scripts/netns-run; each attack
// prints "attack NAME: held|FAILED  <figures>", and the program ends with a
// non-zero status when any failed.
//
//   qavo_attack --sim PATH [--minutes N] [--rate N] [NAME...]
//                                      the attacks named (default: all);
//                                      "flood" names status_flood; --minutes
//                                      and --rate set the flood's length and
//                                      datagrams a second
//   qavo_attack --db-child PATH        the child of the database attack
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmapCache>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "attack_support.h"
#include "attacks.h"

namespace {

using namespace qavo::attack;

struct Attack {
    const char* name;
    bool (*run)(const AttackConfig&);
};

constexpr Attack kAttacks[] = {
    {"status_flood", RunStatusFlood},     {"simulator_killed", RunSimulatorKilled},
    {"lossy_link", RunLossyLink},         {"db_rewrite_crash", RunDatabaseRewriteCrash},
    {"hostile_import", RunHostileImport}, {"spoof", RunSpoof},
};

// The offscreen platform's notes on what it cannot do, and the runtime
// directory a namespace lacks, say nothing about the console: dropped.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith("This plugin does not support") || text.contains("XDG_RUNTIME_DIR")) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// A whole number from 1 to `most`; 0 for anything else.
long long Count(const char* text, long long most) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= 1 && value <= most ? value : 0;
}

std::string SelfPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--db-child") == 0) {
        return DatabaseRewriteChild(argv[2]);
    }
    if (!InPrivateNetworkNamespace()) {
        std::fprintf(stderr,
                     "qavo_attack: a route leads off this machine; run it inside "
                     "scripts/netns-run (scripts/attack does)\n");
        return 2;
    }
    AttackConfig config;
    config.self_program = SelfPath();
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sim") == 0 && i + 1 < argc) {
            config.sim_program = argv[++i];
        } else if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
            config.flood_seconds = static_cast<int>(60 * Count(argv[++i], 24 * 60));
            if (config.flood_seconds == 0) {
                std::fprintf(stderr, "qavo_attack: --minutes takes 1 to 1440\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc) {
            config.flood_rate = static_cast<uint64_t>(Count(argv[++i], 1'000'000));
            if (config.flood_rate == 0) {
                std::fprintf(stderr, "qavo_attack: --rate takes 1 to 1000000 a second\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "flood") == 0) {
            names.emplace_back("status_flood");
        } else {
            names.emplace_back(argv[i]);
        }
    }
    for (const std::string& name : names) {
        bool known = false;
        for (const Attack& attack : kAttacks)
            known = known || name == attack.name;
        if (!known) {
            std::fprintf(stderr, "qavo_attack: no attack named %s\n", name.c_str());
            return 2;
        }
    }
    // A simulator process killed by an attack must not end this one.
    ::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(FilterQtMessages);
    QApplication app(argc, argv);
    // QAVO_ATTACK_PIXMAP_CACHE_KIB sets Qt's pixmap cache limit, to tell
    // its filling from the console's own growth.
    if (const char* limit = std::getenv("QAVO_ATTACK_PIXMAP_CACHE_KIB")) {
        QPixmapCache::setCacheLimit(std::atoi(limit));
    }

    int failed = 0;
    int run = 0;
    for (const Attack& attack : kAttacks) {
        bool wanted = names.empty();
        for (const std::string& name : names)
            wanted = wanted || name == attack.name;
        if (!wanted) continue;
        if (std::strcmp(attack.name, "simulator_killed") == 0 && config.sim_program.empty()) {
            Verdict(attack.name, false, "no simulator program given (--sim PATH)");
            ++failed;
            ++run;
            continue;
        }
        ++run;
        if (!attack.run(config)) ++failed;
    }
    std::printf("attacks: %d run, %d held, %d failed\n", run, run - failed, failed);
    return failed == 0 ? 0 : 1;
}
