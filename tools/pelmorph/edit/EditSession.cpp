// Editing one document through the script runner, action by action.
#include "EditSession.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "DocumentWriter.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "OutputFile.h"
#include "ResultCode.h"
#include "ScriptRunner.h"
#include "ShapeInspector.h"
#include "SvgRenderer.h"
#include "VORFeatureContainer.h"
#include "VORLists.h"
#include "VORLogs.h"

namespace {

using json = nlohmann::json;

// Gives 0 when the container offers no undo history. Apply compares two of these counts to tell
// whether an action left a step behind, so without a history nothing is ever recorded as done.
int CountSteps(SymbolDocument& document) {
  VORIDibUndoHistory_var history(document.Container());
  return history ? history->CountUndoSteps() : 0;
}

}  // namespace

// The document must not be null, since the body dereferences it at once. The grid as loaded
// becomes the base that Unsaved compares with until a save is noted, and undo is switched on here
// so that the first action already leaves a step.
EditSession::EditSession(std::unique_ptr<SymbolDocument> document, std::string output, bool force)
    : _document(std::move(document)), _output(std::move(output)), _force(force) {
  _savedGrid = _document->Grid();
  VORIDibUndoHistory_var history(_document->Container());
  if (history) history->EnableUndo(true);
  State();  // learns where each shape is drawn
}

// Rebuilds `_scales`, from shape id to the scale of the panel it is drawn in. State and Changed
// leave out shapes that are missing from this map, so it also decides which shapes an answer
// shows, not just how large they are drawn.
void EditSession::IndexScales(const json& representations,
                              const std::vector<SvgRenderer::PanelScale>& panels) {
  // A representation's panel shows it by its id.
  std::unordered_map<std::string, double> scales;
  // `emplace` keeps an entry that is already there, so of two panels with one id the first gives
  // the scale.
  for (const SvgRenderer::PanelScale& panel : panels) scales.emplace(panel.id, panel.scale);
  _scales.clear();
  // The page edits a representation's shapes and its texts.
  for (const json& representation : representations) {
    auto panel = scales.find(representation.value("id", std::string()));
    // A representation without a panel adds nothing, so a shape listed by no other representation
    // stays out of the answers.
    if (panel == scales.end()) continue;
    for (const char* list : {"geometries", "texts"}) {
      if (!representation.contains(list) || !representation[list].is_array()) continue;
      // The first listing wins here too: a shape listed at scale 2.0 and again by a later
      // representation at 3.0 keeps 2.0.
      for (const json& id : representation[list])
        if (id.is_string()) _scales.emplace(id.get<std::string>(), panel->second);
    }
  }
}

EditSession::~EditSession() = default;

// Runs one command and turns its result into JSON. "code" has three forms: null when the module
// was not called, a name when the call gave a code, and no member at all when it was called but
// gave none. Step relies on this when it decides whether an undo took effect.
json EditSession::Outcome(const CommandCall& line) {
  CommandResult outcome = ScriptRunner::Execute(*_document, line);
  json result;
  result["command"] = line.Text();
  if (!outcome.called)
    result["code"] = nullptr;
  else if (outcome.hasCode)
    result["code"] = ResultCode::Name(outcome.code);
  // Failed or refused, as `run` counts it; a plain S_FALSE ("nothing to
  // do: ...") is no refusal.
  result["refused"] = outcome.Failed();
  if (!outcome.reason.empty()) result["reason"] = outcome.reason;
  json values = json::object();
  // Values are keyed by name, so a later value replaces an earlier one of the same name. Apply
  // looks for "id" among them to learn what a command made.
  for (const CommandResult::Value& value : outcome.values) values[value.name] = value.data;
  if (!values.empty()) result["values"] = values;
  if (!outcome.reports.empty()) result["reports"] = outcome.reports;
  return result;
}

// Works in two passes. The first parses and checks every command and throws before anything has
// run; the second runs them inside one transaction. A command refused in the second pass does not
// stop those after it: its outcome is listed and the loop goes on.
json EditSession::Apply(const std::vector<nlohmann::json>& commands, bool withBoxes) {
  if (commands.empty()) throw EditRequestError("no command given");
  std::vector<CommandCall> lines;
  // Set by the first command that makes features. From then on ids go unchecked, because an id
  // that Find does not know yet may exist by the time the later command runs.
  bool making = false;  // behind a command that makes features, ids may name them
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string place = "command " + std::to_string(i + 1);
    if (commands[i].is_string())
      throw EditRequestError(place +
                             ": a command is an object, {\"command\": NAME, \"arguments\": "
                             "{...}}, not a line of text");
    std::optional<CommandCall> call;
    try {
      call = CommandCall::FromJson(commands[i]);
    } catch (const CommandError& error) {
      throw EditRequestError(place + ": " + error.what());
    }
    // An undo inside an action would move the container's history without moving `_done` and
    // `_undone`, and the two must stay in step.
    if (call->Row().effect == CommandEffect::History)
      throw EditRequestError(place + ": undo and redo have requests of their own");
    if (!making)
      for (const std::string& id : call->FeatureIds())
        if (!_document->Find(id))
          throw EditRequestError(place + ": no feature has the id \"" + id + "\"");
    // Updated after the id check, so the ids named by the making command itself are still checked
    // against the document.
    making = making || call->Row().effect == CommandEffect::Make;
    // Gives the call its place in the request, counted from 1 as in the error messages.
    call->SetLine(static_cast<int>(i + 1), call->Text());
    lines.push_back(std::move(*call));
  }

  Action action;
  // Taken before the transaction opens; the second count follows after the inner block has closed
  // it, so the difference shows whether the action as a whole became a step.
  const int before = CountSteps(*_document);
  json results = json::array();
  {
    // The whole action is one step of the container's history, however
    // many commands it has (each of them a transaction of its own inside).
    VORIDibUndoHistory_var history(_document->Container());
    VORUndoTransaction transaction(static_cast<VORIDibUndoHistory*>(history));
    if (!transaction.Opened()) throw std::bad_alloc();  // the action would be no one step
    for (const CommandCall& line : lines) {
      results.push_back(Outcome(line));
      // Two commands A and B give the text "A; B", which later names the action in the undo, redo
      // and unsaved entries.
      action.text += (action.text.empty() ? "" : "; ") + line.Text();
      const std::vector<std::string> ids = line.FeatureIds();
      action.ids.insert(action.ids.end(), ids.begin(), ids.end());
      // What a command made is a shape the answer shows too.
      const json& outcome = results.back();
      // `outcome` is const, and reading a missing key of a const json object is undefined, so
      // `contains` has to come first at both levels. The reference is taken anew in each round
      // because `push_back` may move the elements of `results`.
      if (outcome.contains("values") && outcome["values"].contains("id"))
        action.ids.push_back(outcome["values"]["id"].get<std::string>());
      action.structural = action.structural || line.Row().Structural();
    }
  }
  // Copied out first, because Record takes the action by move and Changed needs both afterwards.
  bool structural = action.structural;
  std::vector<std::string> ids = action.ids;
  // An action the module refused whole changed nothing and is no step.
  if (CountSteps(*_document) > before) Record(std::move(action));
  json answer;
  answer["results"] = results;
  // Comes after Record, so that the revision, the undo text and the unsaved list in the answer
  // already count this action.
  answer["state"] = Changed(ids, structural, withBoxes);
  return answer;
}

// Serials only go up and are not reused. With actions 1 to 3 done and 3 undone, a new action
// becomes 4, so Unsaved can tell it from the 3 that stood in the same place when the file was
// saved.
void EditSession::Record(Action action) {
  // A new step drops the steps taken back.
  action.serial = ++_lastSerial;
  _undone.clear();
  _done.push_back(std::move(action));
  ++_revision;
}

json EditSession::Undo(bool withBoxes) { return Step(true, withBoxes); }
json EditSession::Redo(bool withBoxes) { return Step(false, withBoxes); }

// Undo and redo are one operation with the two stacks swapped: the last entry of `from` is the
// step the container's history is expected to move next. With nothing to move, the runner is not
// called and the revision stays as it is.
json EditSession::Step(bool undo, bool withBoxes) {
  std::vector<Action>& from = undo ? _done : _undone;
  std::vector<Action>& to = undo ? _undone : _done;
  json answer;
  json result;
  result["command"] = undo ? "undo" : "redo";
  if (from.empty()) {
    result["code"] = ResultCode::Name(S_FALSE);
    result["refused"] = false;
    result["reason"] = undo ? "nothing to undo" : "nothing to redo";
    answer["results"] = json::array({result});
    answer["state"] = Changed({}, false, withBoxes);
    return answer;
  }
  // The action is one step of the container's history: the runner's own
  // command takes it back or applies it again. When that fails (memory
  // ran out) nothing changed, and the action stays where it was.
  const Action& action = from.back();
  // The result of Find is dereferenced unchecked, so the command table must hold rows named "undo"
  // and "redo".
  json outcome = Outcome(CommandCall::Of(*CommandTable::Find(undo ? "undo" : "redo")));
  outcome["action"] = action.text;
  answer["results"] = json::array({outcome});
  // `action` refers into `from`, and the move and `pop_back` below end its use, so what Changed
  // needs is copied now.
  std::vector<std::string> ids = action.ids;
  bool structural = action.structural;
  // Not being refused is not enough: S_FALSE counts as no refusal, yet it means nothing was done.
  // Only S_OK moves the action to the other stack; a call that gave no code fails the comparison
  // as well.
  if (!outcome["refused"].get<bool>() && outcome["code"] == ResultCode::Name(S_OK)) {
    to.push_back(std::move(from.back()));
    from.pop_back();
    ++_revision;
  }
  answer["state"] = Changed(ids, structural, withBoxes);
  return answer;
}

// Takes the text, the serials and the grid at one moment, and changes nothing in the session. The
// output counts as saved only once Saved is handed this result.
EditSession::SaveText EditSession::PrepareSave() {
  if (_output.empty())
    throw EditRequestError("there is no file to save to: start the editor with -o OUT");
  SaveText saved;
  std::ostringstream text;
  DocumentWriter::Write(*_document, text, _output);
  saved.text = std::move(text).str();
  // The serials tie the text to its actions. If 1 and 2 are done here and 3 follows before Saved
  // is called, `_saved` becomes 1, 2 and Unsaved still names 3.
  for (const Action& action : _done) saved.actions.push_back(action.serial);
  saved.grid = _document->Grid();
  return saved;
}

// With null, `_saved` and `_savedGrid` keep what the newer save put there; the revision goes up
// either way.
json EditSession::Saved(const SaveText* saved) {
  if (saved) {
    _saved = saved->actions;
    _savedGrid = saved->grid;
  }
  ++_revision;
  json answer;
  answer["saved"] = _output;
  answer["state"] = Changed({}, false, false);
  return answer;
}

json EditSession::SetGrid(double spacing) {
  // The comparison is negated so that NaN, for which `spacing > 0` is false, is refused too;
  // `isfinite` then catches infinity.
  if (!(spacing > 0) || !std::isfinite(spacing))
    throw EditRequestError("a grid's spacing is a number above zero, not " + PlainNumber(spacing));
  _document->SetGrid(DocumentGrid{spacing});
  ++_revision;
  json answer;
  answer["state"] = Changed({}, false, false);
  return answer;
}

// Compares three lists of serials: `_done`, `_saved` and `_undone`. The file may be behind the
// document, ahead of it after undos, or hold actions that can no longer be redone; each case gets
// its own kind of lines.
std::vector<std::string> EditSession::Unsaved() const {
  // The actions done now and those the file holds share a start; past it,
  // what is done and not saved, or saved and undone since.
  std::size_t shared = 0;
  while (shared < _done.size() && shared < _saved.size() && _done[shared].serial == _saved[shared])
    ++shared;
  std::vector<std::string> lines;
  const std::optional<DocumentGrid>& grid = _document->Grid();
  // The grid is no undo step and has no serial, so its spacing is compared by itself. A document
  // without a grid adds no line.
  if (grid && (!_savedGrid || _savedGrid->spacing != grid->spacing))
    lines.push_back("grid spacing " + PlainNumber(grid->spacing));
  // Everything saved is still done, so only later actions are missing: saved 1, 2 with done 1, 2,
  // 3 names action 3.
  if (shared == _saved.size()) {
    for (std::size_t i = shared; i < _done.size(); ++i) lines.push_back(_done[i].text);
    return lines;
  }
  // Saved, then undone: those are the last ones taken back, in order.
  std::vector<std::string> undone;
  // The action undone last is at the back of `_undone`. With saved 1, 2, 3 and then 3 and 2
  // undone, `_undone` is 3, 2 and `shared` is 1: saved 2 matches the last entry and saved 3 the
  // one before it. A mismatch means that a new action has since cleared the stack.
  for (std::size_t i = shared; i < _saved.size(); ++i) {
    const std::size_t back = i - shared + 1;
    if (back > _undone.size() || _undone[_undone.size() - back].serial != _saved[i]) {
      undone.clear();
      break;
    }
    undone.push_back("undone: " + _undone[_undone.size() - back].text);
  }
  if (shared == _done.size() && !undone.empty()) {
    lines.insert(lines.end(), undone.begin(), undone.end());
    return lines;
  }
  // The file holds actions that were undone and replaced by others.
  lines.push_back("the file holds edits that were undone since, and replaced");
  // Lists all that is done, the shared start included. With 1, 2 saved, 2 undone and 3 done
  // instead, the lines after the notice name 1 and 3.
  for (const Action& action : _done) lines.push_back(action.text);
  return lines;
}

// The members shared by the whole state and the partial one. "full" starts as false and State
// overwrites it, which is how the page can tell the two apart.
json EditSession::Common() {
  json state;
  state["document"] = _document->File();
  state["output"] = _output.empty() ? json(nullptr) : json(_output);
  state["revision"] = _revision;
  state["unsaved"] = Unsaved();
  state["undo"] = _done.empty() ? json(nullptr) : json(_done.back().text);
  state["redo"] = _undone.empty() ? json(nullptr) : json(_undone.back().text);
  state["full"] = false;
  const std::optional<DocumentGrid>& grid = _document->Grid();
  state["grid"] = grid ? json{{"spacing", grid->spacing}} : json(nullptr);
  return state;
}

// The fallback to 1.0 covers a shape without a known panel; Changed asks only for shapes that are
// in `_scales`. "viewSvg" appears only if the last State found a panel for the view.
json EditSession::Shape(VORISpecObject* feature) {
  json shape = ShapeInspector::InspectFeature(*_document, feature);
  auto scale = _scales.find(feature->GetFeatureId());
  shape["svg"] =
      SvgRenderer::ShapeElement(*_document, feature, scale == _scales.end() ? 1.0 : scale->second);
  if (_viewScale)
    shape["viewSvg"] = SvgRenderer::ShapeElement(*_document, feature, *_viewScale, true);
  return shape;
}

json EditSession::Representations() {
  json representations = json::array(), sets = json::array();
  VORIContainer* container = _document->Container();
  // GetFeature counts from 1, so the loop runs up to and including CountFeatures.
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    const std::string type = FeatureKinds::TypeOf(feature);
    if (FeatureKinds::IsRepresentationSet(type)) {
      sets.push_back(ShapeInspector::InspectFeature(*_document, feature));
    } else if (FeatureKinds::IsRepresentation(type)) {
      representations.push_back(ShapeInspector::InspectFeature(*_document, feature));
    }
  }
  return json{{"representations", representations}, {"representationSets", sets}};
}

// Besides giving the answer it refreshes `_scales` and `_viewScale`, which later partial answers
// depend on. The order matters: the representations and the render's panel scales feed
// IndexScales, and the shape list is then filtered by its result.
json EditSession::State() {
  json state = Common();
  state["full"] = true;
  json parts = Representations();
  state["representations"] = parts["representations"];
  state["representationSets"] = parts["representationSets"];
  // The page's own style sheet says how strokes look.
  SvgRenderer::Options options;
  options.strokeStyle = false;
  std::ostringstream svg;
  IndexScales(state["representations"], SvgRenderer::Render(*_document, svg, options));
  // The view, drawn as `render --view` draws it, when the document has one.
  _viewScale.reset();
  if (_document->View()) {
    // Set only after the first render, since both renders share one `options` object.
    options.view = true;
    std::ostringstream viewSvg;
    std::vector<SvgRenderer::PanelScale> panels = SvgRenderer::Render(*_document, viewSvg, options);
    if (!panels.empty()) _viewScale = panels.front().scale;  // the view's one panel
    state["viewSvg"] = viewSvg.str();
  }
  json shapes = json::array();
  VORIContainer* container = _document->Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    json item = ShapeInspector::InspectFeature(*_document, feature);
    // Keeps the shapes that a drawn representation lists. They carry no drawing of their own here,
    // as "svg" holds the whole picture.
    if (item.is_null() || _scales.count(item["id"]) == 0) continue;
    shapes.push_back(item);
  }
  state["shapes"] = shapes;
  state["svg"] = svg.str();
  return state;
}

// A structural change may alter who lists a shape, and so `_scales`, hence the whole state is
// built anew. Otherwise only the touched shapes are drawn again, at the scales the last State
// learned.
json EditSession::Changed(const std::vector<std::string>& ids, bool structural, bool withBoxes) {
  if (structural) return State();
  json state = Common();
  json shapes = json::array();
  std::vector<std::string> seen;
  for (const std::string& id : ids) {
    bool again = false;
    // An action can name a shape several times: ids a, b, a give a and b once each, in the order
    // first named.
    for (const std::string& done : seen) again = again || done == id;
    if (again) continue;
    seen.push_back(id);
    VORISpecObject* feature = _document->Find(id);
    // An id whose feature was deleted finds nothing and is left out, as is a feature that no drawn
    // representation lists.
    if (feature && _scales.count(id)) shapes.push_back(Shape(feature));
  }
  state["shapes"] = shapes;
  if (withBoxes) {
    json parts = Representations();
    state["representations"] = parts["representations"];
    state["representationSets"] = parts["representationSets"];
  }
  return state;
}
