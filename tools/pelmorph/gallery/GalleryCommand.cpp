// `pelmorph gallery`: the catalogue page of libraries' symbols.
#include "GalleryCommand.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "DocumentError.h"
#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "ImportCommand.h"
#include "JsonText.h"
#include "ModuleCalls.h"
#include "OutputFile.h"
#include "SvgRenderer.h"
#include "VORLists.h"
#include "XmlText.h"

namespace {

// `text` as one word of a POSIX shell.
std::string ShellWord(const std::string& text) {
  // An empty text is not plain: it has to come out as '' so that the shell still sees a word
  // there.
  bool plain = !text.empty();
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-.,/+:@%=", c)))
      plain = false;
  if (plain) return text;
  // Within single quotes the shell takes everything literally but the quote itself, so each one
  // closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A file name for `name`: what a file system takes everywhere.
std::string FileName(const std::string& name) {
  // Each byte outside the accepted set becomes one underscore, so different names can give the
  // same result: "A/B" and "A B" both give "A_B". Callers that need distinct files must add
  // something of their own, as Run does with a number.
  std::string out;
  for (char c : name)
    out +=
        std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
  // An empty result or one with a leading dot gets an underscore in front, so that the name is
  // neither empty, hidden, "." nor "..": ".x" gives "_.x".
  return out.empty() || out[0] == '.' ? "_" + out : out;
}

// Goes byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One symbol's card.
struct Card {
  // `path` is the library as given on the command line, for the edit command; `picture` is
  // relative to the page; `search` is in lower case, as the page's script compares it with
  // lower-cased words.
  std::string name, library, path, picture, units, description, search;
};

// The pictures' folder being made; removed unless kept.
class PictureFolder {
 public:
  explicit PictureFolder(const std::string& dir) {
    // mkdtemp replaces the six X with characters that make the name unused, writing into the
    // buffer it is given; hence the writable copy with its own terminating zero.
    std::string pattern = dir + "/pictures-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
      throw DocumentError(dir, "",
                          std::string("cannot make a folder in it: ") + std::strerror(errno));
    _path = buffer.data();
    // mkdtemp makes the folder for its owner alone (0700). It is opened for reading here, as other
    // users, such as a web server's, may have to show the pictures.
    chmod(_path.c_str(), 0755);
  }
  ~PictureFolder() {
    // Runs on every way out, exceptions included. Errors are ignored because a destructor must not
    // throw while another failure is on its way up.
    if (_kept) return;
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::string& Path() const { return _path; }
  // The last part of the path, which is also the way to the folder from index.html, since both lie
  // directly in the output folder.
  std::string Name() const { return _path.substr(_path.rfind('/') + 1); }
  void Keep() { _kept = true; }

 private:
  std::string _path;
  bool _kept = false;
};

// The output folder, when the catalogue makes it: removed again if the
// catalogue fails, so that a refused run leaves nothing behind.
class MadeFolder {
 public:
  explicit MadeFolder(const std::string& dir) : _dir(dir) {}
  ~MadeFolder() {
    // rmdir takes only an empty folder, so this object has to be destroyed after those that put
    // something into it.
    if (_made && !_kept) rmdir(_dir.c_str());  // empty by then: what was made in it is gone
  }
  void Made() { _made = true; }
  void Keep() { _kept = true; }

 private:
  std::string _dir;
  // `_made` stays false for a folder that was there before the run, which is then never removed.
  bool _made = false, _kept = false;
};

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes what is still buffered, so the check comes after it; a full disk may show only
  // then.
  out.close();
  if (!out) throw DocumentError(path, "", "cannot be written");
}

// #more[hidden] is needed because the display:block of #more would otherwise win over the
// browser's own rule for the hidden attribute, and the script could not hide the button.
const char* kStyle = R"(
body{font-family:sans-serif;margin:0;background:#f4f4f4;color:#222}
header{position:sticky;top:0;background:#fff;border-bottom:1px solid #ccc;padding:10px 16px;
display:flex;gap:16px;align-items:center;z-index:1}
header h1{font-size:18px;margin:0}
#search{font-size:16px;padding:6px 10px;width:28em;max-width:60vw}
#count{color:#666}
main{display:grid;grid-template-columns:repeat(auto-fill,minmax(220px,1fr));gap:12px;padding:16px}
figure{margin:0;background:#fff;border:1px solid #ddd;border-radius:6px;padding:8px;
display:flex;flex-direction:column;gap:6px;min-width:0}
figure img{width:100%;height:160px;object-fit:contain}
figcaption{font-size:12px;display:flex;flex-direction:column;gap:3px;min-width:0}
figcaption b{font-size:14px;overflow-wrap:anywhere}
.library{color:#08519c}
.units{color:#555}
.description{color:#444;overflow:hidden;display:-webkit-box;-webkit-line-clamp:2;-webkit-box-orient:vertical}
code{font-size:11px;background:#f0f0f0;padding:3px;border-radius:3px;user-select:all;overflow-wrap:anywhere}
#more{display:block;margin:0 auto 24px;font-size:14px;padding:6px 24px}
#more[hidden]{display:none}
)";

// The cards are made from the list of symbols as they are shown: the
// first screens of what the search finds, more on demand, so that a page
// of twenty thousand symbols stays quick.
const char* kScript = R"(
const symbols = JSON.parse(document.getElementById('symbols').textContent);
const search = document.getElementById('search');
const grid = document.querySelector('main');
const count = document.getElementById('count');
const more = document.getElementById('more');
const page = 240;
let found = [], shown = 0;
function card(s) {
  const figure = document.createElement('figure');
  const img = document.createElement('img');
  img.loading = 'lazy';
  img.src = s[4];
  img.alt = s[0];
  const caption = document.createElement('figcaption');
  const add = (tag, cls, text) => {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    e.textContent = text;
    caption.appendChild(e);
  };
  add('b', '', s[0]);
  add('span', 'library', s[1]);
  add('span', 'units', s[2]);
  if (s[3]) add('span', 'description', s[3]);
  add('code', '', s[5]);
  figure.append(img, caption);
  return figure;
}
function showMore() {
  const end = Math.min(found.length, shown + page);
  const cards = document.createDocumentFragment();
  for (; shown < end; ++shown) cards.appendChild(card(found[shown]));
  grid.appendChild(cards);
  more.hidden = shown >= found.length;
  count.textContent = found.length + ' of ' + symbols.length + ' symbols';
}
function filter() {
  const words = search.value.toLowerCase().split(/\s+/).filter(w => w);
  found = symbols.filter(s => words.every(w => s[6].includes(w)));
  grid.replaceChildren();
  shown = 0;
  showMore();
}
search.addEventListener('input', filter);
more.addEventListener('click', showMore);
new IntersectionObserver(entries => {
  if (entries.some(e => e.isIntersecting) && shown < found.length) showMore();
}).observe(more);
function fromAddress() {
  if (location.hash.length > 1) search.value = decodeURIComponent(location.hash.slice(1));
  filter();
}
addEventListener('hashchange', fromAddress);
fromAddress();
)";

}  // namespace

CLI::App* GalleryCommand::Define(CLI::App& app, Arguments* arguments) {
  // The options are bound to fields of `arguments` and filled in when the command line is parsed,
  // not here.
  CLI::App* command = app.add_subcommand(
      "gallery",
      "Make a catalogue of libraries' symbols: a static web page with each symbol's picture, "
      "units and body styles, a search box and the command that edits it");
  command
      ->add_option("LIB", arguments->libraries,
                   "The libraries (anything import reads: a .kicad_sym file, a folder)")
      ->required();
  command
      ->add_option("-o,--output", arguments->output,
                   "The folder to write (made when missing): index.html and the pictures")
      ->required();
  command->footer(
      "Open DIR/index.html in a web browser; DIR/index.html#WORDS opens it searching for WORDS.\n"
      "Exit codes: 0 success, 2 bad usage, a library that cannot be imported or a folder that "
      "cannot be written (it is left as it was).");
  return command;
}

int GalleryCommand::Run(const Arguments& arguments, bool force, const Progress& progress,
                        std::string* summary) {
  const std::string& dir = arguments.output;
  struct stat status;
  // Declared before the page and the pictures, so destroyed after them: C++ destroys locals in
  // reverse order, and the folder can be removed only once its contents are gone.
  MadeFolder folder(dir);
  if (stat(dir.c_str(), &status) != 0) {
    // Makes one level only; the parent must exist. When stat failed for another reason than a
    // missing folder, mkdir fails too and its errno goes into the message.
    if (mkdir(dir.c_str(), 0755) != 0)
      throw DocumentError(dir, "", std::string("cannot be made: ") + std::strerror(errno));
    folder.Made();
  } else if (!S_ISDIR(status.st_mode)) {
    throw DocumentError(dir, "", "is not a folder");
  }
  std::unique_ptr<OutputFile> page = OutputFile::Open(dir + "/index.html", force);
  // Made inside the output folder, under a name no earlier catalogue has, so the pictures an
  // existing page points to stay untouched while the new ones are written.
  PictureFolder pictures(dir);

  std::vector<Card> cards;
  std::size_t done = 0;
  // Symbols that draw alike share a picture, in every library: the
  // drawing is compared without the symbol's own name in the ids it
  // carries. The pictures are numbered across libraries, whose names may
  // be alike ("a/Device.kicad_sym", "b/Device.kicad_sym").
  std::unordered_map<std::string, std::string> drawn;
  for (const std::string& path : arguments.libraries) {
    ImportReport report;
    std::unique_ptr<SymbolDocument> document =
        ImportCommand::Import(path, ImportOptions(), &report);
    std::string library = path;
    while (library.size() > 1 && library.back() == '/') library.pop_back();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole text. The
    // next line cuts at the first dot: "libs/Device.kicad_sym" gives "Device".
    library = library.substr(library.rfind('/') + 1);
    library = library.substr(0, library.find('.'));
    VORIContainer* container = document->Container();
    const int count = container->CountFeatures();
    // The module counts features from 1.
    for (int i = 1; i <= count; ++i) {
      VORISpecObject* symbol = container->GetFeature(i);
      if (!FeatureKinds::IsSymbolContainer(FeatureKinds::TypeOf(symbol))) continue;
      FeatureAttributes attributes(symbol);
      auto set = ModuleCalls::RepresentationSet(attributes.Feature("representations"));
      if (!set) continue;
      VORISpecObject_var main(set->GetRepresentation().GetPointer());
      if (!main) continue;
      Card card;
      card.name = symbol->GetFeatureId();
      card.library = library;
      card.path = path;
      // Units and styles from the representations NAME:UNIT:STYLE.
      std::map<int, std::string> units;
      int styles = 1;
      // The main representation goes first, so it is the first to give its unit a name and, when
      // its id has no numbers, becomes unit 1.
      std::vector<VORISpecObject_var> representations{main};
      VORListValVORBaseUnknown_var others = set->GetComplementaryRepresentations();
      for (int k = 1; k <= others.Size(); ++k) representations.emplace_back(others[k]);
      for (const VORISpecObject_var& representation : representations) {
        int unit = 0, style = 0;
        char rest = 0;
        const std::string id = representation->GetFeatureId();
        // The prefix is compared first, so sscanf starts within the id. %c catches anything after
        // the style, and exactly two values must be read: for a symbol R, "R:2:1" is unit 2, style
        // 1, while "R:2" and "R:2:1x" do not fit. An id that does not fit counts as a further
        // unit, numbered after those found so far, with style 1.
        if (id.compare(0, card.name.size() + 1, card.name + ":") != 0 ||
            std::sscanf(id.c_str() + card.name.size() + 1, "%d:%d%c", &unit, &style, &rest) != 2)
          unit = static_cast<int>(units.size()) + 1, style = 1;
        std::string unitName = FeatureAttributes(representation).Text("name");
        // The first name that is not empty stays; other body styles of the same unit only fill in
        // a missing one.
        if (!units.count(unit) || units[unit].empty()) units[unit] = unitName;
        // The highest style number seen, not a count of different ones.
        styles = std::max(styles, style);
      }
      std::string named;
      for (const auto& [unit, name] : units)
        if (!name.empty()) named += (named.empty() ? "" : ", ") + name;
      // The map is ordered by unit number, and so are the names. Two units of which one is named
      // A, with styles up to 2, give "2 units (A), 2 body styles".
      card.units = std::to_string(units.size()) + (units.size() == 1 ? " unit" : " units") +
                   (named.empty() ? "" : " (" + named + ")") + ", " + std::to_string(styles) +
                   (styles == 1 ? " body style" : " body styles");
      for (const VORISpecObject_var& property : attributes.Features("properties")) {
        FeatureAttributes field(property);
        const std::string name = field.Text("name");
        // If several properties match, the last one is shown, but the texts of all of them can be
        // searched.
        if (name == "ki_description" || name == "Description")
          card.description = field.Text("text");
        if (name == "ki_keywords" || name == "ki_description" || name == "Description")
          card.search += " " + field.Text("text");
      }
      card.search = Lower(card.name + " " + library + card.search);

      SvgRenderer::Options options;
      options.only = main;
      options.plain = true;
      std::ostringstream svg;
      SvgRenderer::Render(*document, svg, options);
      std::string picture = svg.str();
      // Cuts the symbol's name out of these two attributes: for R, data-feature="R:1:1" becomes
      // data-feature=":1:1". The name is escaped first because the drawing is XML text and holds
      // it in that form.
      for (const char* attribute : {"data-feature=\"", "id=\"panel-"}) {
        const std::string own = attribute + XmlEscaped(card.name) + ":";
        for (std::string::size_type at = 0; (at = picture.find(own, at)) != std::string::npos;)
          picture.replace(at, own.size(), std::string(attribute) + ":");
      }
      // The key is the whole text of the drawing, so two symbols share a picture only if their
      // texts are equal.
      auto [known, fresh] = drawn.emplace(picture, "");
      if (fresh) {
        // The new entry is already counted in drawn.size(), so numbers start at 1 and none comes
        // twice, even where FileName makes library names alike. The name is that of the library
        // that drew it first.
        known->second = FileName(library) + "-" + std::to_string(drawn.size()) + ".svg";
        WriteFile(pictures.Path() + "/" + known->second, picture);
      }
      card.picture = pictures.Name() + "/" + known->second;
      cards.push_back(std::move(card));
    }
    if (progress) progress(++done, arguments.libraries.size());
  }

  std::ostream& out = page->Stream();
  out << "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>Symbols: " << cards.size() << " from "
      << Counted(arguments.libraries.size(), "library", "libraries") << "</title>\n<style>"
      << kStyle << "</style>\n</head>\n<body>\n<header><h1>"
      << Counted(cards.size(), "symbol", "symbols") << "</h1>"
      << "<input id=\"search\" type=\"search\" placeholder=\"Search: name, library, keywords\" "
         "autofocus aria-label=\"Search\"><span id=\"count\"></span></header>\n<main></main>\n"
      << "<button id=\"more\">More</button>\n"
      << "<script id=\"symbols\" type=\"application/json\">[";
  // Each symbol: name, library, units, description, picture, command,
  // what the search looks in. "</" is written "<\/" inside the script.
  std::string list;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const Card& card = cards[i];
    // Path and symbol name are quoted for the shell, as the command is meant to be copied from the
    // card: pelmorph edit 'my libs/Device.kicad_sym' --symbol R -o R.pelmorph.json.
    const std::string command = "pelmorph edit " + ShellWord(card.path) + " --symbol " +
                                ShellWord(card.name) + " -o " +
                                ShellWord(FileName(card.name) + ".pelmorph.json");
    list = i ? ",\n[" : "\n[";
    // The script reads these by position, s[0] to s[6]; a change of order or a new field has to be
    // made in kScript as well.
    for (const std::string* field : {&card.name, &card.library, &card.units, &card.description,
                                     &card.picture, &command, &card.search}) {
      if (field != &card.name) list += ',';
      AppendJsonString(list, *field);
    }
    list += ']';
    // A description holding "</script>" would otherwise end the element early. JSON reads "\/" as
    // a plain slash, so the text is unchanged after parsing. The step of 3 passes over what was
    // just put in.
    for (std::string::size_type at = 0; (at = list.find("</", at)) != std::string::npos; at += 3)
      list.replace(at, 2, "<\\/");
    out << list;
  }
  out << "]</script>\n<script>" << kScript << "</script>\n</body>\n</html>\n";
  // Comes after all pictures are written and before the Keep calls: if it throws, the destructors
  // still take away the new pictures and a folder made by this run.
  page->Commit();
  pictures.Keep();
  folder.Keep();

  // The pictures of earlier catalogues in DIR go, now that the page names
  // the new ones.
  if (DIR* folder = opendir(dir.c_str())) {
    // The names are gathered first and removed after closedir, since what readdir returns is
    // unspecified for entries changed during the listing.
    std::vector<std::string> old;
    while (dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      // "pictures-" has 9 characters and mkdtemp fills in 6, hence 15; the folder of this run has
      // the same shape and must be left out.
      if (name.rfind("pictures-", 0) == 0 && name.size() == 15 && name != pictures.Name())
        old.push_back(dir + "/" + name);
    }
    closedir(folder);
    // The new page is in place by now, so an old folder that cannot be removed does not make the
    // run fail.
    for (const std::string& path : old) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
  const std::string made = Counted(cards.size(), "symbol", "symbols") + " from " +
                           Counted(arguments.libraries.size(), "library", "libraries") + ", " +
                           Counted(drawn.size(), "picture", "pictures") + ": " + dir +
                           "/index.html";
  // A caller that passes `summary` gets the text and nothing is printed here.
  if (summary)
    *summary = made;
  else
    std::cerr << "pelmorph gallery: " << made << "\n";
  return 0;
}
