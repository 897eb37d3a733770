// CommandSupport: what the command handlers share: the feature a call
// names, what a command needs its features to be, said in plain words,
// and values added to a result.
#pragma once

#include <string>

#include "CommandCall.h"
#include "CommandResult.h"
#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "ShapeMaker.h"
#include "SymbolDocument.h"

namespace CommandSupport {

/// The feature parameter `name` of `call` names (the runner checked that
/// it exists), at `index`.
inline VORISpecObject* FeatureOf(SymbolDocument& document, const CommandCall& call,
                                 const char* name, std::size_t index = 0) {
  return document.Find(call.Word(name, index));
}

/// Empty when `feature` is a 2D shape; else why `call` cannot run:
/// "valve.main, a DifRepresentation; width needs a 2D shape".
inline std::string NeedsShape(VORISpecObject* feature, const CommandCall& call) {
  if (FeatureKinds::IsShape(FeatureKinds::TypeOf(feature))) return std::string();
  return FeatureKinds::Named(feature) + "; " + call.Row().Words() + " needs a 2D shape";
}

/// Empty when `accepted`; else "dial, a DifArcEllipse; radius needs `what`".
inline std::string Needs(VORISpecObject* feature, const CommandCall& call, bool accepted,
                         const char* what) {
  if (accepted) return std::string();
  return FeatureKinds::Named(feature) + "; " + call.Row().Words() + " needs " + what;
}

/// What a shape of `type` has, in the words of the commands that set it:
/// "a line has a position, width, height, angle, fill and its vertices
/// (shape-data)".
inline std::string WhatItHas(const std::string& type) {
  const std::string drawn = FeatureKinds::DrawnAs(type);
  const char* placed = "a position, width, height, angle, fill";
  if (drawn == "DifRectangle")
    return std::string("a rectangle has ") + placed + " and a corner radius";
  if (drawn == "DifLine")
    return std::string("a line has ") + placed + " and its vertices (shape-data)";
  if (drawn == "DifPolyline")
    return std::string("a polyline has ") + placed + " and its vertices (shape-data)";
  if (drawn == "DifPoint") return "a point has a position only";
  if (drawn == "DifArcCircle")
    return std::string("an arc of a circle has ") + placed + ", a radius, and start and end angles";
  if (drawn == "DifArcEllipse")
    return std::string("an arc of an ellipse has ") + placed +
           ", x and y radii (x-radius, y-radius), and start and end angles";
  return "a " + type + " has a position";
}

/// Empty when `accepted`; else why `call`, which sets a value only some
/// shapes have, cannot run: for a shape, that it has no such value and
/// what it has ("stem, a DifLine, has no radius: a line has ..."), for
/// anything else as Needs says.
inline std::string NeedsValueOf(VORISpecObject* feature, const CommandCall& call, bool accepted,
                                const char* what) {
  if (accepted) return std::string();
  const std::string type = FeatureKinds::TypeOf(feature);
  if (!FeatureKinds::IsShape(type)) return Needs(feature, call, false, what);
  std::string value = call.Row().name;
  for (char& c : value)
    if (c == '-') c = ' ';
  return FeatureKinds::Named(feature) + ", has no " + value + ": " + WhatItHas(type);
}

/// Empty when `feature` is a representation; else why `call` cannot run.
inline std::string NeedsRepresentation(VORISpecObject* feature, const CommandCall& call) {
  return Needs(feature, call, FeatureKinds::IsRepresentation(FeatureKinds::TypeOf(feature)),
               "a representation");
}

inline void AddPointValue(CommandResult& result, const std::string& name, double x, double y) {
  result.Add(name, nlohmann::ordered_json::array({x, y}), PlainPoint(x, y));
}

/// The pin `feature` is the connection point of, or null.
inline VORISpecObject_var PinConnectedAt(VORISpecObject* feature) {
  if (!FeatureKinds::IsPoint(FeatureKinds::TypeOf(feature))) return VORISpecObject_var();
  VORISpecObject_var pin = VORTakeHandedOut<VORISpecObject_var>(feature->GetParentFeature());
  if (!pin || !FeatureKinds::IsPin(FeatureKinds::TypeOf(pin)) ||
      FeatureAttributes(pin).Feature("connection").GetPointer() != feature)
    return VORISpecObject_var();
  return pin;
}

/// Empty unless `feature` is where a pin connects, which goes with the
/// pin's line: then why `call` does not move or take it out alone.
inline std::string NeedsNoConnection(VORISpecObject* feature, const CommandCall& call) {
  VORISpecObject_var pin = PinConnectedAt(feature);
  if (!pin) return std::string();
  return std::string(feature->GetFeatureId()) + " is where the pin " + pin->GetFeatureId() +
         " connects, and goes with it: " + call.Row().Words() + " the pin";
}

/// `result` of a command that moved, turned or reshaped `shape`, once a
/// pin's connection point is put back where its line starts; a failure to
/// put it there fails the command.
inline CommandResult ConnectionFollows(CommandResult result, VORISpecObject* shape) {
  if (!result.called || !result.hasCode || result.code < 0 ||
      !FeatureKinds::IsPin(FeatureKinds::TypeOf(shape)))
    return result;
  const HRESULT hr = ShapeMaker::PlaceConnection(shape);
  if (hr < 0) {
    result.code = hr;
    result.reason = "failed: the module does not move its connection point with it";
  }
  return result;
}

}  // namespace CommandSupport
