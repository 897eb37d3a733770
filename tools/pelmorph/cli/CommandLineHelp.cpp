// What the command line says of itself: its short usage, and the words of
// a command line that does not fit.
#include "CommandLineHelp.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "ClosestNames.h"

namespace CommandLineHelp {

// Scans the raw arguments for a command word, and builds the messages and the short usage from the
// options and commands registered in the CLI11 app. The scan needs no parse, so a wrong command
// word can be reported before its arguments are read; the message for leftover words is made from
// what a parse could not place. Names are read from the app itself, so a command or option added
// there shows up here without a second list to keep.
const char* CommandWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return i + 1 < argc ? argv[i + 1] : nullptr;
    // The separate value must be skipped, or `--module x.so inspect` would give x.so as the
    // command word.
    if (word == "--module") {
      ++i;  // its value
      continue;
    }
    // A lone '-' counts as a word here, not as an option.
    if (word.empty() || word[0] != '-' || word == "-") return argv[i];
    const bool own = word.compare(0, 9, "--module=") == 0 || word == "-h" || word == "--help" ||
                     word == "--version" || word == "-v" || word == "--verbose";
    if (!own) return nullptr;
  }
  return nullptr;
}

const CLI::App* CommandNamed(const CLI::App& app, const std::string& name) {
  for (const CLI::App* command : app.get_subcommands({}))
    if (command->get_name() == name) return command;
  return nullptr;
}

std::string UnknownCommand(const CLI::App& app, const std::string& word) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  std::string message =
      "unknown command \"" + word + "\"" + ClosestNames::Hint(word, names, "commands");
  // The word may be a file given without a command, so this hint is added when it names something
  // readable.
  if (access(word.c_str(), R_OK) == 0) message += "; to inspect the file: pelmorph inspect " + word;
  return message;
}

std::string UnexpectedArguments(const CLI::App& app, const CLI::App* command,
                                const std::vector<std::string>& extras) {
  const std::string name = command ? command->get_name() : "pelmorph";
  std::vector<std::string> flags, listed;
  // The command's options come first, then the tool's; a long name that both have, such as --help,
  // is listed once.
  for (const CLI::App* holder : {command, &app}) {
    if (!holder) continue;
    for (const CLI::Option* option : holder->get_options()) {
      for (const std::string& flag : option->get_lnames())
        if (std::find(listed.begin(), listed.end(), "--" + flag) == listed.end())
          listed.push_back("--" + flag);
      for (const std::string& flag : option->get_snames()) flags.push_back("-" + flag);
    }
  }
  // `flags` ends up with the long names ahead of the short ones, while `listed` keeps the long
  // names alone.
  flags.insert(flags.begin(), listed.begin(), listed.end());
  for (const std::string& extra : extras) {
    if (extra.size() > 1 && extra[0] == '-') {
      // Of `--colour=red` just `--colour` is compared; without a '=' find gives npos and substr
      // keeps the whole word.
      const std::string option = extra.substr(0, extra.find('='));
      return name + " has no option \"" + option + "\"" +
             ClosestNames::Hint(option, flags, listed, "options");
    }
  }
  std::string words;
  for (const std::string& extra : extras) words += (words.empty() ? "\"" : ", \"") + extra + "\"";
  return name + " takes no more arguments: " + words + " " + (extras.size() == 1 ? "is" : "are") +
         " left over";
}

std::string ShortUsage(const CLI::App& app) {
  std::string text =
      "pelmorph: inspects, draws, checks and edits diagram symbol documents through the "
      "VORPelmorph module.\n\n";
  for (const CLI::App* command : app.get_subcommands({})) {
    std::string usage = "  pelmorph " + command->get_name();
    for (const CLI::Option* option : command->get_options()) {
      if (option->get_positional()) {
        const std::string name = option->get_name();
        usage += option->get_required() ? " " + name : " [" + name + "]";
      } else if (option->get_required()) {
        std::string flag = option->get_snames().empty() ? "--" + option->get_lnames().front()
                                                        : "-" + option->get_snames().front();
        // The value is named by the option's long name in capitals, so a required `-o,--output`
        // reads `-o OUT`. A required option therefore needs a long name.
        std::string value = option->get_lnames().front();
        for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (value == "OUTPUT") value = "OUT";
        usage += " " + flag + " " + value;
      }
    }
    // The first clause of the command's description.
    std::string summary = command->get_description();
    // An absent separator gives npos, the largest value, so min picks the earliest one present;
    // with none, the whole description stays.
    summary =
        summary.substr(0, std::min({summary.find(": "), summary.find(" ("), summary.find(", ")}));
    // Padding to 36 columns lines the summaries up; a longer usage is not cut.
    if (usage.size() < 36) usage.resize(36, ' ');
    text += usage + "  " + summary + "\n";
  }
  return text +
         "\nThe sample symbol built into the tool: 'pelmorph inspect' inspects it, 'pelmorph "
         "sample' writes it.\nEvery option: 'pelmorph --help', 'pelmorph COMMAND --help'.\n";
}

}  // namespace CommandLineHelp
