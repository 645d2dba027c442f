// qavo-cli: the QAVO host from the command line, for building-management
// systems and scripts. Everything it does is in RunCli.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli_args.h"
#include "cli_run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return qavo::cli::RunCli(args, std::cout, std::cerr, qavo::cli::ProcessContext());
    } catch (const std::exception& e) {
        std::cerr << "qavo-cli: " << e.what() << '\n';
        return qavo::cli::kExitNoAnswer;
    }
}
