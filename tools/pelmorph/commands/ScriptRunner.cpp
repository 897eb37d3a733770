// Running edit-script commands through the module's interfaces.
#include "ScriptRunner.h"

#include <cmath>
#include <limits>

#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "ResultCode.h"
#include "VORFeatureContainer.h"
#include "VORLists.h"
#include "VORLogs.h"
#include "VORPathElement.h"
#include "VORViewNode.h"

namespace {

using Op = EditScript::Op;
using json = nlohmann::ordered_json;
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

CommandResult NotRun(const std::string& why) {
  CommandResult result;
  result.called = false;
  result.reason = why;
  return result;
}

CommandResult Code(HRESULT hr) {
  CommandResult result;
  result.code = hr;
  return result;
}

void Add(CommandResult& result, const std::string& name, json data, const std::string& text) {
  result.values.push_back(CommandResult::Value{name, std::move(data), text});
}

void AddPoint(CommandResult& result, const std::string& name, double x, double y) {
  Add(result, name, json::array({x, y}), PlainPoint(x, y));
}

// The corners of a box the module filled, or "no box" when it left them
// as they were (NaN).
bool AddCorners(CommandResult& result, const double* const* corners) {
  if (std::isnan(corners[0][0])) return false;
  for (int i = 0; i < 4; ++i)
    AddPoint(result, "corner " + std::to_string(i + 1), corners[i][0], corners[i][1]);
  return true;
}

// What each command needs its features to be; an empty text when the
// feature will do.
struct Needs {
  static std::string Shape(VORISpecObject* feature, const char* command) {
    if (FeatureKinds::IsShape(FeatureKinds::TypeOf(feature))) return std::string();
    return FeatureKinds::Named(feature) + "; " + command + " needs a 2D shape";
  }
  static std::string Type(VORISpecObject* feature, const char* command, bool accepted,
                          const char* what) {
    if (accepted) return std::string();
    return FeatureKinds::Named(feature) + "; " + command + " needs " + what;
  }
};

class Executor {
 public:
  Executor(SymbolDocument& document, const EditScript::Line& line)
      : _document(document), _line(line), _command(EditScript::CommandOf(line.op).name) {}

  CommandResult Run();

 private:
  VORISpecObject* Feature(std::size_t i) const { return _document.Find(_line.ids[i]); }
  std::string Type(std::size_t i) const { return FeatureKinds::TypeOf(Feature(i)); }
  double N(std::size_t i) const { return _line.numbers[i]; }

  CommandResult ShapeEdit();
  CommandResult Parameter();
  CommandResult Contents();
  CommandResult SetEdit();
  CommandResult Clone();
  CommandResult Box();
  CommandResult BoxList();
  CommandResult BoxRepresentation();
  CommandResult MatrixInView();
  CommandResult History();
  // Plain words for a rectangle's refused size or corner radius.
  void ExplainRectangle(CommandResult& result, double value);

  SymbolDocument& _document;
  const EditScript::Line& _line;
  const char* _command;
};

CommandResult Executor::ShapeEdit() {
  std::string wrong = Needs::Shape(Feature(0), _command);
  if (!wrong.empty()) return NotRun(wrong);
  auto access = ModuleCalls::ShapeAccess(Feature(0));
  if (!access)
    return NotRun("the module gives no shape access for " + FeatureKinds::Named(Feature(0)));
  CommandResult result;
  switch (_line.op) {
    case Op::Position:
      result = Code(access->SetPosition(VORMathPoint2D(N(0), N(1))));
      break;
    case Op::Width:
      result = Code(access->SetWidth(N(0)));
      break;
    case Op::Height:
      result = Code(access->SetHeight(N(0)));
      break;
    case Op::Angle:
      result = Code(access->SetAngle(N(0)));
      break;
    case Op::Fill:
      result = Code(access->Fill());
      if (result.code == S_FALSE) result.reason = "nothing to do: the shape is filled already";
      break;
    default:
      result = Code(access->Unfill());
      if (result.code == S_FALSE) result.reason = "nothing to do: the shape is not filled";
      break;
  }
  const bool point = Type(0) == "DifPoint";
  if (point && result.code == E_FAIL) {
    const char* what = _line.op == Op::Width    ? "refused: a point has no width"
                       : _line.op == Op::Height ? "refused: a point has no height"
                       : _line.op == Op::Angle  ? "refused: a point has no angle"
                                                : "refused: a point cannot be filled";
    result.reason = what;
  }
  if (Type(0) == "DifRectangle" && (_line.op == Op::Width || _line.op == Op::Height) &&
      result.code == S_FALSE)
    ExplainRectangle(result, N(0));
  return result;
}

void Executor::ExplainRectangle(CommandResult& result, double value) {
  auto rectangle = ModuleCalls::Rectangle(Feature(0));
  double radius = kUnset;
  if (rectangle) rectangle->GetCornerRadius(radius);
  const char* size = _line.op == Op::Width ? "width" : "height";
  if (_line.op == Op::CornerRadius) {
    auto access = ModuleCalls::ShapeAccess(Feature(0));
    double width = kUnset, height = kUnset;
    if (access) {
      access->GetWidth(width);
      access->GetHeight(height);
    }
    double smaller = height < width ? height : width;
    if (!(0.5 * smaller >= value))
      result.reason = "refused: a corner radius of " + PlainNumber(value) +
                      " is more than half the smaller side (width " + PlainNumber(width) +
                      ", height " + PlainNumber(height) + ")";
    else if (!(value >= 0))
      result.reason = "refused: a corner radius cannot be negative";
    return;
  }
  if (std::isnan(radius)) {
    result.reason = std::string("refused: the ") + size + " " + PlainNumber(value) +
                    " is too small for the rectangle's corner radius";
    return;
  }
  result.reason = std::string("refused: a ") + size + " of " + PlainNumber(value) +
                  " is below twice the corner radius " + PlainNumber(radius);
}

CommandResult Executor::Parameter() {
  const std::string type = Type(0);
  switch (_line.op) {
    case Op::Radius: {
      std::string wrong =
          Needs::Type(Feature(0), _command, type == "DifArcCircle", "an arc of a circle");
      if (!wrong.empty()) return NotRun(wrong);
      auto circle = ModuleCalls::ArcCircle(Feature(0));
      if (!circle)
        return NotRun("the module gives no arc access for " + FeatureKinds::Named(Feature(0)));
      return Code(circle->SetRadius(N(0)));
    }
    case Op::XRadius:
    case Op::YRadius: {
      std::string wrong =
          Needs::Type(Feature(0), _command, type == "DifArcEllipse", "an arc of an ellipse");
      if (!wrong.empty()) return NotRun(wrong);
      auto ellipse = ModuleCalls::ArcEllipse(Feature(0));
      if (!ellipse)
        return NotRun("the module gives no arc access for " + FeatureKinds::Named(Feature(0)));
      return Code(_line.op == Op::XRadius ? ellipse->SetXRadius(N(0)) : ellipse->SetYRadius(N(0)));
    }
    case Op::StartAngle:
    case Op::EndAngle: {
      std::string wrong = Needs::Type(Feature(0), _command, FeatureKinds::IsArc(type), "an arc");
      if (!wrong.empty()) return NotRun(wrong);
      const bool start = _line.op == Op::StartAngle;
      if (type == "DifArcCircle") {
        auto circle = ModuleCalls::ArcCircle(Feature(0));
        if (circle) return Code(start ? circle->SetStartAngle(N(0)) : circle->SetEndAngle(N(0)));
      } else {
        auto ellipse = ModuleCalls::ArcEllipse(Feature(0));
        if (ellipse) return Code(start ? ellipse->SetStartAngle(N(0)) : ellipse->SetEndAngle(N(0)));
      }
      return NotRun("the module gives no arc access for " + FeatureKinds::Named(Feature(0)));
    }
    case Op::CornerRadius: {
      std::string wrong = Needs::Type(Feature(0), _command, type == "DifRectangle", "a rectangle");
      if (!wrong.empty()) return NotRun(wrong);
      auto rectangle = ModuleCalls::Rectangle(Feature(0));
      if (!rectangle)
        return NotRun("the module gives no corner radius for " + FeatureKinds::Named(Feature(0)));
      double radius = N(0);
      CommandResult result = Code(rectangle->SetCornerRadius(radius));
      if (result.code < 0) ExplainRectangle(result, radius);
      return result;
    }
    default: {  // shape-data
      const bool vertices = type == "DifPolyline" || type == "DifLine";
      std::string wrong = Needs::Type(Feature(0), _command, FeatureKinds::IsArc(type) || vertices,
                                      "an arc, a polyline or a line");
      if (!wrong.empty()) return NotRun(wrong);
      auto data = ModuleCalls::ShapeData(Feature(0));
      if (!data)
        return NotRun("the module gives no shape data for " + FeatureKinds::Named(Feature(0)));
      VORRawColldouble values;
      for (double value : _line.numbers) values.Append(value);
      CommandResult result = Code(data->Compute2DShapeData(values));
      // A polyline or line is drawn from the vertices it was sized from.
      if (result.code >= 0 && vertices) {
        HRESULT stored = SymbolDocument::SetVertices(Feature(0), _line.numbers);
        if (stored < 0) {
          result = Code(stored);
          result.reason =
              "the module took the data, but the vertices to draw it by were not stored";
        }
      }
      return result;
    }
  }
}

CommandResult Executor::Contents() {
  std::string wrong = Needs::Type(Feature(0), _command, FeatureKinds::IsRepresentation(Type(0)),
                                  "a representation");
  if (!wrong.empty()) return NotRun(wrong);
  if (_line.op == Op::AddGeometry && !FeatureKinds::IsShape(Type(1)))
    return NotRun(FeatureKinds::Named(Feature(1)) + "; add-geometry adds a 2D shape");
  auto representation = ModuleCalls::Representation(Feature(0));
  if (!representation)
    return NotRun("the module gives no representation access for " +
                  FeatureKinds::Named(Feature(0)));
  VORBaseUnknown* item = Feature(1);
  if (_line.op == Op::AddGeometry) return Code(representation->AddGeometry(item));
  if (_line.op == Op::AddText) return Code(representation->AddText(item));
  return Code(representation->AddPicture(item));
}

CommandResult Executor::SetEdit() {
  std::string wrong = Needs::Type(Feature(0), _command, FeatureKinds::IsRepresentationSet(Type(0)),
                                  "a representation set");
  if (!wrong.empty()) return NotRun(wrong);
  if (_line.op != Op::ClearCurrent && !FeatureKinds::IsRepresentation(Type(1)))
    return NotRun(FeatureKinds::Named(Feature(1)) + "; " + _command + " needs a representation");
  auto set = ModuleCalls::RepresentationSet(Feature(0));
  if (!set) return NotRun("the module gives no set access for " + FeatureKinds::Named(Feature(0)));
  if (_line.op == Op::ClearCurrent)
    return Code(set->SetCurrentRepresentation(VORBaseUnknown_var()));
  VORBaseUnknown_var representation(Feature(1));
  if (_line.op == Op::SetMain) return Code(set->SetRepresentation(representation));
  if (_line.op == Op::AddComplementary)
    return Code(set->AddComplementaryRepresentation(representation));
  return Code(set->SetCurrentRepresentation(representation));
}

CommandResult Executor::Clone() {
  for (std::size_t i = 0; i < 2; ++i) {
    std::string wrong =
        Needs::Type(Feature(i), _command, FeatureKinds::IsRepresentationSet(Type(i)),
                    "two representation sets");
    if (!wrong.empty()) return NotRun(wrong);
  }
  auto clone = PelmorphModule::CloneRepresentations();
  if (!clone) return NotRun("the module exports no DibShapeRepServices::CloneRepresentations");
  CommandResult result = Code(clone(Feature(0), Feature(1)));
  auto target = ModuleCalls::RepresentationSet(Feature(1));
  if (result.code >= 0 && target) {
    VORBaseUnknown_var main = target->GetRepresentation();
    std::string mainId = main ? ModuleCalls::FeatureId(main) : std::string();
    Add(result, "main", main ? json(mainId) : json(nullptr), main ? mainId : "-");
    VORListValVORBaseUnknown_var complementary = target->GetComplementaryRepresentations();
    json ids = json::array();
    std::string text;
    for (int i = 1; i <= complementary.Size(); ++i) {
      std::string id = ModuleCalls::FeatureId(complementary[i]);
      ids.push_back(id);
      text += (text.empty() ? "" : ", ") + id;
    }
    Add(result, "complementary", ids, "(" + text + ")");
  }
  return result;
}

CommandResult Executor::Box() {
  std::string wrong = Needs::Shape(Feature(0), _command);
  if (!wrong.empty()) return NotRun(wrong);
  if (Type(0) == "DifPoint") return NotRun("a point has no box");
  auto access = ModuleCalls::ShapeAccess(Feature(0));
  auto box = ModuleCalls::BoundingBox(Feature(0));
  if (!access || !box)
    return NotRun("the module gives no box for " + FeatureKinds::Named(Feature(0)));
  VORMathTransformation2D matrix;
  CommandResult result = Code(access->GetMatrix(matrix));
  if (result.code < 0) return result;
  VORMathPoint2D c[4];
  box->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
  for (int i = 0; i < 4; ++i) AddPoint(result, "corner " + std::to_string(i + 1), c[i].x, c[i].y);
  return result;
}

CommandResult Executor::BoxList() {
  for (std::size_t i = 0; i < _line.ids.size(); ++i) {
    std::string wrong = Needs::Shape(Feature(i), _command);
    if (!wrong.empty()) return NotRun(wrong);
  }
  auto service = PelmorphModule::ListBox();
  if (!service)
    return NotRun("the module exports no VORDifShapeServices::GetListOfShapeBoundingBox");
  VORListValVORBaseUnknown_var shapes;
  for (std::size_t i = 0; i < _line.ids.size(); ++i) shapes.Append(VORBaseUnknown_var(Feature(i)));
  double c[4][2] = {{kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}};
  service(shapes, c[0], c[1], c[2], c[3], 0);
  CommandResult result;
  result.hasCode = false;
  const double* corners[4] = {c[0], c[1], c[2], c[3]};
  if (!AddCorners(result, corners))
    result.reason = Type(0) == "DifPoint" ? "no box: the first shape, " + _line.ids[0] +
                                                ", is a point, which has none"
                                          : "no box: the module gave none";
  return result;
}

CommandResult Executor::BoxRepresentation() {
  std::string wrong = Needs::Type(Feature(0), _command, FeatureKinds::IsRepresentation(Type(0)),
                                  "a representation");
  if (!wrong.empty()) return NotRun(wrong);
  auto representation = ModuleCalls::Representation(Feature(0));
  if (!representation)
    return NotRun("the module gives no representation access for " +
                  FeatureKinds::Named(Feature(0)));
  CommandResult result;
  result.hasCode = false;
  for (int withOrigin = 0; withOrigin <= 1; ++withOrigin) {
    double c[4][2] = {{kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}};
    representation->GetBoundingBoxCorners(c[0], c[1], c[2], c[3], withOrigin);
    if (std::isnan(c[0][0])) {
      VORListValVORBaseUnknown_var geometries, pictures;
      representation->GetGeometries(geometries);
      representation->GetPictures(pictures);
      if (geometries.Size() + pictures.Size() == 0)
        result.reason = "no box: the representation has no geometries and no pictures";
      else
        result.reason = "no box: its first item, " +
                        ModuleCalls::FeatureId(geometries.Size() ? geometries[1] : pictures[1]) +
                        ", has none";
      return result;
    }
    const char* name = withOrigin ? "with origin" : "limits";
    json data{{"xMin", c[0][0]}, {"xMax", c[3][0]}, {"yMin", c[0][1]}, {"yMax", c[3][1]}};
    Add(result, name, data,
        "x " + PlainNumber(c[0][0]) + " .. " + PlainNumber(c[3][0]) + ", y " +
            PlainNumber(c[0][1]) + " .. " + PlainNumber(c[3][1]));
  }
  return result;
}

CommandResult Executor::MatrixInView() {
  std::string wrong = Needs::Shape(Feature(0), _command);
  if (!wrong.empty()) return NotRun(wrong);
  if (!_document.View()) return NotRun("the document has no view");
  VORPathElement path;
  if (VORViewNode::BuildPathOf(Feature(0), path) < 0)
    return NotRun(_line.ids[0] +
                  " is not in the view: neither it nor a feature aggregating it is shown");
  if (Type(0) == "DifPoint") {
    VORISpecObject_var parent =
        VORTakeHandedOut<VORISpecObject_var>(Feature(0)->GetParentFeature());
    if (!parent || !FeatureKinds::IsSymbolContainer(FeatureKinds::TypeOf(parent)))
      return NotRun("a point is placed in the view by its symbol container, and " + _line.ids[0] +
                    " lies in " + (parent ? FeatureKinds::Named(parent) : std::string("nothing")));
  }
  auto access = ModuleCalls::ShapeAccess(Feature(0));
  if (!access)
    return NotRun("the module gives no shape access for " + FeatureKinds::Named(Feature(0)));
  VORMathTransformation2D matrix;
  CommandResult result = Code(access->GetMatrixInView(matrix));
  if (result.code >= 0) {
    json coefficients = json::array();
    for (int i = 0; i < 6; ++i) coefficients.push_back(matrix.Coef(i));
    Add(result, "matrix", coefficients, PlainMatrix(matrix));
  }
  return result;
}

CommandResult Executor::History() {
  VORIDibUndoHistory_var history(_document.Container());
  if (!history) return NotRun("the container keeps no undo history");
  const bool undo = _line.op == Op::Undo;
  CommandResult result = Code(undo ? history->Undo() : history->Redo());
  if (result.code == S_FALSE) result.reason = undo ? "nothing to undo" : "nothing to redo";
  int undoSteps = history->CountUndoSteps(), redoSteps = history->CountRedoSteps();
  Add(result, "steps", json{{"undo", undoSteps}, {"redo", redoSteps}},
      std::to_string(undoSteps) + " to undo, " + std::to_string(redoSteps) + " to redo");
  return result;
}

CommandResult Executor::Run() {
  switch (_line.op) {
    case Op::Position:
    case Op::Width:
    case Op::Height:
    case Op::Angle:
    case Op::Fill:
    case Op::Unfill:
      return ShapeEdit();
    case Op::Radius:
    case Op::XRadius:
    case Op::YRadius:
    case Op::StartAngle:
    case Op::EndAngle:
    case Op::CornerRadius:
    case Op::ShapeData:
      return Parameter();
    case Op::AddGeometry:
    case Op::AddText:
    case Op::AddPicture:
      return Contents();
    case Op::SetMain:
    case Op::AddComplementary:
    case Op::SetCurrent:
    case Op::ClearCurrent:
      return SetEdit();
    case Op::CloneRepresentations:
      return Clone();
    case Op::Box:
      return Box();
    case Op::BoxList:
      return BoxList();
    case Op::BoxRepresentation:
      return BoxRepresentation();
    case Op::MatrixInView:
      return MatrixInView();
    case Op::Undo:
    case Op::Redo:
      return History();
  }
  return NotRun("unknown command");
}

std::vector<std::string> Lines(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (std::string text : texts) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

}  // namespace

CommandResult ScriptRunner::Execute(SymbolDocument& document, const EditScript::Line& line) {
  for (const std::string& id : line.ids)
    if (!document.Find(id)) return NotRun("no feature has the id \"" + id + "\"");
  const bool developmentStage = VORDevelopmentStage(0) != 0;
  std::optional<VORLogCapture> capture;
  if (!developmentStage) capture.emplace();
  CommandResult result;
  {
    // One command, one undo step, however many modification events the
    // module sends for it (undo and redo step through the history instead).
    VORIDibUndoHistory_var history(document.Container());
    const bool historyCommand = line.op == EditScript::Op::Undo || line.op == EditScript::Op::Redo;
    VORUndoTransaction transaction(historyCommand ? nullptr
                                                  : static_cast<VORIDibUndoHistory*>(history));
    try {
      result = Executor(document, line).Run();
    } catch (const std::bad_alloc&) {
      result = NotRun("not enough memory");
    } catch (const std::exception& error) {
      // The runtime's null-handle error, raised by the module or the host.
      result = NotRun(std::string("the operation raised an error: ") + error.what());
    }
  }
  if (capture) {
    result.reports = Lines(capture->Errors());
    for (const std::string& abend : Lines(capture->Abends())) result.reports.push_back(abend);
  }
  if (result.called && result.hasCode && result.code < 0 && result.reason.empty())
    result.reason = result.reports.empty() ? "failed" : "failed: the module's report says where";
  return result;
}

void ScriptRunner::PrintHeader(const EditScript::Line& line, std::ostream& out, bool colour) {
  out << (colour ? "\033[2m" : "") << "[" << line.number << "] " << (colour ? "\033[0m" : "")
      << line.text << "\n";
}

void ScriptRunner::PrintResult(const CommandResult& result, std::ostream& out, bool colour) {
  const char* good = colour ? "\033[32m" : "";
  const char* bad = colour ? "\033[31m" : "";
  const char* dim = colour ? "\033[2m" : "";
  const char* warn = colour ? "\033[33m" : "";
  const char* reset = colour ? "\033[0m" : "";
  for (const std::string& report : result.reports) out << "    " << warn << report << reset << "\n";
  std::string reason = result.reason.empty() ? "" : ": " + result.reason;
  if (!result.called) {
    out << "    " << bad << "not run" << reset << reason << "\n";
  } else if (!result.hasCode) {
    out << "    " << dim << "(returns no result code)" << reset << reason << "\n";
  } else {
    out << "    " << (result.code < 0 ? bad : good) << ResultCode::Name(result.code) << reset
        << reason << "\n";
  }
  for (const CommandResult::Value& value : result.values)
    out << "    " << value.name << ": " << value.text << "\n";
}

nlohmann::ordered_json ScriptRunner::ToJson(const EditScript::Line& line,
                                            const CommandResult& result) {
  json object;
  object["line"] = line.number;
  object["command"] = line.text;
  if (!result.called)
    object["result"] = "not run";
  else if (result.hasCode)
    object["result"] = ResultCode::Name(result.code);
  else
    object["result"] = nullptr;
  if (result.called && result.hasCode) object["code"] = static_cast<std::int64_t>(result.code);
  if (!result.reason.empty()) object["reason"] = result.reason;
  json values = json::object();
  for (const CommandResult::Value& value : result.values) values[value.name] = value.data;
  object["values"] = values;
  object["reports"] = result.reports;
  return object;
}

std::vector<std::string> ScriptRunner::UnknownIds(const SymbolDocument& document,
                                                  const std::vector<EditScript::Line>& lines) {
  std::vector<std::string> unknown;
  for (const EditScript::Line& line : lines)
    for (const std::string& id : line.ids)
      if (!document.Find(id))
        unknown.push_back(std::to_string(line.number) + ": no feature has the id \"" + id + "\"");
  return unknown;
}

bool ScriptRunner::Run(SymbolDocument& document, const std::vector<EditScript::Line>& lines,
                       std::ostream& out, bool json, bool colour,
                       const std::function<void(std::size_t, std::size_t)>& progress) {
  const bool developmentStage = VORDevelopmentStage(0) != 0;
  bool allSucceeded = true;
  std::size_t done = 0;
  for (const EditScript::Line& line : lines) {
    if (progress) progress(done++, lines.size());
    // In the development stage the module prints its reports itself: the
    // line they concern must be out first.
    if (!json) PrintHeader(line, out, colour);
    if (developmentStage) out.flush();
    CommandResult result = Execute(document, line);
    if (result.Failed()) allSucceeded = false;
    if (json)
      out << ToJson(line, result).dump() << "\n";
    else
      PrintResult(result, out, colour);
    if (!out) break;  // the output is gone: the failure is reported by its owner
  }
  return allSucceeded;
}
