// The editor's page: draws what the server renders, lets the user select,
// move, resize, turn and reshape shapes, and sends every change to the
// server as commands of the run language, one request one undo step.
//
// Each concern has its module: api (the server), state (what the page
// knows), geometry, snap and commands (plain computations, tested under
// node), drawing (the server's drawing and the grid), overlay (selection,
// handles, previews), panel, toolbar (and the status bar) and input (the
// pointer and the keys). This one wires them together.
import { EditorNotRunning, createApi, notRunningMessage } from './api.js';
import { rowsByWords, toCall } from './commands.js';
import { boxShowing } from './geometry.js';
import { drawAll, fit, lookAt, redrawShape, relist, removeDrawn, repaint, show, shownBox } from './drawing.js';
import { download, panelSvg, pngOf } from './export.js';
import { drawingText } from './items.js';
import { installInput } from './input.js';
import { drawOverlay } from './overlay.js';
import { installPanel } from './panel.js';
import { DEFAULT_SPACING } from './snap.js';
import {
  indexBox, indexShown, inspectedShape, model, primary, setOf, shapeOfLine, view,
} from './state.js';
import { installToolbar } from './toolbar.js';

const token = document.querySelector('meta[name="pelmorph-token"]').content;

// The page's own elements, taken before any drawing with ids of its own
// comes into the document.
const ui = {};
for (const id of ['doc-name', 'tools', 'representation', 'make-current', 'undo', 'redo', 'boxes', 'fit', 'save',
  'export-svg', 'export-png',
  'save-state', 'grid-spacing', 'snap', 'canvas', 'panel', 'shape-select', 'selection-count',
  'no-selection', 'properties', 'fields', 'p-type', 'p-owner', 'p-matrix',
  'p-matrixInView', 'p-box', 'p-reports', 'representation-box', 'message', 'status-pointer',
  'status-zoom', 'status-grid', 'status-snap']) {
  ui[id] = document.getElementById(id);
}

const api = createApi({
  token,
  onPending: (count) => { document.body.dataset.pending = count; },
  onError: (error) => {
    if (error instanceof EditorNotRunning) {
      document.body.dataset.server = 'gone';
      ui['save-state'].textContent = `Editor not running: ${model.unsaved.length} unsaved`;
      ui['save-state'].classList.add('unsaved');
      app.say(notRunningMessage(error.action || 'do that', model.unsaved.length), true);
    } else {
      app.say(error.message, true);
    }
  },
});

// `ids` in lists whose JSON stays under `bytes`.
function chunks(ids, bytes) {
  const lists = [];
  let list = [];
  let size = 0;
  for (const id of ids) {
    const length = JSON.stringify(id).length + 1;
    if (list.length && size + length > bytes) {
      lists.push(list);
      list = [];
      size = 0;
    }
    list.push(id);
    size += length;
  }
  if (list.length) lists.push(list);
  return lists;
}

// Queues `work`; its failure is said as a failure of `action`.
function run(action, work) {
  return api.enqueue(() => work().catch((error) => {
    error.action = action;
    throw error;
  }));
}

const app = {
  ui,
  /// The server's command table, by its rows' words ("position", "add
  /// rectangle"): commands are sent as calls of its rows, and the panel's
  /// fields are made from it.
  rows: new Map(),
  /// Sends `specs` ([words, ...values] each, see commands.js) as one
  /// action.
  /// With `selectMade`, what the action made is selected after it; with
  /// `showMade` too, the view widens to show it where it lies beyond (a
  /// paste from a larger drawing).
  send(specs, { selectMade = false, showMade = false } = {}) {
    return run('change the document', async () => {
      const commands = specs.map((spec) => toCall(app.rows, spec));
      const answer = await api.request('POST', '/api/command', { commands, boxes: view.showBoxes });
      received(answer);
      if (selectMade) {
        const made = answer.results.flatMap((r) => (r.values ? [r.values.id, ...(r.values.ids || [])] : []));
        app.select(made.filter((id) => typeof id === 'string'));
        const seen = showMade && !view.inView ? shownBox() : null;
        const wider = seen && boxShowing(seen, view.selection.map((id) => view.boxes.get(id)).filter(Boolean));
        if (wider) lookAt(wider);
      }
    });
  },
  step(which) {
    return run(which, async () => received(await api.request('POST', `/api/${which}`, { boxes: view.showBoxes })));
  },
  save() {
    return run('save', async () => {
      const answer = await api.request('POST', '/api/save', {});
      applyState(answer.state);
      app.say(`Saved to ${answer.saved}`, false);
    });
  },
  setGrid(spacing) {
    return run('set the grid', async () => applyState((await api.request('POST', '/api/grid', { spacing })).state));
  },
  /// Selects `ids` (the last is the one the panel shows).
  select(ids) {
    view.selection = [...new Set(ids)].filter((id) => model.shapes.has(id) && view.shownSet.has(id));
    if (pickerOfSelection()) listShapes();
    ui['shape-select'].value = view.selection.length ? view.selection[view.selection.length - 1] : '';
    app.refresh();
    inspectSelection();
  },
  /// Learns all the module says of the shapes `ids`, in requests of a
  /// bounded size.
  inspect(ids) {
    return run('read the shapes', async () => {
      const wanted = ids.filter((id) => model.shapes.has(id) && !model.shapes.get(id).inspected);
      for (const chunk of chunks(wanted, 48 * 1024)) {
        const answer = await api.request('POST', '/api/shapes', { ids: chunk });
        for (const given of answer.shapes) {
          if (model.shapes.has(given.id)) model.shapes.set(given.id, inspectedShape(given, model.shapes.get(given.id)));
        }
      }
    });
  },
  /// Draws the selection again and fills the panel; `typed`: the field
  /// the user just sent.
  refresh(typed) {
    panel.showPanel(typed);
    drawOverlay(primary());
    toolbar.showStatus();
  },
  say: (message, refused) => toolbar.say(message, refused),
  showStatus: () => toolbar.showStatus(),
};

const toolbar = installToolbar(app);
const panel = installPanel(app);
installInput(app);

function applyState(state) {
  model.document = state.document;
  model.output = state.output;
  model.revision = state.revision;
  model.unsaved = state.unsaved;
  model.undo = state.undo;
  model.redo = state.redo;
  model.grid = state.grid || null;
  view.spacing = model.grid ? model.grid.spacing : DEFAULT_SPACING;
  if (state.full) {
    model.shapes = new Map(state.shapes.map((line) => {
      const shape = shapeOfLine(line, state.types);
      return [shape.id, shape];
    }));
    model.representations = state.representations;
    model.sets = state.representationSets;
    // The drawing is scaled anew to its panels: what was looked at is
    // looked at again, in the model's units.
    const looked = view.layer && !view.inView ? { shown: view.shown, box: shownBox() } : null;
    if (!drawAll(ui.canvas, state.drawing, state.viewDrawing, ui.representation)) {
      app.say('The drawing could not be read.', true);
      return;
    }
    showShown(false);
    if (looked && looked.box && looked.shown === view.shown && !view.inView) lookAt(looked.box);
  } else {
    applyChanges(state);
  }
  toolbar.showToolbar();
  app.refresh();
  inspectSelection();
}

// What an answer changed: the shapes it gives, in full, drawn anew; after
// a change of structure the features deleted and the lists that changed.
function applyChanges(state) {
  // A large drawing paints anew where the shapes were and are.
  let region = null;
  const extend = (box) => {
    if (box) region = region ? [Math.min(region[0], box[0]), Math.min(region[1], box[1]),
      Math.max(region[2], box[2]), Math.max(region[3], box[3])] : box.slice();
  };
  const structural = Array.isArray(state.removed);
  const made = new Map();
  for (const given of state.shapes || []) {
    extend(view.boxes.get(given.id));
    const shape = inspectedShape(given, model.shapes.get(given.id));
    model.shapes.set(shape.id, shape);
    if (given.drawing) made.set(shape.id, given.drawing);
    redrawShape(given, structural);
    indexBox(shape);
    extend(view.boxes.get(shape.id));
  }
  const removed = new Set(state.removed || []);
  for (const id of removed) {
    extend(view.boxes.get(id));
    model.shapes.delete(id);
  }
  removeDrawn(removed);
  if (state.representations) {
    for (const changed of state.representations) {
      const at = model.representations.findIndex((r) => r.id === changed.id);
      if (at >= 0) model.representations[at] = changed;
      else model.representations.push(changed);
      if (structural) relist(changed, made);
    }
  }
  if (state.representationSets) model.sets = state.representationSets;
  if (structural) {
    indexShown();
    app.select(view.selection);
    listShapes();
  }
  if (region) repaint(view.inView ? null : region);
  if (state.shapes && state.shapes.length) view.paintedSelection = null; // the selection's copies are drawn anew
}

// Asks what the module says of the shape the panel shows, when the page
// does not know it yet.
function inspectSelection() {
  const id = view.selection[view.selection.length - 1];
  const shape = id === undefined ? null : model.shapes.get(id);
  if (shape && !shape.inspected && !shape.asked) {
    shape.asked = true;
    app.inspect([id]).then(() => app.refresh());
  }
}

// Past this many shapes shown, the shape picker lists the selected ones.
const PICKED_SHAPES = 2000;

// Whether the picker lists the selection only.
const pickerOfSelection = () => view.shownIds.length > PICKED_SHAPES;

// Fills the shape picker: every shape shown, or among many (a list the
// browser takes long to make at each change of structure, and nobody reads
// through) the selected ones, with [ and ] to go through the others.
function listShapes() {
  const large = pickerOfSelection();
  const ids = large ? view.selection : view.shownIds;
  const options = [new Option(large ? `(${view.shownIds.length} shapes: [ and ] go through them)` : '(none)', '')];
  for (const id of ids) {
    const shape = model.shapes.get(id);
    options.push(new Option(`${id} (${shape ? shape.type.replace(/^Dif/, '') : '?'})`, id));
  }
  ui['shape-select'].replaceChildren(...options);
}

// Shows what view.shown and view.inView say, and lists its shapes.
function showShown(fitIt) {
  show(view.shown, view.inView, fitIt);
  ui.representation.value = view.inView ? 'view' : (view.shown ? `r:${view.shown}` : '');
  listShapes();
  app.select(view.selection);
  toolbar.showToolbar();
}

function received(answer) {
  const expected = model.revision;
  applyState(answer.state);
  if (!answer.state.full && answer.state.revision > expected + 1) {
    // Another page changed the document meanwhile.
    run('reload', async () => applyState(await api.request('GET', '/api/state')));
  }
  const refused = answer.results.filter((result) => result.refused);
  if (refused.length) {
    app.say(refused.map((r) => `${r.command}: ${r.reason || `refused (${r.code})`}`).join('\n'), true);
  } else {
    const noted = answer.results.filter((result) => result.reason);
    if (noted.length) app.say(noted.map((r) => `${r.command}: ${r.reason}`).join('\n'), false);
    else toolbar.hideMessage();
  }
}

ui['shape-select'].addEventListener('change', () => app.select(ui['shape-select'].value ? [ui['shape-select'].value] : []));
ui.representation.addEventListener('change', () => {
  const value = ui.representation.value;
  if (value === 'view') view.inView = true;
  else {
    view.inView = false;
    view.shown = value.slice(2);
  }
  view.viewBox = null;
  showShown(true);
});
ui['make-current'].addEventListener('click', () => {
  const set = setOf(view.shown);
  if (set) app.send([['set-current', set.id, view.shown]]);
});
ui.undo.addEventListener('click', () => app.step('undo'));
ui.redo.addEventListener('click', () => app.step('redo'));
ui.save.addEventListener('click', () => app.save());
ui.fit.addEventListener('click', () => {
  fit();
  app.refresh();
});
ui.boxes.addEventListener('change', () => {
  view.showBoxes = ui.boxes.checked;
  if (!view.showBoxes) {
    app.refresh();
    return;
  }
  run('show the boxes', async () => {
    const answer = await api.request('GET', '/api/boxes');
    model.representations = answer.representations;
    model.sets = answer.representationSets;
    indexShown();
    app.refresh();
  });
});

// Export: the shown representation (or the view) as SVG or PNG, as
// `render` draws it now.
async function exported() {
  const state = await api.request('GET', '/api/state');
  const text = view.inView ? state.viewDrawing && panelSvg(drawingText(state.viewDrawing), 'panel-view')
    : panelSvg(drawingText(state.drawing), `panel-${view.shown}`);
  const stem = model.document.replace(/^.*\//, '').replace(/\.json$/, '');
  const name = `${stem}-${(view.inView ? 'view' : view.shown).replace(/[^\w.-]+/g, '_')}`;
  if (!text) app.say('Nothing is shown to export', true);
  return text ? { text, name } : null;
}
ui['export-svg'].addEventListener('click', () => run('export', async () => {
  const picture = await exported();
  if (picture) download(new Blob([picture.text], { type: 'image/svg+xml' }), `${picture.name}.svg`);
}));
ui['export-png'].addEventListener('click', () => run('export', async () => {
  const picture = await exported();
  if (picture) download(await pngOf(picture.text, 2), `${picture.name}.png`);
}));

window.addEventListener('beforeunload', (event) => {
  if (!model.unsaved.length) return;
  event.preventDefault();
  event.returnValue = '';
});
window.addEventListener('resize', () => {
  repaint();
  app.refresh();
});

run('load the document', async () => {
  app.rows = rowsByWords(await api.request('GET', '/api/commands'));
  applyState(await api.request('GET', '/api/state'));
});
