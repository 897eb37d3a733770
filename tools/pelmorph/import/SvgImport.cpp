// Importing SVG drawings: reading them, then making their symbol.
#include "SvgImport.h"

#include <map>

#include "DocumentError.h"
#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "ImportStep.h"
#include "JsonReader.h"
#include "ShapeMaker.h"
#include "SvgReader.h"
#include "Utf8Text.h"

namespace {

// The file's name without its folders and its extension.
std::string Stem(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes ("plan.v2.svg" gives "plan.v2"), and a dot in first place stays,
  // so ".svg" does not shrink to an empty name.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  // A name the document cannot hold (not UTF-8) is no name.
  return name.empty() || InvalidUtf8At(name) != std::string::npos ? "drawing" : name;
}

// Joins the chunks into one string of at most kMaxBytes + 1 bytes. The size is tested first, then
// the loop bounds what really arrives; the one extra byte lets the reader tell a text over the
// bound from one exactly at it.
std::string ReadWhole(JsonSource& source) {
  if (source.Size() > SvgReader::kMaxBytes)
    throw DocumentError(source.Name(), "",
                        "the file is larger than " + std::to_string(SvgReader::kMaxBytes >> 20) +
                            " MiB, more than an SVG drawing is read");
  std::string text;
  std::string_view chunk;
  while (source.NextChunk(&chunk)) {
    // Past the bound the reader refuses it; reading on would only fill
    // memory.
    if (text.size() + chunk.size() > SvgReader::kMaxBytes + 1)
      chunk = chunk.substr(0, SvgReader::kMaxBytes + 1 - text.size());
    text.append(chunk.data(), chunk.size());
    // Each round therefore starts with at most kMaxBytes bytes in text, so the subtraction above
    // cannot wrap. A text of exactly kMaxBytes reads on until NextChunk gives no more.
    if (text.size() > SvgReader::kMaxBytes) break;
  }
  return text;
}

// Mind the units: the turn of a rectangle or an ellipse (angle) is in degrees, while an arc's
// startAngle and endAngle are in radians.
ShapeMaker::Shape ShapeOf(const SvgShape& s) {
  auto point = [](const SvgPoint& p) { return VORMathPoint2D(p.x, p.y); };
  switch (s.kind) {
    case SvgShape::Rectangle:
      return ShapeMaker::Rectangle(point(s.centre), s.width, s.height, Angle::Degrees(s.angle),
                                   s.cornerRadius, s.style.filled);
    case SvgShape::Line:
      // Needs at least one vertex, since front and back of an empty vector are undefined; vertices
      // between the two are ignored.
      return ShapeMaker::Line(point(s.vertices.front()), point(s.vertices.back()));
    case SvgShape::Polyline: {
      std::vector<VORMathPoint2D> vertices;
      vertices.reserve(s.vertices.size());
      for (const SvgPoint& v : s.vertices) vertices.push_back(point(v));
      return ShapeMaker::Polyline(std::move(vertices), s.style.filled);
    }
    case SvgShape::ArcCircle:
      return ShapeMaker::ArcCircle(point(s.centre), s.radiusX, Angle::Radians(s.startAngle),
                                   Angle::Radians(s.endAngle), s.style.filled);
    case SvgShape::ArcEllipse:
      return ShapeMaker::ArcEllipse(point(s.centre), s.radiusX, s.radiusY, Angle::Degrees(s.angle),
                                    Angle::Radians(s.startAngle), Angle::Radians(s.endAngle),
                                    s.style.filled);
    // Texts are made by the return after the switch, so a kind added without a case of its own
    // would come out as a text too.
    case SvgShape::Text:
      break;
  }
  return ShapeMaker::Text(s.text, point(s.centre));
}

// "3 polylines, 1 arc of a circle".
std::string Counted(const std::map<std::string, std::size_t>& counts) {
  // Keyed by the names ShapeMaker::KindOf gives, under which Make counts. A kind missing here is
  // written under its own name, the same for one as for many.
  static const std::map<std::string, std::pair<const char*, const char*>> kWords{
      {"rectangle", {"rectangle", "rectangles"}},
      {"line", {"line", "lines"}},
      {"polyline", {"polyline", "polylines"}},
      {"arc-circle", {"arc of a circle", "arcs of circles"}},
      {"arc-ellipse", {"arc of an ellipse", "arcs of ellipses"}},
      {"text", {"text", "texts"}}};
  std::string text;
  // The map runs in the order of its keys, not of the drawing: 3 under "polyline" and 1 under
  // "arc-circle" give "1 arc of a circle, 3 polylines".
  for (const auto& [kind, count] : counts) {
    auto words = kWords.find(kind);
    const std::string word =
        words == kWords.end() ? kind : (count == 1 ? words->second.first : words->second.second);
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word;
  }
  return text;
}

}  // namespace

bool SvgImport::Recognizes(const ImportInput& input) {
  return !input.folder && SvgReader::LooksLikeSvg(input.head);
}

void SvgImport::Import(const ImportInput& input, SymbolDocument& document,
                       const ImportOptions& options, ImportReport* report) {
  // Reading is over before Make opens its undo step, so a text the reader refuses leaves the
  // document untouched.
  const std::string text = ReadWhole(*input.source);
  SvgReadOptions read;
  read.tolerance = options.tolerance;
  read.skipUnknown = options.skipUnknown;
  const SvgDrawing drawing = SvgReader::Read(text, input.name, read);
  // A path of "-" holds no file name, so it gets the same "drawing" that Stem falls back on.
  const std::string name = !drawing.name.empty() ? drawing.name
                           : input.path == "-"   ? "drawing"
                                                 : Stem(input.path);
  Make(drawing, input.name, name, document, report);
}

void SvgImport::Make(const SvgDrawing& drawing, const std::string& file, const std::string& name,
                     SymbolDocument& document, ImportReport* report) {
  // Opened before the first feature is made and completed by Done after the last. The errors
  // thrown below all leave before Done, and notes are written only after it, so a failed import
  // reports nothing as made.
  ImportStep step(document);
  ShapeMaker maker(document);
  ShapeMaker::MadeSymbol symbol = maker.MakeSymbol(ShapeMaker::Symbol(name));
  if (!symbol) throw DocumentError(file, "", symbol.reason);
  const std::string base = symbol.container->GetFeatureId();

  // Shapes in the drawing's order, then one style for each way they are
  // stroked.
  std::vector<std::pair<SvgStyle, std::vector<VORISpecObject*>>> styles;
  std::map<std::string, std::size_t> counts;
  for (const SvgShape& shape : drawing.shapes) {
    const ShapeMaker::Shape made = ShapeOf(shape);
    const std::string kind = ShapeMaker::KindOf(made);
    ShapeMaker::Made feature =
        maker.Add(symbol.main, made, document.UniqueId(base + "." + kind, true));
    if (!feature) {
      // The source is split at its first " at ": "rect at 12:5" gives the place "12:5" and the
      // name "rect". Without " at " the place is empty and the whole source is the name, because
      // substr(0, npos) takes everything.
      const std::size_t at = shape.source.find(" at ");
      throw DocumentError(
          file, at == std::string::npos ? "" : shape.source.substr(at + 4),
          "the " + shape.source.substr(0, at) + " cannot be made: " + feature.reason);
    }
    // Counted only once the module has made the shape, and before texts are passed over, so the
    // totals in the notes include texts.
    ++counts[kind];
    if (shape.kind == SvgShape::Text) continue;
    SvgStyle key = shape.style;
    key.filled = false;  // each shape's own, not its style's
    auto same = [&key](const auto& s) { return s.first == key; };
    // A linear search over a vector keeps the styles in the order the drawing first uses them. The
    // iterator that insert returns must be taken, as growing the vector invalidates the old one.
    auto style = std::find_if(styles.begin(), styles.end(), same);
    if (style == styles.end()) style = styles.insert(styles.end(), {key, {}});
    style->second.push_back(feature.feature);
  }
  // Runs after the shape loop because AddStyle takes the full list of features that share the
  // style.
  for (const auto& [style, shapes] : styles) {
    ShapeMaker::Made made =
        maker.AddStyle(symbol.container,
                       ShapeMaker::Style(style.strokeWidth, style.lineCap, style.lineJoin), shapes);
    if (!made) throw DocumentError(file, "", made.reason);
  }
  if (drawing.viewBox) {
    const std::array<double, 4>& box = *drawing.viewBox;
    // A negative result is a failure; throwing here still comes before Done.
    if (FeatureAttributes(symbol.main).SetReals("viewBox", {box[0], box[1], box[2], box[3]}) < 0)
      throw DocumentError(file, "", "the feature modeler does not keep the view box");
  }
  step.Done();

  std::size_t shapes = 0;
  for (const auto& count : counts) shapes += count.second;
  // Two rectangles and a text read "3 shapes (2 rectangles, 1 text)"; a drawing without shapes
  // reads "0 shapes" with no brackets.
  report->notes.push_back(file + ": symbol " + base + ", " + std::to_string(shapes) +
                          (shapes == 1 ? " shape" : " shapes") +
                          (counts.empty() ? "" : " (" + Counted(counts) + ")"));
  if (drawing.curvesApproximated > 0)
    report->notes.push_back(
        file + ": " + std::to_string(drawing.curvesApproximated) +
        (drawing.curvesApproximated == 1 ? " curve" : " curves") +
        " (C, S, Q, T, and arcs in filled outlines) drawn as polylines within " +
        PlainNumber(drawing.tolerance));
  for (const std::string& approximation : drawing.approximations)
    report->notes.push_back(file + ": " + approximation);
  // What was left out, each reason once with its count and first place.
  std::vector<std::pair<std::string, std::pair<std::size_t, std::string>>> leftOut;
  for (const SvgLeftOut& left : drawing.leftOut) {
    // Element and reason together are the key: the same element left out for two reasons gets two
    // notes.
    const std::string what = "<" + left.element + "> (" + left.why + ")";
    auto same = [&what](const auto& l) { return l.first == what; };
    auto known = std::find_if(leftOut.begin(), leftOut.end(), same);
    // Only the first entry stores its place; later ones just raise the count.
    if (known == leftOut.end())
      leftOut.push_back({what, {1, left.place}});
    else
      ++known->second.first;
  }
  for (const auto& [what, seen] : leftOut)
    report->notes.push_back(
        file + ":" + seen.second + ": left out " + what +
        (seen.first == 1 ? "" : ", " + std::to_string(seen.first) + " times, the first here"));
}
