// Large drawings: past LARGE_DRAWING shapes, the shapes are not SVG
// elements but items painted into a canvas between the drawing (its
// panels, frames and labels) and the top layer. Tens of thousands of SVG
// elements make every change of the drawing, and every pointer move over
// it, cost the browser a long frame; a canvas costs one paint, and only
// when the view box, the selection or a shape changes.
//
// The items are read from the server's drawing itself, one line a shape
// (splitDrawing), so that the canvas paints what the server renders:
// each shape's element and its placement, with strokes 1.5 pixels wide
// at every zoom.

/// Past this many shapes, a drawing is painted into a canvas.
export const LARGE_DRAWING = 20000;

const ENTITIES = { '&lt;': '<', '&gt;': '>', '&quot;': '"', '&amp;': '&' };
const unescape = (text) => text.replace(/&(lt|gt|quot|amp);/g, (e) => ENTITIES[e]);

function attribute(text, name) {
  const match = text.match(new RegExp(`\\s${name}="([^"]*)"`));
  return match ? match[1] : null;
}

const numbers = (text) => (text.match(/[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) || []).map(Number);

/// The item of one line of the server's drawing that draws a shape:
/// {id, line, matrix (SVG's a b c d e f), filled, fill, stroke, body},
/// body one of {kind: 'rect', x, y, width, height, rx}, {kind:
/// 'polyline', points: [x, y, ...]}, {kind: 'path', d} or {kind: 'point',
/// cx, cy, r}. Null for a line that draws no shape.
export function parseShapeLine(line) {
  const head = line.match(/^\s*<(g|circle) data-feature="([^"]*)"/);
  if (!head) return null;
  const id = unescape(head[2]);
  if (head[1] === 'circle') {
    const [cx, cy, r] = ['cx', 'cy', 'r'].map((name) => Number(attribute(line, name)));
    return { id, line, matrix: [1, 0, 0, 1, 0, 0], filled: true, fill: attribute(line, 'fill'), stroke: null,
      body: { kind: 'point', cx, cy, r } };
  }
  const open = line.slice(0, line.indexOf('>') + 1);
  const transform = attribute(open, 'transform');
  const matrix = transform && transform.startsWith('matrix(') ? numbers(transform) : [1, 0, 0, 1, 0, 0];
  const fill = attribute(open, 'fill');
  const inner = line.slice(open.length);
  let body = null;
  if (inner.startsWith('<rect')) {
    const [x, y, width, height, rx] = ['x', 'y', 'width', 'height', 'rx'].map((name) => Number(attribute(inner, name)));
    body = { kind: 'rect', x, y, width, height, rx: rx || 0 };
  } else if (inner.startsWith('<polyline')) {
    body = { kind: 'polyline', points: numbers(attribute(inner, 'points') || '') };
  } else if (inner.startsWith('<path')) {
    body = { kind: 'path', d: attribute(inner, 'd') || '' };
  }
  if (!body || matrix.length !== 6) return null;
  return { id, line, matrix, filled: fill !== null && fill !== 'none', fill, stroke: attribute(open, 'stroke'), body };
}

/// Takes the shapes out of a drawing: gives the drawing's text without
/// the lines of the shapes `isShape` accepts, and their items by panel
/// ("panel-" and the panel's id as the server wrote it).
export function splitDrawing(text, isShape) {
  const kept = [];
  const panels = new Map();
  let items = null;
  for (const line of text.split('\n')) {
    const panel = line.match(/^\s*<g class="panel" id="([^"]*)"/);
    if (panel) {
      items = [];
      panels.set(unescape(panel[1]), items);
    }
    const item = items && line.includes(' data-feature="') ? parseShapeLine(line) : null;
    if (item && isShape(item.id)) items.push(item);
    else kept.push(line);
  }
  return { text: kept.join('\n'), panels };
}

// The item's outline as a path in its own frame, made once.
function pathOf(item) {
  if (item.path) return item.path;
  const b = item.body;
  let path;
  if (b.kind === 'path') {
    path = new Path2D(b.d);
  } else {
    path = new Path2D();
    if (b.kind === 'rect') {
      path.roundRect(b.x, b.y, b.width, b.height, Math.min(b.rx, Math.abs(b.width) / 2, Math.abs(b.height) / 2));
    } else if (b.kind === 'polyline') {
      path.moveTo(b.points[0], b.points[1]);
      for (let i = 2; i + 1 < b.points.length; i += 2) path.lineTo(b.points[i], b.points[i + 1]);
    } else {
      path.arc(b.cx, b.cy, b.r, 0, 2 * Math.PI);
    }
  }
  item.path = path;
  return path;
}

/// Paints `items` into `canvas`: `toCanvas` maps the layer's frame to the
/// canvas's CSS pixels (a DOMMatrix), `visible` ([xMin, yMin, xMax, yMax]
/// in the layer's frame, or null) leaves out what lies outside it, and
/// with `clip` only that part of the canvas is painted anew; `boxes`
/// gives each shape's box in that frame.
export function paint(canvas, items, toCanvas, { visible, clip, boxes }) {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(canvas.clientWidth * ratio);
  const height = Math.round(canvas.clientHeight * ratio);
  const resized = canvas.width !== width || canvas.height !== height;
  if (resized) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext('2d');
  context.setTransform(1, 0, 0, 1, 0, 0);
  if (!toCanvas) {
    context.clearRect(0, 0, width, height);
    return;
  }
  const t = toCanvas;
  const [A, B, C, D, E, F] = [t.a * ratio, t.b * ratio, t.c * ratio, t.d * ratio, t.e * ratio, t.f * ratio];
  context.save();
  if (clip && visible && !resized) {
    // The region in canvas pixels, two pixels more for the strokes.
    const xs = [visible[0], visible[2]].flatMap((x) => [visible[1], visible[3]].map((y) => A * x + C * y + E));
    const ys = [visible[0], visible[2]].flatMap((x) => [visible[1], visible[3]].map((y) => B * x + D * y + F));
    const margin = 2 * ratio;
    const [x0, y0] = [Math.floor(Math.min(...xs) - margin), Math.floor(Math.min(...ys) - margin)];
    const [x1, y1] = [Math.ceil(Math.max(...xs) + margin), Math.ceil(Math.max(...ys) + margin)];
    context.beginPath();
    context.rect(x0, y0, x1 - x0, y1 - y0);
    context.clip();
    context.clearRect(x0, y0, x1 - x0, y1 - y0);
  } else {
    context.clearRect(0, 0, width, height);
  }
  // One path a style ("stroke|fill"): the outlines placed in canvas
  // pixels and stroked under no transform, so that every stroke is 1.5
  // pixels wide.
  const groups = new Map();
  const placement = new DOMMatrix();
  for (const item of items) {
    const box = boxes.get(item.id);
    if (visible && box && (box[2] < visible[0] || box[0] > visible[2] || box[3] < visible[1] || box[1] > visible[3])) continue;
    const key = `${item.stroke || ''}|${item.filled ? item.fill : ''}`;
    let path = groups.get(key);
    if (!path) groups.set(key, (path = new Path2D()));
    const m = item.matrix; // SVG's a b c d e f, after the canvas's own
    placement.a = A * m[0] + C * m[1];
    placement.b = B * m[0] + D * m[1];
    placement.c = A * m[2] + C * m[3];
    placement.d = B * m[2] + D * m[3];
    placement.e = A * m[4] + C * m[5] + E;
    placement.f = B * m[4] + D * m[5] + F;
    path.addPath(pathOf(item), placement);
  }
  context.lineWidth = 1.5 * ratio;
  for (const [key, path] of groups) {
    const [stroke, fill] = key.split('|');
    if (fill) {
      context.fillStyle = fill;
      context.fill(path);
    }
    if (stroke && stroke !== 'none') {
      context.strokeStyle = stroke;
      context.stroke(path);
    }
  }
  context.restore();
}
