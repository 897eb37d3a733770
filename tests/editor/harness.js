// What the end-to-end tests of `pelmorph edit` stand on: the tool run in a
// scratch folder of its own, Debian's chromium driven through puppeteer-core
// (never a browser of its own), and the editor's API seen from outside.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const TOOL = process.env.PELMORPH_TOOL;
const SOURCE_DIR = process.env.PELMORPH_SOURCE_DIR || path.resolve(__dirname, '../..');
const CHROMIUM = process.env.PELMORPH_CHROMIUM || '/usr/bin/chromium';

function scratch() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'pelmorph-editor-test-'));
}

function sample(name) {
  return fs.readFileSync(path.join(SOURCE_DIR, 'samples', name), 'utf8');
}

// Runs `pelmorph ARGS` to its end; its exit code and output.
function runTool(args, cwd) {
  return new Promise((resolve, reject) => {
    const child = spawn(TOOL, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, out, err }));
  });
}

// `pelmorph edit` on `document` in `dir` (null: `edit --new output`), once
// it has printed its address; `tool`, the pelmorph tool run (by default
// PELMORPH_TOOL's).
async function startEditor(dir, document, output, tool = TOOL) {
  if (!tool) throw new Error('PELMORPH_TOOL names no pelmorph tool');
  const args = document === null ? ['edit', '--new', output] : ['edit', document, '-o', output];
  const child = spawn(tool, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address printed: ${out}${err}`)), 30000);
    child.stdout.on('data', (d) => {
      out += d;
      const match = out.match(/open (http:\/\/127\.0\.0\.1:\d+\/\?token=([0-9a-f]+))\n/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`the editor ended (${code}): ${err}`)));
  });
  const url = new URL(address);
  const token = url.searchParams.get('token');
  let stopped = null;
  return {
    address,
    // The editor's API, as the page uses it.
    async api(method, route, body) {
      const response = await fetch(new URL(route, url.origin), {
        method,
        headers: { 'X-Pelmorph-Token': token, 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return response.json();
    },
    // What the module says of shape `id` now, as the page asks it.
    async shape(id) {
      const answer = await this.api('POST', '/api/shapes', { ids: [id] });
      if (answer.shapes.length !== 1) throw new Error(`the editor knows no shape ${id}: ${JSON.stringify(answer)}`);
      return answer.shapes[0];
    },
    // Ctrl+C; what it printed on the way out (once: a test may stop the
    // editor before the harness does).
    stop() {
      if (!stopped) {
        stopped = new Promise((resolve) => {
          child.stdout.on('data', (d) => { out += d; });
          child.on('close', (code) => resolve({ code, out, err }));
          child.kill('SIGINT');
        });
      }
      return stopped;
    },
  };
}

async function launchBrowser(dir) {
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--hide-scrollbars'];
  // chromium's sandbox cannot start as root; nothing else needs it off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: CHROMIUM,
    userDataDir: fs.mkdtempSync(path.join(dir, 'chromium-profile-')),
    args,
    headless: true,
  });
}

// A page of the editor whose errors fail the test that opened it.
async function openEditor(browser, editor, width = 1100, height = 640, ready = 'g[data-shape]') {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.setViewport({ width, height });
  await page.goto(editor.address);
  await page.waitForSelector(ready, { timeout: 60000 });
  return { page, problems };
}

// The screen rectangle of the drawn shape `id` (in the drawing `scope`
// selects: by default the representations').
function shapeRect(page, id, scope = 'svg') {
  return page.$eval(`${scope} g[data-shape="${id}"]`, (g) => {
    const r = g.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
}

// Maps model points of the layer that holds shape `id` to screen points.
function toScreen(page, id, points, scope = 'svg') {
  return page.$eval(`${scope} g[data-shape="${id}"]`, (g, pts) => {
    const ctm = g.parentNode.getScreenCTM();
    return pts.map(([x, y]) => {
      const p = new DOMPoint(x, y).matrixTransform(ctm);
      return [p.x, p.y];
    });
  }, points);
}

// The screen centre of the element `selector` selects.
function centreOf(page, selector) {
  return page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2];
  });
}

// Presses `key` with the modifiers `modifiers` held (['Control', 'Shift']).
async function chord(page, modifiers, key) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
}

// Maps model points of the shown representation to screen points, through
// its panel's layer (which holds its shapes, or nothing when they are
// painted into a canvas).
function modelToScreen(page, points) {
  return page.evaluate((pts) => {
    const panel = [...document.querySelectorAll('svg g.panel[data-representation]')]
      .find((p) => p.style.display !== 'none');
    const ctm = panel.querySelector(':scope > g').getScreenCTM();
    return pts.map(([x, y]) => {
      const p = new DOMPoint(x, y).matrixTransform(ctm);
      return [p.x, p.y];
    });
  }, points);
}

// Drags with the mouse from one screen point to another, as a user does.
async function drag(page, from, to, steps = 12) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  await page.mouse.move(to[0], to[1], { steps });
  await page.mouse.up();
}

// Chooses shape `id` in the panel's picker, and waits until the page
// knows all the module says of it (its fields and handles are shown).
async function choose(page, id) {
  await page.select('#shape-select', id);
  await page.waitForFunction(() => document.body.dataset.pending === '0');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

// Where the page's drawing differs from `rendered`, the SVG `pelmorph
// render` wrote: every feature's element of each panel, its attributes
// and its children's, against the page's element of that feature in that
// panel (the page's own marks aside). `view`: `rendered` is the view's.
function drawnUnlike(page, rendered, view = false) {
  return page.evaluate((text, isView) => {
    const own = new Set(['selected', 'dragged']);
    const describe = (element) => {
      const attributes = [...element.attributes].filter((a) => a.name !== 'data-shape')
        .map((a) => (a.name === 'class' ? `class=${a.value.split(' ').filter((c) => !own.has(c)).join(' ')}` : `${a.name}=${a.value}`))
        .filter((a) => a !== 'class=').sort();
      return `<${element.tagName} ${attributes.join(' ')}>${[...element.children].map(describe).join('')}` +
        `${element.children.length ? '' : element.textContent}</${element.tagName}>`;
    };
    // (Without render's style sheet, which the page's policy refuses.)
    const svg = new DOMParser().parseFromString(text.replace(/^ {2}<style>.*\n/m, ''), 'image/svg+xml');
    const unlike = [];
    for (const panel of svg.querySelectorAll('g.panel')) {
      const id = panel.getAttribute('id').slice('panel-'.length);
      const mine = [...document.querySelectorAll(isView ? 'g.panel[data-view]' : 'g.panel[data-representation]')]
        .find((p) => isView || p.dataset.representation === id);
      const drawn = mine ? [...mine.querySelectorAll('[data-feature]')] : [];
      const wanted = [...panel.querySelectorAll('[data-feature]')];
      if (drawn.length !== wanted.length) unlike.push(`${id}: ${drawn.length} features drawn, render draws ${wanted.length}`);
      wanted.forEach((element, i) => {
        const [a, b] = [describe(element), drawn[i] ? describe(drawn[i]) : '(none)'];
        if (a !== b) unlike.push(`${id}: render ${a}, the page ${b}`);
      });
    }
    return unlike;
  }, rendered, view);
}

// Runs `action` and waits for the editor's answer to the request it makes.
async function answered(page, route, action) {
  const response = page.waitForResponse((r) => new URL(r.url()).pathname === route);
  await action();
  const answer = await (await response).json();
  // Applied once the page has no request left, and drawn in the next frame.
  await page.waitForFunction(() => document.body.dataset.pending === '0');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  return answer;
}

// Runs `work({ dir, editor, browser })` on the editor of a scratch folder
// holding `files` (name: text), editing `document`; cleans up whatever
// happens and gives back what the editor printed when Ctrl+C ended it.
async function withEditor(files, document, work) {
  const dir = scratch();
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const editor = await startEditor(dir, document, 'out.json');
  editor.output = 'out.json';
  let browser;
  let ended;
  try {
    browser = await launchBrowser(dir);
    await work({ dir, editor, browser });
  } finally {
    if (browser) await browser.close();
    ended = await editor.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return ended;
}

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

function shapeOf(state, id) {
  return state.shapes.find((shape) => shape.id === id);
}

module.exports = {
  scratch, sample, runTool, startEditor, launchBrowser, openEditor, shapeRect, toScreen, modelToScreen, centreOf,
  chord, drag, choose, answered, drawnUnlike, shapeOf, withEditor, gridDocument, SOURCE_DIR,
};
