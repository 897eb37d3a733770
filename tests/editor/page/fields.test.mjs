// The panel's fields made from the command table's rows, and the
// commands they send.
import test from 'node:test';
import assert from 'node:assert/strict';
import { fieldCommand, fieldText, fieldsOf, parseAngle, valueAt } from '../../../tools/pelmorph/edit/page/fields.js';

// Rows as GET /api/commands gives them (the parts the panel reads).
const shape = (name) => ({ name, kind: 'feature', least: 1, most: 1, option: false, field: null });
const value = (name, kind, field, more = {}) => ({ name, kind, least: 1, most: 1, option: false, field, ...more });
const PLACED = ['DifRectangle', 'DifPolyline', 'DifLine', 'DifPoint', 'DifPin'];
const ROWS = [
  { command: 'position', effect: 'edit', field: 'position', types: PLACED,
    parameters: [shape('shape'), value('x', 'length', '/position/0'), value('y', 'length', '/position/1')] },
  { command: 'width', effect: 'edit', field: 'width', types: ['DifRectangle'],
    parameters: [shape('shape'), value('width', 'length', '/width')] },
  { command: 'angle', effect: 'edit', field: 'angle', types: ['DifRectangle', 'DifPolyline', 'DifLine', 'DifPin'],
    parameters: [shape('shape'), value('angle', 'angle', '/angle')] },
  { command: 'fill', effect: 'edit', field: 'filled', types: ['DifRectangle', 'DifPolyline'], value: true,
    parameters: [shape('shape')] },
  { command: 'unfill', effect: 'edit', field: 'filled', types: ['DifRectangle', 'DifPolyline'], value: false,
    parameters: [shape('shape')] },
  { command: 'shape-data', effect: 'edit', field: 'vertices', types: ['DifPolyline', 'DifLine', 'DifPin'],
    parameters: [shape('shape'), value('values', 'number', '/vertices', { most: -1 })] },
  { command: 'pin', effect: 'edit', field: null, types: ['DifPin'],
    parameters: [shape('pin'), value('number', 'text', '/number', { option: true }),
      value('name', 'text', '/name', { option: true }),
      value('type', 'choice', '/electricalType', { option: true, choices: 'input|output|passive' }),
      { name: 'hidden', kind: 'flag', least: 0, most: 0, option: true, field: '/hidden', value: true },
      { name: 'shown', kind: 'flag', least: 0, most: 0, option: true, field: '/hidden', value: false }] },
  { command: 'text', effect: 'edit', field: null, types: ['DifText'],
    parameters: [shape('text'), value('content', 'text', '/text'), value('x', 'length', '/position/0'),
      value('y', 'length', '/position/1')] },
  { command: 'delete', effect: 'structure', field: null, types: null, parameters: [{ ...shape('features'), most: -1 }] },
  { command: 'add', variant: 'point', effect: 'make', field: null, types: null,
    parameters: [shape('representation'), value('x', 'length', null), value('y', 'length', null)] },
];

const RECTANGLE = { id: 'body', type: 'DifRectangle', position: [0, 0], width: 40, height: 24, angle: 0, filled: false };
const PIN = { id: 'p1', type: 'DifPin', position: [-15, 0], angle: 0, vertices: [[-5, 0], [5, 0]], number: '1', name: 'IN-',
  electricalType: 'input', hidden: false };
const TEXT = { id: 'label', type: 'DifText', text: 'V-101', position: [0, -32] };

test('each shape has the fields of the rows that serve its type, in the table\'s order', () => {
  const names = (s) => fieldsOf(ROWS, s).map((f) => f.name);
  assert.deepEqual(names(RECTANGLE), ['x', 'y', 'width', 'angle', 'filled']);
  assert.deepEqual(names(PIN), ['x', 'y', 'angle', 'vertices', 'number', 'name', 'electricalType', 'hidden']);
  assert.equal(fieldsOf(ROWS, PIN).find((f) => f.name === 'hidden').kind, 'flag', 'set by two options');
  assert.deepEqual(fieldsOf(ROWS, PIN).find((f) => f.name === 'electricalType').choices, ['input', 'output', 'passive']);
  assert.deepEqual(names(TEXT), ['text', 'x', 'y'], 'a text takes its place from the text command');
  assert.deepEqual(names({ id: 'port', type: 'DifPoint', position: [1, 2] }), ['x', 'y']);
  const fields = fieldsOf(ROWS, RECTANGLE);
  assert.deepEqual(fields.map((f) => f.label), ['x', 'y', 'width', 'angle (°)', 'filled']);
  assert.deepEqual(fields.find((f) => f.name === 'filled').rows.map((r) => r.command), ['fill', 'unfill']);
  assert.equal(fieldsOf(ROWS, PIN).find((f) => f.name === 'vertices').kind, 'list');
});

test('a row added to the table is a field, with nothing else to change', () => {
  const strokes = [...ROWS, { command: 'stroke-width', effect: 'edit', field: 'strokeWidth', types: null,
    parameters: [shape('shape'), value('width', 'length', '/strokeWidth')] }];
  assert.deepEqual(fieldsOf(strokes, { ...RECTANGLE, strokeWidth: 0.25 }).map((f) => f.name).slice(-1), ['strokeWidth']);
  assert.equal(fieldsOf(strokes, { ...RECTANGLE, strokeWidth: 0.25 }).slice(-1)[0].label, 'stroke width');
  // Naming no types, it serves the shapes that have the value.
  assert.ok(!fieldsOf(strokes, RECTANGLE).some((f) => f.name === 'strokeWidth'));
  assert.deepEqual(fieldCommand(fieldsOf(strokes, { ...RECTANGLE, strokeWidth: 0.25 }).slice(-1)[0],
    RECTANGLE, '0.5'), ['stroke-width', 'body', 0.5]);
});

test('a field sends its row, the row\'s other values as their fields read', () => {
  const field = (s, name) => fieldsOf(ROWS, s).find((f) => f.name === name);
  const rows = [
    ['a value', fieldCommand(field(RECTANGLE, 'width'), RECTANGLE, ' 44 '), ['width', 'body', 44]],
    ['x, with the y typed beside it', fieldCommand(field(RECTANGLE, 'x'), RECTANGLE, '5', (p) => (p === '/position/1' ? '-6' : undefined)),
      ['position', 'body', 5, -6]],
    ['y, the x as the shape has it', fieldCommand(field(RECTANGLE, 'y'), RECTANGLE, '3'), ['position', 'body', 0, 3]],
    ['fill on', fieldCommand(field(RECTANGLE, 'filled'), RECTANGLE, true), ['fill', 'body']],
    ['fill off', fieldCommand(field(RECTANGLE, 'filled'), RECTANGLE, false), ['unfill', 'body']],
    ['vertices', fieldCommand(field(PIN, 'vertices'), PIN, '-6 0, 6 0'), ['shape-data', 'p1', [-6, 0, 6, 0]]],
    ['a pin\'s name, an option alone', fieldCommand(field(PIN, 'name'), PIN, 'IN+'), ['pin', 'p1', { name: 'IN+' }]],
    ['a pin\'s type', fieldCommand(field(PIN, 'electricalType'), PIN, 'output'), ['pin', 'p1', { type: 'output' }]],
    ['a pin\'s name taken away', fieldCommand(field(PIN, 'name'), PIN, ''), ['pin', 'p1', { name: '' }]],
    ['a pin hidden', fieldCommand(field(PIN, 'hidden'), PIN, true), ['pin', 'p1', { hidden: true }]],
    ['a pin shown', fieldCommand(field(PIN, 'hidden'), PIN, false), ['pin', 'p1', { shown: true }]],
    ['a text\'s content', fieldCommand(field(TEXT, 'text'), TEXT, 'V-102'), ['text', 'label', 'V-102', 0, -32]],
  ];
  for (const [label, made, wanted] of rows) assert.deepEqual(made, wanted, label);
  assert.throws(() => fieldCommand(field(RECTANGLE, 'width'), RECTANGLE, 'wide'), /"wide" is not a number/);
  assert.throws(() => fieldCommand(field(RECTANGLE, 'width'), RECTANGLE, ''), /"" is not a number/);
  assert.throws(() => fieldCommand(field(TEXT, 'text'), TEXT, '  '), /give a value/);
  assert.throws(() => fieldCommand(field(PIN, 'electricalType'), PIN, ''), /give a value/, 'a choice is one of its words');
  assert.throws(() => fieldCommand(field(PIN, 'vertices'), PIN, '1 2, x'), /not a list of numbers/);
});

test('values read by pointer and shown as the panel shows them', () => {
  assert.equal(valueAt(PIN, '/vertices/1/0'), 5);
  assert.equal(valueAt(PIN, '/nothing/0'), undefined);
  assert.equal(valueAt({ 'a/b': 1 }, '/a~1b'), 1);
  assert.equal(fieldText(0.1 + 0.2), '0.3');
  assert.equal(fieldText([[-15, -4], [-5, 4]]), '-15 -4, -5 4');
  assert.equal(fieldText(null), '');
  assert.equal(fieldText('IN-'), 'IN-');
});

test('an angle is degrees, or a number with its unit as a script writes it', () => {
  const cases = [
    ['90', 90], [' -22.5 ', -22.5], ['1e1', 10], ['.5', 0.5],
    ['1.2rad', '1.2rad'], ['90deg', '90deg'], ['90°', '90°'], ['1.5 RAD', '1.5rad'], ['-0.5rad', '-0.5rad'],
    ['', null], ['rad', null], ['12 o\'clock', null], ['1.2grad', null], ['0x10', null], ['1,5', null],
    ['Infinity', null], ['NaN', null], ['1.2rad2', null],
  ];
  for (const [typed, wanted] of cases) assert.equal(parseAngle(typed), wanted, typed);
});
