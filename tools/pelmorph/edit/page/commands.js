// What a gesture asks of the module: the values a drag or a key gives a
// shape, and the commands that set them. A command is built as a spec,
// [words, ...values] in the order of its row's parameters ('position',
// id, x, y), a last object giving options by name; toCall makes it the
// structured call the server takes, by the rows of its command table. No
// DOM.
import { apply, invert, nearestTurn, pinLine, roundToPixel, turnTowards } from './geometry.js';
import { snapAngle, snapPoint, snapValue } from './snap.js';

/// The call of `spec` by `rows` (the command table, by words: "position",
/// "add rectangle"): {command, variant, arguments} with each value under
/// its parameter's name. Throws for a command or option the table lacks.
export function toCall(rows, spec) {
  const [words, ...values] = spec;
  const row = rows.get(words);
  if (!row) throw new Error(`the editor knows no command "${words}"`);
  const last = values[values.length - 1];
  const options = last && typeof last === 'object' && !Array.isArray(last) ? values.pop() : {};
  const positional = row.parameters.filter((p) => !p.option);
  if (values.length !== positional.length) {
    throw new Error(`"${words}" takes ${positional.length} values, not ${values.length}`);
  }
  const args = {};
  positional.forEach((parameter, i) => { args[parameter.name] = values[i]; });
  for (const [name, value] of Object.entries(options)) {
    if (!row.parameters.some((p) => p.option && p.name === name)) throw new Error(`"${words}" has no option ${name}`);
    args[name] = value;
  }
  const [command, variant] = words.split(' ');
  return variant ? { command, variant, arguments: args } : { command, arguments: args };
}

/// The command table's rows (GET /api/commands) by their words.
export function rowsByWords(rows) {
  return new Map(rows.map((row) => [row.variant ? `${row.command} ${row.variant}` : row.command, row]));
}

export function positionCommand(id, [x, y]) {
  return ['position', id, x, y];
}

/// The command that gives a text `content`, standing at `position`.
export function textCommand(text, content, position) {
  return ['text', text.id, content, ...position];
}

/// The command that gives a polyline or line the vertices `vertices`
/// ([x, y] each, in its local frame).
export function verticesCommand(id, vertices) {
  return ['shape-data', id, vertices.flat()];
}

/// How a drag snaps and rounds: `snap` to the grid of `spacing` (and
/// turns to 15 degrees), else to what a pixel tells (`unitsPerPixel`).
function place(value, options) {
  return options.snap ? snapValue(value, options.spacing) : roundToPixel(value, options.unitsPerPixel);
}

/// What dragging the selection from `start` to `point` (both in the
/// owner's frame of `lead`, the shape grabbed) does: the translation,
/// such that `lead`'s position lands on the grid when snapping.
export function moveDelta(lead, start, point, options) {
  const [x, y] = lead.position;
  const wanted = [x + point[0] - start[0], y + point[1] - start[1]];
  const placed = [place(wanted[0], options), place(wanted[1], options)];
  return [placed[0] - x, placed[1] - y];
}

/// The new position of `shape` moved by `delta`, rounded to what a pixel
/// tells (or to the grid's digits), so that no float noise is sent.
export function movedPosition(shape, delta, options) {
  const round = (v) => (options.snap ? Number(v.toPrecision(12)) : roundToPixel(v, options.unitsPerPixel));
  return [round(shape.position[0] + delta[0]), round(shape.position[1] + delta[1])];
}

/// The values a handle drag gives `shape`, for the handle `handle`
/// ({kind: 'corner' | 'turn' | 'start' | 'end' | 'vertex', index}) dragged
/// to `point` (in the owner's frame). `options`: {snap, spacing,
/// unitsPerPixel}. Null when the shape's matrix cannot be inverted.
export function handleResult(shape, handle, point, options) {
  const m = shape.matrix;
  if (handle.kind === 'turn') {
    const degrees = turnTowards([m[4], m[5]], point);
    return { angle: options.snap ? snapAngle(degrees) : Math.round(degrees * 10) / 10 };
  }
  const inverse = invert(m);
  if (!inverse) return null;
  if (handle.kind === 'vertex') {
    const placed = options.snap ? snapPoint(point, options.spacing)
      : [roundToPixel(point[0], options.unitsPerPixel), roundToPixel(point[1], options.unitsPerPixel)];
    const local = apply(inverse, placed[0], placed[1]).map((v) => Number(v.toPrecision(12)) + 0);
    const vertices = shape.vertices.map((v, i) => (i === handle.index ? local : v));
    return { vertices };
  }
  if (handle.kind === 'corner') {
    // The corner on the grid (the shape is centred at its position).
    const corner = options.snap ? snapPoint(point, options.spacing) : point;
    const [lx, ly] = apply(inverse, corner[0], corner[1]);
    const size = (v) => (options.snap ? Number(Math.abs(2 * v).toPrecision(12))
      : roundToPixel(Math.abs(2 * v), options.unitsPerPixel));
    if (shape.type === 'DifArcCircle') {
      const radius = size(Math.max(Math.abs(lx), Math.abs(ly))) / 2;
      return { radius, width: 2 * radius, height: 2 * radius };
    }
    return { width: size(lx), height: size(ly) };
  }
  // An arc's start or end (in degrees), from the pointer's angle on its
  // ellipse, on the turn nearest the angle it had.
  const [lx, ly] = apply(inverse, point[0], point[1]);
  const radii = arcRadii(shape);
  const name = handle.kind === 'start' ? 'startAngle' : 'endAngle';
  const radians = Math.PI / 180;
  const angle = nearestTurn(Math.atan2(ly / radii[1], lx / radii[0]), shape[name] * radians) / radians;
  return { [name]: Number(angle.toFixed(2)) };
}

/// The commands that make `result` (of handleResult) of `shape`; none
/// when nothing changes.
export function handleCommands(shape, handle, result) {
  const id = shape.id;
  if (!result) return [];
  switch (handle.kind) {
    case 'turn':
      return result.angle === shape.angle ? [] : [['angle', id, result.angle]];
    case 'vertex':
      return sameVertices(result.vertices, shape.vertices) ? [] : [verticesCommand(id, result.vertices)];
    case 'corner': {
      if (shape.type === 'DifArcCircle') {
        return result.radius === shape.radius ? [] : [['radius', id, result.radius]];
      }
      const lines = [];
      if (result.width !== shape.width) lines.push(['width', id, result.width]);
      if (result.height !== shape.height) lines.push(['height', id, result.height]);
      return lines;
    }
    default: {
      const name = handle.kind === 'start' ? 'startAngle' : 'endAngle';
      return result[name] === shape[name] ? [] : [[`${handle.kind}-angle`, id, result[name]]];
    }
  }
}

function sameVertices(a, b) {
  return a.length === b.length && a.every((v, i) => v[0] === b[i][0] && v[1] === b[i][1]);
}

/// The radii of an arc ([rx, ry]), or null for a shape that is no arc.
export function arcRadii(shape) {
  const num = (v) => typeof v === 'number' && Number.isFinite(v);
  if (num(shape.radius)) return [shape.radius, shape.radius];
  if (num(shape.xRadius) && num(shape.yRadius)) return [shape.xRadius, shape.yRadius];
  return null;
}

/// The commands that move `shapes` by `delta`: one `position` each for
/// the shapes that have a position and would move.
export function moveCommands(shapes, delta, options) {
  const lines = [];
  for (const shape of shapes) {
    if (!Array.isArray(shape.position)) continue;
    const [x, y] = movedPosition(shape, delta, options);
    if (x === shape.position[0] && y === shape.position[1]) continue;
    lines.push(shape.type === 'DifText' ? textCommand(shape, shape.text, [x, y]) : positionCommand(shape.id, [x, y]));
  }
  return lines;
}

/// The `add` command (a spec, its representation left for the caller to
/// put second) that makes a copy of `shape` moved by `delta`: what the
/// clipboard carries. Null for a shape it cannot copy.
export function copySpec(shape, delta = [0, 0]) {
  const [dx, dy] = delta;
  const num = (v) => Number(v.toPrecision(12)) + 0;
  const at = (v) => [num(v[0] + dx), num(v[1] + dy)];
  const filled = shape.filled ? { filled: true } : {};
  const placed = (vertices) => vertices.map(([x, y]) => at(apply(shape.matrix, x, y)));
  switch (shape.type) {
    case 'DifRectangle':
      return ['add rectangle', ...at(shape.position), shape.width, shape.height,
        { angle: shape.angle, 'corner-radius': shape.cornerRadius, ...filled }];
    case 'DifLine':
      return ['add line', ...placed(shape.vertices).flat()];
    case 'DifPolyline':
      return ['add polyline', placed(shape.vertices).flat(), filled];
    case 'DifArcCircle':
      // Its turn goes into its angles: an arc of a circle is made unturned.
      return ['add arc-circle', ...at(shape.position), shape.radius,
        num(shape.startAngle + shape.angle), num(shape.endAngle + shape.angle), filled];
    case 'DifArcEllipse':
      return ['add arc-ellipse', ...at(shape.position), shape.xRadius, shape.yRadius,
        shape.startAngle, shape.endAngle, { angle: shape.angle, ...filled }];
    case 'DifPoint':
      return ['add point', ...at(shape.position)];
    case 'DifText':
      return ['add text', shape.text, ...at(shape.position)];
    case 'DifPin': {
      // From where it connects (its first vertex), with what it says and
      // is.
      const line = pinLine(...placed(shape.vertices.slice(0, 2)));
      if (!line) return null;
      const fields = {};
      if (shape.number) fields.number = shape.number;
      if (shape.name) fields.name = shape.name;
      if (shape.electricalType) fields.type = shape.electricalType;
      if (shape.pinStyle) fields.style = shape.pinStyle;
      if (shape.hidden) fields.hidden = true;
      return ['add pin', ...line, fields];
    }
    default:
      return null;
  }
}

/// `spec` (of copySpec) made in `representation`.
export function inRepresentation(spec, representation) {
  const [words, ...values] = spec;
  const last = values[values.length - 1];
  if (last && typeof last === 'object' && !Array.isArray(last) && !Object.keys(last).length) values.pop();
  return [words, representation, ...values];
}
