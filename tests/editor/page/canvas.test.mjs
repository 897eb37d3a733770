// A large drawing's shapes read from the server's drawing, line by line,
// for the canvas to paint.
import test from 'node:test';
import assert from 'node:assert/strict';
import { parseShapeLine, splitDrawing } from '../../../tools/pelmorph/edit/page/canvas.js';

// Lines as `pelmorph render` writes them.
const LINES = {
  body: '      <g data-feature="body" transform="matrix(1 0 0 1 0 0)" fill="none" stroke="#08519c"><rect x="-20" y="-12" width="40" height="24" rx="4" ry="4"/></g>',
  pipe: '      <g data-feature="pipe" transform="matrix(1 0 0 1 0 -20)" fill="none" stroke="#08519c"><polyline points="-15,-4 -5,4 5,-4 15,4"/></g>',
  port: '      <circle data-feature="port" cx="-20" cy="0" r="1.02" fill="#08519c" stroke="none"/>',
  dial: '      <g data-feature="dial" transform="matrix(0.866025404 0.5 -0.5 0.866025404 28 0)" fill="none" stroke="#08519c"><path d="M 4.8985872e-16 -4 A 8 4 0 0 1 4.8985872e-16 4"/></g>',
  label: '      <text data-feature="label" transform="matrix(0.34 0 0 -0.34 0 -32)" font-family="sans-serif" font-size="11" fill="#252525">V-101</text>',
  filled: '      <g data-feature="a &lt;b&gt; &amp; &quot;c&quot;" transform="matrix(1 0 0 1 5e-3 -1.5E+2)" fill="#9ecae1" stroke="#08519c"><rect x="-2" y="-1" width="4" height="2" rx="0" ry="0"/></g>',
};

test('each kind of shape line gives its item, placement and style', () => {
  const body = parseShapeLine(LINES.body);
  assert.equal(body.id, 'body');
  assert.deepEqual(body.matrix, [1, 0, 0, 1, 0, 0]);
  assert.deepEqual(body.body, { kind: 'rect', x: -20, y: -12, width: 40, height: 24, rx: 4 });
  assert.equal(body.filled, false);
  assert.equal(body.stroke, '#08519c');
  assert.deepEqual(parseShapeLine(LINES.pipe).body, { kind: 'polyline', points: [-15, -4, -5, 4, 5, -4, 15, 4] });
  assert.deepEqual(parseShapeLine(LINES.port).body, { kind: 'point', cx: -20, cy: 0, r: 1.02 });
  const dial = parseShapeLine(LINES.dial);
  assert.deepEqual(dial.matrix, [0.866025404, 0.5, -0.5, 0.866025404, 28, 0]);
  assert.equal(dial.body.kind, 'path');
  assert.match(dial.body.d, /^M 4.8985872e-16 -4 A 8 4/);
  const filled = parseShapeLine(LINES.filled);
  assert.equal(filled.id, 'a <b> & "c"', 'ids are unescaped');
  assert.deepEqual(filled.matrix, [1, 0, 0, 1, 0.005, -150], 'exponents read');
  assert.equal(filled.filled, true);
  assert.equal(filled.fill, '#9ecae1');
  assert.equal(parseShapeLine(LINES.label), null, 'a text is no shape');
  assert.equal(parseShapeLine('    <rect x="0" y="0" width="1" height="1"/>'), null);
});

test('splitting takes out the shapes, by panel, and keeps the rest as it was', () => {
  const text = [
    '<svg xmlns="http://www.w3.org/2000/svg">',
    '  <g class="panel" id="panel-valve.main" data-origin="1 2" data-scale="3">',
    '    <g transform="matrix(3 0 0 -3 1 2)" stroke-width="0.5">',
    LINES.body, LINES.pipe, LINES.label,
    '    </g>', '  </g>',
    '  <g class="panel" id="panel-a &amp; b" data-origin="1 2" data-scale="3">',
    '    <g transform="matrix(3 0 0 -3 1 2)" stroke-width="0.5">',
    LINES.port, LINES.body,
    '    </g>', '  </g>', '</svg>',
  ].join('\n');
  const { text: kept, panels } = splitDrawing(text, (id) => id !== 'port');
  assert.deepEqual([...panels.keys()], ['panel-valve.main', 'panel-a & b']);
  assert.deepEqual(panels.get('panel-valve.main').map((item) => item.id), ['body', 'pipe']);
  assert.deepEqual(panels.get('panel-a & b').map((item) => item.id), ['body'], 'a shape of two panels is in both');
  assert.ok(kept.includes(LINES.label), 'texts stay drawn as SVG');
  assert.ok(kept.includes(LINES.port), 'what is no shape of the page stays');
  assert.ok(!kept.includes('data-feature="body"') && !kept.includes('data-feature="pipe"'));
  assert.equal(kept.split('\n').length, text.split('\n').length - 3);
});
