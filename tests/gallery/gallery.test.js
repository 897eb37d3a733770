// `pelmorph gallery` in Debian's chromium, headless: the page shows the
// cards of what its search finds, more on demand, each with its picture.
// With PELMORPH_GALLERY=FOLDER it looks at that catalogue instead of making
// one (the whole installed library, say), and PELMORPH_GALLERY_SCREENSHOT
// names a PNG to keep of its first screen.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { scratch, runTool, launchBrowser } = require('../editor/harness.js');

// A library of `count` symbols "S1".."Sn", and "Amp" with a derived "Buf".
function library(count) {
  let text = '(kicad_symbol_lib (version 20211014)\n';
  text += '  (symbol "Amp" (property "ki_description" "An operational amplifier" (at 0 0 0))\n' +
    '    (symbol "Amp_0_1" (polyline (pts (xy -5 5) (xy 5 0) (xy -5 -5) (xy -5 5))))\n' +
    '    (symbol "Amp_1_1" (pin input line (at -7.62 2.54 0) (length 2.54))))\n' +
    '  (symbol "Buf" (extends "Amp") (property "ki_keywords" "buffer" (at 0 0 0)))\n';
  for (let i = 1; i <= count; ++i) {
    text += `  (symbol "S${i}" (symbol "S${i}_1_1" (rectangle (start 0 0) (end ${i} 1))))\n`;
  }
  return `${text})\n`;
}

async function cards(page) {
  return page.$$eval('main figure', (figures) => figures.map((f) => f.querySelector('b').textContent));
}

test('the catalogue searches, pages and shows each picture', async () => {
  const dir = scratch();
  let catalogue = process.env.PELMORPH_GALLERY;
  if (!catalogue) {
    fs.writeFileSync(path.join(dir, 'lib.kicad_sym'), library(300));
    const made = await runTool(['gallery', 'lib.kicad_sym', '-o', 'cat'], dir);
    assert.strictEqual(made.code, 0, made.err);
    catalogue = path.join(dir, 'cat');
  }
  const browser = await launchBrowser(dir);
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.setViewport({ width: 1400, height: 1000 });
    await page.goto(`file://${catalogue}/index.html`);
    await page.waitForSelector('main figure');
    const total = (await page.$eval('#count', (e) => e.textContent)).match(/of (\d+) symbols/)[1];
    assert.strictEqual((await cards(page)).length, Math.min(240, Number(total)));
    // The pictures of the first screen load.
    await page.waitForFunction(() => Array.from(document.images)
      .filter((img) => img.getBoundingClientRect().top < innerHeight)
      .every((img) => img.complete && img.naturalWidth > 0), { timeout: 60000 });
    if (process.env.PELMORPH_GALLERY_SCREENSHOT) {
      await page.screenshot({ path: process.env.PELMORPH_GALLERY_SCREENSHOT });
    }
    if (!process.env.PELMORPH_GALLERY) {
      assert.strictEqual(total, '302');
      // More, when the end of the page comes into view.
      await page.$eval('#more', (more) => more.scrollIntoView());
      await page.waitForFunction(() => document.querySelectorAll('main figure').length === 302);
      assert.ok(await page.$eval('#more', (more) => more.hidden));
      // The search: by name, by keyword, every word.
      await page.type('#search', 'buf');
      assert.deepStrictEqual(await cards(page), ['Buf']);
      assert.strictEqual(await page.$eval('#count', (e) => e.textContent), '1 of 302 symbols');
      await page.$eval('#search', (s) => { s.value = 'buffer lib'; s.dispatchEvent(new Event('input')); });
      assert.deepStrictEqual(await cards(page), ['Buf']);
      await page.$eval('#search', (s) => { s.value = 'S29'; s.dispatchEvent(new Event('input')); });
      assert.deepStrictEqual(await cards(page), ['S29', 'S290', 'S291', 'S292', 'S293', 'S294',
        'S295', 'S296', 'S297', 'S298', 'S299']);
      // A card says how to edit its symbol.
      assert.strictEqual(await page.$eval('main figure code', (c) => c.textContent),
        'pelmorph edit lib.kicad_sym --symbol S29 -o S29.pelmorph.json');
      // The address may carry the search.
      await page.goto(`file://${catalogue}/index.html#operational`);
      await page.waitForSelector('main figure');
      assert.deepStrictEqual(await cards(page), ['Amp']);
    }
    assert.deepStrictEqual(problems, []);
  } finally {
    await browser.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
