// The tools that place shapes: each one turns clicks (or a drag) on the
// drawing into one `add` command, one undo step. Rectangle: two corners,
// pressed and released; line: two clicks; polyline: a click a vertex,
// ended by a double click or Enter; arc of a circle: its centre, then its
// start (which gives the radius), then its end, or by three points on it
// (its start, one between, its end); arc of an ellipse: its
// centre, a corner of its box, then its start and end; point: a click;
// text: a click, then the text typed; pin: where it connects, then its
// other end, numbered after the pins before it. Points snap
// to the grid as drags do (Alt: freely). Escape drops what was begun.
import { boxOfCorners, pinLine, roundToPixel } from './geometry.js';
import { snapPoint } from './snap.js';

/// The tools, in the toolbar's order: [name, label, key].
export const TOOLS = [
  ['select', 'Select', '1'], ['rectangle', 'Rectangle', '2'], ['line', 'Line', '3'],
  ['polyline', 'Polyline', '4'], ['arc-circle', 'Arc of circle', '5'], ['arc-3', 'Arc by 3 points', '9'],
  ['arc-ellipse', 'Arc of ellipse', '6'], ['point', 'Point', '7'], ['text', 'Text', '8'], ['pin', 'Pin', '0'],
];

const degrees = (radians) => Number((radians * 180 / Math.PI).toFixed(6)) + 0;

/// The angle (degrees, in [0, 360)) of `point` seen from `centre`, on the
/// ellipse of radii rx, ry.
export function angleOn(centre, point, rx = 1, ry = 1) {
  const a = degrees(Math.atan2((point[1] - centre[1]) / ry, (point[0] - centre[0]) / rx));
  return a < 0 ? a + 360 : a;
}

/// The `add` command (a spec, see commands.js) that the points `points`
/// (in the representation's frame) make with `tool` in `representation`,
/// or null when the tool needs more of them. `final`: the user ended the
/// polyline (a double click, Enter). `pinNumbers`: the numbers of the
/// representation's pins, which a pin placed follows.
export function placement(tool, representation, points, final = false, pinNumbers = []) {
  const [a, b, c, d] = points;
  switch (tool) {
    case 'rectangle': {
      if (points.length < 2) return null;
      const box = boxOfCorners(a, b);
      const width = box[2] - box[0];
      const height = box[3] - box[1];
      if (!(width > 0 && height > 0)) return null;
      return ['add rectangle', representation, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2, width, height];
    }
    case 'line':
      return points.length < 2 || (a[0] === b[0] && a[1] === b[1]) ? null : ['add line', representation, ...a, ...b];
    case 'polyline':
      return final && points.length >= 2 ? ['add polyline', representation, points.flat()] : null;
    case 'arc-circle': {
      if (points.length < 3) return null;
      const radius = Math.hypot(b[0] - a[0], b[1] - a[1]);
      if (!(radius > 0)) return null;
      const start = angleOn(a, b);
      let end = angleOn(a, c);
      if (end <= start) end += 360;
      return ['add arc-circle', representation, ...a, Number(radius.toPrecision(12)), start, end];
    }
    case 'arc-3': {
      if (points.length < 3) return null;
      const circle = circleThrough(a, b, c);
      if (!circle) return null;
      // Counter-clockwise from the start to the end when that passes the
      // middle point, else from the end to the start.
      const [angleA, angleB, angleC] = [a, b, c].map((p) => angleOn(circle.centre, p));
      const turn = (from, to) => ((to - from) % 360 + 360) % 360;
      const [start, sweep] = turn(angleA, angleB) < turn(angleA, angleC)
        ? [angleA, turn(angleA, angleC)] : [angleC, turn(angleC, angleA)];
      return ['add arc-circle', representation, ...circle.centre, circle.radius, start,
        Number((start + sweep).toFixed(6))];
    }
    case 'arc-ellipse': {
      if (points.length < 4) return null;
      const rx = Math.abs(b[0] - a[0]);
      const ry = Math.abs(b[1] - a[1]);
      if (!(rx > 0 && ry > 0)) return null;
      const start = angleOn(a, c, rx, ry);
      let end = angleOn(a, d, rx, ry);
      if (end <= start) end += 360;
      return ['add arc-ellipse', representation, ...a, rx, ry, start, end];
    }
    case 'point':
      return points.length < 1 ? null : ['add point', representation, ...a];
    case 'pin':
      // From where it connects (the first click) to the symbol's body.
      if (points.length < 2) return null;
      return pinLine(a, b) ? ['add pin', representation, ...pinLine(a, b), { number: nextPinNumber(pinNumbers) }] : null;
    default:
      return null;
  }
}

/// The number after the largest of `numbers` that are whole numbers ("1"
/// after none; "A3" counts for none), as a text.
export function nextPinNumber(numbers) {
  let last = 0;
  for (const number of numbers) if (/^\d+$/.test(String(number))) last = Math.max(last, Number(number));
  return String(last + 1);
}

/// The circle through a, b and c ({centre, radius}), or null when they lie
/// on one line.
export function circleThrough(a, b, c) {
  const d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  if (Math.abs(d) < 1e-12) return null;
  const [sa, sb, sc] = [a, b, c].map(([x, y]) => x * x + y * y);
  const x = (sa * (b[1] - c[1]) + sb * (c[1] - a[1]) + sc * (a[1] - b[1])) / d;
  const y = (sa * (c[0] - b[0]) + sb * (a[0] - c[0]) + sc * (b[0] - a[0])) / d;
  const round = (v) => Number(v.toPrecision(12)) + 0;
  return { centre: [round(x), round(y)], radius: round(Math.hypot(a[0] - x, a[1] - y)) };
}

/// Where a click puts a point: on the grid, or to the pixel.
export function placedPoint(point, { snap, spacing, unitsPerPixel }) {
  if (snap) return snapPoint(point, spacing);
  return [roundToPixel(point[0], unitsPerPixel), roundToPixel(point[1], unitsPerPixel)];
}

/// How many points the tool takes (polyline: any number).
export function pointsNeeded(tool) {
  return { rectangle: 2, line: 2, 'arc-circle': 3, 'arc-3': 3, 'arc-ellipse': 4, point: 1, text: 1, pin: 2 }[tool] || Infinity;
}
