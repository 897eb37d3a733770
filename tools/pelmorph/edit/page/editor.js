// The editor's page: draws what the server renders, lets the user select,
// drag, resize and turn shapes, and sends every change to the server as
// calls of the rows of its command table (GET /api/commands): a command's
// name and its values by parameter, never a line of text. While a drag
// lasts only the page's own
// preview moves; the drop sends one request (one undo step), and the
// server's answer, what the module made of it, replaces the preview.
//
// The drawing can hold tens of thousands of shapes, and redrawing it takes
// the browser a frame or more; so it changes only when the server's answer
// comes. The selection, its handles, the boxes and the shape being dragged
// are drawn in a light layer of their own above it.
//
// Two drawings come from the server: the representations, one panel each,
// and, when the document has a view, the view with every shape placed in
// it. The page shows one representation's panel, or the view. A shape's
// values are in its owner's frame; in the view that frame is placed by the
// owner's matrix in the view, so handles and pointer are mapped through it.
'use strict';

(() => {
  const SVGNS = 'http://www.w3.org/2000/svg';
  const token = document.querySelector('meta[name="pelmorph-token"]').content;

  // The page's own elements, taken before any drawing with ids of its own
  // comes into the document.
  const ui = {};
  for (const id of ['doc-name', 'representation', 'make-current', 'undo', 'redo', 'boxes', 'fit',
    'save', 'save-state', 'canvas', 'shape-select', 'no-selection', 'properties', 'p-type',
    'p-owner', 'p-x', 'p-y', 'p-width', 'p-height', 'p-angle', 'p-filled', 'p-radius',
    'p-xRadius', 'p-yRadius', 'p-startAngle', 'p-endAngle', 'p-cornerRadius', 'p-matrix',
    'p-matrixInView', 'p-box', 'p-reports', 'representation-box', 'message']) {
    ui[id] = document.getElementById(id);
  }

  const model = {
    document: '',
    revision: -1,
    unsaved: [],
    undo: null,
    redo: null,
    shapes: new Map(), // id -> what the module says of the shape
    representations: [],
    sets: [],
  };
  const view = {
    svg: null,
    viewSvg: null, // the drawing of the view, when the document has one
    viewPanel: null,
    inView: false, // the view is shown, not a representation
    top: null, // the layer above the drawing
    frame: null, // its group in the model's frame
    panels: new Map(), // representation id -> its panel element
    elements: new Map(), // shape id -> its drawn group
    viewElements: new Map(), // shape id -> its drawn group in the view
    shown: null, // the representation shown (in the view too: the last one)
    selected: null, // the selected shape's id
    overlay: null,
    viewBox: null,
    boxes: false,
  };

  // ---- Talking to the server -------------------------------------------

  async function api(method, path, body) {
    const init = { method, headers: { 'X-Pelmorph-Token': token } };
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    const response = await fetch(path, init);
    let answer;
    try {
      answer = await response.json();
    } catch (error) {
      answer = { error: `the server answered HTTP ${response.status}` };
    }
    if (!response.ok) throw new Error(answer.error || `HTTP ${response.status}`);
    return answer;
  }

  // Requests go one after the other, in the order the user made them.
  // The body's data-pending counts those not answered yet.
  let queue = Promise.resolve();
  let pending = 0;
  function enqueue(work) {
    pending += 1;
    document.body.dataset.pending = pending;
    queue = queue.then(work).catch((error) => say(error.message, true)).then(() => {
      pending -= 1;
      document.body.dataset.pending = pending;
    });
    return queue;
  }

  // The server's command table, by a command's words ("position",
  // "add rectangle"): commands are sent as calls of its rows, never as text.
  const commandRows = new Map();

  // A call of `words` with `values` for its parameters in their order
  // (options left out).
  function call(words, ...values) {
    const row = commandRows.get(words);
    if (!row) throw new Error(`the editor knows no command "${words}"`);
    const args = {};
    row.parameters.filter((p) => !p.option).forEach((p, i) => { args[p.name] = values[i]; });
    const [command, variant] = words.split(' ');
    return variant ? { command, variant, arguments: args } : { command, arguments: args };
  }

  function send(commands) {
    return enqueue(async () => {
      const answer = await api('POST', '/api/command', { commands, boxes: view.boxes });
      received(answer);
    });
  }

  function step(which) {
    return enqueue(async () => received(await api('POST', `/api/${which}`, { boxes: view.boxes })));
  }

  function save() {
    return enqueue(async () => {
      const answer = await api('POST', '/api/save', {});
      applyState(answer.state);
      say(`Saved to ${answer.saved}`, false);
    });
  }

  async function reload() {
    if (!commandRows.size) {
      for (const row of await api('GET', '/api/commands'))
        commandRows.set(row.variant ? `${row.command} ${row.variant}` : row.command, row);
    }
    applyState(await api('GET', '/api/state'));
  }

  function received(answer) {
    const expected = model.revision;
    applyState(answer.state);
    if (!answer.state.full && answer.state.revision > expected + 1) {
      // Another page changed the document meanwhile.
      enqueue(reload);
    }
    const refused = answer.results.filter((result) => result.refused);
    if (refused.length) {
      say(refused.map((r) => `${r.command}: ${r.reason || `refused (${r.code})`}`).join('\n'), true);
    } else {
      const noted = answer.results.filter((result) => result.reason);
      if (noted.length) say(noted.map((r) => `${r.command}: ${r.reason}`).join('\n'), false);
      else hideMessage();
    }
  }

  let messageTimer = 0;
  function say(text, refused) {
    ui.message.textContent = text;
    ui.message.classList.toggle('refused', refused);
    ui.message.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(hideMessage, refused ? 8000 : 3000);
  }
  function hideMessage() {
    ui.message.hidden = true;
  }

  // ---- State -------------------------------------------------------------

  function applyState(state) {
    model.document = state.document;
    model.revision = state.revision;
    model.unsaved = state.unsaved;
    model.undo = state.undo;
    model.redo = state.redo;
    if (state.full) {
      model.shapes = new Map(state.shapes.map((shape) => [shape.id, shape]));
      model.representations = state.representations;
      model.sets = state.representationSets;
      drawAll(state.svg, state.viewSvg);
    } else {
      for (const shape of state.shapes || []) {
        model.shapes.set(shape.id, shape);
        redrawShape(shape);
      }
      if (state.representations) {
        model.representations = state.representations;
        model.sets = state.representationSets;
      }
    }
    showToolbar();
    showSelection();
  }

  function showToolbar() {
    ui['doc-name'].textContent = model.document;
    const unsaved = model.unsaved.length;
    document.title = `${unsaved ? '• ' : ''}${model.document} — pelmorph edit`;
    ui['save-state'].textContent = unsaved
      ? `${unsaved} unsaved change${unsaved === 1 ? '' : 's'}` : 'All changes saved';
    ui['save-state'].classList.toggle('unsaved', unsaved > 0);
    ui.undo.disabled = !model.undo;
    ui.undo.title = model.undo ? `Undo ${model.undo} (Ctrl+Z)` : 'Nothing to undo';
    ui.redo.disabled = !model.redo;
    ui.redo.title = model.redo ? `Redo ${model.redo} (Ctrl+Shift+Z)` : 'Nothing to redo';
    const set = setOf(view.shown);
    ui['make-current'].disabled = view.inView || !set || set.current === view.shown;
  }

  function setOf(representationId) {
    return model.sets.find((set) => set.main === representationId ||
      (set.complementary || []).includes(representationId));
  }

  function representation(id) {
    return model.representations.find((r) => r.id === id);
  }

  // ---- Drawing -----------------------------------------------------------

  // Marks the drawing's panels and the shapes the page edits. Panel ids
  // become data attributes, so that a representation named like one of
  // the page's own elements cannot stand in for it.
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

  function drawing(text, isView) {
    const svg = parseSvg(text);
    if (!svg) return null;
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    svg.setAttribute('preserveAspectRatio', 'xMidYMid meet');
    adopt(svg, isView);
    return svg;
  }

  // The shapes drawn in `svg`, by id: a shape drawn more than once, the
  // first time (in the panel of its first representation).
  function drawnShapes(svg) {
    const elements = new Map();
    for (const item of svg.querySelectorAll('[data-shape]')) {
      if (!elements.has(item.dataset.shape)) elements.set(item.dataset.shape, item);
    }
    return elements;
  }

  function drawAll(svgText, viewSvgText) {
    const svg = drawing(svgText, false);
    const viewSvg = viewSvgText ? drawing(viewSvgText, true) : null;
    if (!svg || (viewSvgText && !viewSvg)) {
      say('The drawing could not be read.', true);
      return;
    }
    view.svg = svg;
    view.viewSvg = viewSvg;
    view.viewPanel = viewSvg ? viewSvg.querySelector('g[data-view]') : null;
    view.panels = new Map();
    for (const panel of svg.querySelectorAll('g[data-representation]')) {
      view.panels.set(panel.dataset.representation, panel);
    }
    view.elements = drawnShapes(svg);
    view.viewElements = viewSvg ? drawnShapes(viewSvg) : new Map();
    const top = document.createElementNS(SVGNS, 'svg');
    top.setAttribute('class', 'top');
    top.setAttribute('preserveAspectRatio', 'xMidYMid meet');
    view.frame = document.createElementNS(SVGNS, 'g');
    view.ghosts = document.createElementNS(SVGNS, 'g');
    view.frame.append(view.ghosts);
    top.append(view.frame);
    view.top = top;
    view.selectedElement = null;
    ui.canvas.replaceChildren(...[svg, viewSvg, top].filter(Boolean));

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
    ui.representation.replaceChildren(...options);
    show(view.shown, view.inView, false);
  }

  function show(id, inView, fitIt) {
    view.shown = id;
    if (inView !== view.inView) view.viewBox = null;
    view.inView = inView && !!view.viewSvg;
    ui.representation.value = view.inView ? 'view' : (id ? `r:${id}` : '');
    view.svg.style.display = view.inView ? 'none' : '';
    if (view.viewSvg) view.viewSvg.style.display = view.inView ? '' : 'none';
    for (const [rid, panel] of view.panels) panel.style.display = rid === id ? '' : 'none';
    if (view.selected && !inShown(view.selected)) view.selected = null;
    fillShapeList();
    if (fitIt || !view.viewBox) fit();
    else applyViewBox();
    showToolbar();
    showSelection();
  }

  // The drawing shown: the representations' or the view's.
  function shownSvg() {
    return view.inView ? view.viewSvg : view.svg;
  }

  // The drawn group of shape `id` where it is shown.
  function elementOf(id) {
    return (view.inView ? view.viewElements : view.elements).get(id) || null;
  }

  function inShown(shapeId) {
    if (view.inView) return view.viewElements.has(shapeId);
    const r = representation(view.shown);
    return !!r && Array.isArray(r.geometries) && r.geometries.includes(shapeId);
  }

  function shownShapes() {
    if (view.inView) return [...view.viewElements.keys()].filter((id) => model.shapes.has(id));
    const r = representation(view.shown);
    return r && Array.isArray(r.geometries) ? r.geometries.filter((id) => view.elements.has(id)) : [];
  }

  // Where the owner of `shape` is placed in what is shown: its matrix in
  // the view there, none (its own frame) in a representation's panel.
  function frameOf(shape) {
    if (!view.inView || !shape) return null;
    return Array.isArray(shape.matrixInView) ? shape.matrixInView : null;
  }

  function fillShapeList() {
    const options = [new Option('(none)', '')];
    for (const id of shownShapes()) {
      const shape = model.shapes.get(id);
      options.push(new Option(`${id} (${shape ? shape.type.replace(/^Dif/, '') : '?'})`, id));
    }
    ui['shape-select'].replaceChildren(...options);
    ui['shape-select'].value = view.selected || '';
  }

  function fit() {
    const panel = view.inView ? view.viewPanel : view.panels.get(view.shown);
    if (!panel || !view.svg) return;
    const box = panel.getBBox();
    const matrix = panel.transform.baseVal.consolidate();
    const dx = matrix ? matrix.matrix.e : 0;
    const dy = matrix ? matrix.matrix.f : 0;
    const margin = Math.max(box.width, box.height) * 0.04;
    view.viewBox = [dx + box.x - margin, dy + box.y - margin,
      box.width + 2 * margin, box.height + 2 * margin];
    applyViewBox();
  }

  function applyViewBox() {
    if (!view.svg || !view.viewBox) return;
    shownSvg().setAttribute('viewBox', view.viewBox.join(' '));
    view.top.setAttribute('viewBox', view.viewBox.join(' '));
  }

  // Puts the top layer's frame where the shown layer of the drawing is.
  function alignFrame() {
    const group = layer();
    const from = group && group.getScreenCTM();
    const to = view.top && view.top.getScreenCTM();
    if (!from || !to) return false;
    const m = to.inverse().multiply(from);
    view.frame.setAttribute('transform', `matrix(${m.a} ${m.b} ${m.c} ${m.d} ${m.e} ${m.f})`);
    return true;
  }

  // The group the shown shapes are drawn in: the model's frame (in the
  // view, the view's), y up.
  function layer() {
    const first = shownShapes()[0];
    if (first) return elementOf(first).parentNode;
    const panel = view.inView ? view.viewPanel : view.panels.get(view.shown);
    if (!panel) return null;
    const groups = panel.querySelectorAll('g');
    return groups.length ? groups[groups.length - 1] : panel;
  }

  function redrawShape(shape) {
    redrawIn(view.elements, shape.id, shape.svg);
    if (shape.viewSvg !== undefined) redrawIn(view.viewElements, shape.id, shape.viewSvg);
  }

  function redrawIn(elements, id, text) {
    const old = elements.get(id);
    if (!old || !text) return;
    const wrapper = parseSvg(`<svg xmlns="${SVGNS}">${text}</svg>`);
    const group = wrapper && wrapper.firstElementChild;
    if (!group) return;
    group.dataset.shape = id;
    old.replaceWith(group);
    elements.set(id, group);
    if (view.selectedElement === old) {
      group.classList.add('selected');
      view.selectedElement = group;
    }
  }

  // ---- Geometry ----------------------------------------------------------

  // The module's matrices map (x, y) to (c0 x + c1 y + c4, c2 x + c3 y + c5).
  function apply(m, x, y) {
    return [m[0] * x + m[1] * y + m[4], m[2] * x + m[3] * y + m[5]];
  }
  function invert(m) {
    const det = m[0] * m[3] - m[1] * m[2];
    if (!det) return null;
    const a = m[3] / det; const b = -m[1] / det; const c = -m[2] / det; const d = m[0] / det;
    return [a, b, c, d, -(a * m[4] + b * m[5]), -(c * m[4] + d * m[5])];
  }
  function svgMatrix(m) {
    return `matrix(${m[0]} ${m[2]} ${m[1]} ${m[3]} ${m[4]} ${m[5]})`;
  }
  function rotation(degrees, x, y) {
    const t = degrees * Math.PI / 180;
    return [Math.cos(t), -Math.sin(t), Math.sin(t), Math.cos(t), x, y];
  }
  // How much a frame enlarges lengths.
  function scaleOf(m) {
    return m ? Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2])) || 1 : 1;
  }

  // Where a pointer event lies in the frame of the shown layer.
  function layerPoint(event) {
    const group = layer();
    const ctm = group && group.getScreenCTM();
    if (!ctm) return null;
    const p = new DOMPoint(event.clientX, event.clientY).matrixTransform(ctm.inverse());
    return [p.x, p.y];
  }

  // A point of the shown layer in the frame of `shape`'s owner.
  function ownerPoint(point, shape) {
    const frame = frameOf(shape);
    const inverse = frame && invert(frame);
    return point && inverse ? apply(inverse, point[0], point[1]) : point;
  }

  // Units of `shape`'s owner (of the shown layer without a shape) per
  // screen pixel.
  function unitsPerPixel(shape) {
    const group = layer();
    const ctm = group && group.getScreenCTM();
    return (ctm ? 1 / Math.hypot(ctm.a, ctm.b) : 1) / scaleOf(frameOf(shape));
  }

  // Rounds to the finest power of ten that is still below a pixel.
  function round(value, shape) {
    const stepSize = 10 ** Math.floor(Math.log10(unitsPerPixel(shape)));
    const digits = Math.max(0, -Math.log10(stepSize));
    return Number((Math.round(value / stepSize) * stepSize).toFixed(Math.min(digits, 12)));
  }

  function num(value) {
    return typeof value === 'number' && Number.isFinite(value);
  }

  function arcRadii(shape) {
    if (num(shape.radius)) return [shape.radius, shape.radius];
    if (num(shape.xRadius) && num(shape.yRadius)) return [shape.xRadius, shape.yRadius];
    return null;
  }

  // Arc angles come and go in degrees; the drawing works in radians.
  const RADIANS = Math.PI / 180;

  // The same outline as the server draws for an arc, for the preview
  // (angles in radians).
  function arcPath(rx, ry, start, end) {
    let sweep = (end - start) % (2 * Math.PI);
    if (sweep < 0) sweep += 2 * Math.PI;
    if (sweep === 0 && end !== start) sweep = 2 * Math.PI;
    const at = (t) => `${rx * Math.cos(t)} ${ry * Math.sin(t)}`;
    if (sweep >= 2 * Math.PI - 1e-12) {
      return `M ${at(start)} A ${rx} ${ry} 0 1 1 ${at(start + Math.PI)} A ${rx} ${ry} 0 1 1 ${at(start)}`;
    }
    return `M ${at(start)} A ${rx} ${ry} 0 ${sweep > Math.PI ? 1 : 0} 1 ${at(start + sweep)}`;
  }

  const RESIZABLE = new Set(['DifRectangle', 'DifArcCircle', 'DifArcEllipse']);

  // ---- Selection and its handles ----------------------------------------

  function select(id) {
    view.selected = id && model.shapes.has(id) ? id : null;
    ui['shape-select'].value = view.selected || '';
    showSelection();
  }

  // The shape under a point of the shown layer that hit no drawn outline
  // (a thin line, a point): the smallest whose box, a few pixels larger,
  // holds it.
  function shapeNear(point) {
    let best = null;
    let bestArea = Infinity;
    for (const id of shownShapes()) {
      const shape = model.shapes.get(id);
      const [x, y] = ownerPoint(point, shape);
      const slack = 4 * unitsPerPixel(shape);
      let corners = Array.isArray(shape.box) ? shape.box : null;
      if (!corners && Array.isArray(shape.position)) corners = [shape.position];
      if (!corners) continue;
      const xs = corners.map((c) => c[0]);
      const ys = corners.map((c) => c[1]);
      const x0 = Math.min(...xs) - slack; const x1 = Math.max(...xs) + slack;
      const y0 = Math.min(...ys) - slack; const y1 = Math.max(...ys) + slack;
      if (x < x0 || x > x1 || y < y0 || y > y1) continue;
      const area = (x1 - x0) * (y1 - y0);
      if (area < bestArea) {
        best = id;
        bestArea = area;
      }
    }
    return best ? elementOf(best) : null;
  }

  function svgElement(name, attributes) {
    const element = document.createElementNS(SVGNS, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    return element;
  }

  // The representation whose box is drawn: the one shown, or in the view
  // the one of the selected shape.
  function boxedRepresentation(shape) {
    if (!view.inView) return representation(view.shown);
    if (!shape) return null;
    return model.representations.find((r) => Array.isArray(r.geometries) && r.geometries.includes(shape.id));
  }

  // Draws the selection's handles and the boxes; `shape` may be a preview.
  // They are drawn in the frame of the shape's owner.
  function drawOverlay(shape) {
    if (view.overlayHolder) view.overlayHolder.remove();
    view.overlay = null;
    view.overlayHolder = null;
    // Marked in the drawing only when the selection changes: each change
    // there redraws it.
    const selectedElement = shape ? elementOf(shape.id) : null;
    if (selectedElement !== view.selectedElement) {
      if (view.selectedElement) view.selectedElement.classList.remove('selected');
      if (selectedElement) selectedElement.classList.add('selected');
      view.selectedElement = selectedElement;
    }
    if (!alignFrame()) return;
    const holder = svgElement('g', {});
    const frame = frameOf(shape);
    if (frame) holder.setAttribute('transform', svgMatrix(frame));
    const overlay = svgElement('g', { class: 'overlay' });
    holder.append(overlay);
    const px = unitsPerPixel(shape);
    overlay.setAttribute('stroke-width', 1.5 * px);

    const r = boxedRepresentation(shape);
    if (view.boxes && r && r.box) {
      overlay.append(svgElement('rect', {
        class: 'representation-box', x: r.box.xMin, y: r.box.yMin,
        width: r.box.xMax - r.box.xMin, height: r.box.yMax - r.box.yMin,
        'stroke-dasharray': `${6 * px} ${3 * px}`,
      }));
    }
    if (shape) {
      if (view.boxes && Array.isArray(shape.box)) {
        const [c1, c2, c3, c4] = shape.box;
        overlay.append(svgElement('polygon', {
          class: 'shape-box', points: [c1, c2, c4, c3].map((c) => c.join(',')).join(' '),
        }));
      }
      if (Array.isArray(shape.matrix)) drawHandles(overlay, shape, px);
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
    if (num(shape.angle)) {
      const top = (h !== null ? Math.abs(h) / 2 : 0);
      const [ax, ay] = apply(m, 0, top);
      const [bx, by] = apply(m, 0, top + 24 * px);
      overlay.append(svgElement('line', { class: 'turn-line', x1: ax, y1: ay, x2: bx, y2: by }));
      handle('turn', 0, top + 24 * px);
    }
    const radii = arcRadii(shape);
    if (radii && num(shape.startAngle) && num(shape.endAngle)) {
      const start = shape.startAngle * RADIANS, end = shape.endAngle * RADIANS;
      handle('end start', radii[0] * Math.cos(start), radii[1] * Math.sin(start), { 'data-handle': 'start' });
      handle('end', radii[0] * Math.cos(end), radii[1] * Math.sin(end), { 'data-handle': 'end' });
    }
  }

  const FIELDS = ['width', 'height', 'angle', 'radius', 'xRadius', 'yRadius', 'startAngle',
    'endAngle', 'cornerRadius'];

  function text(value) {
    if (value === null || value === undefined) return '–';
    if (typeof value === 'number') return String(Number(value.toPrecision(10)));
    if (typeof value === 'boolean') return value ? 'yes' : 'no';
    if (typeof value === 'string') return value;
    if (Array.isArray(value)) return `(${value.map(text).join(', ')})`;
    if (value.result) return value.result;
    return JSON.stringify(value);
  }

  // `typed`: the field the user just sent, which shows the module's value
  // again (the value it refused, too).
  function showSelection(typed) {
    const shape = view.selected ? model.shapes.get(view.selected) : null;
    ui.properties.hidden = !shape;
    ui['no-selection'].hidden = !!shape;
    const r = boxedRepresentation(shape);
    ui['representation-box'].hidden = !(view.boxes && r && r.box);
    if (view.boxes && r && r.box) {
      ui['representation-box'].textContent = `Box of ${r.id}: x ${text(r.box.xMin)} .. ${text(r.box.xMax)}, ` +
        `y ${text(r.box.yMin)} .. ${text(r.box.yMax)}`;
    }
    drawOverlay(shape);
    if (!shape) return;
    ui['p-type'].textContent = shape.type;
    ui['p-owner'].textContent = text(shape.owner);
    const position = Array.isArray(shape.position) ? shape.position : null;
    setField(ui['p-x'], position ? position[0] : null, typed);
    setField(ui['p-y'], position ? position[1] : null, typed);
    for (const name of FIELDS) {
      const field = ui[`p-${name}`];
      const known = num(shape[name]);
      field.closest('label').hidden = !known;
      if (known) setField(field, shape[name], typed);
    }
    const filled = typeof shape.filled === 'boolean';
    ui['p-filled'].closest('label').hidden = !filled;
    if (filled) ui['p-filled'].checked = shape.filled;
    ui['p-matrix'].textContent = Array.isArray(shape.matrix) ? `[${shape.matrix.map(text).join(', ')}]` : text(shape.matrix);
    ui['p-matrixInView'].textContent = Array.isArray(shape.matrixInView)
      ? `[${shape.matrixInView.map(text).join(', ')}]` : text(shape.matrixInView);
    ui['p-box'].textContent = Array.isArray(shape.box)
      ? shape.box.map((c, i) => `${i + 1}: ${text(c)}`).join('  ') : '–';
    ui['p-reports'].textContent = (shape.reports || []).join('\n');
  }

  function setField(field, value, typed) {
    if (document.activeElement === field && field !== typed) return; // the user is typing there
    field.value = value === null ? '' : text(value);
    field.classList.remove('refused');
  }

  // ---- Pointer ------------------------------------------------------------

  let drag = null;
  let frameRequested = false;

  ui.canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || !view.svg) return;
    const point = layerPoint(event);
    if (!point) return;
    const handleElement = event.target.closest('[data-handle]');
    const shapeElement = event.target.closest('[data-shape]') || shapeNear(point);
    if (handleElement && view.selected) {
      const shape = model.shapes.get(view.selected);
      const at = ownerPoint(point, shape);
      drag = { kind: handleElement.dataset.handle, shape, start: at, point: at };
      if (drag.kind === 'corner') {
        drag.sx = Number(handleElement.dataset.sx);
        drag.sy = Number(handleElement.dataset.sy);
      }
    } else if (shapeElement && inShown(shapeElement.dataset.shape)) {
      select(shapeElement.dataset.shape);
      const shape = model.shapes.get(view.selected);
      const at = ownerPoint(point, shape);
      drag = { kind: 'move', shape, start: at, point: at };
    } else {
      select(null);
      drag = { kind: 'pan', startClient: [event.clientX, event.clientY], viewBox: view.viewBox.slice() };
    }
    drag.pointerId = event.pointerId;
    drag.moved = false;
    if (drag.shape) drag.element = elementOf(drag.shape.id);
    ui.canvas.setPointerCapture(event.pointerId);
    ui.canvas.focus({ preventScroll: true });
    event.preventDefault();
  });

  ui.canvas.addEventListener('pointermove', (event) => {
    if (!drag || event.pointerId !== drag.pointerId) return;
    drag.clientX = event.clientX;
    drag.clientY = event.clientY;
    drag.shift = event.shiftKey;
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(preview);
    }
  });

  function preview() {
    frameRequested = false;
    if (!drag || drag.clientX === undefined) return;
    if (drag.kind === 'pan') {
      // Moved as a picture while the pointer moves; drawn anew at the end.
      const shift = `translate(${drag.clientX - drag.startClient[0]}px, ${drag.clientY - drag.startClient[1]}px)`;
      shownSvg().style.transform = shift;
      view.top.style.transform = shift;
      return;
    }
    const point = ownerPoint(layerPoint({ clientX: drag.clientX, clientY: drag.clientY }), drag.shape);
    if (!point) return;
    drag.point = point;
    drag.moved = true;
    const shape = drag.shape;
    const m = shape.matrix;
    if (!drag.element || !Array.isArray(m)) return;
    if (!drag.ghost) startGhost(drag);
    const element = drag.ghost;
    const result = outcome(drag);
    drag.result = result;
    if (drag.kind === 'move') {
      const dx = result.position[0] - m[4];
      const dy = result.position[1] - m[5];
      element.setAttribute('transform', `translate(${dx} ${dy}) ${svgMatrix(m)}`);
      if (view.overlay) view.overlay.setAttribute('transform', `translate(${dx} ${dy})`);
      return;
    }
    const previewShape = Object.assign({}, shape, result.shape);
    if (drag.kind === 'turn') {
      previewShape.matrix = rotation(result.shape.angle, m[4], m[5]);
      element.setAttribute('transform', svgMatrix(previewShape.matrix));
    } else if (drag.kind === 'corner') {
      const inner = element.firstElementChild;
      const sx = shape.width ? result.shape.width / shape.width : 1;
      const sy = shape.height ? result.shape.height / shape.height : 1;
      if (inner) inner.setAttribute('transform', `scale(${sx} ${sy})`);
    } else {
      const radii = arcRadii(shape);
      const inner = element.firstElementChild;
      if (inner && radii) {
        inner.setAttribute('d', arcPath(radii[0], radii[1], previewShape.startAngle * RADIANS,
          previewShape.endAngle * RADIANS));
      }
    }
    drawOverlay(previewShape);
  }

  // The copy of the dragged shape that the preview changes, in the top
  // layer, placed by its own matrix in its owner's frame; the shape itself
  // stays in the drawing, faded, until the answer.
  function startGhost(d) {
    const ghost = d.element.cloneNode(true);
    ghost.classList.add('ghost');
    delete ghost.dataset.shape;
    ghost.setAttribute('transform', svgMatrix(d.shape.matrix));
    const frame = frameOf(d.shape);
    let holder = d.element.parentNode;
    while (holder && holder.getAttribute && !holder.getAttribute('stroke-width')) holder = holder.parentNode;
    if (holder && holder.getAttribute) {
      ghost.setAttribute('stroke-width', Number(holder.getAttribute('stroke-width')) / scaleOf(frame));
    }
    const placed = svgElement('g', frame ? { transform: svgMatrix(frame) } : {});
    placed.append(ghost);
    d.ghost = ghost;
    d.ghostHolder = placed;
    d.element.classList.add('dragged');
    view.ghosts.append(placed);
  }

  // What the drag makes of the shape so far: the values the drop sends.
  function outcome(d) {
    const shape = d.shape;
    const m = shape.matrix;
    const [px, py] = d.point;
    if (d.kind === 'move') {
      return { position: [round(m[4] + px - d.start[0], shape), round(m[5] + py - d.start[1], shape)] };
    }
    if (d.kind === 'turn') {
      let degrees = Math.atan2(py - m[5], px - m[4]) * 180 / Math.PI - 90;
      if (degrees <= -180) degrees += 360;
      degrees = d.shift ? Math.round(degrees / 15) * 15 : Math.round(degrees * 10) / 10;
      return { shape: { angle: degrees } };
    }
    const inverse = invert(m);
    if (!inverse) return { shape: {} };
    const [lx, ly] = apply(inverse, px, py);
    if (d.kind === 'corner') {
      if (shape.type === 'DifArcCircle') {
        const radius = round(Math.max(Math.abs(lx), Math.abs(ly)), shape);
        return { shape: { radius, width: 2 * radius, height: 2 * radius } };
      }
      return { shape: { width: round(2 * Math.abs(lx), shape), height: round(2 * Math.abs(ly), shape) } };
    }
    const radii = arcRadii(shape);
    const name = d.kind === 'start' ? 'startAngle' : 'endAngle';
    let angle = Math.atan2(ly / radii[1], lx / radii[0]) / RADIANS;
    // The turn nearest to the angle the arc had, so that a small drag is
    // a small change.
    angle += 360 * Math.round((shape[name] - angle) / 360);
    return { shape: { [name]: Number(angle.toFixed(2)) } };
  }

  function commandsFor(d) {
    const shape = d.shape;
    const id = shape.id;
    const r = d.result;
    if (d.kind === 'move') {
      const [x, y] = r.position;
      return x === shape.position[0] && y === shape.position[1] ? [] : [call('position', id, x, y)];
    }
    if (d.kind === 'turn') return r.shape.angle === shape.angle ? [] : [call('angle', id, r.shape.angle)];
    if (d.kind === 'corner') {
      if (shape.type === 'DifArcCircle') return r.shape.radius === shape.radius ? [] : [call('radius', id, r.shape.radius)];
      const commands = [];
      if (r.shape.width !== shape.width) commands.push(call('width', id, r.shape.width));
      if (r.shape.height !== shape.height) commands.push(call('height', id, r.shape.height));
      return commands;
    }
    const name = d.kind === 'start' ? 'startAngle' : 'endAngle';
    return r.shape[name] === shape[name] ? [] : [call(`${d.kind}-angle`, id, r.shape[name])];
  }

  function endDrag(event, cancelled) {
    if (!drag || event.pointerId !== drag.pointerId) return;
    const finished = drag;
    drag = null;
    if (ui.canvas.hasPointerCapture(event.pointerId)) ui.canvas.releasePointerCapture(event.pointerId);
    if (finished.kind === 'pan') {
      shownSvg().style.transform = '';
      view.top.style.transform = '';
      if (finished.clientX !== undefined) {
        const rect = ui.canvas.getBoundingClientRect();
        const v = finished.viewBox;
        const scale = Math.max(v[2] / rect.width, v[3] / rect.height);
        view.viewBox = [v[0] - (finished.clientX - finished.startClient[0]) * scale,
          v[1] - (finished.clientY - finished.startClient[1]) * scale, v[2], v[3]];
        applyViewBox();
        showSelection();
      }
      return;
    }
    if (finished.clientX !== undefined && !cancelled) {
      finished.point = ownerPoint(layerPoint({ clientX: finished.clientX, clientY: finished.clientY }),
        finished.shape) || finished.point;
      finished.result = outcome(finished);
    }
    const commands = !cancelled && finished.moved && finished.result ? commandsFor(finished) : [];
    const settle = () => {
      if (finished.element) finished.element.classList.remove('dragged');
      if (finished.ghostHolder) finished.ghostHolder.remove();
      showSelection();
    };
    // The preview stays until the answer replaces it; with nothing to
    // send the shape is simply as the module holds it.
    if (commands.length) send(commands).then(settle);
    else settle();
  }
  ui.canvas.addEventListener('pointerup', (event) => endDrag(event, false));
  ui.canvas.addEventListener('pointercancel', (event) => endDrag(event, true));

  ui.canvas.addEventListener('wheel', (event) => {
    if (!view.viewBox) return;
    event.preventDefault();
    const rect = ui.canvas.getBoundingClientRect();
    const factor = Math.exp(event.deltaY * 0.0015);
    const [x, y, w, h] = view.viewBox;
    const scale = Math.max(w / rect.width, h / rect.height);
    // The point under the pointer stays put.
    const cx = x + (event.clientX - rect.left - (rect.width - w / scale) / 2) * scale;
    const cy = y + (event.clientY - rect.top - (rect.height - h / scale) / 2) * scale;
    view.viewBox = [cx - (cx - x) * factor, cy - (cy - y) * factor, w * factor, h * factor];
    applyViewBox();
    showSelection();
  }, { passive: false });

  // ---- Keyboard --------------------------------------------------------------

  ui.canvas.addEventListener('keydown', (event) => {
    const ids = shownShapes();
    if (event.key === ']' || event.key === '[') {
      if (!ids.length) return;
      const at = ids.indexOf(view.selected);
      const next = event.key === ']' ? (at + 1) % ids.length : (at <= 0 ? ids.length - 1 : at - 1);
      select(ids[next]);
      event.preventDefault();
    } else if (event.key === 'Escape') {
      select(null);
    } else if (event.key.startsWith('Arrow') && view.selected) {
      const shape = model.shapes.get(view.selected);
      if (!Array.isArray(shape.position)) return;
      const stepSize = round(10 * unitsPerPixel(shape), shape) * (event.shiftKey ? 10 : 1) || 1;
      // Along the screen's axes, in the owner's frame.
      let [dx, dy] = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }[event.key];
      const frame = frameOf(shape);
      if (frame) {
        const inverse = invert([frame[0], frame[1], frame[2], frame[3], 0, 0]);
        if (inverse) [dx, dy] = apply(inverse, dx, dy).map((v) => v * scaleOf(frame));
      }
      const x = round(shape.position[0] + dx * stepSize, shape);
      const y = round(shape.position[1] + dy * stepSize, shape);
      send([call('position', shape.id, x, y)]);
      event.preventDefault();
    }
  });

  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    const typing = event.target.matches && event.target.matches('input:not([type=checkbox]), textarea');
    if (key === 's') {
      event.preventDefault();
      save();
    } else if (!typing && key === 'z') {
      event.preventDefault();
      step(event.shiftKey ? 'redo' : 'undo');
    } else if (!typing && key === 'y') {
      event.preventDefault();
      step('redo');
    }
  });

  // ---- Panel and toolbar -----------------------------------------------------

  ui.properties.addEventListener('submit', (event) => event.preventDefault());
  ui.properties.addEventListener('change', (event) => {
    const field = event.target;
    const shape = view.selected ? model.shapes.get(view.selected) : null;
    if (!shape) return;
    if (field === ui['p-filled']) {
      send([call(field.checked ? 'fill' : 'unfill', shape.id)]);
      return;
    }
    const command = field.dataset.command;
    if (!command) return;
    const value = Number(field.value.trim());
    if (field.value.trim() === '' || !Number.isFinite(value)) {
      field.classList.add('refused');
      say(`"${field.value}" is not a number`, true);
      return;
    }
    const x = Number(ui['p-x'].value);
    const y = Number(ui['p-y'].value);
    if (command === 'position' && !(Number.isFinite(x) && Number.isFinite(y))) return;
    const sent = command === 'position' ? call('position', shape.id, x, y) : call(command, shape.id, value);
    send([sent]).then(() => showSelection(field));
  });
  ui.properties.addEventListener('keydown', (event) => {
    // Escape puts the module's value back into the field.
    if (event.key === 'Escape' && event.target.dataset.command) {
      event.target.blur();
      showSelection();
    }
  });

  ui['shape-select'].addEventListener('change', () => select(ui['shape-select'].value || null));
  ui.representation.addEventListener('change', () => {
    const value = ui.representation.value;
    if (value === 'view') show(view.shown, true, true);
    else show(value.slice(2), false, true);
  });
  ui['make-current'].addEventListener('click', () => {
    const set = setOf(view.shown);
    if (set) send([call('set-current', set.id, view.shown)]);
  });
  ui.undo.addEventListener('click', () => step('undo'));
  ui.redo.addEventListener('click', () => step('redo'));
  ui.save.addEventListener('click', () => save());
  ui.fit.addEventListener('click', () => {
    fit();
    showSelection();
  });
  ui.boxes.addEventListener('change', () => {
    view.boxes = ui.boxes.checked;
    if (!view.boxes) {
      showSelection();
      return;
    }
    enqueue(async () => {
      const answer = await api('GET', '/api/boxes');
      model.representations = answer.representations;
      model.sets = answer.representationSets;
      showSelection();
    });
  });

  window.addEventListener('beforeunload', (event) => {
    if (!model.unsaved.length) return;
    event.preventDefault();
    event.returnValue = '';
  });
  window.addEventListener('resize', () => showSelection());

  enqueue(reload);
})();
