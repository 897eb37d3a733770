// EditSession: one document edited from the browser, command by command.
//
// Every edit is a command of the command table, sent by the page as a
// structured call (its name, its feature ids and numbers by parameter) and
// executed by ScriptRunner, exactly as `run` executes a script line. A user action (one drag, one
// field change) is one request of one or more commands and becomes one undo step: its commands run
// in one transaction of the container's history, and undo and redo take back or apply again the
// whole action through the runner's own `undo` and `redo` commands. The session knows which actions
// are not saved, so that they can be named before anything is lost.
//
// What the session answers costs what the page needs of it: the whole
// state is the drawing (the panels as `render` draws them, with every
// feature's drawing as data the page draws itself) and a line a shape
// (its type, position and box); what the module says of a shape in full
// is asked for the shapes the page looks at (Shapes). An action is
// answered with what it changed: the shapes it touched, in full, and
// after a change of structure the lists that changed; only when the
// panels themselves change (a representation made or deleted) is the
// answer the whole state again.
//
// The answers are JSON texts, written as they go (docs/EDITOR.md says
// what they hold). A session is not thread-safe: one thread (the document
// thread of the server) calls it, and only that thread touches the
// document.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CommandCall.h"
#include "SvgRenderer.h"
#include "SymbolDocument.h"

/// A request that cannot be carried out as asked: nothing was changed.
class EditRequestError : public std::exception {
 public:
  explicit EditRequestError(std::string message) : _message(std::move(message)) {}
  const char* what() const noexcept override { return _message.c_str(); }

 private:
  std::string _message;
};

class EditSession {
 public:
  /// Edits `document`; Save writes to `output` (empty: saving is refused),
  /// replacing a read-only file only with `force`.
  EditSession(std::unique_ptr<SymbolDocument> document, std::string output, bool force = false);
  ~EditSession();
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  /// The whole state: the drawing (and the view's, when the document has
  /// a view), a line for every shape and text the representations list,
  /// every representation's lists and every set, the undo and redo steps
  /// and what is not saved.
  std::string State();

  /// What the module says of the shapes and texts `ids`, as `inspect
  /// --json` gives them; an id that names none the page edits is listed
  /// as missing.
  std::string Shapes(const std::vector<std::string>& ids);

  /// Runs `commands` as one action: each a structured call of the command
  /// table, {"command": NAME, "variant": ..., "arguments": {...}}
  /// (CommandCall::FromJson), never a line of text. Every command is
  /// checked against its row, and its ids against the document (up to the
  /// first command that makes features), before the first one runs; one
  /// that does not fit throws EditRequestError and nothing runs. The
  /// answer lists each command's outcome (its result code, and in plain
  /// words why the module refused it) and the state after the action: the
  /// shapes the action touched, and after a change of structure the lists
  /// that changed. `withBoxes` adds the representations and their boxes.
  std::string Apply(const std::vector<nlohmann::json>& commands, bool withBoxes);
  /// Takes back the last action (S_FALSE when there is none).
  std::string Undo(bool withBoxes);
  /// Applies again the last action taken back (S_FALSE when there is none).
  std::string Redo(bool withBoxes);
  /// What a save writes: the document's text as it is now, and the
  /// actions it holds.
  struct SaveText {
    std::string text;
    std::vector<std::uint64_t> actions;
    std::optional<DocumentGrid> grid;
  };
  /// The text to save (writing it is the caller's, off this thread).
  /// Throws EditRequestError when there is no output file, DocumentError
  /// when the document cannot be saved (a value that is not finite).
  SaveText PrepareSave();
  /// Takes note that the output holds `saved` (null: the text of a newer
  /// save, noted already); the answer to the save.
  std::string Saved(const SaveText* saved);
  const std::string& Output() const { return _output; }
  bool Force() const { return _force; }

  /// Gives the document the grid `spacing` (a number above zero, else
  /// EditRequestError and nothing changes). The grid is saved with the
  /// document; it is no undo step.
  std::string SetGrid(double spacing);

  /// Every representation with its boxes, and every representation set.
  nlohmann::json Boxes() { return Representations(); }

  /// The changes the output file does not hold, one line each (empty
  /// when everything is saved).
  std::vector<std::string> Unsaved() const;
  SymbolDocument& Document() { return *_document; }

 private:
  /// One user action: one step of the container's undo history.
  struct Action {
    std::uint64_t serial = 0;  ///< which action it is, for what a save holds
    std::string text;          ///< the commands, "; " between them
    std::vector<std::string> ids;
    bool structural = false;  ///< changes what lists what
  };
  /// What a representation lists.
  struct Listing {
    std::string id, type;
    std::vector<std::string> geometries, texts, pictures;
    bool operator==(const Listing& other) const {
      return id == other.id && type == other.type && geometries == other.geometries &&
             texts == other.texts && pictures == other.pictures;
    }
  };
  /// What every representation lists, in the document's order, and the
  /// features that have panels of their own or choose what one shows
  /// (representations, sets, groups, symbol containers): what a change of
  /// structure is told by.
  struct Lists {
    std::vector<Listing> representations;
    std::vector<std::string> drawn;
  };

  std::string Step(bool undo, bool withBoxes);
  nlohmann::json Outcome(const CommandCall& line);
  /// The state after an action that touched `ids` (`structural`: that
  /// changes what lists what).
  std::string Changed(const std::vector<std::string>& ids, bool structural, bool withBoxes);
  /// The members every state has, without the braces around them.
  std::string Common(bool full);
  /// The shape `feature` in full, with its drawings, appended to `out`;
  /// false (and nothing appended) when its drawing does not lie within
  /// its panel as laid out.
  bool Shape(VORISpecObject* feature, std::string& out);
  nlohmann::json Representations();
  Lists ReadLists();
  void Record(Action action);
  /// Learns where each shape is drawn: in the panel of the first
  /// representation that lists it.
  void IndexPanels(const Lists& lists);

  std::unique_ptr<SymbolDocument> _document;
  std::string _output;
  bool _force = false;
  std::vector<Action> _done;
  std::vector<Action> _undone;
  /// The actions done (their serials, in order) when the output file was
  /// last written.
  std::vector<std::uint64_t> _saved;
  std::uint64_t _lastSerial = 0;
  /// The grid the output file holds (as loaded until the first save).
  std::optional<DocumentGrid> _savedGrid;
  long _revision = 0;
  /// How the last whole state laid a panel out: its scale (pixels a
  /// model unit) and the part of the model its frame shows.
  struct Layout {
    double scale;
    std::array<double, 4> frame;
    /// Whether `item` lies within the panel's frame. A shape drawn within
    /// it is drawn anew alone; one drawn beyond it has the panels laid out
    /// anew (its scale, and with it the size of texts and points, follows
    /// what it draws). Until then a panel keeps its layout, though what it
    /// draws may have grown into its margin, or shrunk.
    bool Holds(const SvgRenderer::Item& item) const;
  };
  /// What lists what, as the last answer said it (only changes of
  /// structure change it).
  Lists _lists;
  /// The panels of the last whole state (Lists::drawn) and their layouts.
  std::vector<std::string> _panels;
  std::unordered_map<std::string, Layout> _layouts;
  /// The panel each shape is drawn in, by shape id: that of the first
  /// representation that lists it. The shapes and texts the page edits
  /// are these.
  std::unordered_map<std::string, const Layout*> _drawnIn;
  /// The layout of the view's panel, when the document has a view.
  std::optional<Layout> _viewLayout;
};
