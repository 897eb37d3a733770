// Running edit scripts through the module's interfaces.
#include "ScriptRunner.h"

#include <cstdio>
#include <sstream>

#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "ResultCode.h"
#include "VORLists.h"

namespace {

using Op = EditScript::Op;

// Ten significant digits hide rounding noise: 0.1 + 0.2 prints as 0.3. A negative zero prints as
// "0", so equal results give equal text.
std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  std::string text = buffer;
  return text == "-0" ? "0" : text;
}

std::string PointText(double x, double y) { return "(" + Number(x) + ", " + Number(y) + ")"; }

std::string MatrixText(const VORMathTransformation2D& m) {
  std::string text = "[";
  for (int i = 0; i < 6; ++i) text += (i ? ", " : "") + Number(m.Coef(i));
  return text + "]";
}

using Outcome = ScriptRunner::Outcome;

// Marks a line whose operation gave no usable result. Run prints the reason in place of a result
// code and counts the line as failed.
Outcome Unavailable(const std::string& why) {
  Outcome outcome;
  outcome.called = false;
  outcome.unavailable = why;
  return outcome;
}

Outcome Code(HRESULT hr) {
  Outcome outcome;
  outcome.hr = hr;
  return outcome;
}

// Each pointer must lead to two doubles, x then y. Box and BoxList both report through here, so
// their output has the same form.
void Corners(Outcome& outcome, const double* c1, const double* c2, const double* c3,
             const double* c4) {
  outcome.values.push_back({"corner 1", PointText(c1[0], c1[1])});
  outcome.values.push_back({"corner 2", PointText(c2[0], c2[1])});
  outcome.values.push_back({"corner 3", PointText(c3[0], c3[1])});
  outcome.values.push_back({"corner 4", PointText(c4[0], c4[1])});
}

template <class I>
bool Need(const ModuleInterface<I>& handle, const char* name, const std::string& id,
          Outcome* outcome) {
  // On false, `outcome` already holds the message, and the caller has only to return it.
  if (handle) return true;
  *outcome = Unavailable("feature \"" + id + "\" does not answer " + name);
  return false;
}

// Carries out one line by asking the feature for the interface its operation needs. Ids and
// numbers are indexed unchecked, so `line` must come from EditScript::Parse, which enforces the
// counts. Exceptions and the closing of undo steps are left to Execute.
Outcome ExecuteLine(SymbolDocument& document, const EditScript::Line& line) {
  // Looks the feature up by id at each use, so no pointer is carried over from an earlier line,
  // which may have been an undo or redo.
  auto feature = [&](std::size_t i) -> VORBaseUnknown* { return document.Find(line.ids[i]); };
  // The conditional yields a temporary copy, and binding it to the reference keeps it alive to the
  // end of the function. Undo and redo have no ids and get an empty string.
  const std::string& id = line.ids.empty() ? std::string() : line.ids[0];
  const std::vector<double>& n = line.numbers;
  Outcome outcome;

  switch (line.op) {
    case Op::Position:
    case Op::Width:
    case Op::Height:
    case Op::Angle:
    case Op::Fill:
    case Op::Unfill: {
      auto access = ModuleCalls::ShapeAccess(feature(0));
      if (!Need(access, "VORIDif2DShapeAccess", id, &outcome)) return outcome;
      switch (line.op) {
        case Op::Position:
          return Code(access->SetPosition(VORMathPoint2D(n[0], n[1])));
        case Op::Width:
          return Code(access->SetWidth(n[0]));
        case Op::Height:
          return Code(access->SetHeight(n[0]));
        case Op::Angle:
          return Code(access->SetAngle(n[0]));
        case Op::Fill:
          return Code(access->Fill());
        // Stands for Unfill, the one outer label without its own case here. An operation added to
        // the outer labels alone would end up unfilling the shape.
        default:
          return Code(access->Unfill());
      }
    }
    case Op::Radius: {
      auto circle = ModuleCalls::ArcCircle(feature(0));
      if (!Need(circle, "VORIDifArcCircleAccess", id, &outcome)) return outcome;
      return Code(circle->SetRadius(n[0]));
    }
    case Op::XRadius:
    case Op::YRadius: {
      auto ellipse = ModuleCalls::ArcEllipse(feature(0));
      if (!Need(ellipse, "VORIDifArcEllipseAccess", id, &outcome)) return outcome;
      return Code(line.op == Op::XRadius ? ellipse->SetXRadius(n[0]) : ellipse->SetYRadius(n[0]));
    }
    case Op::StartAngle:
    case Op::EndAngle: {
      bool start = line.op == Op::StartAngle;
      // Circle and ellipse arcs share these two commands. The circle interface is tried first, and
      // the line is unavailable only when the feature answers neither.
      auto circle = ModuleCalls::ArcCircle(feature(0));
      if (circle) return Code(start ? circle->SetStartAngle(n[0]) : circle->SetEndAngle(n[0]));
      auto ellipse = ModuleCalls::ArcEllipse(feature(0));
      if (!Need(ellipse, "VORIDifArcCircleAccess or VORIDifArcEllipseAccess", id, &outcome))
        return outcome;
      return Code(start ? ellipse->SetStartAngle(n[0]) : ellipse->SetEndAngle(n[0]));
    }
    case Op::CornerRadius: {
      auto rectangle = ModuleCalls::Rectangle(feature(0));
      if (!Need(rectangle, "VORIDifRectangle", id, &outcome)) return outcome;
      double radius = n[0];
      return Code(rectangle->SetCornerRadius(radius));
    }
    case Op::ShapeData: {
      auto data = ModuleCalls::ShapeData(feature(0));
      if (!Need(data, "VORIDifCompute2DShapeData", id, &outcome)) return outcome;
      VORRawColldouble values;
      for (double value : n) values.Append(value);
      outcome = Code(data->Compute2DShapeData(values));
      // A polyline or line is drawn from the vertices it was sized from.
      VORISpecObject_var object(feature(0));
      // The vertices are replaced only after the module accepted the data. A refused edit thus
      // leaves the document's own list, which DocumentWriter saves, as it was.
      if (outcome.hr >= 0 && object &&
          (std::string(object->GetFeatureTypeName()) == "DifPolyline" ||
           std::string(object->GetFeatureTypeName()) == "DifLine"))
        document.SetVertices(id, n);
      return outcome;
    }
    case Op::AddGeometry:
    case Op::AddText:
    case Op::AddPicture: {
      auto representation = ModuleCalls::Representation(feature(0));
      if (!Need(representation, "VORIDifRepresentationAccess", id, &outcome)) return outcome;
      VORBaseUnknown* item = feature(1);
      if (line.op == Op::AddGeometry) return Code(representation->AddGeometry(item));
      if (line.op == Op::AddText) return Code(representation->AddText(item));
      return Code(representation->AddPicture(item));
    }
    case Op::SetMain:
    case Op::AddComplementary:
    case Op::SetCurrent:
    case Op::ClearCurrent: {
      auto set = ModuleCalls::RepresentationSet(feature(0));
      if (!Need(set, "VORIDifRepresentationSetAccess", id, &outcome)) return outcome;
      // Clearing is setting an empty handle. This has to come before feature(1) below, because
      // clear-current carries a single id and ids[1] would be out of range.
      if (line.op == Op::ClearCurrent)
        return Code(set->SetCurrentRepresentation(VORBaseUnknown_var()));
      VORBaseUnknown_var representation(feature(1));
      if (line.op == Op::SetMain) return Code(set->SetRepresentation(representation));
      if (line.op == Op::AddComplementary)
        return Code(set->AddComplementaryRepresentation(representation));
      return Code(set->SetCurrentRepresentation(representation));
    }
    case Op::CloneRepresentations: {
      auto clone = PelmorphModule::CloneRepresentations();
      if (!clone)
        return Unavailable("the module exports no DibShapeRepServices::CloneRepresentations");
      outcome = Code(clone(feature(0), feature(1)));
      // Read after the call, so the values show what the target set now holds. When the call
      // fails, only its code is reported.
      auto target = ModuleCalls::RepresentationSet(feature(1));
      if (outcome.hr >= 0 && target) {
        VORBaseUnknown_var main = target->GetRepresentation();
        outcome.values.push_back({"main", main ? ModuleCalls::FeatureId(main) : "-"});
        VORListValVORBaseUnknown_var complementary = target->GetComplementaryRepresentations();
        std::string ids;
        // The host's lists count from 1, so the last index is Size() itself. An empty list prints
        // as "()".
        for (int i = 1; i <= complementary.Size(); ++i)
          ids += (ids.empty() ? "" : ", ") + ModuleCalls::FeatureId(complementary[i]);
        outcome.values.push_back({"complementary", "(" + ids + ")"});
      }
      return outcome;
    }
    case Op::Box: {
      auto access = ModuleCalls::ShapeAccess(feature(0));
      if (!Need(access, "VORIDif2DShapeAccess", id, &outcome)) return outcome;
      auto box = ModuleCalls::BoundingBox(feature(0));
      if (!Need(box, "VORIDifBoundingBoxAccess", id, &outcome)) return outcome;
      VORMathTransformation2D matrix;
      outcome = Code(access->GetMatrix(matrix));
      // The box is computed from this matrix, so without it there are no corners to report and
      // only the failing code goes back.
      if (outcome.hr < 0) return outcome;
      VORMathPoint2D c[4];
      box->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
      double p[4][2];
      for (int i = 0; i < 4; ++i) {
        p[i][0] = c[i].x;
        p[i][1] = c[i].y;
      }
      Corners(outcome, p[0], p[1], p[2], p[3]);
      return outcome;
    }
    case Op::BoxList: {
      auto service = PelmorphModule::ListBox();
      if (!service)
        return Unavailable("the module exports no VORDifShapeServices::GetListOfShapeBoundingBox");
      VORListValVORBaseUnknown_var shapes;
      for (std::size_t i = 0; i < line.ids.size(); ++i)
        shapes.Append(VORBaseUnknown_var(feature(i)));
      // The service's call gives no result code to test, so the corners start at zero; any it does
      // not fill print as (0, 0).
      double c[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
      service(shapes, c[0], c[1], c[2], c[3], 0);
      outcome.hasCode = false;
      Corners(outcome, c[0], c[1], c[2], c[3]);
      return outcome;
    }
    case Op::BoxRepresentation: {
      auto representation = ModuleCalls::Representation(feature(0));
      if (!Need(representation, "VORIDifRepresentationAccess", id, &outcome)) return outcome;
      outcome.hasCode = false;
      for (int withOrigin = 0; withOrigin <= 1; ++withOrigin) {
        // Reset on each pass, so limits from the pass without the origin cannot show up in the one
        // with it.
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        representation->GetBoundingBoxLimits(xMin, xMax, yMin, yMax, withOrigin);
        outcome.values.push_back({withOrigin ? "with origin" : "limits",
                                  "x " + Number(xMin) + " .. " + Number(xMax) + ", y " +
                                      Number(yMin) + " .. " + Number(yMax)});
      }
      return outcome;
    }
    case Op::MatrixInView: {
      auto access = ModuleCalls::ShapeAccess(feature(0));
      if (!Need(access, "VORIDif2DShapeAccess", id, &outcome)) return outcome;
      VORMathTransformation2D matrix;
      outcome = Code(access->GetMatrixInView(matrix));
      if (outcome.hr >= 0) outcome.values.push_back({"matrix", MatrixText(matrix)});
      return outcome;
    }
    case Op::Undo:
    case Op::Redo: {
      VORIDibUndoHistory_var history(document.Container());
      if (!history) return Unavailable("the container keeps no undo history");
      outcome = Code(line.op == Op::Undo ? history->Undo() : history->Redo());
      // The step counts are added even when the call fails, so the output still shows where the
      // history stands.
      outcome.values.push_back({"steps", std::to_string(history->CountUndoSteps()) + " to undo, " +
                                             std::to_string(history->CountRedoSteps()) +
                                             " to redo"});
      return outcome;
    }
  }
  // Every Op has a case that returns, so this is reached only by a value outside the enum or by a
  // new operation that was given no case.
  return Unavailable("unknown operation");
}

}  // namespace

// Wraps ExecuteLine so that a standard exception becomes an unavailable outcome and the rest of
// the script can still run.
ScriptRunner::Outcome ScriptRunner::Execute(SymbolDocument& document,
                                            const EditScript::Line& line) {
  Outcome outcome;
  try {
    outcome = ExecuteLine(document, line);
  } catch (const std::exception& error) {
    // The runtime's null-handle error, raised by the module or the host.
    outcome = Unavailable(std::string("the operation raised an error: ") + error.what());
  }
  VORIDibUndoHistory_var history(document.Container());
  bool undoLine = line.op == EditScript::Op::Undo || line.op == EditScript::Op::Redo;
  // Closing here makes each edit line a step of its own. It also happens after a failure or an
  // exception, so changes made before the error do not merge with the next line's. Undo and redo
  // move through existing steps and must not close one.
  if (history && !undoLine) history->CloseStep();
  return outcome;
}

// Meant to be called before Run, as it tests the ids against the document as it stands. Each use
// gives a message, so an unknown id named on two lines is listed twice.
std::vector<std::string> ScriptRunner::UnknownIds(const SymbolDocument& document,
                                                  const std::vector<EditScript::Line>& lines) {
  std::vector<std::string> unknown;
  for (const EditScript::Line& line : lines)
    for (const std::string& id : line.ids)
      if (!document.Find(id))
        unknown.push_back(std::to_string(line.number) + ": no feature has the id \"" + id + "\"");
  return unknown;
}

// Goes on after a failed line and returns true only if none failed; an empty script therefore
// succeeds.
bool ScriptRunner::Run(SymbolDocument& document, const std::vector<EditScript::Line>& lines,
                       std::ostream& out, bool colour) {
  const char* good = colour ? "\033[32m" : "";
  const char* bad = colour ? "\033[31m" : "";
  const char* dim = colour ? "\033[2m" : "";
  const char* reset = colour ? "\033[0m" : "";
  bool allSucceeded = true;
  for (const EditScript::Line& line : lines) {
    // std::endl flushes, so the line is already visible if the call into the module never returns.
    out << dim << "[" << line.number << "] " << reset << line.text << std::endl;
    Outcome outcome = Execute(document, line);
    if (!outcome.called) {
      out << "    " << bad << "unavailable" << reset << ": " << outcome.unavailable << "\n";
      allSucceeded = false;
    } else if (!outcome.hasCode) {
      // With no code there is nothing to judge, so such a line does not count as a failure.
      out << "    " << dim << "(returns no result code)" << reset << "\n";
    } else {
      // A negative HRESULT is a failure; zero and positive codes are both successes.
      bool failed = outcome.hr < 0;
      out << "    " << (failed ? bad : good) << ResultCode::Name(outcome.hr) << reset << "\n";
      if (failed) allSucceeded = false;
    }
    // Printed after failed lines too, since an outcome can carry values alongside a failing code,
    // as undo does.
    for (const auto& value : outcome.values)
      out << "    " << value.first << ": " << value.second << "\n";
    out.flush();
  }
  return allSucceeded;
}
