// The pointer and the keyboard on the drawing: selecting (click,
// Shift+click, the rubber band), moving the selection, dragging handles,
// adding and removing vertices, panning and zooming, and the keys.
//
// While a drag lasts only the page's own preview moves (in the top layer);
// the drop sends one request, one undo step, and the server's answer
// (what the module made of it) replaces the preview.
import {
  apply, arcPath, boxContainsBox, boxContainsPoint, boxOfCorners, invert, mapBox, multiply,
  nearestSegment, insertVertex, removeVertex, rotation, scaleOf, svgMatrix,
} from './geometry.js';
import {
  arcRadii, copySpec, handleCommands, handleResult, inRepresentation, moveCommands, moveDelta, verticesCommand,
} from './commands.js';
import { TOOLS, placedPoint, placement, pointsNeeded } from './tools.js';
import { applyViewBox, layerPoint, shownSvg, svgElement } from './drawing.js';
import { drawOverlay, drawRubberBand, endGhosts, startGhosts, unitsPerPixel } from './overlay.js';
import { nudgeStep, snapPoint } from './snap.js';
import { frameOf, inShown, model, primary, view } from './state.js';

/// A point of the shown layer in the frame of `shape`'s owner.
export function ownerPoint(point, shape) {
  const frame = frameOf(shape);
  const inverse = frame && invert(frame);
  return point && inverse ? apply(inverse, point[0], point[1]) : point;
}

/// The shape under a point of the shown layer that hit no drawn outline
/// (a thin line, a point, a shape painted into a canvas): the one whose
/// box is nearest, within a few pixels, and of two boxes that hold the
/// point the smaller.
export function shapeNear(point) {
  let best = null;
  let bestDistance = Infinity;
  let bestArea = Infinity;
  for (const [id, box] of view.boxes) {
    const shape = model.shapes.get(id);
    const [x, y] = view.inView ? ownerPoint(point, shape) : point;
    const slack = 4 * unitsPerPixel(view.inView ? shape : null);
    if (!boxContainsPoint(box, [x, y], slack)) continue;
    const distance = Math.hypot(Math.max(box[0] - x, 0, x - box[2]), Math.max(box[1] - y, 0, y - box[3]));
    const area = (box[2] - box[0]) * (box[3] - box[1]);
    if (distance < bestDistance || (distance === bestDistance && area < bestArea)) {
      best = id;
      bestDistance = distance;
      bestArea = area;
    }
  }
  return best;
}

/// The shapes whose box lies within `band` (in the shown layer's frame).
export function shapesWithin(band) {
  const found = [];
  for (const [id, box] of view.boxes) {
    const frame = frameOf(model.shapes.get(id));
    if (boxContainsBox(band, frame ? mapBox(frame, box) : box)) found.push(id);
  }
  return found;
}

export function installInput(app) {
  const { ui } = app;
  let drag = null;
  let frameRequested = false;
  let spaceDown = false;

  const options = (shape, fine) => ({ snap: view.snap && !fine, spacing: view.spacing, unitsPerPixel: unitsPerPixel(shape) });

  ui.canvas.addEventListener('pointerdown', (event) => {
    if (!view.svg || !(event.button === 0 || event.button === 1)) return;
    const point = layerPoint(event);
    if (!point) return;
    if (view.tool !== 'select' && event.button === 0 && !spaceDown) {
      ui.canvas.focus({ preventScroll: true });
      placeAt(point, event);
      event.preventDefault();
      return;
    }
    const base = { pointerId: event.pointerId, moved: false, startPoint: point };
    const handleElement = event.target.closest('[data-handle]');
    const shape = primary();
    if (event.button === 1 || spaceDown) {
      drag = { ...base, kind: 'pan', startClient: [event.clientX, event.clientY], viewBox: view.viewBox.slice() };
    } else if (handleElement && shape) {
      // Only what the press needs: the handle and where it was taken.
      const at = ownerPoint(point, shape);
      const handle = { kind: handleElement.dataset.handle, index: Number(handleElement.dataset.index) };
      drag = { ...base, kind: 'handle', handle, shape, start: at, point: at };
    } else {
      const hit = event.target.closest('[data-shape]');
      const id = hit ? hit.dataset.shape : shapeNear(point);
      if (id && inShown(id)) {
        if (event.shiftKey) {
          app.select(view.selection.includes(id) ? view.selection.filter((s) => s !== id) : [...view.selection, id]);
          drag = null;
          event.preventDefault();
          return;
        }
        if (!view.selection.includes(id)) app.select([id]);
        else app.select([...view.selection.filter((s) => s !== id), id]);
        const lead = model.shapes.get(id);
        const at = ownerPoint(point, lead);
        drag = { ...base, kind: 'move', lead, ids: view.selection.slice(), start: at, point: at };
      } else {
        drag = { ...base, kind: 'band', add: event.shiftKey, before: view.selection.slice() };
      }
    }
    ui.canvas.setPointerCapture(event.pointerId);
    ui.canvas.focus({ preventScroll: true });
    event.preventDefault();
  });

  ui.canvas.addEventListener('pointermove', (event) => {
    view.pointer = layerPoint(event);
    if (drag && event.pointerId === drag.pointerId) {
      drag.clientX = event.clientX;
      drag.clientY = event.clientY;
      drag.fine = event.altKey;
    }
    if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(preview);
    }
  });

  function preview() {
    frameRequested = false;
    app.showStatus();
    if (placing.points.length && view.pointer) drawPlacing();
    if (!drag || drag.clientX === undefined) return;
    if (drag.kind === 'pan') {
      // Moved as a picture while the pointer moves; drawn anew at the end.
      const shift = `translate(${drag.clientX - drag.startClient[0]}px, ${drag.clientY - drag.startClient[1]}px)`;
      shownSvg().style.transform = shift;
      view.top.style.transform = shift;
      if (view.canvas) view.canvas.style.transform = shift;
      return;
    }
    const point = layerPoint({ clientX: drag.clientX, clientY: drag.clientY });
    if (!point) return;
    drag.moved = true;
    if (drag.kind === 'band') {
      drag.band = boxOfCorners(drag.startPoint, point);
      drawRubberBand(drag.band);
      return;
    }
    if (drag.kind === 'move') return previewMove(point);
    return previewHandle(point);
  }

  function previewMove(point) {
    const lead = drag.lead;
    drag.point = ownerPoint(point, lead);
    if (!Array.isArray(lead.position)) return;
    if (!drag.ghosts) drag.ghosts = startGhosts(drag.ids);
    drag.delta = moveDelta(lead, drag.start, drag.point, options(lead, drag.fine));
    for (const [id, ghost] of drag.ghosts) {
      // The delta is in the owner's frame; the copy is drawn in the layer's.
      const frame = frameOf(model.shapes.get(id));
      const [dx, dy] = frame ? [frame[0] * drag.delta[0] + frame[1] * drag.delta[1],
        frame[2] * drag.delta[0] + frame[3] * drag.delta[1]] : drag.delta;
      ghost.ghost.setAttribute('transform', `translate(${dx} ${dy}) ${ghost.transform}`);
    }
    if (view.overlay) {
      const frame = frameOf(lead);
      const [dx, dy] = frame ? [frame[0] * drag.delta[0] + frame[1] * drag.delta[1],
        frame[2] * drag.delta[0] + frame[3] * drag.delta[1]] : drag.delta;
      view.overlayHolder.setAttribute('transform', `translate(${dx} ${dy}) ${frame ? svgMatrix(frame) : ''}`);
    }
  }

  function previewHandle(point) {
    const shape = drag.shape;
    drag.point = ownerPoint(point, shape);
    if (!Array.isArray(shape.matrix)) return;
    if (!drag.ghosts) drag.ghosts = startGhosts([shape.id]);
    const ghost = drag.ghosts.get(shape.id);
    drag.result = handleResult(shape, drag.handle, drag.point, options(shape, drag.fine));
    if (!ghost || !drag.result) return;
    const element = ghost.ghost;
    const inner = element.firstElementChild;
    const frame = frameOf(shape);
    const placed = (m) => svgMatrix(frame ? multiply(frame, m) : m);
    const previewShape = { ...shape, ...drag.result };
    const m = shape.matrix;
    switch (drag.handle.kind) {
      case 'turn':
        previewShape.matrix = rotation(drag.result.angle, m[4], m[5]);
        element.setAttribute('transform', placed(previewShape.matrix));
        break;
      case 'corner': {
        const sx = shape.width ? drag.result.width / shape.width : 1;
        const sy = shape.height ? drag.result.height / shape.height : 1;
        if (inner) inner.setAttribute('transform', `scale(${sx} ${sy})`);
        break;
      }
      case 'vertex':
        if (inner) inner.setAttribute('points', drag.result.vertices.map((v) => v.join(',')).join(' '));
        break;
      default: {
        const radii = arcRadii(shape);
        if (inner && radii) {
          inner.setAttribute('d', arcPath(radii[0], radii[1], previewShape.startAngle * Math.PI / 180,
            previewShape.endAngle * Math.PI / 180));
        }
      }
    }
    drawOverlay(previewShape);
  }

  function endDrag(event, cancelled) {
    if (!drag || event.pointerId !== drag.pointerId) return;
    const finished = drag;
    drag = null;
    if (ui.canvas.hasPointerCapture(event.pointerId)) ui.canvas.releasePointerCapture(event.pointerId);
    if (finished.kind === 'pan') return endPan(finished);
    if (finished.kind === 'band') {
      drawRubberBand(null);
      if (cancelled) return undefined;
      if (!finished.moved) {
        if (!finished.add) app.select([]);
        return undefined;
      }
      const point = layerPoint({ clientX: finished.clientX, clientY: finished.clientY }) || finished.startPoint;
      const found = shapesWithin(boxOfCorners(finished.startPoint, point));
      app.select(finished.add ? [...finished.before, ...found.filter((id) => !finished.before.includes(id))] : found);
      return undefined;
    }
    let lines = [];
    if (!cancelled && finished.moved && finished.clientX !== undefined) {
      const point = layerPoint({ clientX: finished.clientX, clientY: finished.clientY });
      if (finished.kind === 'move') {
        const lead = finished.lead;
        const at = ownerPoint(point, lead) || finished.point;
        const delta = moveDelta(lead, finished.start, at, options(lead, finished.fine));
        lines = moveCommands(finished.ids.map((id) => model.shapes.get(id)).filter(Boolean), delta,
          options(lead, finished.fine));
      } else {
        const shape = finished.shape;
        const at = ownerPoint(point, shape) || finished.point;
        const result = handleResult(shape, finished.handle, at, options(shape, finished.fine));
        lines = handleCommands(shape, finished.handle, result);
      }
    }
    // A press without a move changes nothing, and redraws nothing: the
    // handle it pressed stays, for the click (and double click) to come.
    const settle = () => {
      if (finished.ghosts) endGhosts(finished.ghosts);
      if (finished.moved) app.refresh();
    };
    // The preview stays until the answer replaces it; with nothing to send
    // the shape is simply as the module holds it.
    if (lines.length) app.send(lines).then(settle);
    else settle();
    return undefined;
  }

  function endPan(finished) {
    shownSvg().style.transform = '';
    view.top.style.transform = '';
    if (view.canvas) view.canvas.style.transform = '';
    if (finished.clientX === undefined) return;
    const rect = ui.canvas.getBoundingClientRect();
    const v = finished.viewBox;
    const scale = Math.max(v[2] / rect.width, v[3] / rect.height);
    view.viewBox = [v[0] - (finished.clientX - finished.startClient[0]) * scale,
      v[1] - (finished.clientY - finished.startClient[1]) * scale, v[2], v[3]];
    applyViewBox();
    app.refresh();
  }

  ui.canvas.addEventListener('pointerup', (event) => {
    if (placing.pressed && event.pointerId === placing.pressed) {
      placing.pressed = null;
      const point = layerPoint(event);
      if (point) placeAt(point, event, true);
      return;
    }
    endDrag(event, false);
  });
  ui.canvas.addEventListener('pointercancel', (event) => endDrag(event, true));
  ui.canvas.addEventListener('pointerleave', () => {
    view.pointer = null;
    app.showStatus();
  });

  // A double click on a polyline's vertex takes it away; on the polyline
  // itself, adds one where it was clicked. (Found by distance: the first
  // click redraws the handles, so the second lands on new ones.)
  ui.canvas.addEventListener('dblclick', (event) => {
    if (view.tool === 'polyline') {
      // Its two clicks gave the last vertex twice.
      const [p, q] = placing.points.slice(-2);
      if (p && q && p[0] === q[0] && p[1] === q[1]) placing.points.pop();
      finishPlacing(true);
      return;
    }
    if (view.tool !== 'select') return;
    const shape = primary();
    if (!shape || shape.type !== 'DifPolyline' || !Array.isArray(shape.vertices)) return;
    const point = layerPoint(event);
    const inverse = invert(shape.matrix);
    if (!point || !inverse) return;
    const local = apply(inverse, ...ownerPoint(point, shape));
    const reach = 6 * unitsPerPixel(shape) / scaleOf(shape.matrix);
    const hit = shape.vertices.findIndex(([x, y]) => Math.hypot(x - local[0], y - local[1]) <= reach);
    if (hit >= 0) {
      const vertices = removeVertex(shape.vertices, hit);
      if (!vertices) {
        app.say(`${shape.id} keeps its two last vertices: a polyline needs two`, true);
        return;
      }
      app.send([verticesCommand(shape.id, vertices)]);
      return;
    }
    const near = nearestSegment(shape.vertices, local);
    if (!near || near.distance > reach) return;
    const placed = view.snap && !event.altKey ? snapPoint(near.point, view.spacing) : near.point;
    app.send([verticesCommand(shape.id, insertVertex(shape.vertices, near.index, placed))]);
  });

  ui.canvas.addEventListener('wheel', (event) => {
    if (!view.viewBox) return;
    event.preventDefault();
    const factor = Math.exp(event.deltaY * 0.0015);
    const [x, y, w, h] = view.viewBox;
    // The point under the pointer, in the view box's units, stays put.
    const ctm = shownSvg().getScreenCTM();
    if (!ctm) return;
    const under = new DOMPoint(event.clientX, event.clientY).matrixTransform(ctm.inverse());
    view.viewBox = [under.x - (under.x - x) * factor, under.y - (under.y - y) * factor, w * factor, h * factor];
    applyViewBox();
    app.refresh();
  }, { passive: false });

  ui.canvas.addEventListener('keydown', (event) => {
    const ids = view.shownIds;
    const plain = !(event.ctrlKey || event.metaKey || event.altKey);
    const tool = plain && TOOLS.find(([, , key]) => key === event.key);
    const selection = view.selection.slice();
    if (tool) {
      app.setTool(tool[0]);
      event.preventDefault();
    } else if (event.key === 'Escape' && (placing.points.length || view.tool !== 'select')) {
      if (placing.points.length) cancelPlacing();
      else app.setTool('select');
    } else if (event.key === 'Enter' && view.tool === 'polyline') {
      finishPlacing(true);
      event.preventDefault();
    } else if ((event.key === 'Delete' || event.key === 'Backspace') && selection.length) {
      app.send([['delete', selection]]);
      event.preventDefault();
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'd' && selection.length) {
      const step = 2 * view.spacing;
      app.send([['duplicate', selection, { offset: [step, -step] }]], { selectMade: true });
      event.preventDefault();
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'c' && selection.length) {
      copy(selection);
      event.preventDefault();
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'v') {
      paste();
      event.preventDefault();
    } else if (plain && (event.key === 'r' || event.key === 'R') && selection.length) {
      app.send([['turn', selection, 90]]);
    } else if (plain && (event.key === 'x' || event.key === 'y') && selection.length) {
      app.send([['mirror', selection, event.key]]);
    } else if (event.key === ' ') {
      spaceDown = true;
      event.preventDefault();
    } else if (event.key === ']' || event.key === '[') {
      if (!ids.length) return;
      const current = primary();
      const at = current ? ids.indexOf(current.id) : -1;
      const next = event.key === ']' ? (at + 1) % ids.length : (at <= 0 ? ids.length - 1 : at - 1);
      app.select([ids[next]]);
      event.preventDefault();
    } else if (event.key === 'Escape') {
      app.select([]);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a') {
      app.select(ids.slice());
      event.preventDefault();
    } else if (event.key.startsWith('Arrow') && view.selection.length) {
      nudge(event);
      event.preventDefault();
    }
  });
  ui.canvas.addEventListener('keyup', (event) => {
    if (event.key === ' ') spaceDown = false;
  });

  // ---- Placing shapes (tools.js says what each tool makes of its points)

  const placing = { points: [], pressed: null, preview: null };

  /// Takes up tool `name` (of TOOLS), dropping what the last one began.
  app.setTool = (name) => {
    cancelPlacing();
    view.tool = name;
    ui.canvas.dataset.tool = name;
    for (const button of ui.tools.querySelectorAll('[data-tool]')) {
      button.setAttribute('aria-pressed', String(button.dataset.tool === name));
    }
    ui.canvas.focus({ preventScroll: true });
  };
  for (const [name, label, key] of TOOLS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.tool = name;
    button.textContent = label;
    button.title = `${label} (${key})`;
    button.addEventListener('click', () => app.setTool(name));
    ui.tools.append(button);
  }
  app.setTool('select');

  function placeAt(point, event, released = false) {
    if (view.inView || !view.shown) {
      app.say('Shapes are drawn in a representation: choose one under Show', true);
      return;
    }
    const placed = placedPoint(point, options(null, event.altKey));
    if (view.tool === 'text') {
      askText(placed, event);
      return;
    }
    if (view.tool === 'rectangle' && !released) {
      // Pressed at one corner, released at the other.
      placing.points = [placed];
      placing.pressed = event.pointerId;
      ui.canvas.setPointerCapture(event.pointerId);
      return;
    }
    placing.points.push(placed);
    if (placing.points.length >= pointsNeeded(view.tool)) finishPlacing(false);
    else drawPlacing();
  }

  // Sends what the points make, if they make something, and begins anew.
  function finishPlacing(final) {
    const pinNumbers = view.tool !== 'pin' ? [] : view.shownIds.map((id) => model.shapes.get(id))
      .filter((shape) => shape && shape.type === 'DifPin').map((shape) => shape.number);
    const spec = placement(view.tool, view.shown, placing.points, final, pinNumbers);
    cancelPlacing();
    if (spec) app.send([spec], { selectMade: true });
  }

  function cancelPlacing() {
    placing.points = [];
    placing.pressed = null;
    if (placing.preview) placing.preview.remove();
    placing.preview = null;
  }

  // What is begun: the points so far, and the pointer.
  function drawPlacing() {
    if (!placing.preview) {
      placing.preview = svgElement('path', { class: 'placing' });
      view.frame.append(placing.preview);
    }
    const pointer = view.pointer ? placedPoint(view.pointer, options(null, false)) : null;
    const points = pointer ? [...placing.points, pointer] : placing.points;
    let d;
    if (view.tool === 'rectangle' && points.length >= 2) {
      const [a, b] = points;
      d = `M${a[0]} ${a[1]}H${b[0]}V${b[1]}H${a[0]}Z`;
    } else {
      d = points.map(([x, y], i) => `${i ? 'L' : 'M'}${x} ${y}`).join('');
    }
    placing.preview.setAttribute('d', d);
  }

  // The text tool: a field where the click was; Enter makes the text.
  function askText(at, event) {
    const field = document.createElement('input');
    field.className = 'text-entry';
    field.setAttribute('aria-label', 'The text to place');
    const rect = ui.canvas.getBoundingClientRect();
    field.style.left = `${event.clientX - rect.left}px`;
    field.style.top = `${event.clientY - rect.top}px`;
    ui.canvas.append(field);
    field.focus();
    field.addEventListener('keydown', (key) => {
      if (key.key === 'Enter' && field.value) {
        app.send([['add text', view.shown, field.value, ...at]]);
        field.remove();
        ui.canvas.focus();
      } else if (key.key === 'Escape') {
        field.remove();
        ui.canvas.focus();
      }
      key.stopPropagation();
    });
    field.addEventListener('pointerdown', (press) => press.stopPropagation());
  }

  // ---- The clipboard: the selected shapes as the commands that make them

  let pageClipboard = '';

  async function copy(ids) {
    // What the module says of each shape makes its copy.
    await app.inspect(ids);
    // Pasted two grid steps off, so that the copies show beside the shapes.
    const step = 2 * view.spacing;
    const specs = ids.map((id) => copySpec(model.shapes.get(id), [step, -step])).filter(Boolean);
    const text = JSON.stringify({ pelmorph: 'shapes', commands: specs });
    pageClipboard = text;
    try {
      await navigator.clipboard.writeText(text);
    } catch (error) {
      // Kept in the page: another editor cannot paste it.
    }
    app.say(`Copied ${specs.length} shape${specs.length === 1 ? '' : 's'}`, false);
  }

  async function paste() {
    if (view.inView || !view.shown) return;
    let text = pageClipboard;
    try {
      text = await navigator.clipboard.readText();
    } catch (error) {
      // The page's own copy.
    }
    let copied;
    try {
      copied = JSON.parse(text);
    } catch (error) {
      copied = null;
    }
    if (!copied || copied.pelmorph !== 'shapes' || !Array.isArray(copied.commands)) {
      app.say('The clipboard holds no shapes copied in an editor', true);
      return;
    }
    app.send(copied.commands.map((spec) => inRepresentation(spec, view.shown)), { selectMade: true, showMade: true });
  }

  // The arrows move the selection one grid step (Shift: ten) along the
  // screen's axes, in each owner's frame.
  function nudge(event) {
    const step = nudgeStep(view.spacing, event.shiftKey);
    const [sx, sy] = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }[event.key];
    const shapes = view.selection.map((id) => model.shapes.get(id)).filter((s) => s && Array.isArray(s.position));
    if (!shapes.length) return;
    const lead = shapes[shapes.length - 1];
    let [dx, dy] = [sx * step, sy * step];
    const frame = frameOf(lead);
    if (frame) {
      const inverse = invert([frame[0], frame[1], frame[2], frame[3], 0, 0]);
      const scale = Math.sqrt(Math.abs(frame[0] * frame[3] - frame[1] * frame[2])) || 1;
      if (inverse) [dx, dy] = apply(inverse, dx, dy).map((v) => v * scale);
    }
    const lines = moveCommands(shapes, [dx, dy], { snap: true, spacing: view.spacing });
    if (lines.length) app.send(lines);
  }

  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    const typing = event.target.matches && event.target.matches('input:not([type=checkbox]), textarea');
    if (key === 's') {
      event.preventDefault();
      app.save();
    } else if (!typing && key === 'z') {
      event.preventDefault();
      app.step(event.shiftKey ? 'redo' : 'undo');
    } else if (!typing && key === 'y') {
      event.preventDefault();
      app.step('redo');
    }
  });
}
