// The light layer above the drawing: the selection's marks, the handles
// of the shape the panel shows, the boxes, the rubber band and the copies
// of shapes being dragged. It is redrawn at every pointer move of a drag;
// the drawing under it is not.
import { apply, svgMatrix } from './geometry.js';
import { alignFrame, drawnElement, pixelsPerUnit, svgElement } from './drawing.js';
import { arcRadii } from './commands.js';
import { elementOf, frameOf, model, representation, view } from './state.js';

const RESIZABLE = new Set(['DifRectangle', 'DifArcCircle', 'DifArcEllipse']);

const num = (value) => typeof value === 'number' && Number.isFinite(value);

/// Units of `shape`'s owner (of the shown layer without a shape) a screen
/// pixel.
export function unitsPerPixel(shape) {
  const frame = frameOf(shape);
  const scale = frame ? Math.sqrt(Math.abs(frame[0] * frame[3] - frame[1] * frame[2])) || 1 : 1;
  return 1 / pixelsPerUnit() / scale;
}

/// The representation whose box is drawn: the one shown, or in the view
/// the one of the selected shape.
export function boxedRepresentation(shape) {
  if (!view.inView) return representation(view.shown);
  if (!shape) return null;
  return model.representations.find((r) => Array.isArray(r.geometries) && r.geometries.includes(shape.id));
}

// Marks the selected shapes in the drawing, changing only what changed:
// each change there repaints it.
function markSelection() {
  const wanted = new Set();
  for (const id of view.selection) {
    const element = elementOf(id);
    if (element) wanted.add(element);
  }
  for (const element of view.selectedElements) {
    if (!wanted.has(element)) element.classList.remove('selected');
  }
  for (const element of wanted) {
    if (!view.selectedElements.has(element)) element.classList.add('selected');
  }
  view.selectedElements = wanted;
  // A large drawing's selection is drawn over its canvas, as copies.
  if (view.canvas && view.paintedSelection !== view.selection.join('\n')) {
    view.paintedSelection = view.selection.join('\n');
    view.selectionCopies.replaceChildren();
    for (const id of view.selection) {
      const element = drawnElement(id);
      if (!element) continue;
      const copy = element.cloneNode(true);
      copy.classList.add('selected');
      delete copy.dataset.shape;
      view.selectionCopies.append(copy);
    }
  }
}

/// Draws the handles and boxes of `shape` (the panel's shape, or a preview
/// of it) in the frame of its owner; the selection's marks too.
export function drawOverlay(shape) {
  if (view.overlayHolder) view.overlayHolder.remove();
  view.overlay = null;
  view.overlayHolder = null;
  markSelection();
  if (!alignFrame()) return;
  const holder = svgElement('g');
  const frame = frameOf(shape);
  if (frame) holder.setAttribute('transform', svgMatrix(frame));
  const overlay = svgElement('g', { class: 'overlay' });
  holder.append(overlay);
  const px = unitsPerPixel(shape);

  const r = boxedRepresentation(shape);
  if (view.showBoxes && r && r.box) {
    overlay.append(svgElement('rect', {
      class: 'representation-box', x: r.box.xMin, y: r.box.yMin,
      width: r.box.xMax - r.box.xMin, height: r.box.yMax - r.box.yMin,
    }));
  }
  if (shape) {
    if (view.showBoxes && Array.isArray(shape.box)) {
      const [c1, c2, c3, c4] = shape.box;
      overlay.append(svgElement('polygon', {
        class: 'shape-box', points: [c1, c2, c4, c3].map((c) => c.join(',')).join(' '),
      }));
    }
    if (Array.isArray(shape.matrix) && view.selection.length <= 1) drawHandles(overlay, shape, px);
  }
  view.frame.append(holder);
  view.overlay = overlay;
  view.overlayHolder = holder;
}

function drawHandles(overlay, shape, px) {
  const m = shape.matrix;
  const size = 5 * px;
  const handle = (kind, x, y, extra) => {
    const [hx, hy] = apply(m, x, y);
    const attributes = { class: `handle ${kind}`, 'data-handle': kind, cx: hx, cy: hy, r: size };
    overlay.append(svgElement('circle', Object.assign(attributes, extra || {})));
  };
  const w = num(shape.width) ? shape.width : null;
  const h = num(shape.height) ? shape.height : null;
  if (RESIZABLE.has(shape.type) && w !== null && h !== null) {
    for (const [sx, sy] of [[-1, -1], [1, -1], [-1, 1], [1, 1]]) {
      handle('corner', sx * w / 2, sy * h / 2, { 'data-sx': sx, 'data-sy': sy });
    }
  }
  if (Array.isArray(shape.vertices)) {
    shape.vertices.forEach(([x, y], index) => handle('vertex', x, y, { 'data-index': index }));
  }
  if (num(shape.angle)) {
    const top = Array.isArray(shape.vertices)
      ? Math.max(...shape.vertices.map((v) => v[1]), 0) : (h !== null ? Math.abs(h) / 2 : 0);
    const [ax, ay] = apply(m, 0, top);
    const [bx, by] = apply(m, 0, top + 24 * px);
    overlay.append(svgElement('line', { class: 'turn-line', x1: ax, y1: ay, x2: bx, y2: by }));
    handle('turn', 0, top + 24 * px);
  }
  const radii = arcRadii(shape);
  if (radii && num(shape.startAngle) && num(shape.endAngle)) {
    // Arc angles come in degrees.
    const start = shape.startAngle * Math.PI / 180;
    const end = shape.endAngle * Math.PI / 180;
    handle('end start', radii[0] * Math.cos(start), radii[1] * Math.sin(start), { 'data-handle': 'start' });
    handle('end', radii[0] * Math.cos(end), radii[1] * Math.sin(end), { 'data-handle': 'end' });
  }
}

/// The copies of `ids`' drawn shapes that a drag moves, in the top layer,
/// drawn where the shapes are; the shapes themselves stay in the drawing,
/// faded, until the answer. Gives id -> {element, ghost, holder,
/// transform (the copy's own, as drawn)}.
export function startGhosts(ids) {
  const ghosts = new Map();
  for (const id of ids) {
    const shape = model.shapes.get(id);
    const element = drawnElement(id);
    if (!shape || !element) continue;
    const ghost = element.cloneNode(true);
    ghost.classList.add('ghost');
    ghost.classList.remove('selected');
    delete ghost.dataset.shape;
    const holder = svgElement('g');
    holder.append(ghost);
    element.classList.add('dragged');
    view.ghosts.append(holder);
    ghosts.set(id, { element, ghost, holder, transform: ghost.getAttribute('transform') || '' });
  }
  return ghosts;
}

/// Puts the drawing back as it was before a drag's copies were made.
export function endGhosts(ghosts) {
  for (const { element, holder } of ghosts.values()) {
    element.classList.remove('dragged');
    holder.remove();
  }
}

/// Draws the rubber band over `box` ([xMin, yMin, xMax, yMax] in the
/// shown layer's frame), or takes it away (null).
export function drawRubberBand(box) {
  let band = view.frame && view.frame.querySelector('.rubber-band');
  if (!box) {
    if (band) band.remove();
    return;
  }
  if (!band) {
    band = svgElement('rect', { class: 'rubber-band' });
    view.frame.append(band);
  }
  band.setAttribute('x', box[0]);
  band.setAttribute('y', box[1]);
  band.setAttribute('width', box[2] - box[0]);
  band.setAttribute('height', box[3] - box[1]);
}
