// Plane geometry of the page, on plain arrays: points [x, y], boxes
// [xMin, yMin, xMax, yMax] and the module's matrices [c0, c1, c2, c3, c4,
// c5], which map (x, y) to (c0 x + c1 y + c4, c2 x + c3 y + c5). No DOM.

/// The image of (x, y) under `m`.
export function apply(m, x, y) {
  return [m[0] * x + m[1] * y + m[4], m[2] * x + m[3] * y + m[5]];
}

/// The inverse of `m`, or null when it has none (a zero determinant).
export function invert(m) {
  const det = m[0] * m[3] - m[1] * m[2];
  if (!det || !Number.isFinite(det)) return null;
  const a = m[3] / det; const b = -m[1] / det; const c = -m[2] / det; const d = m[0] / det;
  return [a, b, c, d, -(a * m[4] + b * m[5]), -(c * m[4] + d * m[5])];
}

/// `m` as an SVG transform (SVG's matrix lists the columns).
export function svgMatrix(m) {
  return `matrix(${m[0]} ${m[2]} ${m[1]} ${m[3]} ${m[4]} ${m[5]})`;
}

/// A turn by `degrees` (counter-clockwise, y up) placed at (x, y).
export function rotation(degrees, x, y) {
  const t = degrees * Math.PI / 180;
  return [Math.cos(t), -Math.sin(t), Math.sin(t), Math.cos(t), x, y];
}

/// How much `m` enlarges lengths (the square root of its determinant); 1
/// without a matrix.
export function scaleOf(m) {
  return m ? Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2])) || 1 : 1;
}

/// Rounds `value` to the coarsest power of ten that is still finer than
/// `unitsPerPixel`, so that a value picked with the pointer has no more
/// digits than a pixel tells.
export function roundToPixel(value, unitsPerPixel) {
  if (!(unitsPerPixel > 0) || !Number.isFinite(unitsPerPixel)) return value;
  const exponent = Math.floor(Math.log10(unitsPerPixel));
  const digits = Math.min(12, Math.max(0, -exponent));
  const stepSize = 10 ** exponent;
  return Number((Math.round(value / stepSize) * stepSize).toFixed(digits));
}

/// The arc from `start` to `end` (radians, counter-clockwise in the y-up
/// frame) of the ellipse of radii rx, ry about the origin, as an SVG path:
/// the outline the tool's renderer draws.
export function arcPath(rx, ry, start, end) {
  let sweep = (end - start) % (2 * Math.PI);
  if (sweep < 0) sweep += 2 * Math.PI;
  if (sweep === 0 && end !== start) sweep = 2 * Math.PI;
  const at = (t) => `${rx * Math.cos(t)} ${ry * Math.sin(t)}`;
  if (sweep >= 2 * Math.PI - 1e-12) {
    return `M ${at(start)} A ${rx} ${ry} 0 1 1 ${at(start + Math.PI)} A ${rx} ${ry} 0 1 1 ${at(start)}`;
  }
  return `M ${at(start)} A ${rx} ${ry} 0 ${sweep > Math.PI ? 1 : 0} 1 ${at(start + sweep)}`;
}

/// The box of a list of points; null for none.
export function boxOf(points) {
  if (!points || !points.length) return null;
  let [x0, y0] = points[0];
  let [x1, y1] = points[0];
  for (const [x, y] of points) {
    if (x < x0) x0 = x; else if (x > x1) x1 = x;
    if (y < y0) y0 = y; else if (y > y1) y1 = y;
  }
  return [x0, y0, x1, y1];
}

/// The box of two opposite corners, in any order.
export function boxOfCorners(a, b) {
  return [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[0], b[0]), Math.max(a[1], b[1])];
}

export function boxContainsPoint(box, [x, y], slack = 0) {
  return x >= box[0] - slack && x <= box[2] + slack && y >= box[1] - slack && y <= box[3] + slack;
}

/// Whether `inner` lies within `outer`, edges included.
export function boxContainsBox(outer, inner) {
  return inner[0] >= outer[0] && inner[2] <= outer[2] && inner[1] >= outer[1] && inner[3] <= outer[3];
}

/// The box to look at so that `boxes` show as well as `seen` (the box
/// looked at): the box of them all with a margin, or null when `seen`
/// holds them already (or there are none).
export function boxShowing(seen, boxes) {
  if (!boxes.length) return null;
  const all = boxes.reduce((a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])]);
  if (boxContainsBox(seen, all)) return null;
  const box = [Math.min(seen[0], all[0]), Math.min(seen[1], all[1]), Math.max(seen[2], all[2]), Math.max(seen[3], all[3])];
  const margin = 0.04 * Math.max(box[2] - box[0], box[3] - box[1]);
  return [box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin];
}

/// The box of `box` mapped by `m` (the box of its four mapped corners).
export function mapBox(m, box) {
  return boxOf([apply(m, box[0], box[1]), apply(m, box[2], box[1]),
    apply(m, box[0], box[3]), apply(m, box[2], box[3])]);
}

/// The point of the segment a-b nearest to p: its parameter t in [0, 1],
/// the point and its distance. A segment of no length is its end a.
export function nearestOnSegment(p, a, b) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const length2 = dx * dx + dy * dy;
  let t = length2 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0;
  t = Math.max(0, Math.min(1, t));
  const point = [a[0] + t * dx, a[1] + t * dy];
  return { t, point, distance: Math.hypot(p[0] - point[0], p[1] - point[1]) };
}

/// The segment of the open polyline `vertices` nearest to p: the index of
/// its first vertex, the nearest point and its distance; null with fewer
/// than two vertices.
export function nearestSegment(vertices, p) {
  let best = null;
  for (let i = 0; i + 1 < vertices.length; i += 1) {
    const found = nearestOnSegment(p, vertices[i], vertices[i + 1]);
    if (!best || found.distance < best.distance) best = { index: i, point: found.point, distance: found.distance };
  }
  return best;
}

/// `vertices` with `point` inserted after vertex `index` (a new list).
export function insertVertex(vertices, index, point) {
  return [...vertices.slice(0, index + 1), point, ...vertices.slice(index + 1)];
}

/// `vertices` without vertex `index`, or null when that would leave fewer
/// than two (a line needs both its ends).
export function removeVertex(vertices, index) {
  if (vertices.length <= 2 || index < 0 || index >= vertices.length) return null;
  return vertices.filter((_, i) => i !== index);
}

/// The turn, in degrees in (-180, 180], that puts the "up" of a shape
/// centred at `centre` towards `point` (the turn handle sits above the
/// shape).
export function turnTowards(centre, point) {
  let degrees = Math.atan2(point[1] - centre[1], point[0] - centre[0]) * 180 / Math.PI - 90;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

/// A pin from where it connects, `from`, to its other end, `to`: [x, y,
/// length, angle] as `add pin` takes them (the angle in degrees, in
/// [0, 360)); null when both ends are one point.
export function pinLine(from, to) {
  const round = (v) => Number(v.toPrecision(12)) + 0;
  const length = Math.hypot(to[0] - from[0], to[1] - from[1]);
  if (!(length > 0)) return null;
  let angle = Math.atan2(to[1] - from[1], to[0] - from[0]) * 180 / Math.PI;
  if (angle < 0) angle += 360;
  return [round(from[0]), round(from[1]), round(length), Number(angle.toFixed(6)) % 360];
}

/// `angle` (radians) moved by whole turns to the turn nearest `reference`,
/// so that a small drag of an arc's end is a small change.
export function nearestTurn(angle, reference) {
  return angle + 2 * Math.PI * Math.round((reference - angle) / (2 * Math.PI));
}

/// The matrix of `a` after `b`: (a ∘ b)(p) = a(b(p)).
export function multiply(a, b) {
  return [
    a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
    a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
    a[0] * b[4] + a[1] * b[5] + a[4], a[2] * b[4] + a[3] * b[5] + a[5],
  ];
}
