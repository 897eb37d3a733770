// The server's drawing items made into render's own elements, and into
// the shapes a large drawing's canvas paints.
import test from 'node:test';
import assert from 'node:assert/strict';
import { canvasItem, drawingText, isShapeItem, itemMarkup, xmlEscaped } from '../../../tools/pelmorph/edit/page/items.js';

const STYLE = {
  stroke: '#08519c', fill: '#9ecae1', point: '#08519c', text: '#252525', textSize: 11, picture: '#f0f0f0',
  pictureStroke: '#636363', pictureCross: '#bdbdbd', pictureText: '#636363', pictureTextSize: 9,
};

// Items as the editor gives them, and the lines `pelmorph render` writes
// for the same features (of samples/sample-symbol.pelmorph.json, the
// picture of a container of tests/tool).
const ROWS = [
  ['a rectangle', ['rect', 'body', false, 1, 0, 0, 1, 0, 0, -20, -12, 40, 24, 4],
    '      <g data-feature="body" transform="matrix(1 0 0 1 0 0)" fill="none" stroke="#08519c"><rect x="-20" y="-12" width="40" height="24" rx="4" ry="4"/></g>'],
  ['a filled rectangle', ['rect', 'outline', true, 1, 0, 0, 1, 0, 0, -20, -12, 40, 24, 0],
    '      <g data-feature="outline" transform="matrix(1 0 0 1 0 0)" fill="#9ecae1" stroke="#08519c"><rect x="-20" y="-12" width="40" height="24" rx="0" ry="0"/></g>'],
  ['a polyline', ['polyline', 'pipe', false, 1, 0, 0, 1, 0, -20, [-15, -4, -5, 4, 5, -4, 15, 4]],
    '      <g data-feature="pipe" transform="matrix(1 0 0 1 0 -20)" fill="none" stroke="#08519c"><polyline points="-15,-4 -5,4 5,-4 15,4"/></g>'],
  ['a point', ['point', 'port', -20, 0, 1.02],
    '      <circle data-feature="port" cx="-20" cy="0" r="1.02" fill="#08519c" stroke="none"/>'],
  ['an arc, turned', ['path', 'dial', false, 0.866025404, 0.5, -0.5, 0.866025404, 28, 0, 'M 4.8985872e-16 -4 A 8 4 0 0 1 4.8985872e-16 4'],
    '      <g data-feature="dial" transform="matrix(0.866025404 0.5 -0.5 0.866025404 28 0)" fill="none" stroke="#08519c"><path d="M 4.8985872e-16 -4 A 8 4 0 0 1 4.8985872e-16 4"/></g>'],
  ['a text', ['text', 'label', 0, -32, 0.34, 'V-101'],
    '      <text data-feature="label" transform="matrix(0.34 0 0 -0.34 0 -32)" font-family="sans-serif" font-size="11" fill="#252525">V-101</text>'],
  ['a picture', ['picture', 'logo', [-5, -3, 5, -3, 5, 3, -5, 3], 0.5, 'logo.png'],
    '      <g data-feature="logo" class="picture"><polygon points="-5,-3 5,-3 5,3 -5,3" fill="#f0f0f0" stroke="#636363"/><line x1="-5" y1="-3" x2="5" y2="3" stroke="#bdbdbd"/><text transform="matrix(0.5 0 0 -0.5 -5 3)" dy="11" font-family="sans-serif" font-size="9" fill="#636363">logo.png</text></g>'],
  ['ids and texts with XML\'s characters', ['text', 'a <b> & "c"', 1, 2, 0.5, 'x < y & "z"\tw'],
    '      <text data-feature="a &lt;b&gt; &amp; &quot;c&quot;" transform="matrix(0.5 0 0 -0.5 1 2)" font-family="sans-serif" font-size="11" fill="#252525">x &lt; y &amp; &quot;z&quot;&#9;w</text>'],
];

test('each item is the element render writes, to the character', () => {
  for (const [label, item, line] of ROWS) assert.equal(itemMarkup(item, STYLE), `${line}\n`, label);
});

test('XML has no room for most control characters: they stand as U+FFFD, as in render', () => {
  assert.equal(xmlEscaped('a\u0001b\r\nc\uffff'), 'a\ufffdb&#13;&#10;c\ufffd');
});

test('the drawing is the panels with their items at the start of each layer, as render writes it', () => {
  const svg = [
    '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">',
    '  <g class="panel" id="panel-valve.main" data-origin="1 2" data-scale="3">',
    '    <text x="16" y="14" font-family="sans-serif" font-size="12">valve.main (DifRepresentation)</text>',
    '    <g transform="matrix(3 0 0 -3 1 2)" stroke-width="0.5">',
    '      <path class="origin" d="M -1 0 H 1 M 0 -1 V 1" stroke="#969696"/>',
    '    </g>',
    '  </g>',
    '  <g class="panel" id="panel-a &amp; b" data-origin="1 2" data-scale="3">',
    '    <g transform="matrix(3 0 0 -3 1 2)" stroke-width="0.5">',
    '    </g>',
    '  </g>',
    '  <g class="panel" id="panel-empty" data-origin="1 2" data-scale="3">',
    '    <g transform="matrix(3 0 0 -3 1 2)" stroke-width="0.5">',
    '    </g>',
    '  </g>',
    '</svg>',
  ].join('\n');
  const [rect, , polyline, point, , label] = ROWS.map((row) => row[1]);
  const drawing = {
    svg, style: STYLE,
    panels: [{ id: 'valve.main', items: [rect, polyline, label] }, { id: 'a & b', items: [point] }, { id: 'empty', items: [] }],
  };
  const line = (item) => ROWS.find((row) => row[1] === item)[2];
  const wanted = svg.split('\n');
  wanted.splice(9, 0, line(point)); // the panel's id read as XML
  wanted.splice(4, 0, line(rect), line(polyline), line(label)); // before the origin mark
  assert.equal(drawingText(drawing), wanted.join('\n'));
  // A large drawing keeps only its texts and pictures as elements.
  const kept = drawingText(drawing, (item) => !isShapeItem(item)).split('\n');
  assert.deepEqual(kept.filter((l) => l.includes('data-feature')), [line(label)]);
});

test('the canvas paints the shape of each item, under its matrix', () => {
  const [rect, filled, polyline, point, arc, label, picture] = ROWS.map((row) => row[1]);
  assert.deepEqual(canvasItem(rect), {
    id: 'body', source: rect, matrix: [1, 0, 0, 1, 0, 0], filled: false, point: false,
    body: { kind: 'rect', x: -20, y: -12, width: 40, height: 24, rx: 4 },
  });
  assert.equal(canvasItem(filled).filled, true);
  assert.deepEqual(canvasItem(polyline).matrix, [1, 0, 0, 1, 0, -20]);
  assert.deepEqual(canvasItem(polyline).body, { kind: 'polyline', points: [-15, -4, -5, 4, 5, -4, 15, 4] });
  assert.deepEqual(canvasItem(point).body, { kind: 'point', cx: -20, cy: 0, r: 1.02 });
  assert.equal(canvasItem(point).point, true);
  assert.deepEqual(canvasItem(arc).matrix, [0.866025404, 0.5, -0.5, 0.866025404, 28, 0]);
  assert.deepEqual(canvasItem(arc).body, { kind: 'path', d: arc[9] });
  assert.equal(canvasItem(label), null, 'a text stays an element');
  assert.equal(canvasItem(picture), null, 'so does a picture');
});
