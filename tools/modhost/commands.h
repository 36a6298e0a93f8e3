// The modhost commands, each behind its own subcommand.
#ifndef TOOLS_MODHOST_COMMANDS_H
#define TOOLS_MODHOST_COMMANDS_H

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace modhost {

// `modhost describe LIB...`: identity, about text and pin table.
void AddDescribeCommand(CLI::App& app, int& exit_code);
// `modhost render PATCH -o OUT.wav`: runs a patch file into a WAV file.
void AddRenderCommand(CLI::App& app, int& exit_code);
// `modhost response LIB --type NAME ... -o OUT.csv`: a filter section's response.
void AddResponseCommand(CLI::App& app, int& exit_code);
// `modhost validate LIB... [--seed N --sequences N --strict]`: the validator.
void AddValidateCommand(CLI::App& app, int& exit_code);

}  // namespace modhost

#endif
