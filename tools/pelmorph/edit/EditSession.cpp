// Editing one document through the script runner, action by action.
#include "EditSession.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "DocumentWriter.h"
#include "ModuleCalls.h"
#include "ResultCode.h"
#include "ScriptRunner.h"
#include "ShapeInspector.h"
#include "SvgRenderer.h"
#include "VORFeatureContainer.h"
#include "VORLists.h"
#include "VORLogs.h"

namespace {

using json = nlohmann::json;
using Op = EditScript::Op;

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  std::string text = buffer;
  return text == "-0" ? "0" : text;
}

bool IsStructural(Op op) {
  switch (op) {
    case Op::AddGeometry:
    case Op::AddText:
    case Op::AddPicture:
    case Op::SetMain:
    case Op::AddComplementary:
    case Op::SetCurrent:
    case Op::ClearCurrent:
    case Op::CloneRepresentations:
      return true;
    default:
      return false;
  }
}

std::string TypeOf(VORBaseUnknown* feature) {
  VORISpecObject_var object(feature);
  return object ? object->GetFeatureTypeName() : std::string();
}

// Why the module refused a change, in the words of the rule it applies.
// Empty when the outcome is no refusal.
std::string RefusalReason(SymbolDocument& document, const EditScript::Line& line,
                          const ScriptRunner::Outcome& outcome) {
  if (!outcome.called) return outcome.unavailable;
  if (!outcome.hasCode || outcome.hr == S_OK) return std::string();
  VORBaseUnknown* feature = line.ids.empty() ? nullptr : document.Find(line.ids[0]);
  std::string type = TypeOf(feature);
  const double value = line.numbers.empty() ? 0 : line.numbers[0];
  if (outcome.hr == S_FALSE) {
    if ((line.op == Op::Width || line.op == Op::Height) && type == "DifRectangle") {
      double radius = 0;
      auto rectangle = ModuleCalls::Rectangle(feature);
      if (rectangle) rectangle->GetCornerRadius(radius);
      return std::string("a ") + (line.op == Op::Width ? "width" : "height") + " of " +
             Number(value) + " is below twice the corner radius " + Number(radius);
    }
    return std::string();  // nothing to do: already so, or nothing to undo
  }
  if (type == "DifPoint" && outcome.hr == E_FAIL)
    return "a point has no width, height, angle or fill";
  if (line.op == Op::CornerRadius && type == "DifRectangle") {
    auto access = ModuleCalls::ShapeAccess(feature);
    double width = 0, height = 0;
    if (access) {
      access->GetWidth(width);
      access->GetHeight(height);
    }
    if (!(value >= 0)) return "a corner radius cannot be negative";
    return "a corner radius of " + Number(value) + " is more than half the smaller side " +
           Number(std::fmin(width, height));
  }
  return "the module could not make the change (" + ResultCode::Name(outcome.hr) + ")";
}

int CountSteps(SymbolDocument& document) {
  VORIDibUndoHistory_var history(document.Container());
  return history ? history->CountUndoSteps() : 0;
}

}  // namespace

EditSession::EditSession(std::unique_ptr<SymbolDocument> document, std::string output)
    : _document(std::move(document)), _output(std::move(output)) {
  VORIDibUndoHistory_var history(_document->Container());
  if (history) history->EnableUndo(true);
  IndexStrokes(Representations()["representations"]);
}

void EditSession::IndexStrokes(const json& representations) {
  _strokes.clear();
  for (const json& representation : representations) {
    if (!representation.contains("geometries") || !representation["geometries"].is_array())
      continue;
    for (const json& id : representation["geometries"])
      _strokes.emplace(id.get<std::string>(), representation["stroke"].get<double>());
  }
}

EditSession::~EditSession() = default;

json EditSession::Outcome(const EditScript::Line& line) {
  VORLogCapture capture;
  ScriptRunner::Outcome outcome = ScriptRunner::Execute(*_document, line);
  json result;
  result["command"] = line.text;
  if (!outcome.called)
    result["code"] = nullptr;
  else if (outcome.hasCode)
    result["code"] = ResultCode::Name(outcome.hr);
  std::string reason = RefusalReason(*_document, line, outcome);
  bool refused = !outcome.called || (outcome.hasCode && outcome.hr < 0) || !reason.empty();
  result["refused"] = refused;
  if (!reason.empty()) result["reason"] = reason;
  json values = json::object();
  for (const auto& value : outcome.values) values[value.first] = value.second;
  if (!values.empty()) result["values"] = values;
  json reports = json::array();
  for (const std::vector<std::string>* log : {&capture.Errors(), &capture.Abends()})
    for (std::string text : *log) {
      while (!text.empty() && text.back() == '\n') text.pop_back();
      reports.push_back(text);
    }
  if (!reports.empty()) result["reports"] = reports;
  return result;
}

json EditSession::Apply(const std::vector<std::string>& commands, bool withBoxes) {
  if (commands.empty()) throw EditRequestError("no command given");
  std::vector<EditScript::Line> lines;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string& text = commands[i];
    std::string place = "command " + std::to_string(i + 1);
    if (text.find_first_of("\r\n") != std::string::npos)
      throw EditRequestError(place + ": one line per command");
    std::vector<EditScript::Line> parsed;
    try {
      parsed = EditScript::Parse(text, place);
    } catch (const ScriptError& error) {
      // "command 1:1: problem": the line number says nothing here.
      std::string message = error.what();
      std::string prefix = place + ":1: ";
      if (message.compare(0, prefix.size(), prefix) == 0)
        message = place + ": " + message.substr(prefix.size());
      throw EditRequestError(message);
    }
    if (parsed.empty()) throw EditRequestError(place + ": empty");
    if (parsed[0].op == Op::Undo || parsed[0].op == Op::Redo)
      throw EditRequestError(place + ": undo and redo have requests of their own");
    for (const std::string& id : parsed[0].ids)
      if (!_document->Find(id))
        throw EditRequestError(place + ": no feature has the id \"" + id + "\"");
    lines.push_back(parsed[0]);
  }

  Action action;
  int before = CountSteps(*_document);
  json results = json::array();
  for (const EditScript::Line& line : lines) {
    results.push_back(Outcome(line));
    action.text += (action.text.empty() ? "" : "; ") + line.text;
    action.ids.insert(action.ids.end(), line.ids.begin(), line.ids.end());
    action.structural = action.structural || IsStructural(line.op);
  }
  action.steps = CountSteps(*_document) - before;
  bool structural = action.structural;
  std::vector<std::string> ids = action.ids;
  if (action.steps > 0) Record(std::move(action));
  json answer;
  answer["results"] = results;
  answer["state"] = Changed(ids, structural, withBoxes);
  return answer;
}

void EditSession::Record(Action action) {
  // A new step drops the steps taken back; if the file held one of them,
  // no undoing gets back to what it holds.
  if (static_cast<long>(_done.size()) < _savedDepth) _savedDepth = -1;
  _undone.clear();
  _done.push_back(std::move(action));
  ++_revision;
}

json EditSession::Undo(bool withBoxes) { return Step(true, withBoxes); }
json EditSession::Redo(bool withBoxes) { return Step(false, withBoxes); }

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
  Action action = from.back();
  from.pop_back();
  EditScript::Line line = EditScript::Parse(undo ? "undo" : "redo", "editor").front();
  json outcome;
  for (int i = 0; i < action.steps; ++i) {
    outcome = Outcome(line);
    if (outcome["refused"].get<bool>()) break;
  }
  outcome["action"] = action.text;
  answer["results"] = json::array({outcome});
  std::vector<std::string> ids = action.ids;
  bool structural = action.structural;
  to.push_back(std::move(action));
  ++_revision;
  answer["state"] = Changed(ids, structural, withBoxes);
  return answer;
}

json EditSession::Save() {
  if (_output.empty())
    throw EditRequestError("there is no file to save to: start the editor with -o OUT");
  DocumentWriter::Save(*_document, _output);
  _savedDepth = static_cast<long>(_done.size());
  ++_revision;
  json answer;
  answer["saved"] = _output;
  answer["state"] = Changed({}, false, false);
  return answer;
}

std::vector<std::string> EditSession::Unsaved() const {
  std::vector<std::string> lines;
  long depth = static_cast<long>(_done.size());
  if (_savedDepth == depth) return lines;
  if (_savedDepth < 0) {
    lines.push_back("the file holds edits that were undone since, and replaced");
    for (const Action& action : _done) lines.push_back(action.text);
  } else if (_savedDepth < depth) {
    for (long i = _savedDepth; i < depth; ++i) lines.push_back(_done[i].text);
  } else {
    // Undone since the save: the file still holds them.
    for (long i = 0; i < _savedDepth - depth; ++i)
      lines.push_back("undone: " + _undone[_undone.size() - 1 - i].text);
  }
  return lines;
}

json EditSession::Common() {
  json state;
  state["document"] = _document->File();
  state["output"] = _output.empty() ? json(nullptr) : json(_output);
  state["revision"] = _revision;
  state["unsaved"] = Unsaved();
  state["undo"] = _done.empty() ? json(nullptr) : json(_done.back().text);
  state["redo"] = _undone.empty() ? json(nullptr) : json(_undone.back().text);
  state["full"] = false;
  return state;
}

json EditSession::Shape(VORISpecObject* feature) {
  json shape = ShapeInspector::InspectFeature(*_document, feature);
  auto stroke = _strokes.find(feature->GetFeatureId());
  shape["svg"] = SvgRenderer::ShapeElement(*_document, feature,
                                           stroke == _strokes.end() ? 1.0 : stroke->second);
  return shape;
}

json EditSession::Representations() {
  json representations = json::array(), sets = json::array();
  VORIContainer* container = _document->Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    std::string type = feature->GetFeatureTypeName();
    if (type == "DifCompBaseRepresentation") {
      sets.push_back(ShapeInspector::InspectFeature(*_document, feature));
    } else if (type == "DifRepresentation" || type == "DifComplementaryRepresentation") {
      json representation = ShapeInspector::InspectFeature(*_document, feature);
      representation["stroke"] = SvgRenderer::StrokeWidth(feature);
      representations.push_back(representation);
    }
  }
  return json{{"representations", representations}, {"representationSets", sets}};
}

json EditSession::State() {
  json state = Common();
  state["full"] = true;
  json parts = Representations();
  state["representations"] = parts["representations"];
  state["representationSets"] = parts["representationSets"];
  IndexStrokes(state["representations"]);
  json shapes = json::array();
  VORIContainer* container = _document->Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    json item = ShapeInspector::InspectFeature(*_document, feature);
    if (item.is_null() || _strokes.count(item["id"]) == 0) continue;
    shapes.push_back(item);
  }
  state["shapes"] = shapes;
  std::ostringstream svg;
  SvgRenderer::Render(*_document, svg, false);
  state["svg"] = svg.str();
  return state;
}

json EditSession::Changed(const std::vector<std::string>& ids, bool structural, bool withBoxes) {
  if (structural) return State();
  json state = Common();
  json shapes = json::array();
  std::vector<std::string> seen;
  for (const std::string& id : ids) {
    bool again = false;
    for (const std::string& done : seen) again = again || done == id;
    if (again) continue;
    seen.push_back(id);
    VORISpecObject* feature = _document->Find(id);
    if (feature && _strokes.count(id)) shapes.push_back(Shape(feature));
  }
  state["shapes"] = shapes;
  if (withBoxes) {
    json parts = Representations();
    state["representations"] = parts["representations"];
    state["representationSets"] = parts["representationSets"];
  }
  return state;
}
