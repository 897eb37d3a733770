// The server's drawing in the page: the representations' panels and the
// view, which one is shown, where it is looked at (the view box), the grid
// under the shapes, and what an answer changed drawn anew.
//
// The server gives each panel's features as items (items.js), from which
// the page makes render's own SVG elements, or for a large drawing the
// shapes its canvas paints. The drawing can hold tens of thousands of
// shapes, and redrawing it takes the browser a frame or more; so it
// changes only when the server's answer comes. What moves under the
// pointer is drawn in the light layer above it (overlay.js).
import { LARGE_DRAWING, paint } from './canvas.js';
import { canvasItem, drawingText, isShapeItem, itemMarkup } from './items.js';
import { gridLines } from './snap.js';
import { elementOf, indexShown, model, setOf, view } from './state.js';

export const SVGNS = 'http://www.w3.org/2000/svg';

// The key of the view's items among the representations' (no
// representation's id is empty of this).
const VIEW_ITEMS = '\u0000view';

export function svgElement(name, attributes = {}) {
  const element = document.createElementNS(SVGNS, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

// Marks the drawing's panels and the shapes the page edits. Panel ids
// become data attributes, so that a representation named like one of the
// page's own elements cannot stand in for it.
function adopt(element, isView) {
  for (const panel of element.querySelectorAll('g.panel[id^="panel-"]')) {
    if (isView) panel.dataset.view = '';
    else panel.dataset.representation = panel.getAttribute('id').slice('panel-'.length);
    panel.removeAttribute('id');
  }
  const drawn = [...element.querySelectorAll('[data-feature]')];
  if (element.matches && element.matches('[data-feature]')) drawn.push(element);
  for (const item of drawn) {
    if (model.shapes.has(item.dataset.feature)) item.dataset.shape = item.dataset.feature;
  }
}

function parseSvg(text) {
  const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
  if (parsed.querySelector('parsererror')) return null;
  return document.importNode(parsed.documentElement, true);
}

function readDrawing(text, isView) {
  const svg = parseSvg(text);
  if (!svg) return null;
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  svg.setAttribute('preserveAspectRatio', 'xMidYMid meet');
  adopt(svg, isView);
  return svg;
}

// The shapes drawn in `svg`, by id: a shape drawn more than once, the first
// time (in the panel of its first representation).
function drawnShapes(svg) {
  const elements = new Map();
  for (const item of svg.querySelectorAll('[data-shape]')) {
    if (!elements.has(item.dataset.shape)) elements.set(item.dataset.shape, item);
  }
  return elements;
}

/// Puts the server's drawings (`drawing`, and `viewDrawing` for a
/// document with a view) in `canvas`, keeping what is shown when it is
/// still there. False when a drawing cannot be read.
export function drawAll(canvas, drawing, viewDrawing, picker) {
  // A large drawing: the shapes go to the canvas, the rest to SVG.
  const large = model.shapes.size > LARGE_DRAWING;
  const keep = large ? (item) => !isShapeItem(item) : null;
  const svg = readDrawing(drawingText(drawing, keep), false);
  const viewSvg = viewDrawing ? readDrawing(drawingText(viewDrawing, keep), true) : null;
  if (!svg || (viewDrawing && !viewSvg)) return false;
  view.svg = svg;
  view.viewSvg = viewSvg;
  view.style = drawing.style;
  view.viewPanel = viewSvg ? viewSvg.querySelector('g[data-view]') : null;
  view.panels = new Map();
  for (const panel of svg.querySelectorAll('g[data-representation]')) {
    view.panels.set(panel.dataset.representation, panel);
  }
  view.elements = drawnShapes(svg);
  view.viewElements = viewSvg ? drawnShapes(viewSvg) : new Map();
  view.items = new Map();
  view.canvas = null;
  if (large) {
    const painted = (items, elements) => {
      const shapes = [];
      for (const item of items) {
        const placed = canvasItem(item);
        if (!placed || !model.shapes.has(placed.id)) continue;
        shapes.push(placed);
        if (!elements.has(placed.id)) elements.set(placed.id, placed);
      }
      return shapes;
    };
    for (const panel of drawing.panels) view.items.set(panel.id, painted(panel.items, view.elements));
    const shown = viewDrawing ? viewDrawing.panels.find((panel) => panel.id === 'view') : null;
    view.items.set(VIEW_ITEMS, shown ? painted(shown.items, view.viewElements) : []);
    view.canvas = document.createElement('canvas');
    view.canvas.className = 'shapes';
  }
  const top = svgElement('svg', { class: 'top', preserveAspectRatio: 'xMidYMid meet' });
  view.frame = svgElement('g');
  view.selectionCopies = svgElement('g', { class: 'selection-copies' });
  view.paintedSelection = '';
  view.ghosts = svgElement('g');
  view.frame.append(view.selectionCopies, view.ghosts);
  top.append(view.frame);
  view.top = top;
  view.selectedElements = new Set();
  view.gridPath = null;
  canvas.replaceChildren(...[svg, viewSvg, view.canvas, top].filter(Boolean));

  const ids = model.representations.map((r) => r.id).filter((id) => view.panels.has(id));
  if (!ids.includes(view.shown)) {
    const current = model.sets.map((set) => set.current).find((id) => ids.includes(id));
    view.shown = current || ids[0] || null;
    view.viewBox = null;
  }
  if (view.inView && !viewSvg) {
    view.inView = false;
    view.viewBox = null;
  }
  // Option values: "r:" and a representation's id, or "view".
  const options = ids.map((id) => {
    const set = setOf(id);
    return new Option(set && set.current === id ? `${id} (current)` : id, `r:${id}`);
  });
  if (viewSvg) options.push(new Option('the view', 'view'));
  picker.replaceChildren(...options);
  return true;
}

/// Shows representation `id`, or the view; `fitIt` looks at all of it.
export function show(id, inView, fitIt) {
  view.shown = id;
  if (inView !== view.inView) view.viewBox = null;
  view.inView = inView && !!view.viewSvg;
  view.svg.style.display = view.inView ? 'none' : '';
  if (view.viewSvg) view.viewSvg.style.display = view.inView ? '' : 'none';
  for (const [rid, panel] of view.panels) panel.style.display = rid === id ? '' : 'none';
  indexShown();
  view.layer = findLayer();
  if (view.gridPath) view.gridPath.remove();
  view.gridPath = null;
  view.selection = view.selection.filter((selected) => view.shownSet.has(selected));
  if (fitIt || !view.viewBox) fit();
  else applyViewBox();
}

/// The drawing shown: the representations' or the view's.
export function shownSvg() {
  return view.inView ? view.viewSvg : view.svg;
}

function shownPanel() {
  return view.inView ? view.viewPanel : view.panels.get(view.shown);
}

// The group the shown shapes are drawn in: the model's frame (in the view,
// the view's), y up.
function findLayer() {
  const first = view.shownIds[0] && elementOf(view.shownIds[0]);
  if (first) return first.parentNode;
  const panel = shownPanel();
  if (!panel) return null;
  const groups = panel.querySelectorAll('g');
  return groups.length ? groups[groups.length - 1] : panel;
}

/// Looks at `box` ([xMin, yMin, xMax, yMax] in the shown layer's frame):
/// the whole of it, centred.
export function lookAt(box) {
  if (!view.layer || !view.svg) return;
  // The layer's frame in the drawing's own units (those of the view box):
  // its transforms and its groups', up to the drawing.
  let m = new DOMMatrix();
  for (let at = view.layer; at && at !== shownSvg(); at = at.parentNode) {
    const own = at.transform && at.transform.baseVal.consolidate();
    if (own) {
      const { a, b, c, d, e, f } = own.matrix;
      m = new DOMMatrix([a, b, c, d, e, f]).multiply(m);
    }
  }
  const corners = [[box[0], box[1]], [box[2], box[3]]].map(([x, y]) => new DOMPoint(x, y).matrixTransform(m));
  const x0 = Math.min(corners[0].x, corners[1].x);
  const y0 = Math.min(corners[0].y, corners[1].y);
  view.viewBox = [x0, y0, Math.abs(corners[1].x - corners[0].x), Math.abs(corners[1].y - corners[0].y)];
  applyViewBox();
}

/// The part of the shown layer's frame the canvas shows.
export function shownBox() {
  return visibleBox();
}

/// The box an empty representation is looked at by: room for a symbol.
const EMPTY_VIEW = [-30, -30, 30, 30];

/// Looks at the whole of what is shown, with a margin.
export function fit() {
  const panel = shownPanel();
  if (!panel || !view.svg) return;
  if (!view.inView && !view.shownIds.length) {
    lookAt(EMPTY_VIEW);
    return;
  }
  const box = panel.getBBox();
  const matrix = panel.transform.baseVal.consolidate();
  const dx = matrix ? matrix.matrix.e : 0;
  const dy = matrix ? matrix.matrix.f : 0;
  const margin = Math.max(box.width, box.height) * 0.04;
  view.viewBox = [dx + box.x - margin, dy + box.y - margin, box.width + 2 * margin, box.height + 2 * margin];
  applyViewBox();
}

export function applyViewBox() {
  if (!view.svg || !view.viewBox) return;
  shownSvg().setAttribute('viewBox', view.viewBox.join(' '));
  view.top.setAttribute('viewBox', view.viewBox.join(' '));
  drawGrid();
  repaint();
}

/// Paints a large drawing's shapes again (nothing for a drawing of SVG
/// elements): all of what is shown after the view box changed, or only
/// `region` ([xMin, yMin, xMax, yMax] in the shown layer's frame) where a
/// shape changed.
export function repaint(region = null) {
  if (!view.canvas) return;
  const items = view.items.get(view.inView ? VIEW_ITEMS : view.shown) || [];
  const ctm = layerMatrix();
  const rect = view.canvas.getBoundingClientRect();
  const toCanvas = ctm ? new DOMMatrix([1, 0, 0, 1, -rect.left, -rect.top]).multiply(ctm) : null;
  // In the view each box is in its owner's frame: nothing is left out.
  const visible = view.inView ? null : visibleBox();
  const within = region && visible ? [Math.max(region[0], visible[0]), Math.max(region[1], visible[1]),
    Math.min(region[2], visible[2]), Math.min(region[3], visible[3])] : visible;
  if (within && (within[0] > within[2] || within[1] > within[3])) return;
  paint(view.canvas, items, toCanvas, { visible: within, clip: region !== null, boxes: view.boxes, style: view.style });
}

// The SVG element of `item`, as render writes it.
function elementOfItem(item) {
  const wrapper = parseSvg(`<svg xmlns="${SVGNS}">${itemMarkup(item, view.style)}</svg>`);
  return wrapper && wrapper.firstElementChild;
}

/// The drawn element of shape `id`, made from its item for a shape of a
/// large drawing (the copy a drag moves is made from it).
export function drawnElement(id) {
  const element = elementOf(id);
  if (element) return element;
  const item = (view.inView ? view.viewElements : view.elements).get(id);
  if (!item || !item.source) return null;
  if (!item.element) item.element = elementOfItem(item.source);
  return item.element;
}

/// The screen matrix of the shown layer (model frame to client pixels).
export function layerMatrix() {
  return view.layer ? view.layer.getScreenCTM() : null;
}

/// Where a pointer event (clientX, clientY) lies in the shown layer's frame.
export function layerPoint(event) {
  const ctm = layerMatrix();
  if (!ctm) return null;
  const p = new DOMPoint(event.clientX, event.clientY).matrixTransform(ctm.inverse());
  return [p.x, p.y];
}

/// Screen pixels a unit of the shown layer.
export function pixelsPerUnit() {
  const ctm = layerMatrix();
  return ctm ? Math.hypot(ctm.a, ctm.b) : 1;
}

/// Puts the top layer's frame where the shown layer of the drawing is.
export function alignFrame() {
  const from = layerMatrix();
  const to = view.top && view.top.getScreenCTM();
  if (!from || !to) return false;
  const m = to.inverse().multiply(from);
  view.frame.setAttribute('transform', `matrix(${m.a} ${m.b} ${m.c} ${m.d} ${m.e} ${m.f})`);
  return true;
}

// The part of the shown layer the canvas shows, as [xMin, yMin, xMax, yMax].
function visibleBox() {
  const ctm = layerMatrix();
  const rect = view.top && view.top.getBoundingClientRect();
  if (!ctm || !rect) return null;
  const inverse = ctm.inverse();
  const corners = [[rect.left, rect.top], [rect.right, rect.bottom], [rect.left, rect.bottom], [rect.right, rect.top]]
    .map(([x, y]) => new DOMPoint(x, y).matrixTransform(inverse));
  const xs = corners.map((p) => p.x);
  const ys = corners.map((p) => p.y);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}

/// Draws the grid over what the canvas shows, under the shapes: one path,
/// redrawn when the view box changes. Not in the view, whose frame is not
/// the shapes' own.
export function drawGrid() {
  if (view.gridPath) view.gridPath.remove();
  view.gridPath = null;
  if (view.inView || !view.layer) return;
  const box = visibleBox();
  if (!box) return;
  const { step, xs, ys } = gridLines(box, view.spacing, pixelsPerUnit());
  if (!xs.length) return;
  let d = '';
  for (const x of xs) d += `M${x} ${box[1]}V${box[3]}`;
  for (const y of ys) d += `M${box[0]} ${y}H${box[2]}`;
  view.gridPath = svgElement('path', { class: 'grid', d, 'data-step': step });
  view.layer.prepend(view.gridPath);
}

/// Draws `shape` of an answer anew where it is drawn: its `drawing` in
/// the representations, its `viewDrawing` in the view (where, with
/// `addToView`, a shape that was not drawn is added).
export function redrawShape(shape, addToView = false) {
  if (shape.drawing) redrawIn(view.elements, shape.id, shape.drawing, null);
  if (shape.viewDrawing) redrawIn(view.viewElements, shape.id, shape.viewDrawing, addToView ? view.viewPanel : null);
}

function redrawIn(elements, id, item, addTo) {
  const old = elements.get(id);
  if (!old) {
    if (addTo) addDrawn(addTo, id, item, elements);
    return;
  }
  if (old.nodeType !== 1) {
    // A large drawing's item, changed in place: every panel's list that
    // holds it sees the change.
    const placed = canvasItem(item);
    if (placed) Object.assign(old, placed, { path: undefined, element: undefined });
    return;
  }
  const element = elementOfItem(item);
  if (!element) return;
  element.dataset.shape = id;
  old.replaceWith(element);
  elements.set(id, element);
  if (view.selectedElements.has(old)) {
    view.selectedElements.delete(old);
    view.selectedElements.add(element);
    element.classList.add('selected');
  }
}

// Draws `item` of shape `id` last in the view's panel `panel`.
function addDrawn(panel, id, item, elements) {
  if (view.canvas && isShapeItem(item)) {
    const placed = canvasItem(item);
    view.items.get(VIEW_ITEMS).push(placed);
    elements.set(id, placed);
    return;
  }
  const element = elementOfItem(item);
  const layer = layerOf(panel);
  if (!element || !layer) return;
  element.dataset.shape = id;
  layer.append(element);
  elements.set(id, element);
}

/// Takes the shapes `ids` (a set), deleted, out of every panel.
export function removeDrawn(ids) {
  if (!ids.size) return;
  for (const elements of [view.elements, view.viewElements]) {
    for (const id of ids) elements.delete(id);
  }
  for (const [key, items] of view.items) view.items.set(key, items.filter((item) => !ids.has(item.id)));
  for (const svg of [view.svg, view.viewSvg]) {
    if (!svg) continue;
    for (const element of svg.querySelectorAll('[data-feature]')) {
      if (ids.has(element.dataset.feature)) element.remove();
    }
  }
}

/// Draws representation `r`'s panel as its lists now say, in their order:
/// what it lists and the panel had not is drawn from `made` (id -> the
/// item), what it no longer lists is taken out.
export function relist(r, made) {
  const panel = view.panels.get(r.id);
  if (!panel) return;
  placeIn(panel, r.id, [...(r.geometries || []), ...(r.texts || []), ...(r.pictures || [])], made, view.elements);
}

function layerOf(panel) {
  return panel.querySelector(':scope > g');
}

function featureChildren(layer) {
  return [...layer.children].filter((child) => child.hasAttribute('data-feature'));
}

// Puts the features `ids` in `panel` in that order (its canvas items under
// `key`): those it has, and those of `made`; `elements` learns the new ones.
function placeIn(panel, key, ids, made, elements) {
  const layer = layerOf(panel);
  if (!layer) return;
  if (view.canvas) {
    const had = new Map((view.items.get(key) || []).map((item) => [item.id, item]));
    const items = [];
    for (const id of ids) {
      let item = had.get(id);
      if (!item && made.has(id)) {
        item = canvasItem(made.get(id));
        if (item && !elements.has(id)) elements.set(id, item);
      }
      if (item) items.push(item);
    }
    view.items.set(key, items);
  }
  const existing = new Map(featureChildren(layer).map((element) => [element.dataset.feature, element]));
  const wanted = [];
  for (const id of ids) {
    let element = existing.get(id);
    const item = made.get(id);
    if (!element && item && !(view.canvas && isShapeItem(item))) {
      element = elementOfItem(item);
      if (!element) continue;
      if (model.shapes.has(id)) element.dataset.shape = id;
      if (!elements.has(id) || !elements.get(id).isConnected) elements.set(id, element);
    }
    if (element) wanted.push(element);
  }
  const keep = new Set(wanted);
  for (const [id, element] of existing) {
    if (keep.has(element)) continue;
    element.remove();
    if (elements.get(id) === element) elements.delete(id);
  }
  // The elements in order, each moved only when it is out of place.
  const end = layer.querySelector(':scope > path.origin');
  let cursor = wanted.length ? featureChildren(layer)[0] || null : null;
  const next = (node) => {
    let at = node.nextElementSibling;
    while (at && !at.hasAttribute('data-feature')) at = at.nextElementSibling;
    return at;
  };
  for (const element of wanted) {
    if (element === cursor) cursor = next(cursor);
    else layer.insertBefore(element, cursor || end);
  }
}
