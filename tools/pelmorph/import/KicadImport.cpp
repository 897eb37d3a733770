// Importing KiCad symbol libraries: reading them, then making the symbols.
#include "KicadImport.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ClosestNames.h"
#include "DocumentError.h"
#include "ImportStep.h"
#include "JsonReader.h"
#include "KicadLibraryReader.h"
#include "KicadSymbolBuilder.h"
#include "ShapeMaker.h"
#include "VORFeatureContainer.h"

namespace {

constexpr std::string_view kLibraryHead = "(kicad_symbol_lib";

// Skips a UTF-8 byte order mark and leading white space, then looks for the opening of a library.
// It works on its own copy of the view, so the caller's head is unchanged.
bool StartsLibrary(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' ||
                           head.front() == '\n'))
    head.remove_prefix(1);
  if (head.substr(0, kLibraryHead.size()) != kLibraryHead) return false;
  // A head that ends right after the keyword is accepted, as there is no next character to judge
  // by. Otherwise a delimiter must follow, so that a longer word such as "(kicad_symbol_library"
  // does not match.
  if (head.size() == kLibraryHead.size()) return true;
  const char next = head[kLibraryHead.size()];
  return next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '(' || next == ')';
}

// The file name travels with the library because a folder import holds several, and each error has
// to name the file it concerns.
struct ReadLibrary {
  std::string file;
  kicad::Library library;
};

// Parses one file and turns each kind of thing the reader skipped into one note, with its count
// and the place of its first occurrence. `report` must not be null.
ReadLibrary Read(JsonSource& source, const ImportOptions& options, ImportReport* report) {
  SExpressionReader reader(source);
  KicadLibraryReader::Options readOptions;
  readOptions.skipUnknown = options.skipUnknown;
  std::vector<KicadLibraryReader::Skipped> skipped;
  ReadLibrary read{source.Name(), KicadLibraryReader::Read(reader, readOptions, &skipped)};
  for (const KicadLibraryReader::Skipped& s : skipped)
    report->notes.push_back(read.file + ":" + s.first.Text() + ": left out " + s.name + " (" +
                            std::to_string(s.count) + (s.count == 1 ? " time" : " times") +
                            ", the first here)");
  return read;
}

// The first bezier the symbol draws, or null.
const kicad::Item* FirstCurve(const kicad::Symbol& root) {
  for (const kicad::SubSymbol& sub : root.subSymbols)
    for (const kicad::Item& item : sub.items)
      if (std::holds_alternative<kicad::Bezier>(item.shape)) return &item;
  return nullptr;
}

}  // namespace

// Looks only at the folder's own entries, not into subfolders. A folder that cannot be opened
// gives an empty list, just like one without libraries, and the callers treat both alike.
std::vector<std::string> KicadImport::LibraryFiles(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    const std::string suffix = ".kicad_sym";
    // The strict comparison leaves out a file named just ".kicad_sym", which has no name before
    // the suffix.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      files.push_back(folder + "/" + name);
  }
  closedir(dir);
  // readdir gives entries in no set order. Sorting makes the symbol order, the file reported first
  // and the file Recognizes looks at the same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

// For a folder only the first library in sorted order is examined; Import checks the head of each
// one. An unreadable first file means "not this format" here, not an error.
bool KicadImport::Recognizes(const ImportInput& input) {
  if (!input.folder) return StartsLibrary(input.head);
  std::vector<std::string> files = LibraryFiles(input.path);
  if (files.empty()) return false;
  try {
    std::unique_ptr<JsonSource> first = JsonSource::File(files.front());
    return StartsLibrary(first->Head());
  } catch (const DocumentError&) {
    return false;
  }
}

// Works in three stages: read all the libraries, check the chosen symbols, then build them.
// Symbols may extend parents from another file of the folder, so nothing can be resolved until
// every file has been read.
void KicadImport::Import(const ImportInput& input, SymbolDocument& document,
                         const ImportOptions& options, ImportReport* report) {
  std::vector<ReadLibrary> libraries;
  if (input.folder) {
    std::vector<std::string> files = LibraryFiles(input.path);
    if (files.empty()) throw DocumentError(input.name, "", "the folder holds no .kicad_sym file");
    for (const std::string& file : files) {
      std::unique_ptr<JsonSource> source = JsonSource::File(file);
      if (!StartsLibrary(source->Head()))
        throw DocumentError(file, "",
                            "not a KiCad symbol library (expected (kicad_symbol_lib ...))");
      libraries.push_back(Read(*source, options, report));
    }
  } else {
    libraries.push_back(Read(*input.source, options, report));
  }

  // Every symbol by name, its library and itself.
  struct Found {
    const ReadLibrary* library;
    const kicad::Symbol* symbol;
  };
  // Holds pointers into `libraries`, which must not grow or be moved from here on. Names have to
  // be unique across the whole folder, because `extends` and --symbol refer to a symbol by name
  // alone.
  std::unordered_map<std::string, Found> byName;
  // Keeps the symbols in file order, which the unordered map loses.
  std::vector<Found> order;
  for (const ReadLibrary& library : libraries)
    for (const kicad::Symbol& symbol : library.library.symbols) {
      auto [at, fresh] = byName.emplace(symbol.name, Found{&library, &symbol});
      if (!fresh)
        throw DocumentError(library.file, symbol.place.Text(),
                            "the symbol \"" + symbol.name + "\" is given twice (first at " +
                                at->second.library->file + ":" + at->second.symbol->place.Text() +
                                ")");
      order.push_back(Found{&library, &symbol});
    }

  std::vector<Found> chosen;
  if (options.symbols.empty()) {
    chosen = order;
  } else {
    std::unordered_set<std::string> named;  // a name given twice is imported once
    for (const std::string& name : options.symbols) {
      auto found = byName.find(name);
      if (found == byName.end()) {
        std::vector<std::string> names;
        names.reserve(order.size());
        for (const Found& symbol : order) names.push_back(symbol.symbol->name);
        const std::vector<std::string> near = ClosestNames::Of(name, names);
        std::string hint;
        for (std::size_t i = 0; i < near.size(); ++i)
          hint += std::string(i == 0                 ? ": did you mean \""
                              : i + 1 == near.size() ? " or \""
                                                     : ", \"") +
                  near[i] + "\"";
        throw DocumentError(input.name, "",
                            "holds no symbol \"" + name + "\"" + hint + (hint.empty() ? "" : "?"));
      }
      if (named.insert(name).second) chosen.push_back(found->second);
    }
  }

  // Everything the file can be refused for, before anything is made: the
  // root of each chain of parents (which gives the graphics), and curves.
  std::vector<const kicad::Symbol*> roots;
  std::size_t derived = 0;
  // Each symbol's root, once found: a chain is walked once however many
  // symbols hang from it, so that a long one takes linear time.
  std::unordered_map<const kicad::Symbol*, const kicad::Symbol*> rootOf;
  std::vector<const kicad::Symbol*> walked;
  for (const Found& found : chosen) {
    const kicad::Symbol* root = found.symbol;
    // If C extends B and B extends A, starting from C walks C and B and records A as the root of
    // both. When B is chosen later, its root is found in the first lookup.
    walked.clear();
    for (;;) {
      auto known = rootOf.find(root);
      if (known != rootOf.end()) {
        root = known->second;
        break;
      }
      // A symbol without a parent is its own root. It is not entered in rootOf, since finding it
      // again costs only this test.
      if (root->extends.empty()) break;
      auto parent = byName.find(root->extends);
      if (parent == byName.end())
        throw DocumentError(found.library->file, found.symbol->place.Text(),
                            "the symbol \"" + found.symbol->name + "\" extends \"" + root->extends +
                                "\", which the library does not hold");
      // A chain without repeats has fewer links than there are symbols, so reaching this count
      // proves a cycle. With two symbols that extend each other, both are pushed and the third
      // round throws.
      if (walked.size() >= byName.size())
        throw DocumentError(found.library->file, found.symbol->place.Text(),
                            "the parents of the symbol \"" + found.symbol->name +
                                "\" come back to it (a cycle of extends)");
      walked.push_back(root);
      root = parent->second.symbol;
    }
    for (const kicad::Symbol* symbol : walked) rootOf.emplace(symbol, root);
    if (root != found.symbol) ++derived;
    // The curves come from the root, even when only a derived symbol was chosen. The root may lie
    // in another file than the symbol, so the file for the message is looked up by the root's
    // name.
    if (options.curves != "polyline")
      if (const kicad::Item* curve = FirstCurve(*root))
        throw DocumentError(
            byName.at(root->name).library->file, curve->place.Text(),
            "a bezier curve (of the symbol \"" + found.symbol->name +
                "\") has no shape here; --curves=polyline draws it as a polyline within 0.001 mm");
    roots.push_back(root);
  }

  // From here on an exception unwinds through ImportStep, whose destructor takes back what the
  // builder made. It must be declared before the builder starts adding features.
  ImportStep step(document);
  KicadSymbolBuilder builder(document, options);
  for (std::size_t i = 0; i < chosen.size(); ++i)
    builder.Build(*chosen[i].symbol, *roots[i], chosen[i].library->file);
  // What is said of it is made before the import is kept: once kept,
  // nothing may fail.
  std::vector<std::string> notes{input.name + ": " + std::to_string(chosen.size()) +
                                 (chosen.size() == 1 ? " symbol" : " symbols") + " (" +
                                 std::to_string(derived) + " derived), " +
                                 std::to_string(builder.Representations()) + " representations, " +
                                 std::to_string(builder.Features()) + " features"};
  if (builder.Curves() > 0)
    notes.push_back(input.name + ": " + std::to_string(builder.Curves()) +
                    " bezier curves drawn as polylines within 0.001 mm");
  // With the room reserved, moving the strings in after Done cannot allocate, and so cannot throw
  // once the step is kept.
  report->notes.reserve(report->notes.size() + notes.size());
  step.Done();
  for (std::string& note : notes) report->notes.push_back(std::move(note));
}
