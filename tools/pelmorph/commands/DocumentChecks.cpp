// The values of a loaded document, checked as the module checks them.
#include "DocumentChecks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "VORLogs.h"

namespace {

// The findings of one feature, at `pointer` in the document.
class FeatureCheck {
 public:
  // Borrows the feature and appends to the caller's vector, so both must outlive this object; the
  // id is copied into a string at once.
  FeatureCheck(VORISpecObject* feature, std::string pointer, std::vector<DocumentFinding>& into)
      : _feature(feature),
        _id(feature->GetFeatureId()),
        _pointer(std::move(pointer)),
        _into(into) {}

  // Picks the checks by how the shape is drawn, reading its box once for all of them. A point
  // skips every box check and is only asked for its parent.
  void Shape() {
    const std::string drawn = FeatureKinds::DrawnAs(FeatureKinds::TypeOf(_feature));
    if (drawn != "DifPoint") {
      auto access = ModuleCalls::ShapeAccess(_feature);
      double width = 0, height = 0;
      // Height is read only once width has been. If either read fails, the checks that need the
      // box are skipped instead of running on the zeros above.
      const bool sized = access && access->GetWidth(width) >= 0 && access->GetHeight(height) >= 0;
      bool negative = false;
      for (auto [name, value] :
           {std::pair<const char*, double>{"width", width}, {"height", height}})
        if (sized && value < 0) {
          negative = true;
          Add(true, "/attributes/" + std::string(name),
              std::string(name) + " " + PlainNumber(value) + " is negative");
        }
      // A box already reported as negative is not measured against the radius too, so one bad
      // width gives one error.
      if (sized && !negative && drawn == "DifRectangle") CornerRadius(width, height);
      // Called even without a usable box: the number of vertices can be judged without it, and
      // only the comparison with the box is left out.
      if (drawn == "DifLine" || drawn == "DifPolyline")
        Vertices(drawn, sized && !negative, width, height);
      if (sized && drawn == "DifArcCircle") RadiusParameter("radius", "height", height);
      if (sized && drawn == "DifArcEllipse") {
        RadiusParameter("xRadius", "width", width);
        RadiusParameter("yRadius", "height", height);
      }
    }
    // Reached by every shape, points included. The empty place makes the finding point at the
    // feature itself.
    VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(_feature->GetParentFeature());
    if (!parent)
      Add(false, "", "no representation, group or symbol container lists it: nothing draws it");
  }

 private:
  // `place` is relative to the feature: "/attributes/width" under "/symbols/0/features/3" gives
  // "/symbols/0/features/3/attributes/width".
  void Add(bool error, const std::string& place, const std::string& problem,
           std::vector<std::string> reports = {}) {
    _into.push_back(
        DocumentFinding{error, _id, _pointer + place, _id + ": " + problem, std::move(reports)});
  }

  // The module's own rule, asked of it: the radius the rectangle has is
  // given back to it.
  void CornerRadius(double width, double height) {
    auto rectangle = ModuleCalls::Rectangle(_feature);
    double radius = 0;
    if (!rectangle || rectangle->GetCornerRadius(radius) < 0) return;
    // Must be in place before the radius is set, to hold what that call logs. Without a capture
    // the finding simply carries no reports.
    std::optional<VORLogCapture> capture;
    if (!VORDevelopmentStage(0)) capture.emplace();
    // An accepted radius is the one already there, so the rectangle keeps its value; a negative
    // code makes the finding.
    const HRESULT hr = rectangle->SetCornerRadius(radius);
    if (hr >= 0) return;
    std::vector<std::string> reports;
    if (capture)
      for (const std::vector<std::string>* log : {&capture->Errors(), &capture->Abends()})
        for (std::string text : *log) {
          while (!text.empty() && text.back() == '\n') text.pop_back();
          reports.push_back(text);
        }
    // Names the smaller side, which sets the limit: radius 3 on a 4 by 10 box reads "more than
    // half the width 4". Equal sides name the width.
    const bool narrow = width <= height;
    Add(true, "/parameters/cornerRadius",
        radius < 0 ? "cornerRadius " + PlainNumber(radius) + " is negative"
                   : "cornerRadius " + PlainNumber(radius) + " is more than half the " +
                         (narrow ? "width " + PlainNumber(width) : "height " + PlainNumber(height)),
        std::move(reports));
  }

  // At least two vertices (the module's shape data takes no fewer), and
  // a box that is the drawing's: the vertices' extent, centred on the
  // position.
  void Vertices(const std::string& drawn, bool sized, double width, double height) {
    const std::vector<double> vertices = SymbolDocument::Vertices(_feature);
    const std::string kind = drawn == "DifLine" ? "a line" : "a polyline";
    // The values are a flat run of x, y pairs, so four values are two vertices.
    const std::size_t count = vertices.size() / 2;
    // None is a shape not drawn yet; one is a shape the module refuses.
    if (count == 0) {
      Add(false, "", "it has no vertices: nothing draws it (shape-data gives it some)");
      return;
    }
    if (count < 2) {
      Add(true, "/vertices", kind + " is drawn through two vertices or more, and it has one");
      return;
    }
    if (!sized) return;
    // Starting from infinities, the first vertex sets all four bounds.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
      x0 = std::min(x0, vertices[i]);
      x1 = std::max(x1, vertices[i]);
      y0 = std::min(y0, vertices[i + 1]);
      y1 = std::max(y1, vertices[i + 1]);
    }
    const double spanX = x1 - x0, spanY = y1 - y0;
    const double centreX = 0.5 * (x0 + x1), centreY = 0.5 * (y0 + y1);
    // Relative to the largest number involved, but never below 1e-9: a width of 5000 allows 5e-6,
    // so rounding is not reported.
    const double tolerance =
        1e-9 * std::max({1.0, std::fabs(width), std::fabs(height), std::fabs(x0), std::fabs(x1),
                         std::fabs(y0), std::fabs(y1)});
    // Size and centre are tested apart and joined in one warning. Vertices (0,0) and (4,2) fit a 4
    // by 2 box but are centred on (2,1), so only the centre is reported.
    std::string problem;
    if (std::fabs(spanX - width) > tolerance || std::fabs(spanY - height) > tolerance)
      problem = "its vertices span " + PlainNumber(spanX) + " x " + PlainNumber(spanY) +
                ", its width and height say " + PlainNumber(width) + " x " + PlainNumber(height);
    if (std::fabs(centreX) > tolerance || std::fabs(centreY) > tolerance)
      problem += (problem.empty() ? "its vertices are centred on " : ", and centred on ") +
                 PlainPoint(centreX, centreY) + " of its frame, not on its position";
    if (!problem.empty())
      Add(false, "/vertices",
          problem + ": its box is not its drawing (a width or height set scales the vertices)");
  }

  // A radius is kept as a fraction of the box: beyond a half, the arc
  // leaves it.
  void RadiusParameter(const char* name, const char* side, double length) {
    // An absent parameter gives no finding; 0 and 0.5 themselves are accepted.
    const std::optional<double> fraction = FeatureAttributes(_feature).Parameter(name);
    if (!fraction || (*fraction >= 0 && *fraction <= 0.5)) return;
    const std::string what = "the " + std::string(name) + " parameter " + PlainNumber(*fraction) +
                             " (a fraction of the " + side + ")";
    // The length serves only the message: a fraction of 0.75 on a height of 10 is reported as a
    // radius of 7.5.
    Add(true, "/parameters/" + std::string(name),
        *fraction < 0
            ? what + " is negative"
            : what + " is more than 0.5: it makes a radius of " + PlainNumber(*fraction * length) +
                  " on a " + side + " of " + PlainNumber(length) + ", and the arc leaves its box");
  }

  VORISpecObject* _feature;
  std::string _id;
  std::string _pointer;
  std::vector<DocumentFinding>& _into;
};

}  // namespace

// Walks symbols, then their features, so findings come out in that order, several for one feature
// standing together.
std::vector<DocumentFinding> DocumentChecks::Check(SymbolDocument& document) {
  std::vector<DocumentFinding> findings;
  const std::vector<SymbolDocument::Symbol>& symbols = document.Symbols();
  for (std::size_t s = 0; s < symbols.size(); ++s) {
    // The features at their places in the file: those the container holds.
    std::size_t place = 0;
    for (const VORISpecObject_var& feature : symbols[s].features) {
      // Skipped before `place` advances, so it takes no index: if the second of three features is
      // not held, the third is "/features/1".
      if (!document.Holds(feature)) continue;
      const std::string pointer =
          "/symbols/" + std::to_string(s) + "/features/" + std::to_string(place++);
      // Tested after the pointer is built, because features that are not shapes still take up a
      // place in the file.
      if (FeatureKinds::IsShape(FeatureKinds::TypeOf(feature)))
        FeatureCheck(feature, pointer, findings).Shape();
    }
  }
  return findings;
}
