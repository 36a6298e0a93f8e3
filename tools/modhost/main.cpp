// modhost: the development host on the command line.
#include <CLI/CLI.hpp>

#include "commands.h"

int main(int argc, char** argv) {
    CLI::App app{"modhost: load module libraries as the modular host does, describe, render and validate them"};
    app.require_subcommand(1);
    int exit_code = 0;
    modhost::AddDescribeCommand(app, exit_code);
    modhost::AddRenderCommand(app, exit_code);
    modhost::AddResponseCommand(app, exit_code);
    modhost::AddValidateCommand(app, exit_code);
    CLI11_PARSE(app, argc, argv);
    return exit_code;
}
