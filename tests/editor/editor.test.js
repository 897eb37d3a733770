// `pelmorph edit` in a real browser: Debian's chromium, headless, driven
// through the DevTools protocol with puppeteer-core.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { PNG } = require('pngjs');
const h = require('./harness');

const SCREENSHOT = process.env.PELMORPH_EDITOR_SCREENSHOT;

function pixel(png, x, y) {
  const i = (Math.round(y) * png.width + Math.round(x)) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}
const isWhite = ([r, g, b]) => r > 240 && g > 240 && b > 240;
// The selection's colour (#d94801), anti-aliased.
const isSelectionInk = ([r, g, b]) => r > 150 && g < 140 && b < 90;
// Along a line through a drawn edge, some pixel within `reach` of it is ink.
function inkNear(png, x, y, dx, dy, reach, isInk) {
  for (let t = -reach; t <= reach; t += 1) if (isInk(pixel(png, x + t * dx, y + t * dy))) return true;
  return false;
}

const SAMPLE = { 'sample.json': h.sample('sample-symbol.pelmorph.json') };

test('drag, a refused resize, undo and save, with the shape drawn where the module says', async () => {
  const ended = await h.withEditor(SAMPLE, 'sample.json', async ({ dir, editor, browser }) => {
    const { page, problems } = await h.openEditor(browser, editor);
    const before = await editor.api('GET', '/api/state');
    const body = h.shapeOf(before, 'body');
    assert.deepEqual(body.position, [0, 0]);
    assert.equal(body.cornerRadius, 4);

    // 1. Drag the rectangle twice: two actions.
    let rect = await h.shapeRect(page, 'body');
    const unitsPerPixel = await page.$eval('g[data-shape="body"]', (g) => {
      const m = g.parentNode.getScreenCTM();
      return 1 / Math.hypot(m.a, m.b);
    });
    const grab = [rect.x + rect.width * 0.3, rect.y + rect.height * 0.5];
    let answer = await h.answered(page, '/api/command',
      () => h.drag(page, grab, [grab[0] + 50, grab[1] - 30]));
    assert.equal(answer.results.length, 1);
    assert.match(answer.results[0].command, /^position body /);
    const first = h.shapeOf(answer.state, 'body').position;
    // Right and up on the screen is +x and +y in the model (y up), onto
    // the grid (spacing 1: the document has none of its own).
    assert.ok(first.every(Number.isInteger), `on the grid: ${first}`);
    assert.ok(Math.abs(first[0] - 50 * unitsPerPixel) <= 0.5 + 2 * unitsPerPixel, `x ${first[0]}`);
    assert.ok(Math.abs(first[1] - 30 * unitsPerPixel) <= 0.5 + 2 * unitsPerPixel, `y ${first[1]}`);

    rect = await h.shapeRect(page, 'body');
    const grab2 = [rect.x + rect.width * 0.5, rect.y + rect.height * 0.7];
    answer = await h.answered(page, '/api/command',
      () => h.drag(page, grab2, [grab2[0] - 40, grab2[1] + 20]));
    const second = h.shapeOf(answer.state, 'body').position;
    assert.ok(second[0] < first[0] && second[1] < first[1], `${second} after ${first}`);

    // 2. Resize from a corner to far below twice the corner radius: the
    // module refuses, the page says why and the shape snaps back.
    const [corner] = await page.$$eval('circle[data-handle="corner"][data-sx="1"][data-sy="1"]',
      (handles) => handles.map((c) => {
        const r = c.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2];
      }));
    rect = await h.shapeRect(page, 'body');
    const centre = [rect.x + rect.width / 2, rect.y + rect.height / 2];
    answer = await h.answered(page, '/api/command',
      () => h.drag(page, corner, [centre[0] + 2 / unitsPerPixel, centre[1] - 2 / unitsPerPixel]));
    assert.deepEqual(answer.results.map((r) => r.code), ['S_FALSE', 'S_FALSE']);
    assert.ok(answer.results.every((r) => r.refused));
    const message = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
    assert.match(message, /width body \S+: refused: a width of \S+ is below twice the corner radius 4/);
    assert.match(message, /height body \S+: refused: a height of \S+ is below twice the corner radius 4/);
    const drawn = await page.$eval('g[data-shape="body"] rect', (r) => [r.getAttribute('width'),
      r.getAttribute('height'), r.getAttribute('transform')]);
    assert.deepEqual(drawn, ['40', '24', null], 'the rectangle is drawn at its size again');

    // 3. Undo with the keyboard takes back the second drag only.
    await page.focus('#canvas');
    answer = await h.answered(page, '/api/undo', () => page.keyboard.down('Control')
      .then(() => page.keyboard.press('z')).then(() => page.keyboard.up('Control')));
    assert.deepEqual(h.shapeOf(answer.state, 'body').position, first);
    assert.equal(await page.$eval('#redo', (b) => b.disabled), false);

    // 4. The shape is drawn where the module says: its box, through the
    // drawing's frame, falls on the rectangle's outline on the screen.
    const state = await editor.api('GET', '/api/state');
    const box = h.shapeOf(state, 'body').box;
    const [c1, c4] = await h.toScreen(page, 'body', [box[0], box[3]]);
    const left = Math.min(c1[0], c4[0]); const right = Math.max(c1[0], c4[0]);
    const top = Math.min(c1[1], c4[1]); const bottom = Math.max(c1[1], c4[1]);
    await page.mouse.move(5, 5); // no hover effects
    const png = PNG.sync.read(await page.screenshot());
    // (Rows and columns that other shapes of the sample do not cross.)
    const rowY = top + (bottom - top) * 0.3; const midX = (left + right) / 2;
    const midY = (top + bottom) / 2;
    assert.ok(inkNear(png, left, rowY, 1, 0, 2, isSelectionInk), 'left edge drawn at the box');
    assert.ok(inkNear(png, right, rowY, 1, 0, 2, isSelectionInk), 'right edge drawn at the box');
    assert.ok(inkNear(png, midX, bottom, 0, 1, 2, isSelectionInk), 'bottom edge drawn at the box');
    assert.ok(isWhite(pixel(png, midX, midY)), 'an unfilled rectangle is empty inside');
    assert.ok(isWhite(pixel(png, left - 8, rowY)) && isWhite(pixel(png, right + 8, rowY)),
      'nothing is drawn beside the box');

    // 5. Save, and compare what was saved with what the module held.
    assert.match(await page.$eval('#save-state', (s) => s.textContent), /1 unsaved change/);
    answer = await h.answered(page, '/api/save', () => page.click('#save'));
    assert.deepEqual(answer.state.unsaved, []);
    assert.match(await page.$eval('#save-state', (s) => s.textContent), /All changes saved/);
    const saved = await h.runTool(['inspect', '--json', 'out.json'], dir);
    const original = await h.runTool(['inspect', '--json', 'sample.json'], dir);
    assert.equal(saved.code, 0, saved.err);
    const savedShapes = JSON.parse(saved.out).shapes;
    const originalShapes = JSON.parse(original.out).shapes;
    assert.deepEqual(h.shapeOf({ shapes: savedShapes }, 'body').position, first);
    const unchanged = (shapes) => shapes.filter((s) => s.id !== 'body');
    assert.deepEqual(unchanged(savedShapes), unchanged(originalShapes), 'nothing else changed');
    const savedBody = h.shapeOf({ shapes: savedShapes }, 'body');
    assert.equal(savedBody.width, 40);
    assert.equal(savedBody.height, 24);

    // 6. A value typed in the panel goes the same way: refused, said, and
    // the field shows the module's value again.
    await page.click('#p-width', { clickCount: 3 });
    answer = await h.answered(page, '/api/command', async () => {
      await page.keyboard.type('5');
      await page.keyboard.press('Enter');
    });
    assert.deepEqual(answer.results.map((r) => r.command), ['width body 5']);
    assert.match(await page.$eval('#message', (m) => m.textContent),
      /width body 5: refused: a width of 5 is below twice the corner radius 4/);
    assert.equal(await page.$eval('#p-width', (f) => f.value), '40');
    assert.deepEqual(answer.state.unsaved, []);

    // Boxes: the representation's, drawn over the page.
    await page.click('#boxes');
    await page.waitForSelector('.overlay .representation-box');
    assert.deepEqual(problems, []);
    await page.close();
  });
  // Ctrl+C with everything saved.
  assert.equal(ended.code, 0, ended.err);
  assert.match(ended.out, /stopped; no unsaved changes/);
});

test('the view: shapes placed by their owner\'s matrix there, and dragged in it', async () => {
  // The sample with its symbol turned a quarter and doubled in the view,
  // so that the view's frame is not the symbol's.
  const turned = JSON.parse(h.sample('sample-symbol.pelmorph.json'));
  turned.view.top.children[0].placement = [0, -2, 2, 0, 100, 50];
  await h.withEditor({ 'sample.json': JSON.stringify(turned) }, 'sample.json', async ({ editor, browser }) => {
    const { page, problems } = await h.openEditor(browser, editor);
    await page.select('#representation', 'view');
    const inView = 'svg:has(g[data-view])';
    const body = h.shapeOf(await editor.api('GET', '/api/state'), 'body');
    const frame = body.matrixInView;
    assert.ok(Array.isArray(frame), 'the sample places its symbol in the view');
    const place = ([x, y]) => [frame[0] * x + frame[1] * y + frame[4], frame[2] * x + frame[3] * y + frame[5]];

    // Drawn where the module says: the box, through the owner's matrix in
    // the view, is the rectangle on the screen (its stroke aside).
    const corners = await h.toScreen(page, 'body', body.box.map(place), inView);
    let rect = await h.shapeRect(page, 'body', inView);
    const xs = corners.map((c) => c[0]); const ys = corners.map((c) => c[1]);
    for (const [seen, wanted] of [[rect.x, Math.min(...xs)], [rect.y, Math.min(...ys)],
      [rect.x + rect.width, Math.max(...xs)], [rect.y + rect.height, Math.max(...ys)]]) {
      assert.ok(Math.abs(seen - wanted) <= 2, `drawn at ${seen}, placed at ${wanted}`);
    }
    assert.equal((await h.shapeRect(page, 'body')).width, 0, 'the representations are not shown');

    // A drag in the view moves the shape in its owner's frame: right and
    // up on the screen, through the inverse of the owner's turn and scale.
    const viewUnitsPerPixel = await page.$eval(`${inView} g[data-shape="body"]`, (g) => {
      const m = g.parentNode.getScreenCTM();
      return 1 / Math.hypot(m.a, m.b);
    });
    const det = frame[0] * frame[3] - frame[1] * frame[2];
    const [dx, dy] = [60 * viewUnitsPerPixel, 30 * viewUnitsPerPixel];
    const wanted = [(frame[3] * dx - frame[1] * dy) / det, (frame[0] * dy - frame[2] * dx) / det];
    // Snapped to the grid in the owner's frame: half a step off at most.
    const slack = 0.5 + 2 * viewUnitsPerPixel / Math.sqrt(Math.abs(det));
    const grab = [rect.x + rect.width * 0.5, rect.y + rect.height * 0.3];
    const answer = await h.answered(page, '/api/command',
      () => h.drag(page, grab, [grab[0] + 60, grab[1] - 30]));
    assert.match(answer.results[0].command, /^position body /);
    const [x, y] = h.shapeOf(answer.state, 'body').position;
    assert.ok(Math.abs(x - wanted[0]) <= slack && Math.abs(y - wanted[1]) <= slack,
      `moved to ${x}, ${y}; the drag asked for ${wanted}`);
    // Redrawn where the module put it: the move, through the owner's
    // matrix in the view, on the screen (y down).
    const moved = await h.shapeRect(page, 'body', inView);
    const sx = (frame[0] * x + frame[1] * y) / viewUnitsPerPixel;
    const sy = -(frame[2] * x + frame[3] * y) / viewUnitsPerPixel;
    assert.ok(Math.abs(moved.x - rect.x - sx) <= 2 && Math.abs(moved.y - rect.y - sy) <= 2,
      `redrawn at ${moved.x}, ${moved.y} from ${rect.x}, ${rect.y}, moved by ${sx}, ${sy}`);

    // Back in its representation, at its new position too.
    await page.select('#representation', 'r:valve.main');
    rect = await h.shapeRect(page, 'body');
    const [centre] = await h.toScreen(page, 'body', [[x, y]]);
    assert.ok(Math.abs(rect.x + rect.width / 2 - centre[0]) <= 2 &&
      Math.abs(rect.y + rect.height / 2 - centre[1]) <= 2, 'drawn at its position');
    assert.deepEqual(problems, []);
  });
});

// A document of `count` small rectangles in rows of `columns`.
function gridDocument(count, columns) {
  const features = [
    { id: 'set', type: 'DifCompBaseRepresentation',
      attributes: { compRepresentation: { ref: 'grid' }, currentRepresentation: { ref: 'grid' } } },
  ];
  const shapes = [];
  for (let i = 0; i < count; i += 1) {
    shapes.push({ id: `r${i}`, type: 'DifRectangle', parameters: { cornerRadius: 1 },
      attributes: { position: [(i % columns) * 10, Math.floor(i / columns) * 10], width: 6, height: 4,
        angle: 0, fill: i % 2 === 0 } });
  }
  features.push({ id: 'grid', type: 'DifRepresentation',
    attributes: { geometries: shapes.map((s) => ({ ref: s.id })) } }, ...shapes);
  return JSON.stringify({ format: 'pelmorph-document', version: 1, symbols: [{ name: 'grid', features }] });
}

const intervals = (frames) => frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
const at = (list, q) => list[Math.min(list.length - 1, Math.floor(q * list.length))];

// Opens the editor on `count` shapes, drags one and presses a handle of
// it; logs the figures and gives them, with the reference measured in the
// same run: frames while one shape of the drawing itself moves, as a page
// that redrew the drawing on each move would have them.
async function measureLargeDrawing(count, columns) {
  let figures;
  await h.withEditor({ 'grid.json': gridDocument(count, columns) }, 'grid.json', async ({ editor, browser }) => {
    const loadStart = Date.now();
    const { page, problems } = await h.openEditor(browser, editor, 1100, 640, 'svg g.panel[data-representation]');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const loaded = Date.now() - loadStart;
    const drawn = await page.evaluate(() => ({
      elements: document.querySelectorAll('g[data-shape]').length,
      canvas: document.querySelectorAll('canvas.shapes').length,
    }));
    // Up to 20,000 shapes SVG elements, past it painted into a canvas.
    assert.deepEqual(drawn, count > 20000 ? { elements: 0, canvas: 1 } : { elements: count, canvas: 0 });
    const middle = Math.floor(count / 2) + Math.floor(columns / 2);
    const id = `r${middle}`;
    const centre = [(middle % columns) * 10, Math.floor(middle / columns) * 10];
    const [from] = await h.modelToScreen(page, [centre]);
    const png = PNG.sync.read(await page.screenshot());
    assert.ok(inkNear(png, from[0], from[1], 1, 0, 6, (p) => p[0] < 200), `${id} is drawn at ${from}`);

    // The reference: the server's drawing as SVG elements (as the page once
    // drew every drawing), over the page, with one shape moved each frame.
    const reference = await page.evaluate((shape) => new Promise((resolve) => {
      const token = document.querySelector('meta[name="pelmorph-token"]').content;
      fetch('/api/state', { headers: { 'X-Pelmorph-Token': token } }).then((r) => r.json()).then((state) => {
        const parsed = new DOMParser().parseFromString(state.svg, 'image/svg+xml').documentElement;
        const holder = document.createElement('div');
        holder.style.cssText = 'position: fixed; inset: 0; background: #fff';
        const svg = document.importNode(parsed, true);
        svg.setAttribute('width', '100%');
        svg.setAttribute('height', '100%');
        holder.append(svg);
        document.body.append(holder);
        const g = holder.querySelector(`g[data-feature="${shape}"]`);
        const frames = [];
        const frame = (t) => {
          frames.push(t);
          g.setAttribute('transform', `matrix(1 0 0 1 ${500 + frames.length} 500)`);
          if (frames.length < 40) requestAnimationFrame(frame);
          else {
            holder.remove();
            resolve(frames);
          }
        };
        requestAnimationFrame(frame);
      });
    }), id);

    // Record every frame and every slow event while the drag lasts.
    await page.evaluate(() => {
      window.dragTimeline = { frames: [], slow: [] };
      const frame = (t) => {
        window.dragTimeline.frames.push(t);
        if (!window.dragTimeline.done) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.dragTimeline.slow.push({ name: e.name, duration: e.duration });
      }).observe({ type: 'long-animation-frame', buffered: false });
    });
    const requestStart = Date.now();
    const answer = await h.answered(page, '/api/command',
      () => h.drag(page, from, [from[0] + 120, from[1] - 80], 90));
    const roundTrip = Date.now() - requestStart;
    const timeline = await page.evaluate(() => {
      window.dragTimeline.done = true;
      return window.dragTimeline;
    });
    assert.match(answer.results[0].command, new RegExp(`^position ${id} `));
    assert.equal(answer.results[0].code, 'S_OK');

    // Pressing a handle of the selected shape: the time of the page's
    // handler (from the press's first listener to its last) and to the
    // frame after it, five presses.
    await page.evaluate(() => {
      window.presses = [];
      window.addEventListener('pointerdown', () => { window.pressStart = performance.now(); }, true);
      window.addEventListener('pointerdown', () => {
        const handled = performance.now();
        requestAnimationFrame(() => window.presses.push({
          handler: handled - window.pressStart, frame: performance.now() - window.pressStart }));
      });
    });
    const corner = await h.centreOf(page, 'circle[data-handle="corner"][data-sx="1"][data-sy="1"]');
    for (let i = 0; i < 5; i += 1) {
      await page.mouse.move(...corner);
      await page.mouse.down();
      await page.mouse.up();
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    }
    const presses = await page.evaluate(() => window.presses);
    assert.equal(presses.length, 5);
    assert.equal(await page.$eval('body', (b) => b.dataset.pending), '0', 'a press without a move sends nothing');

    // Placing a rectangle by two corners: the frames while its corner
    // follows the pointer, and the time until the new shape is drawn.
    await page.focus('#canvas');
    await page.keyboard.press('2');
    const [corner1, corner2] = await h.modelToScreen(page, [[centre[0] + 2, centre[1] + 3], [centre[0] + 28, centre[1] + 17]]);
    await page.evaluate(() => {
      window.placeTimeline = [];
      const frame = (t) => {
        window.placeTimeline.push(t);
        if (!window.placeDone) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    await page.mouse.move(...corner1);
    await page.mouse.down();
    await page.mouse.move(...corner2, { steps: 60 });
    const placeFrames = intervals(await page.evaluate(() => {
      window.placeDone = true;
      return window.placeTimeline;
    }));
    // (The answer, the whole state, is not read here: among 10^5 shapes
    // it is more than the browser's inspector keeps.)
    const placeStart = Date.now();
    const response = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/command');
    await page.mouse.up();
    assert.equal((await response).status(), 200);
    await page.waitForFunction(() => document.body.dataset.pending === '0', { timeout: 60000 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    const placedIn = Date.now() - placeStart;
    const after = await editor.api('GET', '/api/state');
    assert.equal(after.shapes.length, count + 1, 'the rectangle is made');
    assert.equal(after.undo.split(' ').slice(0, 3).join(' '), 'add rectangle grid');

    const drag = intervals(timeline.frames);
    const redraw = intervals(reference);
    const long = timeline.slow.map((e) => e.duration);
    const handler = presses.map((p) => p.handler).sort((a, b) => a - b);
    const toFrame = presses.map((p) => p.frame).sort((a, b) => a - b);
    figures = { loaded, drag, redraw, handler, toFrame, placeFrames };
    console.log(`${count} shapes: page ready in ${loaded} ms; drag of 90 moves: ${drag.length} frames, ` +
      `frame interval median ${at(drag, 0.5).toFixed(1)} ms, p95 ${at(drag, 0.95).toFixed(1)} ms, ` +
      `max ${drag[drag.length - 1].toFixed(1)} ms; long animation frames: ${long.length} ` +
      `(longest ${Math.max(0, ...long).toFixed(1)} ms); drag to answer applied ${roundTrip} ms; ` +
      `handle press: handler median ${at(handler, 0.5).toFixed(1)} ms (max ${handler[4].toFixed(1)}), ` +
      `to the next frame median ${at(toFrame, 0.5).toFixed(1)} ms; placing a rectangle: ${placeFrames.length} ` +
      `frames, median ${at(placeFrames, 0.5).toFixed(1)} ms, p95 ${at(placeFrames, 0.95).toFixed(1)} ms, ` +
      `placed and drawn in ${placedIn} ms; ` +
      `reference (a shape of the drawing moved each frame): median ${at(redraw, 0.5).toFixed(1)} ms`);
    assert.deepEqual(problems, []);
  });
  return figures;
}

test('a drag stays smooth and a handle press is quick among 10^4 shapes', async () => {
  const { drag, redraw, handler, placeFrames } = await measureLargeDrawing(10000, 100);
  // Relative to the reference measured in the same run, so that a busy
  // machine does not decide: a drag that redrew the drawing on each move
  // would be no faster than the reference, and a press that walked every
  // shape (as it once did, 0.8 s) would take many of its frames.
  assert.ok(at(drag, 0.5) < 0.75 * at(redraw, 0.5),
    `median frame interval ${at(drag, 0.5)} ms against ${at(redraw, 0.5)} ms for a redraw`);
  assert.ok(at(handler, 0.5) < 3 * at(redraw, 0.5),
    `a handle press takes ${at(handler, 0.5)} ms against ${at(redraw, 0.5)} ms for a redraw`);
  assert.ok(at(placeFrames, 0.5) < 0.75 * at(redraw, 0.5),
    `placing: median frame interval ${at(placeFrames, 0.5)} ms against ${at(redraw, 0.5)} ms for a redraw`);
});

test('10^5 shapes: the page is ready and a drag keeps the frame rate', async () => {
  const { drag, redraw } = await measureLargeDrawing(100000, 316);
  assert.ok(at(drag, 0.5) < 0.75 * at(redraw, 0.5),
    `median frame interval ${at(drag, 0.5)} ms against ${at(redraw, 0.5)} ms for a redraw`);
});

test('keyboard, the turn and arc handles, the fill box, redo, and the warning before leaving', async () => {
  const ended = await h.withEditor(SAMPLE, 'sample.json', async ({ editor, browser }) => {
    const { page, problems } = await h.openEditor(browser, editor);
    // ] selects the first shape of the representation; an arrow moves it.
    await page.focus('#canvas');
    await page.keyboard.press(']');
    assert.equal(await page.$eval('#shape-select', (s) => s.value), 'body');
    let answer = await h.answered(page, '/api/command', () => page.keyboard.press('ArrowUp'));
    assert.match(answer.results[0].command, /^position body 0 \d/);
    assert.ok(h.shapeOf(answer.state, 'body').position[1] > 0, 'up is +y');

    // The turn handle, dragged a quarter turn to the left of the centre.
    const centre = async (id) => {
      const r = await h.shapeRect(page, id);
      return [r.x + r.width / 2, r.y + r.height / 2];
    };
    const handle = (selector) => page.$eval(selector, (c) => {
      const r = c.getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    });
    const [bx, by] = await h.toScreen(page, 'body', [h.shapeOf(answer.state, 'body').position])
      .then((points) => points[0]);
    const turn = await handle('circle[data-handle="turn"]');
    answer = await h.answered(page, '/api/command', () => h.drag(page, turn, [bx - 80, by]));
    assert.deepEqual(answer.results.map((r) => [r.command, r.code]), [['angle body 90', 'S_OK']]);

    // The wheel's end handle, dragged to the wheel's right: an end angle
    // near 0 (the arc runs from 0 to pi, counter-clockwise, y up).
    await page.select('#shape-select', 'wheel');
    const end = await handle('circle[data-handle="end"]');
    const wheel = await centre('wheel');
    const radius = Math.abs(end[0] - wheel[0]);
    answer = await h.answered(page, '/api/command',
      () => h.drag(page, end, [wheel[0] + radius * Math.cos(0.3), end[1] - radius * Math.sin(0.3)]));
    assert.match(answer.results[0].command, /^end-angle wheel /);
    // Degrees, as every angle the editor reads and sends.
    const endAngle = h.shapeOf(answer.state, 'wheel').endAngle;
    assert.ok(Math.abs(endAngle - 0.3 * 180 / Math.PI) < 3, `end angle ${endAngle}`);

    // The fill box, then undo and redo (Ctrl+Shift+Z) of that action.
    answer = await h.answered(page, '/api/command', () => page.click('#p-filled'));
    assert.deepEqual(answer.results.map((r) => r.command), ['fill wheel']);
    assert.equal(h.shapeOf(answer.state, 'wheel').filled, true);
    await page.focus('#canvas');
    await h.answered(page, '/api/undo', async () => {
      await page.keyboard.down('Control');
      await page.keyboard.press('z');
      await page.keyboard.up('Control');
    });
    answer = await h.answered(page, '/api/redo', async () => {
      await page.keyboard.down('Control');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Z');
      await page.keyboard.up('Shift');
      await page.keyboard.up('Control');
    });
    assert.equal(h.shapeOf(answer.state, 'wheel').filled, true);
    assert.equal(await page.$eval('#p-filled', (c) => c.checked), true);

    // Leaving with four unsaved changes asks first.
    assert.match(await page.$eval('#save-state', (s) => s.textContent), /4 unsaved changes/);
    const asked = new Promise((resolve) => page.once('dialog', async (dialog) => {
      resolve(dialog.type());
      await dialog.dismiss();
    }));
    page.goto('about:blank').catch(() => {});
    assert.equal(await asked, 'beforeunload');
    assert.deepEqual(problems, []);
  });
  // Ctrl+C names them.
  assert.match(ended.err, new RegExp('4 changes were not saved to out\\.json:\n  position body 0 \\S+\n' +
    '  angle body 90\n  end-angle wheel \\S+\n  fill wheel\n'));
});

test('selection, the grid and snapping, vertices, the panel and the status bar', async () => {
  const ended = await h.withEditor(SAMPLE, 'sample.json', async ({ dir, editor, browser }) => {
    const { page, problems } = await h.openEditor(browser, editor);
    const screen = async (x, y) => (await h.toScreen(page, 'body', [[x, y]]))[0];
    const state = () => editor.api('GET', '/api/state');
    const unitsPerPixel = await page.$eval('g[data-shape="body"]', (g) => {
      const m = g.parentNode.getScreenCTM();
      return 1 / Math.hypot(m.a, m.b);
    });

    // The status bar: the pointer in model units, and the zoom.
    await page.mouse.move(...await screen(10, 5));
    await page.waitForFunction(() => /^x -?[\d.]+, y -?[\d.]+$/.test(document.getElementById('status-pointer').textContent));
    const [px, py] = (await page.$eval('#status-pointer', (s) => s.textContent)).match(/-?[\d.]+/g).map(Number);
    assert.ok(Math.abs(px - 10) <= 2 * unitsPerPixel && Math.abs(py - 5) <= 2 * unitsPerPixel, `pointer at ${px}, ${py}`);
    const zoom = Number((await page.$eval('#status-zoom', (s) => s.textContent)).match(/[\d.]+/)[0]);
    assert.ok(Math.abs(zoom / 100 - 1 / unitsPerPixel) / (1 / unitsPerPixel) < 0.01, `zoom ${zoom} %`);

    // Click, then Shift+click: two shapes selected; a drag moves both as
    // one action, the grabbed one onto the grid; one undo takes it back.
    await page.mouse.click(...await screen(10, 5));
    await page.keyboard.down('Shift');
    await page.mouse.click(...await screen(-5, -16));
    await page.keyboard.up('Shift');
    assert.match(await page.$eval('#selection-count', (p) => (p.hidden ? '' : p.textContent)), /^2 shapes selected/);
    const grab = await screen(5, -24);
    let answer = await h.answered(page, '/api/command',
      () => h.drag(page, grab, [grab[0] + 3.2 / unitsPerPixel, grab[1]]));
    assert.deepEqual(answer.results.map((r) => r.command), ['position body 3 0', 'position pipe 3 -20']);
    answer = await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
    assert.deepEqual(h.shapeOf(answer.state, 'body').position, [0, 0]);
    assert.deepEqual(h.shapeOf(answer.state, 'pipe').position, [0, -20]);

    // A rubber band over empty space selects what lies within it.
    await h.drag(page, await screen(-9, 40), await screen(9, 27));
    assert.equal(await page.$eval('#shape-select', (s) => s.value), 'wheel');
    assert.equal(await page.$eval('#selection-count', (p) => p.hidden), true);

    // The panel shows the fields a type has, and only those.
    const shown = () => page.$$eval('#properties [data-field]', (rows) => rows.filter((r) => !r.hidden)
      .map((r) => r.dataset.field));
    await page.select('#shape-select', 'pipe');
    assert.deepEqual(await shown(), ['x', 'y', 'angle', 'filled', 'vertices']);
    assert.equal(await page.$eval('#p-vertices', (f) => f.value), '-15 -4, -5 4, 5 -4, 15 4');
    await page.select('#shape-select', 'port');
    assert.deepEqual(await shown(), ['x', 'y']);
    await page.select('#shape-select', 'wheel');
    assert.deepEqual(await shown(), ['x', 'y', 'angle', 'filled', 'radius', 'startAngle', 'endAngle']);

    // An angle typed with its unit goes as a script writes it, and the
    // field shows the module's value in degrees; what is no angle is said
    // and not sent.
    await page.click('#p-startAngle', { clickCount: 3 });
    answer = await h.answered(page, '/api/command', async () => {
      await page.keyboard.type('0.5rad');
      await page.keyboard.press('Enter');
    });
    assert.deepEqual(answer.results.map((r) => [r.command, r.code]), [['start-angle wheel 0.5rad', 'S_OK']]);
    assert.equal(await page.$eval('#p-startAngle', (f) => f.value), '28.64788976');
    await page.click('#p-startAngle', { clickCount: 3 });
    await page.keyboard.type('half a turn');
    await page.keyboard.press('Enter');
    assert.match(await page.$eval('#message', (m) => m.textContent), /"half a turn" is not an angle/);
    await page.focus('#canvas');
    answer = await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
    assert.equal(h.shapeOf(answer.state, 'wheel').startAngle, 0);

    // The grid's spacing, set in the page: drawn, snapped to, nudged by,
    // and saved with the document.
    await page.click('#grid-spacing', { clickCount: 3 });
    answer = await h.answered(page, '/api/grid', async () => {
      await page.keyboard.type('2');
      await page.keyboard.press('Enter');
    });
    assert.deepEqual(answer.state.grid, { spacing: 2 });
    assert.deepEqual(answer.state.unsaved, ['grid spacing 2']);
    assert.match(await page.$eval('#status-grid', (s) => s.textContent), /^grid 2/);
    assert.equal(await page.$eval('path.grid', (g) => g.closest('g.panel') !== null), true, 'drawn in the panel');
    await page.select('#shape-select', 'body');
    await page.focus('#canvas');
    answer = await h.answered(page, '/api/command', () => page.keyboard.press('ArrowRight'));
    assert.deepEqual(answer.results.map((r) => r.command), ['position body 2 0']);
    // Alt: freely, to the pixel.
    const from = await screen(10, 5);
    await page.keyboard.down('Alt');
    answer = await h.answered(page, '/api/command', () => h.drag(page, from, [from[0] + 37, from[1]]));
    await page.keyboard.up('Alt');
    const freely = h.shapeOf(answer.state, 'body').position[0];
    assert.ok(Math.abs(freely - (2 + 37 * unitsPerPixel)) <= 2 * unitsPerPixel && freely % 2 !== 0,
      `dragged freely to ${freely}`);

    // A polyline's vertex handle, dragged onto the grid; a double click on
    // a vertex takes it away, on a segment adds one; undo takes each back.
    await page.select('#shape-select', 'pipe');
    const vertex = await h.centreOf(page, 'circle[data-handle="vertex"][data-index="1"]');
    answer = await h.answered(page, '/api/command', async () => h.drag(page, vertex, await screen(-4.3, -14.2)));
    assert.deepEqual(answer.results.map((r) => [r.command, r.code]), [['shape-data pipe -15 -4 -4 6 5 -4 15 4', 'S_OK']]);
    assert.deepEqual(h.shapeOf(answer.state, 'pipe').vertices, [[-15, -4], [-4, 6], [5, -4], [15, 4]]);
    const first = await h.centreOf(page, 'circle[data-handle="vertex"][data-index="0"]');
    answer = await h.answered(page, '/api/command', () => page.mouse.click(...first, { count: 2 }));
    assert.deepEqual(h.shapeOf(answer.state, 'pipe').vertices, [[-4, 6], [5, -4], [15, 4]]);
    answer = await h.answered(page, '/api/command', async () => page.mouse.click(...await screen(10, -20), { count: 2 }));
    assert.deepEqual(h.shapeOf(answer.state, 'pipe').vertices, [[-4, 6], [5, -4], [10, 0], [15, 4]]);
    assert.equal(h.shapeOf(answer.state, 'pipe').width, 19, 'the module sized it from its vertices');
    for (let i = 0; i < 3; i += 1) await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
    assert.deepEqual(h.shapeOf(await state(), 'pipe').vertices, [[-15, -4], [-5, 4], [5, -4], [15, 4]]);

    // The vertices typed in the panel are one action too.
    await page.click('#p-vertices', { clickCount: 3 });
    answer = await h.answered(page, '/api/command', async () => {
      await page.keyboard.type('0 0, 10 5');
      await page.keyboard.press('Enter');
    });
    assert.deepEqual(answer.results.map((r) => r.command), ['shape-data pipe 0 0 10 5']);

    answer = await h.answered(page, '/api/save', () => h.chord(page, ['Control'], 's'));
    assert.deepEqual(answer.state.unsaved, []);
    const saved = JSON.parse(require('node:fs').readFileSync(require('node:path').join(dir, 'out.json'), 'utf8'));
    assert.deepEqual(saved.grid, { spacing: 2 });
    assert.deepEqual(problems, []);
  });
  assert.match(ended.out, /stopped; no unsaved changes/);
});

test('Save after the editor has ended says so and counts what is not saved', async () => {
  await h.withEditor(SAMPLE, 'sample.json', async ({ editor, browser }) => {
    const { page, problems } = await h.openEditor(browser, editor);
    await page.focus('#canvas');
    await page.keyboard.press(']');
    await h.answered(page, '/api/command', () => page.keyboard.press('ArrowUp'));
    const stopped = await editor.stop();
    assert.match(stopped.err, /1 change was not saved/);
    await page.click('#save');
    await page.waitForFunction(() => document.body.dataset.pending === '0');
    const message = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
    assert.match(message, /^Cannot save: the editor is not running any more \(it was stopped\)\. 1 change is not saved/);
    assert.doesNotMatch(message, /fetch/i);
    assert.match(await page.$eval('#save-state', (s) => s.textContent), /^Editor not running: 1 unsaved/);
    // The browser's own note of the refused connection is all it logged.
    assert.deepEqual(problems.filter((p) => !/ERR_CONNECTION_REFUSED/.test(p)), []);
  });
});

test('render: strokes as wide in the picture\'s pixels at every size it is shown at', async () => {
  // 8-unit squares along two sides of a drawing 1,200 units wide and high:
  // at its own size a square is a pixel or two; looked at eight times as
  // large, each must show its inside.
  const features = [];
  for (let i = 0; i <= 120; i += 1) {
    for (const [x, y] of i ? [[i * 10, 0], [0, i * 10]] : [[0, 0]]) {
      features.push({ id: `q${x}_${y}`, type: 'DifRectangle',
        attributes: { position: [x, y], width: 8, height: 8, angle: 0, fill: false } });
    }
  }
  features.push({ id: 'rep', type: 'DifRepresentation',
    attributes: { geometries: features.map((f) => ({ ref: f.id })) } });
  const doc = JSON.stringify({ format: 'pelmorph-document', version: 1, symbols: [{ name: 'wide', features }] });
  const dir = h.scratch();
  const fs = require('node:fs');
  const path = require('node:path');
  let browser;
  try {
    fs.writeFileSync(path.join(dir, 'wide.json'), doc);
    const rendered = await h.runTool(['render', 'wide.json', '-o', 'wide.svg'], dir);
    assert.equal(rendered.code, 0, rendered.err);
    const svg = fs.readFileSync(path.join(dir, 'wide.svg'), 'utf8');
    const [, width, height] = svg.match(/<svg [^>]*width="([\d.]+)" height="([\d.]+)"/).map(Number);
    const [, ox, oy, scale] = svg.match(/data-origin="([-\d.e]+) ([-\d.e]+)" data-scale="([\d.e-]+)"/).map(Number);
    const zoom = 8;
    fs.writeFileSync(path.join(dir, 'zoomed.html'),
      `<body style="margin:0;background:#fff"><img src="wide.svg" width="${width * zoom}" height="${height * zoom}"></body>`);
    browser = await h.launchBrowser(dir);
    const page = await browser.newPage();
    await page.setViewport({ width: Math.ceil(width * zoom), height: Math.ceil(height * zoom) });
    await page.goto(`file://${path.join(dir, 'zoomed.html')}`);
    await page.waitForFunction(() => document.images[0].complete);
    const png = PNG.sync.read(await page.screenshot());
    const ink = (p) => p[0] < 200 || p[1] < 200;
    let checked = 0;
    for (const k of [30, 60, 90, 120]) {
      const cx = zoom * (ox + k * 10 * scale);
      const cy = zoom * (oy - 0 * scale);
      const half = zoom * 4 * scale; // half a side, in the picture's pixels
      assert.ok(half > 4, `a square is ${2 * half} pixels wide at ${zoom} times`);
      assert.ok(!ink(pixel(png, cx, cy)), `square ${k} is empty inside at ${zoom} times (stroke 1.5 px)`);
      assert.ok(inkNear(png, cx - half, cy, 1, 0, 2, ink), `square ${k}: its left side is drawn`);
      // The stroke is about 1.5 pixels: a few pixels in from the side, no ink.
      assert.ok(!ink(pixel(png, cx - half + 3, cy)), `square ${k}: its stroke is thin`);
      checked += 1;
    }
    assert.equal(checked, 4);
  } finally {
    if (browser) await browser.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('an operational amplifier drawn from --new, saved, rendered as drawn, and undone to the empty page', async () => {
  const fs = require('node:fs');
  const path = require('node:path');
  const ended = await h.withEditor({}, null, async ({ dir, editor, browser }) => {
    const { page, problems } = await h.openEditor(browser, editor, 1100, 640, 'svg g.panel[data-representation]');
    const state = () => editor.api('GET', '/api/state');
    assert.deepEqual((await state()).shapes, [], 'an empty symbol');
    const at = async (x, y) => (await h.modelToScreen(page, [[x, y]]))[0];
    const click = async (x, y, options) => page.mouse.click(...await at(x, y), options);
    const made = [];
    // Each placing is one request, answered with what the module made.
    const place = async (key, points, finish) => {
      await page.focus('#canvas');
      await page.keyboard.press(key);
      const answer = await h.answered(page, '/api/command', async () => {
        for (const [x, y] of points) await click(x, y);
        if (finish) await finish();
      });
      assert.equal(answer.results.length, 1);
      assert.equal(answer.results[0].code, 'S_OK', JSON.stringify(answer.results[0]));
      made.push(answer.results[0].command);
      return answer;
    };

    // The triangle: a polyline of four clicks, ended by Enter.
    await place('4', [[-10, -10], [-10, 10], [10, 0], [-10, -10]], () => page.keyboard.press('Enter'));
    // Five pins: a line each, and a point at its outer end.
    const pins = [[[-20, -5], [-10, -5]], [[-20, 5], [-10, 5]], [[20, 0], [10, 0]], [[0, 15], [0, 5]], [[0, -15], [0, -5]]];
    for (const [outer, inner] of pins) await place('3', [outer, inner]);
    for (const [outer] of pins) await place('7', [outer]);
    // Two texts: a click, the text typed, Enter.
    for (const [text, x, y] of [['U1', 6, 10], ['LM358', 6, -12]]) {
      await page.focus('#canvas');
      await page.keyboard.press('8');
      await click(x, y);
      await page.waitForSelector('input.text-entry');
      const answer = await h.answered(page, '/api/command', async () => {
        await page.keyboard.type(text);
        await page.keyboard.press('Enter');
      });
      assert.equal(answer.results[0].code, 'S_OK');
      made.push(answer.results[0].command);
    }
    await page.keyboard.press('1');
    assert.deepEqual(made.map((c) => c.split(' ').slice(0, 2).join(' ')), [
      'add polyline', ...Array(5).fill('add line'), ...Array(5).fill('add point'), 'add text', 'add text']);
    assert.match(made[0], / -10 -10 -10 10 10 0 -10 -10$/);

    // Saved, valid, and drawn by render as it was drawn.
    let answer = await h.answered(page, '/api/save', () => h.chord(page, ['Control'], 's'));
    assert.deepEqual(answer.state.unsaved, []);
    const checked = await h.runTool(['validate', 'out.json'], dir);
    assert.equal(checked.code, 0, checked.err);
    const inspected = JSON.parse((await h.runTool(['inspect', '--json', 'out.json'], dir)).out);
    const placed = (shape) => shape.vertices.map(([x, y]) => [x + shape.position[0], y + shape.position[1]]);
    const triangle = inspected.shapes.find((s) => s.type === 'DifPolyline');
    assert.deepEqual(placed(triangle), [[-10, -10], [-10, 10], [10, 0], [-10, -10]]);
    const lines = inspected.shapes.filter((s) => s.type === 'DifLine').map(placed);
    assert.deepEqual(lines, pins);
    assert.deepEqual(inspected.shapes.filter((s) => s.type === 'DifPoint').map((s) => s.position), pins.map((p) => p[0]));
    assert.deepEqual(inspected.texts.map((t) => [t.text, t.position]), [['U1', [6, 10]], ['LM358', [6, -12]]]);
    const rendered = await h.runTool(['render', 'out.json', '-o', 'out.svg'], dir);
    assert.equal(rendered.code, 0, rendered.err);
    const svg = fs.readFileSync(path.join(dir, 'out.svg'), 'utf8');
    assert.equal((svg.match(/<(g|circle) data-feature=/g) || []).length, 11);
    assert.match(svg, /<polyline points="-10,-10 -10,10 10,0 -10,-10"\/>/);
    assert.match(svg, />U1<\/text>/);
    assert.match(svg, />LM358<\/text>/);

    // Exported from the page: its SVG holds what render draws of the
    // representation, its PNG is that picture at twice its size.
    const downloads = path.join(dir, 'downloads');
    fs.mkdirSync(downloads);
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const fetched = async (button, name) => {
      await page.click(button);
      const file = path.join(downloads, name);
      for (let i = 0; i < 100 && !fs.existsSync(file); i += 1) await new Promise((r) => setTimeout(r, 100));
      return fs.readFileSync(file);
    };
    const exportedSvg = (await fetched('#export-svg', 'out-out.main.svg')).toString('utf8');
    assert.equal((exportedSvg.match(/<(g|circle) data-feature=/g) || []).length, 11);
    assert.match(exportedSvg, /<polyline points="-10,-10 -10,10 10,0 -10,-10"\/>/);
    assert.match(exportedSvg, /vector-effect: non-scaling-stroke/);
    assert.doesNotMatch(exportedSvg, /panel-.*panel-/s, 'one panel');
    const exportedPng = PNG.sync.read(await fetched('#export-png', 'out-out.main.png'));
    const [, svgWidth] = exportedSvg.match(/<svg[^>]* width="([\d.]+)"/).map(Number);
    assert.ok(Math.abs(exportedPng.width - 2 * svgWidth) <= 2, `${exportedPng.width} pixels wide for ${svgWidth}`);
    let ink = 0;
    for (let i = 0; i < exportedPng.data.length; i += 4) if (exportedPng.data[i + 2] > 120 && exportedPng.data[i] < 60) ink += 1;
    assert.ok(ink > 100, `the shapes are drawn in the PNG (${ink} pixels of their blue)`);

    // The README's picture: the op-amp, its triangle selected.
    await click(-10, 0);
    assert.equal(await page.$eval('#shape-select', (s) => s.value), triangle.id);
    if (SCREENSHOT) {
      await page.mouse.move(5, 5);
      await page.screenshot({ path: SCREENSHOT });
    }

    // Undo takes every step back, to the empty page.
    await page.focus('#canvas');
    for (let i = 0; i < made.length; i += 1) {
      answer = await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
      assert.equal(answer.results[0].code, 'S_OK', `undo ${i + 1}`);
    }
    const empty = await state();
    assert.deepEqual(empty.shapes, []);
    assert.deepEqual(empty.representations.map((r) => [r.geometries || [], r.texts || []]), [[[], []]]);
    assert.equal(await page.$eval('#undo', (b) => b.disabled), true);
    assert.equal(await page.evaluate(() => document.querySelectorAll('g[data-shape], text[data-feature]').length), 0);
    assert.deepEqual(problems, []);
  });
  // The file holds the op-amp; the undone steps are named as not saved.
  assert.match(ended.err, /13 changes were not saved to out\.json:\n  undone: /);
});

test('the keys of the selection: delete, duplicate, turn, mirror, copy and paste, each undone', async () => {
  await h.withEditor(SAMPLE, 'sample.json', async ({ editor, browser }) => {
    const { page, problems } = await h.openEditor(browser, editor);
    const state = () => editor.api('GET', '/api/state');
    const count = async () => (await state()).shapes.length;
    const before = await count();
    await page.focus('#canvas');
    await page.select('#shape-select', 'pipe');
    await page.focus('#canvas');
    const rows = [
      ['Delete', [], (a) => assert.deepEqual(a.results.map((r) => r.command), ['delete pipe'])],
      ['Control+d', ['Control'], (a) => assert.match(a.results[0].command, /^duplicate pipe --offset 2 -2$/)],
      ['r', [], (a) => assert.deepEqual(a.results.map((r) => r.command), ['turn pipe 90'])],
      ['x', [], (a) => assert.deepEqual(a.results.map((r) => r.command), ['mirror pipe x'])],
      ['y', [], (a) => assert.deepEqual(a.results.map((r) => r.command), ['mirror pipe y'])],
    ];
    for (const [label, modifiers, check] of rows) {
      const key = label.split('+').pop();
      const answer = await h.answered(page, '/api/command', () => h.chord(page, modifiers, key));
      check(answer);
      assert.ok(answer.results.every((r) => r.code === 'S_OK'), `${label}: ${JSON.stringify(answer.results)}`);
      await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
      assert.equal(await count(), before, `${label} undone`);
      assert.deepEqual(h.shapeOf(await state(), 'pipe').vertices, [[-15, -4], [-5, 4], [5, -4], [15, 4]]);
      await page.select('#shape-select', 'pipe');
      await page.focus('#canvas');
    }
    // A text: its content typed in the panel, then dragged onto the grid;
    // each one action, undone.
    await page.select('#shape-select', 'label');
    const fields = await page.$$eval('#properties [data-field]', (rows) => rows.filter((r) => !r.hidden)
      .map((r) => r.dataset.field));
    assert.deepEqual(fields, ['content', 'x', 'y']);
    await page.click('#p-content', { clickCount: 3 });
    let edited = await h.answered(page, '/api/command', async () => {
      await page.keyboard.type('V-102 "b"');
      await page.keyboard.press('Enter');
    });
    assert.deepEqual(edited.results.map((r) => [r.command, r.code]), [['text label "V-102 \\"b\\"" 0 -32', 'S_OK']]);
    const label = await h.centreOf(page, 'text[data-shape="label"]');
    edited = await h.answered(page, '/api/command', () => h.drag(page, label, [label[0] + 40, label[1]]));
    assert.match(edited.results[0].command, /^text label "V-102 \\"b\\"" \d+ -32$/);
    assert.ok(h.shapeOf(edited.state, 'label').position[0] > 0);
    for (let i = 0; i < 2; i += 1) await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
    const back = h.shapeOf(await state(), 'label');
    assert.deepEqual([back.text, back.position], ['V-101', [0, -32]]);
    await page.select('#shape-select', 'pipe');
    await page.focus('#canvas');

    // The tools not drawn in the op-amp, each one action, undone.
    const tools = [
      ['2', 'press', [[40, 10], [46, 14]], /^add rectangle valve\.main 43 12 6 4$/],
      ['5', 'click', [[50, 20], [54, 20], [50, 24]], /^add arc-circle valve\.main 50 20 4 0 90$/],
      ['9', 'click', [[54, 20], [50, 24], [46, 20]], /^add arc-circle valve\.main 50 20 4 0 180$/],
      ['6', 'click', [[50, 0], [56, 3], [56, 0], [50, 3]], /^add arc-ellipse valve\.main 50 0 6 3 0 90$/],
    ];
    for (const [key, how, points, wanted] of tools) {
      await page.focus('#canvas');
      await page.keyboard.press(key);
      const screen = await h.toScreen(page, 'body', points);
      const made = await h.answered(page, '/api/command', async () => {
        if (how === 'press') await h.drag(page, screen[0], screen[1], 6);
        else for (const point of screen) await page.mouse.click(...point);
      });
      assert.match(made.results[0].command, wanted);
      assert.equal(made.results[0].code, 'S_OK');
      await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
      assert.equal(await count(), before, `tool ${key} undone`);
    }
    await page.keyboard.press('1');
    await page.select('#shape-select', 'pipe');
    await page.focus('#canvas');

    // Copy and paste: the copy two grid steps off, in the shown
    // representation; undone too.
    await h.chord(page, ['Control'], 'c');
    const answer = await h.answered(page, '/api/command', () => h.chord(page, ['Control'], 'v'));
    assert.match(answer.results[0].command, /^add polyline valve\.main -13 -26 -3 -18 7 -26 17 -18/);
    assert.equal(await count(), before + 1);
    await h.answered(page, '/api/undo', () => h.chord(page, ['Control'], 'z'));
    assert.equal(await count(), before);
    assert.deepEqual(problems, []);
  });
});
