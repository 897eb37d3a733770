// CommandLineHelp: what the command line says of itself: `pelmorph`
// alone, its short usage, and for a command line that does not fit, the
// nearest names it knows (ClosestNames) and the list of them.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace CommandLineHelp {

/// The command word of `argv`: the first word after the tool's own
/// options; null when there is none, or when an option the tool has not
/// comes first (the parser then says so).
const char* CommandWord(int argc, char** argv);
/// The command of `app` named `name`, or null.
const CLI::App* CommandNamed(const CLI::App& app, const std::string& name);
/// Why `word` is no command of `app`: the nearest commands and all of
/// them, and, for a file, the command that inspects it.
std::string UnknownCommand(const CLI::App& app, const std::string& word);
/// Why the words `extras` did not fit `command` (or the tool, for null):
/// for an option it has not, the nearest of its options and all of them.
std::string UnexpectedArguments(const CLI::App& app, const CLI::App* command,
                                const std::vector<std::string>& extras);
/// What `pelmorph` alone prints: each command with what it needs and
/// what it does, a line each.
std::string ShortUsage(const CLI::App& app);

}  // namespace CommandLineHelp
