// Large drawings: past LARGE_DRAWING shapes, the shapes are not SVG
// elements but items painted into a canvas between the drawing (its
// panels, frames, labels and texts) and the top layer. Tens of thousands
// of SVG elements make every change of the drawing, and every pointer
// move over it, cost the browser a long frame; a canvas costs one paint,
// and only when the view box, the selection or a shape changes.
//
// The items are the server's drawing items (items.js), so that the
// canvas paints what the server renders: each shape's outline and its
// placement, in render's colours, with strokes 1.5 pixels wide at every
// zoom.

/// Past this many shapes, a drawing is painted into a canvas.
export const LARGE_DRAWING = 20000;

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

/// Paints `items` (of canvasItem) into `canvas`: `toCanvas` maps the
/// layer's frame to the canvas's CSS pixels (a DOMMatrix), `visible`
/// ([xMin, yMin, xMax, yMax] in the layer's frame, or null) leaves out
/// what lies outside it, and with `clip` only that part of the canvas is
/// painted anew; `boxes` gives each shape's box in that frame, `style`
/// the drawing's colours.
export function paint(canvas, items, toCanvas, { visible, clip, boxes, style }) {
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
    const key = item.point ? `none|${style.point}` : `${style.stroke}|${item.filled ? style.fill : ''}`;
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
