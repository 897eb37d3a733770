// What the page knows: the model, as the server last said it, and the
// view, what the page shows of it. Both are declared whole here; the other
// modules read and change them, and only api answers change the model.
import { boxOf } from './geometry.js';
import { DEFAULT_SPACING } from './snap.js';

export const model = {
  document: '',
  output: null,
  revision: -1,
  unsaved: [],
  undo: null, // what Undo takes back, or null
  redo: null,
  // id -> the shape: its id, type, position, bounds (its box as xMin,
  // yMin, xMax, yMax, or none), a text's `text`, in a view its owner's
  // matrixInView; once the page asked (inspect), all the module says of it
  // (its `inspected` true).
  shapes: new Map(),
  representations: [],
  sets: [],
  grid: null, // {spacing}: the document's own grid, or null
};

export const view = {
  svg: null, // the representations' drawing
  style: null, // its colours and sizes (items.js)
  viewSvg: null, // the drawing of the view, when the document has one
  viewPanel: null,
  inView: false, // the view is shown, not a representation
  top: null, // the layer above the drawing: selection, handles, previews
  frame: null, // its group, placed where the shown layer is
  ghosts: null, // in the frame: the shapes being dragged
  panels: new Map(), // representation id -> its panel element
  elements: new Map(), // shape id -> its drawn group (a large drawing: its canvas item)
  viewElements: new Map(), // shape id -> its drawn group in the view (or item)
  canvas: null, // the canvas of a large drawing, whose shapes are painted there
  items: new Map(), // a large drawing's items by panel: representation id, or "view"
  paintedSelection: '', // the selection its copies show
  selectionCopies: null, // in the top layer's frame: a large drawing's selection
  shown: null, // the representation shown (in the view too: the last one)
  shownIds: [], // the shapes of what is shown, in drawing order
  shownSet: new Set(),
  layer: null, // the group the shown shapes are drawn in
  boxes: new Map(), // shape id -> its box in its owner's frame
  selection: [], // the selected shapes' ids; the last is the one the panel shows
  selectedElements: new Set(),
  overlay: null,
  overlayHolder: null,
  gridPath: null,
  viewBox: null,
  showBoxes: false,
  tool: 'select', // or the tool that places shapes (tools.js)
  snap: true, // to the grid; Alt while dragging turns it off
  spacing: DEFAULT_SPACING, // what snapping and nudges use
  pointer: null, // the pointer in the shown layer's frame, for the status bar
};

/// The shape the panel shows: the last selected, once the page knows all
/// the module says of it.
export function primary() {
  const id = view.selection[view.selection.length - 1];
  const shape = id === undefined ? null : model.shapes.get(id);
  return shape && shape.inspected ? shape : null;
}

/// A shape of the whole state's line [id, type index, x, y, bounds or
/// null, {text, matrixInView} or nothing], `types` naming its type.
export function shapeOfLine([id, type, x, y, bounds, more], types) {
  return { id, type: types[type], position: [x, y], bounds: bounds || null, ...(more || {}) };
}

/// `shape` as an answer gives it in full (as `inspect --json` does),
/// keeping what the page knew of it that the module does not say (a
/// text's place in the view).
export function inspectedShape(shape, known) {
  const bounds = Array.isArray(shape.box) ? boxOf(shape.box) : null;
  const { drawing, viewDrawing, ...values } = shape;
  return { ...(known || {}), ...values, bounds, inspected: true };
}

export function isSelected(id) {
  return view.selection.includes(id);
}

export function setOf(representationId) {
  return model.sets.find((set) => set.main === representationId ||
    (set.complementary || []).includes(representationId));
}

export function representation(id) {
  return model.representations.find((r) => r.id === id);
}

/// The drawn element of shape `id` where it is shown; null for a shape
/// that is not drawn, or painted into the canvas of a large drawing.
export function elementOf(id) {
  const drawn = (view.inView ? view.viewElements : view.elements).get(id);
  return drawn && drawn.nodeType === 1 ? drawn : null;
}

export function inShown(id) {
  return view.shownSet.has(id);
}

/// Where the owner of `shape` is placed in what is shown: its matrix in
/// the view there, none (its own frame) in a representation's panel.
export function frameOf(shape) {
  if (!view.inView || !shape) return null;
  return Array.isArray(shape.matrixInView) ? shape.matrixInView : null;
}

/// Learns what is shown: its shapes, in order, and their boxes. Called
/// when the drawing or what is shown changes.
export function indexShown() {
  let ids;
  if (view.inView) {
    ids = [...view.viewElements.keys()].filter((id) => model.shapes.has(id));
  } else {
    // Its shapes, then its texts.
    const r = representation(view.shown);
    ids = r ? [...(r.geometries || []), ...(r.texts || [])].filter((id) => view.elements.has(id)) : [];
  }
  view.shownIds = ids;
  view.shownSet = new Set(ids);
  view.boxes = new Map();
  for (const id of ids) indexBox(model.shapes.get(id));
}

/// Keeps the box of `shape` (in its owner's frame) for hit tests: the
/// module's box, or its position for a point or a text.
export function indexBox(shape) {
  if (!shape) return;
  if (shape.bounds) view.boxes.set(shape.id, shape.bounds);
  else if (Array.isArray(shape.position)) view.boxes.set(shape.id, boxOf([shape.position]));
  else view.boxes.delete(shape.id);
}
