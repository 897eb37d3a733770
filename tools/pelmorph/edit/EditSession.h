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
// A session is not thread-safe: one thread (the document thread of the
// server) calls it, and only that thread touches the document.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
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
  /// a view), every shape, representation and set, the undo and redo
  /// steps and what is not saved.
  nlohmann::json State();

  /// Runs `commands` as one action: each a structured call of the command
  /// table, {"command": NAME, "variant": ..., "arguments": {...}}
  /// (CommandCall::FromJson), never a line of text. Every command is
  /// checked against its row, and its ids against the document (up to the
  /// first command that makes features), before the first one runs; one
  /// that does not fit throws EditRequestError and nothing runs. The
  /// answer lists each command's outcome (its result code, and in plain
  /// words why the module refused it) and the state after the action: the
  /// shapes the action touched, or the whole state after a change of
  /// structure. `withBoxes` adds the representations and their boxes.
  nlohmann::json Apply(const std::vector<nlohmann::json>& commands, bool withBoxes);
  /// Takes back the last action (S_FALSE when there is none).
  nlohmann::json Undo(bool withBoxes);
  /// Applies again the last action taken back (S_FALSE when there is none).
  nlohmann::json Redo(bool withBoxes);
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
  nlohmann::json Saved(const SaveText* saved);
  const std::string& Output() const { return _output; }
  bool Force() const { return _force; }

  /// Gives the document the grid `spacing` (a number above zero, else
  /// EditRequestError and nothing changes). The grid is saved with the
  /// document; it is no undo step.
  nlohmann::json SetGrid(double spacing);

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

  nlohmann::json Step(bool undo, bool withBoxes);
  nlohmann::json Outcome(const CommandCall& line);
  nlohmann::json Changed(const std::vector<std::string>& ids, bool structural, bool withBoxes);
  nlohmann::json Common();
  nlohmann::json Shape(VORISpecObject* feature);
  nlohmann::json Representations();
  void Record(Action action);
  void IndexScales(const nlohmann::json& representations,
                   const std::vector<SvgRenderer::PanelScale>& panels);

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
  /// The scale (pixels a model unit) each shape is drawn at, by shape id:
  /// that of the panel of the first representation that lists it.
  std::map<std::string, double> _scales;
  /// The scale of the view's panel, when the document has a view.
  std::optional<double> _viewScale;
};
