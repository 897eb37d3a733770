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
    // Right and up on the screen is +x and +y in the model (y up).
    assert.ok(Math.abs(first[0] - 50 * unitsPerPixel) <= 2 * unitsPerPixel, `x ${first[0]}`);
    assert.ok(Math.abs(first[1] - 30 * unitsPerPixel) <= 2 * unitsPerPixel, `y ${first[1]}`);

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

    // The README's picture: the selection, its handles, the boxes and the
    // refusal.
    if (SCREENSHOT) {
      await page.click('#boxes');
      await page.waitForSelector('.overlay .representation-box');
      await page.mouse.move(5, 5);
      await page.screenshot({ path: SCREENSHOT });
    }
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
    const slack = 2 * viewUnitsPerPixel / Math.sqrt(Math.abs(det));
    const grab = [rect.x + rect.width * 0.5, rect.y + rect.height * 0.3];
    const answer = await h.answered(page, '/api/command',
      () => h.drag(page, grab, [grab[0] + 60, grab[1] - 30]));
    assert.match(answer.results[0].command, /^position body /);
    const [x, y] = h.shapeOf(answer.state, 'body').position;
    assert.ok(Math.abs(x - wanted[0]) <= slack && Math.abs(y - wanted[1]) <= slack,
      `moved to ${x}, ${y}; the drag asked for ${wanted}`);
    const moved = await h.shapeRect(page, 'body', inView);
    assert.ok(Math.abs(moved.x - rect.x - 60) <= 2 && Math.abs(moved.y - rect.y + 30) <= 2,
      `redrawn at ${moved.x}, ${moved.y} from ${rect.x}, ${rect.y}`);

    // Back in its representation, at its new position too.
    await page.select('#representation', 'r:valve.main');
    rect = await h.shapeRect(page, 'body');
    const [centre] = await h.toScreen(page, 'body', [[x, y]]);
    assert.ok(Math.abs(rect.x + rect.width / 2 - centre[0]) <= 2 &&
      Math.abs(rect.y + rect.height / 2 - centre[1]) <= 2, 'drawn at its position');
    assert.deepEqual(problems, []);
  });
});

test('a drag stays smooth among 10^4 shapes (frames from the performance timeline)', async () => {
  const features = [
    { id: 'set', type: 'DifCompBaseRepresentation',
      attributes: { compRepresentation: { ref: 'grid' }, currentRepresentation: { ref: 'grid' } } },
  ];
  const shapes = [];
  for (let i = 0; i < 10000; i += 1) {
    shapes.push({ id: `r${i}`, type: 'DifRectangle', parameters: { cornerRadius: 1 },
      attributes: { position: [(i % 100) * 10, Math.floor(i / 100) * 10], width: 6, height: 4,
        angle: 0, fill: i % 2 === 0 } });
  }
  features.push({ id: 'grid', type: 'DifRepresentation',
    attributes: { geometries: shapes.map((s) => ({ ref: s.id })) } }, ...shapes);
  const grid = JSON.stringify({ format: 'pelmorph-document', version: 1,
    symbols: [{ name: 'grid', features }] });
  await h.withEditor({ 'grid.json': grid }, 'grid.json', async ({ editor, browser }) => {
    const loadStart = Date.now();
    const { page, problems } = await h.openEditor(browser, editor);
    const loaded = Date.now() - loadStart;
    assert.equal(await page.$$eval('g[data-shape]', (g) => g.length), 10000);

    // The reference: frames while one shape of the drawing itself moves,
    // as a page that redraws the drawing on each move would have them.
    const reference = await page.evaluate(() => new Promise((resolve) => {
      const g = document.querySelector('g[data-shape="r5051"]');
      const original = g.getAttribute('transform');
      const frames = [];
      const frame = (t) => {
        frames.push(t);
        g.setAttribute('transform', `matrix(1 0 0 1 ${500 + frames.length} 500)`);
        if (frames.length < 40) requestAnimationFrame(frame);
        else {
          g.setAttribute('transform', original);
          resolve(frames);
        }
      };
      requestAnimationFrame(frame);
    }));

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
    const rect = await h.shapeRect(page, 'r5050');
    const from = [rect.x + rect.width / 2, rect.y + rect.height / 2];
    const requestStart = Date.now();
    const answer = await h.answered(page, '/api/command',
      () => h.drag(page, from, [from[0] + 120, from[1] - 80], 90));
    const roundTrip = Date.now() - requestStart;
    const timeline = await page.evaluate(() => {
      window.dragTimeline.done = true;
      return window.dragTimeline;
    });
    assert.match(answer.results[0].command, /^position r5050 /);
    assert.equal(answer.results[0].code, 'S_OK');

    const intervals = (frames) => frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
    const at = (list, q) => list[Math.min(list.length - 1, Math.floor(q * list.length))];
    const drag = intervals(timeline.frames);
    const redraw = intervals(reference);
    const long = timeline.slow.map((e) => e.duration);
    console.log(`10^4 shapes: page ready in ${loaded} ms; drag of 90 moves: ${drag.length} frames, ` +
      `frame interval median ${at(drag, 0.5).toFixed(1)} ms, p95 ${at(drag, 0.95).toFixed(1)} ms, ` +
      `max ${drag[drag.length - 1].toFixed(1)} ms; long animation frames: ${long.length} ` +
      `(longest ${Math.max(0, ...long).toFixed(1)} ms); drag to answer applied ${roundTrip} ms; ` +
      `reference (a shape of the drawing moved each frame): median ${at(redraw, 0.5).toFixed(1)} ms`);
    // Relative to the reference measured in the same run, so that a busy
    // machine does not decide: a drag that redrew the drawing on each move
    // would be no faster than the reference.
    assert.ok(at(drag, 0.5) < 0.75 * at(redraw, 0.5),
      `median frame interval ${at(drag, 0.5)} ms against ${at(redraw, 0.5)} ms for a redraw`);
    assert.deepEqual(problems, []);
  });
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
