// The QAVO console.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "persistence/data_folder.h"
#include "shell/qavo_app.h"

namespace {

constexpr const char* kUsage =
    "Usage: qavo-console [--help | --version]\n"
    "The PC console of the QAVO emergency voice-alarm system.\n"
    "\n"
    "Started in a folder that holds a qavo900.db, the console uses that\n"
    "database; otherwise the one in $XDG_DATA_HOME/qavo-console (by default\n"
    "~/.local/share/qavo-console), made when missing. Qt's own options\n"
    "(-platform, -style, ...) are taken as well.\n"
    "\n"
    "  -h, --help     this text\n"
    "  -V, --version  the console's version\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts: they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::printf("qavo-console %s\n", QAVO_VERSION);
            return 0;
        }
    }
    // QApplication takes the Qt options it knows out of argc and argv.
    QApplication app(argc, argv);
    std::error_code error;
    // The error_code form reports a failure instead of throwing; the current folder then falls
    // back to ".".
    const std::filesystem::path working = std::filesystem::current_path(error);
    const qavo::DatabaseLocation location = qavo::ChooseDatabaseLocation(
        error ? std::filesystem::path(".") : working, qavo::ProcessEnvironment());
    // A non-empty error still comes with a usable path, and the console goes on with it after
    // saying so.
    if (!location.error.empty()) {
        std::fprintf(stderr, "qavo-console: the data folder cannot be used (%s); using %s\n",
                     location.error.c_str(), location.path.c_str());
    }
    qavo::CQavoApp console;
    if (!location.tightened.empty()) {
        std::fprintf(stderr, "qavo-console: %s\n", location.tightened.c_str());
    }
    // A failed start ends the process with the console's own exit code, without entering the event
    // loop.
    if (!console.Start(location.path.string(), location.tightened)) return console.exitCode();
    return app.exec();
}
