// Outlines of SVG drawings made into the module's shapes.
#include "SvgOutline.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

bool Near(double a, double b, double epsilon) { return std::fabs(a - b) <= epsilon; }

bool SamePoint(const SvgPoint& p, const SvgPoint& q, double epsilon) {
  return Near(p.x, q.x, epsilon) && Near(p.y, q.y, epsilon);
}

// The angle `a` taken to within (-π, π] of `around`.
double Around(double a, double around) {
  // std::remainder gives the shortest way round, so a start of 0.1 seen from 6.2 comes out as
  // about 6.38, just past it, not most of a turn behind.
  double d = std::remainder(a - around, kTwoPi);
  return around + d;
}

// Whether `next` goes on along the ellipse of `arc` from where it ends,
// the same way round.
bool Continues(const SvgEllipseArc& arc, const SvgEllipseArc& next, double epsilon) {
  // The larger radius turns `epsilon`, a length, into an angle for the last test: an error of e in
  // the angle moves a point by at most e times that radius.
  const double scale = std::max(arc.rx, arc.ry);
  if (!SamePoint(arc.centre, next.centre, epsilon) || !Near(arc.rx, next.rx, epsilon) ||
      !Near(arc.ry, next.ry, epsilon) || !Near(arc.angle, next.angle, 1e-12))
    return false;
  // Arcs that run opposite ways double back over the ellipse, and their sweeps would cancel in
  // Joined.
  if ((arc.sweep > 0) != (next.sweep > 0)) return false;
  const double end = arc.start + arc.sweep;
  // After an arc from 0 through π, a next start of -π is taken as π, so two half circles meet
  // though their angles are written a turn apart.
  return Near(Around(next.start, end), end, epsilon / (scale > 0 ? scale : 1));
}

// `arc` followed by `next` (which Continues it).
SvgEllipseArc Joined(const SvgEllipseArc& arc, const SvgEllipseArc& next) {
  SvgEllipseArc joined = arc;
  joined.sweep = arc.sweep + next.sweep;
  // Going on past a full turn covers nothing new, so the sweep stops at 2π and keeps its sign,
  // which is the way round.
  if (std::fabs(joined.sweep) > kTwoPi) joined.sweep = std::copysign(kTwoPi, joined.sweep);
  return joined;
}

// Turns one outline into shapes appended to `_drawing`. Outline and limits are held by reference
// and must outlive the Builder; FilledTogether makes a second Builder over a local copy of the
// outline and uses it up before that copy goes.
class Builder {
 public:
  Builder(const SvgOutline& outline, const SvgShapeLimits& limits, SvgDrawing* drawing)
      : _outline(outline), _limits(limits), _drawing(drawing) {}

  void Stroked(const SvgSubpath& subpath);
  void Filled(const SvgSubpath& subpath);
  // Several filled subpaths: one polygon whose winding numbers are the
  // sum of theirs, as the fill of the path adds them (holes stay holes),
  // then the subpaths' strokes.
  void FilledTogether();

 private:
  // Appends the points of `piece` after its start to `vertices`.
  void Flatten(const SvgPiece& piece, std::vector<SvgPoint>* vertices);
  // Takes the points out of `run` and leaves it empty. A run of fewer than two points makes no
  // shape.
  void EmitRun(std::vector<SvgPoint>& run, bool filled);
  void EmitArc(const SvgEllipseArc& arc, const SvgStyle& style) {
    _drawing->shapes.push_back(ArcShape(arc, style, _outline.source));
  }

  const SvgOutline& _outline;
  const SvgShapeLimits& _limits;
  SvgDrawing* _drawing;
};

void Builder::Flatten(const SvgPiece& piece, std::vector<SvgPoint>* vertices) {
  bool flattened = true;
  switch (piece.kind) {
    case SvgPiece::Line:
      // A line is exact, so it has no segment limit and is not counted among the approximated
      // curves.
      vertices->push_back(piece.p[1]);
      return;
    case SvgPiece::Cubic:
      flattened = FlattenCubic(piece.p, _limits.tolerance, _limits.maxSegmentsPerCurve, vertices);
      break;
    case SvgPiece::Quadratic:
      flattened =
          FlattenQuadratic(piece.p, _limits.tolerance, _limits.maxSegmentsPerCurve, vertices);
      break;
    case SvgPiece::Arc:
      flattened = FlattenArc(piece.arc, _limits.tolerance, _limits.maxSegmentsPerCurve, vertices);
      break;
  }
  // Shapes of earlier subpaths may be in the drawing by now and are not taken back, so a caller
  // that catches this must give up the drawing.
  if (!flattened)
    throw std::length_error("has a curve that takes more than " +
                            std::to_string(_limits.maxSegmentsPerCurve) +
                            " segments within the tolerance: give a larger --tolerance");
  ++_drawing->curvesApproximated;
}

void Builder::EmitRun(std::vector<SvgPoint>& run, bool filled) {
  if (run.size() >= 2) {
    SvgShape shape;
    shape.kind = run.size() == 2 && !filled ? SvgShape::Line : SvgShape::Polyline;
    shape.style = _outline.style;
    shape.style.filled = filled;
    shape.vertices = std::move(run);
    shape.source = _outline.source;
    _drawing->shapes.push_back(std::move(shape));
  }
  // A moved-from vector has unspecified content; clear makes it empty for certain.
  run.clear();
}

// Lines and curves extend the last run, and an arc extends the last arc it continues, so two runs
// never stand side by side. Shapes are emitted only after the walk, when it is known whether the
// end joins the beginning.
void Builder::Stroked(const SvgSubpath& subpath) {
  const std::vector<SvgPiece>& pieces = subpath.pieces;
  const double epsilon = _limits.epsilon;
  // Runs and arcs as they come; a closed subpath's last run (or arc) is
  // then joined to its first where they meet.
  struct Part {
    bool isArc;
    std::vector<SvgPoint> run;
    SvgEllipseArc arc;
  };
  std::vector<Part> parts;
  // A run that opens after an arc needs this as its first point, since Flatten appends only what
  // follows a piece's start.
  SvgPoint at = subpath.start;
  for (const SvgPiece& piece : pieces) {
    if (piece.kind == SvgPiece::Arc) {
      if (!parts.empty() && parts.back().isArc && Continues(parts.back().arc, piece.arc, epsilon))
        parts.back().arc = Joined(parts.back().arc, piece.arc);
      else
        parts.push_back({true, {}, piece.arc});
    } else {
      if (parts.empty() || parts.back().isArc) parts.push_back({false, {at}, {}});
      Flatten(piece, &parts.back().run);
    }
    at = piece.End();
  }
  // A single part already holds both ends of the subpath; joining it to itself would double it.
  if (subpath.closed && parts.size() > 1) {
    Part& first = parts.front();
    Part& last = parts.back();
    if (!first.isArc && !last.isArc) {
      // The last run ends on the point the first one begins with, hence the + 1: D, S and S, A
      // give D, S, A, with no caps at S.
      last.run.insert(last.run.end(), first.run.begin() + 1, first.run.end());
      first = std::move(last);
      parts.pop_back();
    } else if (first.isArc && last.isArc && Continues(last.arc, first.arc, epsilon)) {
      first.arc = Joined(last.arc, first.arc);
      parts.pop_back();
    }
  }
  // The start is given twice because EmitRun drops a run of one point. A move without a Z draws
  // nothing.
  if (pieces.empty() && subpath.closed) {
    // "M x y Z": a segment of no length, which round and square caps draw.
    parts.push_back({false, {subpath.start, subpath.start}, {}});
  }
  for (Part& part : parts) {
    if (part.isArc)
      EmitArc(part.arc, _outline.style);
    else
      EmitRun(part.run, false);
  }
}

void Builder::Filled(const SvgSubpath& subpath) {
  const std::vector<SvgPiece>& pieces = subpath.pieces;
  if (pieces.empty()) return;
  // Arcs of one ellipse, and at most a closing chord back to their start.
  const std::size_t n = pieces.size();
  std::size_t arcs = 0;
  while (arcs < n && pieces[arcs].kind == SvgPiece::Arc) ++arcs;
  const bool chord = arcs + 1 == n && subpath.closed && pieces.back().kind == SvgPiece::Line;
  if (arcs > 0 && (arcs == n || chord)) {
    SvgEllipseArc arc = pieces.front().arc;
    bool one = true;
    // Each arc is tested against what has been joined so far, so four quarters of π/2 add up to
    // one sweep of 2π.
    for (std::size_t i = 1; i < arcs && one; ++i) {
      one = Continues(arc, pieces[i].arc, _limits.epsilon);
      if (one) arc = Joined(arc, pieces[i].arc);
    }
    if (one) {
      EmitArc(arc, _outline.style);
      if (chord && _outline.style.strokeWidth > 0) {
        std::vector<SvgPoint> chord{pieces.back().p[0], pieces.back().p[1]};
        SvgStyle stroke = _outline.style;
        stroke.filled = false;
        SvgShape line;
        line.kind = SvgShape::Line;
        line.style = stroke;
        line.vertices = std::move(chord);
        line.source = _outline.source;
        _drawing->shapes.push_back(std::move(line));
      }
      return;
    }
  }
  std::vector<SvgPoint> run{subpath.start};
  for (const SvgPiece& piece : pieces) Flatten(piece, &run);
  EmitRun(run, true);
}

void Builder::FilledTogether() {
  // Each subpath closed, one after the other, the bridges between their
  // starts walked back at the end: a bridge is gone over once each way,
  // so it adds nothing to any winding number.
  std::vector<SvgPoint> ring, starts;
  for (const SvgSubpath& subpath : _outline.subpaths) {
    if (subpath.pieces.empty()) continue;
    ring.push_back(subpath.start);
    for (const SvgPiece& piece : subpath.pieces) Flatten(piece, &ring);
    // Compared exactly: the ring must be back on the start itself before it leaves for the next
    // subpath, or the way back would not retrace the bridge.
    if (ring.back().x != subpath.start.x || ring.back().y != subpath.start.y)
      ring.push_back(subpath.start);
    starts.push_back(subpath.start);
  }
  // With starts A, B, C the ring has gone from A to B to C; i begins at 1, so B and then A are
  // added. Without any start, size() - 1 would wrap; AppendOutlineShapes calls this only for two
  // or more.
  for (std::size_t i = starts.size() - 1; i-- > 0;) ring.push_back(starts[i]);
  SvgShape shape;
  shape.kind = SvgShape::Polyline;
  shape.style = _outline.style;
  // With a stroke the bridges would show as lines.
  shape.style.strokeWidth = 0;
  shape.vertices = std::move(ring);
  shape.source = _outline.source;
  _drawing->shapes.push_back(std::move(shape));
  if (_outline.style.strokeWidth > 0) {
    // The strokes follow the fill in the drawing. Subpaths without pieces take part again here, so
    // a closed one still gets its dot.
    SvgOutline stroke = _outline;
    stroke.style.filled = false;
    Builder strokes(stroke, _limits, _drawing);
    for (const SvgSubpath& subpath : stroke.subpaths) strokes.Stroked(subpath);
  }
}

}  // namespace

SvgShape ArcShape(const SvgEllipseArc& arc, const SvgStyle& style, const std::string& source) {
  SvgShape shape;
  const bool circle = arc.rx == arc.ry && arc.angle == 0;
  shape.kind = circle ? SvgShape::ArcCircle : SvgShape::ArcEllipse;
  shape.style = style;
  shape.centre = arc.centre;
  shape.radiusX = arc.rx;
  shape.radiusY = arc.ry;
  // Degrees, while startAngle and endAngle below stay in radians.
  shape.angle = arc.angle * 180 / kPi;
  const double sweep = std::fabs(arc.sweep);
  // The margin lets joined arcs that miss 2π by rounding count as a full turn.
  if (sweep >= kTwoPi * (1 - 1e-12)) {
    shape.startAngle = 0;
    shape.endAngle = kTwoPi;
  } else {
    // A negative sweep is taken from its other end: start π/2 with sweep -π becomes 3π/2 to 5π/2,
    // so the end may pass 2π.
    double start = arc.sweep < 0 ? arc.start + arc.sweep : arc.start;
    start = std::fmod(start, kTwoPi);
    if (start < 0) start += kTwoPi;
    // A start a hair below 0 can round to 2π itself once 2π is added.
    if (start >= kTwoPi) start = 0;
    shape.startAngle = start;
    shape.endAngle = start + sweep;
  }
  shape.source = source;
  return shape;
}

void AppendOutlineShapes(const SvgOutline& outline, const SvgShapeLimits& limits,
                         SvgDrawing* drawing) {
  Builder builder(outline, limits, drawing);
  // Subpaths without pieces have no area and do not force the single polygon: one real subpath
  // beside a lone move still goes through Filled.
  std::size_t filledSubpaths = 0;
  for (const SvgSubpath& subpath : outline.subpaths)
    if (!subpath.pieces.empty()) ++filledSubpaths;
  if (!outline.style.filled || filledSubpaths <= 1) {
    for (const SvgSubpath& subpath : outline.subpaths) {
      if (outline.style.filled)
        builder.Filled(subpath);
      else
        builder.Stroked(subpath);
    }
    return;
  }
  builder.FilledTogether();
  if (outline.evenOdd)
    drawing->approximations.push_back("the " + outline.source +
                                      " is filled by the even-odd rule, drawn by the nonzero rule");
}
