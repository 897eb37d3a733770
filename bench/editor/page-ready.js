// How long a large document takes to be ready to edit in the browser: the
// editor started on a document of rectangles, Debian's chromium (headless,
// through puppeteer-core as tests/editor drives it) opening the page, until
// the representation's panel is drawn and two frames have passed (and
// until a click has selected a shape in it). Each tool
// given is measured in turn, run after run, so that a machine that grows
// busier weighs on each alike; the medians are printed with the CPU and the
// load before and after.
//
//   node bench/editor/page-ready.js [--shapes N] [--runs N] TOOL [TOOL...]
//
// (`npm ci` in tests/editor installs puppeteer-core.) A figure is printed,
// never judged: this is a benchmark, not a test.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('../../tests/editor/harness.js');

function options(argv) {
  const given = { shapes: 100000, runs: 5, tools: [] };
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--shapes' || argv[i] === '--runs') {
      const value = Number(argv[i + 1]);
      if (!Number.isInteger(value) || value < 1) throw new Error(`${argv[i]} takes a whole number, not ${argv[i + 1]}`);
      given[argv[i].slice(2)] = value;
      i += 1;
    } else {
      given.tools.push(path.resolve(argv[i]));
    }
  }
  if (!given.tools.length) throw new Error('usage: page-ready.js [--shapes N] [--runs N] TOOL [TOOL...]');
  for (const tool of given.tools) fs.accessSync(tool, fs.constants.X_OK);
  return given;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function machine() {
  const cpus = os.cpus();
  const chromium = process.env.PELMORPH_CHROMIUM || '/usr/bin/chromium';
  let version = '?';
  try {
    version = execFileSync(chromium, ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch (error) {
    version = `(${chromium}: ${error.message})`;
  }
  return `${cpus[0].model}, ${cpus.length} logical CPUs; node ${process.version}; ${version}`;
}

const load = () => os.loadavg().map((l) => l.toFixed(2)).join(' ');

// One run of `tool` on grid.json in `dir` (`shapes` rectangles in rows of
// `columns`): the editor's start (until it prints its address), the
// page's (until it is ready) and until a click has selected a shape, in
// ms.
async function run(tool, dir, shapes, columns) {
  const startedAt = Date.now();
  const editor = await h.startEditor(dir, 'grid.json', 'out.json', tool);
  const started = Date.now() - startedAt;
  let browser;
  try {
    browser = await h.launchBrowser(dir);
    const readyAt = Date.now();
    const { page, problems } = await h.openEditor(browser, editor, 1100, 640, 'svg g.panel[data-representation]');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const ready = Date.now() - readyAt;
    // And a first edit's beginning: a click that selects the middle shape
    // (the panel shows it).
    const middle = Math.floor(shapes / 2) + Math.floor(columns / 2);
    const [at] = await h.modelToScreen(page, [[(middle % columns) * 10, Math.floor(middle / columns) * 10]]);
    await page.mouse.click(at[0], at[1]);
    await page.waitForFunction((id) => document.getElementById('shape-select').value === id, { timeout: 60000 },
      `r${middle}`);
    const selected = Date.now() - readyAt;
    if (problems.length) throw new Error(`the page reported: ${problems.join('; ')}`);
    return { started, ready, selected };
  } finally {
    if (browser) await browser.close();
    await editor.stop();
  }
}

async function main() {
  const given = options(process.argv.slice(2));
  const dir = h.scratch();
  try {
    const columns = Math.ceil(Math.sqrt(given.shapes));
    fs.writeFileSync(path.join(dir, 'grid.json'), h.gridDocument(given.shapes, columns));
    console.log(`machine: ${machine()}`);
    console.log(`load before: ${load()}`);
    console.log(`${given.shapes} rectangles, ${given.runs} runs of each tool, in turn`);
    const figures = given.tools.map(() => ({ started: [], ready: [], selected: [] }));
    for (let r = 0; r < given.runs; r += 1) {
      for (const [i, tool] of given.tools.entries()) {
        const figure = await run(tool, dir, given.shapes, columns);
        for (const name of Object.keys(figure)) figures[i][name].push(figure[name]);
        console.log(`  run ${r + 1}, ${tool}: editor started in ${figure.started} ms, page ready in ` +
          `${figure.ready} ms, a shape selected at ${figure.selected} ms`);
      }
    }
    console.log(`load after: ${load()}`);
    for (const [i, tool] of given.tools.entries()) {
      const shown = (values) => `median ${median(values)} ms (${Math.min(...values)}-${Math.max(...values)})`;
      const { started, ready, selected } = figures[i];
      console.log(`${tool}: page ready ${shown(ready)}; a shape selected ${shown(selected)}; ` +
        `editor started ${shown(started)}`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
