// Editing one document through the script runner, action by action.
#include "EditSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "DocumentWriter.h"
#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "JsonText.h"
#include "ModuleCalls.h"
#include "OutputFile.h"
#include "ResultCode.h"
#include "ScriptRunner.h"
#include "ShapeInspector.h"
#include "VORFeatureContainer.h"
#include "VORLists.h"
#include "VORLogs.h"

namespace {

using json = nlohmann::json;

int CountSteps(SymbolDocument& document) {
  VORIDibUndoHistory_var history(document.Container());
  return history ? history->CountUndoSteps() : 0;
}

std::vector<std::string> Ids(const VORListValVORBaseUnknown_var& list) {
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(list.Size()));
  for (int i = 1; i <= list.Size(); ++i) ids.push_back(ModuleCalls::FeatureId(list[i]));
  return ids;
}

void AppendTexts(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, texts[i]);
  }
  out += ']';
}

// {"key": value, ...} of `json`, without its braces, to go among others.
std::string Members(const json& object) {
  std::string text = object.dump();
  return text.size() > 2 ? text.substr(1, text.size() - 2) : std::string();
}

// A matrix as inspection gives it: the module's six coefficients.
void AppendMatrix(std::string& out, const VORMathTransformation2D& m) {
  out += '[';
  for (int i = 0; i < 6; ++i) {
    if (i) out += ',';
    AppendJsonNumber(out, m.Coef(i) == 0 ? 0.0 : m.Coef(i));
  }
  out += ']';
}

}  // namespace

EditSession::EditSession(std::unique_ptr<SymbolDocument> document, std::string output, bool force)
    : _document(std::move(document)), _output(std::move(output)), _force(force) {
  _savedGrid = _document->Grid();
  VORIDibUndoHistory_var history(_document->Container());
  if (history) history->EnableUndo(true);
  State();  // learns where each shape is drawn
}

EditSession::~EditSession() = default;

EditSession::Lists EditSession::ReadLists() {
  Lists lists;
  VORIContainer* container = _document->Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    const std::string type = FeatureKinds::TypeOf(feature);
    if (FeatureKinds::IsGroup(type) || FeatureKinds::IsSymbolContainer(type))
      lists.drawn.push_back(feature->GetFeatureId());
    if (!FeatureKinds::IsRepresentation(type)) continue;
    lists.drawn.push_back(feature->GetFeatureId());
    Listing listing;
    listing.id = feature->GetFeatureId();
    listing.type = type;
    if (auto representation = ModuleCalls::Representation(feature)) {
      VORListValVORBaseUnknown_var geometries, texts, pictures;
      representation->GetGeometries(geometries);
      representation->GetTexts(texts);
      representation->GetPictures(pictures);
      listing.geometries = Ids(geometries);
      listing.texts = Ids(texts);
      listing.pictures = Ids(pictures);
    }
    lists.representations.push_back(std::move(listing));
  }
  return lists;
}

void EditSession::IndexPanels(const Lists& lists) {
  _drawnIn.clear();
  std::size_t listed = 0;
  for (const Listing& representation : lists.representations)
    listed += representation.geometries.size() + representation.texts.size();
  _drawnIn.reserve(listed);
  // The page edits a representation's shapes and its texts.
  for (const Listing& representation : lists.representations) {
    auto panel = _layouts.find(representation.id);
    if (panel == _layouts.end()) continue;
    for (const std::vector<std::string>* list : {&representation.geometries, &representation.texts})
      for (const std::string& id : *list) _drawnIn.emplace(id, &panel->second);
  }
}

bool EditSession::Layout::Holds(const SvgRenderer::Item& item) const {
  const std::array<double, 4>& e = item.extent;
  if (e[0] > e[2]) return true;  // it takes in nothing
  return e[0] >= frame[0] && e[1] >= frame[1] && e[2] <= frame[2] && e[3] <= frame[3];
}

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
  for (const CommandResult::Value& value : outcome.values) values[value.name] = value.data;
  if (!values.empty()) result["values"] = values;
  if (!outcome.reports.empty()) result["reports"] = outcome.reports;
  return result;
}

std::string EditSession::Apply(const std::vector<nlohmann::json>& commands, bool withBoxes) {
  if (commands.empty()) throw EditRequestError("no command given");
  std::vector<CommandCall> lines;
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
    if (call->Row().effect == CommandEffect::History)
      throw EditRequestError(place + ": undo and redo have requests of their own");
    if (!making)
      for (const std::string& id : call->FeatureIds())
        if (!_document->Find(id))
          throw EditRequestError(place + ": no feature has the id \"" + id + "\"");
    making = making || call->Row().effect == CommandEffect::Make;
    call->SetLine(static_cast<int>(i + 1), call->Text());
    lines.push_back(std::move(*call));
  }

  Action action;
  for (const CommandCall& line : lines)
    action.structural = action.structural || line.Row().Structural();
  const int steps = CountSteps(*_document);
  json results = json::array();
  {
    // The whole action is one step of the container's history, however
    // many commands it has (each of them a transaction of its own inside).
    VORIDibUndoHistory_var history(_document->Container());
    VORUndoTransaction transaction(static_cast<VORIDibUndoHistory*>(history));
    if (!transaction.Opened()) throw std::bad_alloc();  // the action would be no one step
    for (const CommandCall& line : lines) {
      results.push_back(Outcome(line));
      action.text += (action.text.empty() ? "" : "; ") + line.Text();
      const std::vector<std::string> ids = line.FeatureIds();
      action.ids.insert(action.ids.end(), ids.begin(), ids.end());
      // What a command made is a shape the answer shows too.
      const json& outcome = results.back();
      if (!outcome.contains("values")) continue;
      const json& values = outcome["values"];
      if (values.contains("id") && values["id"].is_string())
        action.ids.push_back(values["id"].get<std::string>());
      if (values.contains("ids") && values["ids"].is_array())
        for (const json& id : values["ids"])
          if (id.is_string()) action.ids.push_back(id.get<std::string>());
    }
  }
  std::vector<std::string> ids = action.ids;
  const bool structural = action.structural;
  // An action the module refused whole changed nothing and is no step.
  if (CountSteps(*_document) > steps) Record(std::move(action));
  return "{\"results\":" + results.dump() + ",\"state\":" + Changed(ids, structural, withBoxes) +
         "}";
}

void EditSession::Record(Action action) {
  // A new step drops the steps taken back.
  action.serial = ++_lastSerial;
  _undone.clear();
  _done.push_back(std::move(action));
  ++_revision;
}

std::string EditSession::Undo(bool withBoxes) { return Step(true, withBoxes); }
std::string EditSession::Redo(bool withBoxes) { return Step(false, withBoxes); }

std::string EditSession::Step(bool undo, bool withBoxes) {
  std::vector<Action>& from = undo ? _done : _undone;
  std::vector<Action>& to = undo ? _undone : _done;
  json result;
  result["command"] = undo ? "undo" : "redo";
  if (from.empty()) {
    result["code"] = ResultCode::Name(S_FALSE);
    result["refused"] = false;
    result["reason"] = undo ? "nothing to undo" : "nothing to redo";
    return "{\"results\":" + json::array({result}).dump() +
           ",\"state\":" + Changed({}, false, withBoxes) + "}";
  }
  // The action is one step of the container's history: the runner's own
  // command takes it back or applies it again. When that fails (memory
  // ran out) nothing changed, and the action stays where it was.
  const Action& action = from.back();
  std::vector<std::string> ids = action.ids;
  const bool structural = action.structural;
  json outcome = Outcome(CommandCall::Of(*CommandTable::Find(undo ? "undo" : "redo")));
  outcome["action"] = action.text;
  if (!outcome["refused"].get<bool>() && outcome["code"] == ResultCode::Name(S_OK)) {
    to.push_back(std::move(from.back()));
    from.pop_back();
    ++_revision;
  }
  return "{\"results\":" + json::array({outcome}).dump() +
         ",\"state\":" + Changed(ids, structural, withBoxes) + "}";
}

EditSession::SaveText EditSession::PrepareSave() {
  if (_output.empty())
    throw EditRequestError("there is no file to save to: start the editor with -o OUT");
  SaveText saved;
  std::ostringstream text;
  DocumentWriter::Write(*_document, text, _output);
  saved.text = std::move(text).str();
  for (const Action& action : _done) saved.actions.push_back(action.serial);
  saved.grid = _document->Grid();
  return saved;
}

std::string EditSession::Saved(const SaveText* saved) {
  if (saved) {
    _saved = saved->actions;
    _savedGrid = saved->grid;
  }
  ++_revision;
  json saving{{"saved", _output}};
  return "{" + Members(saving) + ",\"state\":" + Changed({}, false, false) + "}";
}

std::string EditSession::SetGrid(double spacing) {
  if (!(spacing > 0) || !std::isfinite(spacing))
    throw EditRequestError("a grid's spacing is a number above zero, not " + PlainNumber(spacing));
  _document->SetGrid(DocumentGrid{spacing});
  ++_revision;
  return "{\"state\":" + Changed({}, false, false) + "}";
}

std::vector<std::string> EditSession::Unsaved() const {
  // The actions done now and those the file holds share a start; past it,
  // what is done and not saved, or saved and undone since.
  std::size_t shared = 0;
  while (shared < _done.size() && shared < _saved.size() && _done[shared].serial == _saved[shared])
    ++shared;
  std::vector<std::string> lines;
  const std::optional<DocumentGrid>& grid = _document->Grid();
  if (grid && (!_savedGrid || _savedGrid->spacing != grid->spacing))
    lines.push_back("grid spacing " + PlainNumber(grid->spacing));
  if (shared == _saved.size()) {
    for (std::size_t i = shared; i < _done.size(); ++i) lines.push_back(_done[i].text);
    return lines;
  }
  // Saved, then undone: those are the last ones taken back, in order.
  std::vector<std::string> undone;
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
  for (const Action& action : _done) lines.push_back(action.text);
  return lines;
}

std::string EditSession::Common(bool full) {
  json state;
  state["document"] = _document->File();
  state["output"] = _output.empty() ? json(nullptr) : json(_output);
  state["revision"] = _revision;
  state["unsaved"] = Unsaved();
  state["undo"] = _done.empty() ? json(nullptr) : json(_done.back().text);
  state["redo"] = _undone.empty() ? json(nullptr) : json(_undone.back().text);
  state["full"] = full;
  const std::optional<DocumentGrid>& grid = _document->Grid();
  state["grid"] = grid ? json{{"spacing", grid->spacing}} : json(nullptr);
  return Members(state);
}

bool EditSession::Shape(VORISpecObject* feature, std::string& out) {
  const Layout& layout = *_drawnIn.at(feature->GetFeatureId());
  const std::vector<SvgRenderer::Item> items = SvgRenderer::FeatureItems(*_document, feature);
  std::vector<SvgRenderer::Item> inView;
  if (_viewLayout) inView = SvgRenderer::FeatureItems(*_document, feature, true);
  if ((!items.empty() && !layout.Holds(items.front())) ||
      (!inView.empty() && !_viewLayout->Holds(inView.front())))
    return false;
  std::string shape = ShapeInspector::InspectText(*_document, feature);
  shape.pop_back();  // its closing brace: its drawings follow
  shape += ",\"drawing\":";
  if (items.empty())
    shape += "null";
  else
    SvgRenderer::AppendItemJson(shape, items.front(), layout.scale);
  if (_viewLayout) {
    shape += ",\"viewDrawing\":";
    if (inView.empty())
      shape += "null";
    else
      SvgRenderer::AppendItemJson(shape, inView.front(), _viewLayout->scale);
  }
  out += shape + "}";
  return true;
}

std::string EditSession::Shapes(const std::vector<std::string>& ids) {
  std::string out = "{\"revision\":" + std::to_string(_revision) + ",\"shapes\":[";
  std::vector<std::string> missing;
  bool first = true;
  for (const std::string& id : ids) {
    VORISpecObject* feature = _document->Find(id);
    if (!feature || !_drawnIn.count(id)) {
      missing.push_back(id);
      continue;
    }
    if (!first) out += ',';
    first = false;
    out += ShapeInspector::InspectText(*_document, feature);
  }
  out += "],\"missing\":";
  AppendTexts(out, missing);
  return out + "}";
}

json EditSession::Representations() {
  json representations = json::array(), sets = json::array();
  VORIContainer* container = _document->Container();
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

namespace {

void AppendListing(std::string& out, const std::string& id, const std::string& type,
                   const std::vector<std::string>& geometries,
                   const std::vector<std::string>& texts,
                   const std::vector<std::string>& pictures) {
  out += "{\"id\":";
  AppendJsonString(out, id);
  out += ",\"type\":";
  AppendJsonString(out, type);
  out += ",\"geometries\":";
  AppendTexts(out, geometries);
  out += ",\"texts\":";
  AppendTexts(out, texts);
  out += ",\"pictures\":";
  AppendTexts(out, pictures);
  out += '}';
}

// Every representation set, as inspection gives it.
std::string Sets(SymbolDocument& document) {
  std::string out = "[";
  VORIContainer* container = document.Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    if (!FeatureKinds::IsRepresentationSet(FeatureKinds::TypeOf(feature))) continue;
    if (out.size() > 1) out += ',';
    out += ShapeInspector::InspectText(document, feature);
  }
  return out + "]";
}

// A drawing as the page takes it: the SVG of the panels without their
// features, and each panel's features.
std::string Drawing(const std::string& svg, const std::vector<SvgRenderer::PanelScale>& panels) {
  std::string out = "{\"svg\":";
  AppendJsonString(out, svg);
  out += ",\"style\":" + SvgRenderer::StyleJson() + ",\"panels\":[";
  for (std::size_t p = 0; p < panels.size(); ++p) {
    if (p) out += ',';
    out += "{\"id\":";
    AppendJsonString(out, panels[p].id);
    out += ",\"scale\":";
    AppendJsonNumber(out, panels[p].scale);
    out += ",\"items\":[";
    for (std::size_t i = 0; i < panels[p].items.size(); ++i) {
      if (i) out += ",\n";
      SvgRenderer::AppendItemJson(out, panels[p].items[i], panels[p].scale);
    }
    out += "]}";
  }
  return out + "]}";
}

}  // namespace

std::string EditSession::State() {
  _lists = ReadLists();
  const Lists& lists = _lists;
  std::string state = "{" + Common(true) + ",\"representations\":[";
  for (std::size_t i = 0; i < lists.representations.size(); ++i) {
    const Listing& r = lists.representations[i];
    if (i) state += ',';
    AppendListing(state, r.id, r.type, r.geometries, r.texts, r.pictures);
  }
  state += "],\"representationSets\":" + Sets(*_document);

  // The drawings as `render` (and `render --view`) draw them; the page's
  // own style sheet says how strokes look.
  SvgRenderer::Options options;
  options.strokeStyle = false;
  options.featuresApart = true;
  std::ostringstream svg;
  const std::vector<SvgRenderer::PanelScale> panels = SvgRenderer::Render(*_document, svg, options);
  _panels = lists.drawn;
  _layouts.clear();
  for (const SvgRenderer::PanelScale& panel : panels)
    _layouts.emplace(panel.id, Layout{panel.scale, panel.frame});
  IndexPanels(lists);
  state += ",\"drawing\":" + Drawing(svg.str(), panels);
  _viewLayout.reset();
  std::vector<SvgRenderer::PanelScale> view;
  if (_document->View()) {
    options.view = true;
    std::ostringstream viewSvg;
    view = SvgRenderer::Render(*_document, viewSvg, options);
    // The view's one panel.
    if (!view.empty()) _viewLayout = Layout{view.front().scale, view.front().frame};
    state += ",\"viewDrawing\":" + Drawing(viewSvg.str(), view);
  }

  // A line a shape the page edits: [id, type, x, y, box or null, more or
  // null], from its drawing in the panel of its first representation (the
  // translation of its placement, or where a point or text stands; the
  // module's box as xMin, yMin, xMax, yMax), its type by its index in
  // "types", and for a text what it says, for a pin its number, in a view
  // its owner's matrix there.
  std::unordered_set<std::string> representations;
  for (const Listing& representation : lists.representations)
    representations.insert(representation.id);
  std::unordered_map<std::string, const SvgRenderer::Item*> inView;
  if (!view.empty())
    for (const SvgRenderer::Item& item : view.front().items) inView.emplace(item.id, &item);
  std::vector<std::string> types;
  std::string shapes;
  std::unordered_set<std::string> listed;
  listed.reserve(_drawnIn.size());
  for (const SvgRenderer::PanelScale& panel : panels) {
    if (!representations.count(panel.id)) continue;
    for (const SvgRenderer::Item& item : panel.items) {
      if (item.kind == SvgRenderer::Item::Picture || !_drawnIn.count(item.id) ||
          !listed.insert(item.id).second)
        continue;
      VORISpecObject* feature = _document->Find(item.id);
      if (!feature) continue;
      const std::string type = feature->GetFeatureTypeName();
      std::size_t typeIndex =
          static_cast<std::size_t>(std::find(types.begin(), types.end(), type) - types.begin());
      if (typeIndex == types.size()) types.push_back(type);
      const bool standing =
          item.kind == SvgRenderer::Item::Point || item.kind == SvgRenderer::Item::Text;
      const double x = standing ? item.values[0] : item.placement.Coef(4);
      const double y = standing ? item.values[1] : item.placement.Coef(5);
      if (!shapes.empty()) shapes += ",\n";
      shapes += '[';
      AppendJsonString(shapes, item.id);
      shapes += ',' + std::to_string(typeIndex) + ',';
      AppendJsonNumber(shapes, x == 0 ? 0.0 : x);
      shapes += ',';
      AppendJsonNumber(shapes, y == 0 ? 0.0 : y);
      shapes += ',';
      if (item.bounds) {
        shapes += '[';
        for (int k = 0; k < 4; ++k) {
          if (k) shapes += ',';
          AppendJsonNumber(shapes, (*item.bounds)[k] == 0 ? 0.0 : (*item.bounds)[k]);
        }
        shapes += ']';
      } else {
        shapes += "null";
      }
      auto placed = inView.find(item.id);
      const bool pin = FeatureKinds::IsPin(type);
      if (item.kind == SvgRenderer::Item::Text || pin || placed != inView.end()) {
        shapes += ",{";
        if (item.kind == SvgRenderer::Item::Text || pin) {
          // What a text says; a pin's number (the page numbers pins it
          // places after those it knows).
          shapes += pin ? "\"number\":" : "\"text\":";
          AppendJsonString(shapes, pin ? FeatureAttributes(feature).Text("number") : item.text);
        }
        if (placed != inView.end()) {
          shapes += item.kind == SvgRenderer::Item::Text || pin ? ",\"matrixInView\":"
                                                                : "\"matrixInView\":";
          AppendMatrix(shapes, placed->second->frame);
        }
        shapes += '}';
      }
      shapes += ']';
    }
  }
  state += ",\"types\":";
  AppendTexts(state, types);
  return state + ",\"shapes\":[" + shapes + "]}";
}

namespace {

// Where list `now` differs from list `was`, their common start and end
// aside: `from` up to `wasEnd` in `was`, up to `nowEnd` in `now`. (An
// action changes a few places of a list of 10^5 ids: an addition at its
// end, a deletion, what an undo puts back.)
struct Differing {
  Differing(const std::vector<std::string>& was, const std::vector<std::string>& now) {
    while (from < was.size() && from < now.size() && was[from] == now[from]) ++from;
    std::size_t end = 0;
    while (end < was.size() - from && end < now.size() - from &&
           was[was.size() - 1 - end] == now[now.size() - 1 - end])
      ++end;
    wasEnd = was.size() - end;
    nowEnd = now.size() - end;
  }
  std::size_t from = 0, wasEnd = 0, nowEnd = 0;
};

}  // namespace

std::string EditSession::Changed(const std::vector<std::string>& ids, bool structural,
                                 bool withBoxes) {
  std::vector<std::string> touched = ids;
  std::vector<std::string> removed;
  std::string listings;  // the representations whose lists changed
  if (structural) {
    const Lists before = std::move(_lists);
    _lists = ReadLists();
    const Lists& after = _lists;
    // New panels, or panels gone: the whole drawing anew.
    if (after.drawn != _panels) return State();
    bool reindex = false;  // a shape left a list it stays listed elsewhere in
    for (const Listing& now : after.representations) {
      auto was = std::find_if(before.representations.begin(), before.representations.end(),
                              [&](const Listing& r) { return r.id == now.id; });
      if (was == before.representations.end()) return State();
      if (*was == now) continue;
      // A picture the page has no drawing of: the whole drawing anew.
      if (was->pictures != now.pictures) return State();
      if (!listings.empty()) listings += ',';
      AppendListing(listings, now.id, now.type, now.geometries, now.texts, now.pictures);
      auto layout = _layouts.find(now.id);
      for (auto [then, listed] :
           {std::pair{&was->geometries, &now.geometries}, std::pair{&was->texts, &now.texts}}) {
        const Differing changed(*then, *listed);
        const std::unordered_set<std::string> gone(then->begin() + changed.from,
                                                   then->begin() + changed.wasEnd);
        const std::unordered_set<std::string> come(listed->begin() + changed.from,
                                                   listed->begin() + changed.nowEnd);
        // What it lists now and did not: shapes back from an undo, copies,
        // what a command made along with another.
        for (std::size_t i = changed.from; i < changed.nowEnd; ++i) {
          const std::string& id = (*listed)[i];
          if (gone.count(id)) continue;
          touched.push_back(id);
          if (layout != _layouts.end()) _drawnIn.emplace(id, &layout->second);
        }
        for (std::size_t i = changed.from; i < changed.wasEnd; ++i) {
          const std::string& id = (*then)[i];
          if (come.count(id)) continue;
          if (_document->Find(id)) {
            reindex = true;
          } else {
            removed.push_back(id);
            _drawnIn.erase(id);
          }
        }
      }
    }
    if (reindex) IndexPanels(after);
    for (const std::string& id : ids)
      if (!_document->Find(id)) removed.push_back(id);
  }

  std::string state = "{" + Common(false) + ",\"shapes\":[";
  std::unordered_set<std::string> seen;
  bool first = true;
  for (const std::string& id : touched) {
    if (!seen.insert(id).second) continue;
    VORISpecObject* feature = _document->Find(id);
    if (!feature || !_drawnIn.count(id)) continue;
    if (!first) state += ",\n";
    // Drawn beyond what its panel drew, the panel is laid out anew.
    if (!Shape(feature, state)) return State();
    first = false;
  }
  state += ']';
  if (structural) {
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    state += ",\"removed\":";
    AppendTexts(state, removed);
    state += ",\"representationSets\":" + Sets(*_document);
  }
  if (withBoxes) {
    json parts = Representations();
    state += ",\"representations\":" + parts["representations"].dump();
    if (!structural) state += ",\"representationSets\":" + parts["representationSets"].dump();
  } else if (structural) {
    state += ",\"representations\":[" + listings + "]";
  }
  return state + "}";
}
