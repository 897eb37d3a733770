// What gestures ask of the module: the values a drag gives and the command
// lines that set them.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  copySpec, handleCommands, handleResult, inRepresentation, moveCommands, moveDelta, rowsByWords, toCall,
  verticesCommand,
} from '../../../tools/pelmorph/edit/page/commands.js';
import { rotation } from '../../../tools/pelmorph/edit/page/geometry.js';

const snapped = { snap: true, spacing: 1, unitsPerPixel: 0.1 };
const free = { snap: false, spacing: 1, unitsPerPixel: 0.1 };

const body = {
  id: 'body', type: 'DifRectangle', position: [0, 0], width: 40, height: 24, angle: 0,
  matrix: [1, 0, 0, 1, 0, 0], cornerRadius: 4,
};

// Rows as GET /api/commands gives them (the parameters that matter here).
const ROWS = rowsByWords([
  { command: 'position', parameters: [{ name: 'shape', option: false }, { name: 'x', option: false }, { name: 'y', option: false }] },
  { command: 'add', variant: 'rectangle', parameters: [
    { name: 'representation', option: false }, { name: 'x', option: false }, { name: 'y', option: false },
    { name: 'width', option: false }, { name: 'height', option: false }, { name: 'angle', option: true },
    { name: 'id', option: true }] },
  { command: 'shape-data', parameters: [{ name: 'shape', option: false }, { name: 'values', option: false }] },
]);

test('a spec becomes the structured call of its row: values by name, ids as they are', () => {
  assert.deepEqual(toCall(ROWS, ['position', 'main body', 1.5, -2]),
    { command: 'position', arguments: { shape: 'main body', x: 1.5, y: -2 } });
  assert.deepEqual(toCall(ROWS, ['add rectangle', 'valve.main', 0, 0, 8, 4, { id: 'lid' }]),
    { command: 'add', variant: 'rectangle',
      arguments: { representation: 'valve.main', x: 0, y: 0, width: 8, height: 4, id: 'lid' } });
  assert.deepEqual(toCall(ROWS, verticesCommand('a "b"', [[0, 0], [1, 2]])),
    { command: 'shape-data', arguments: { shape: 'a "b"', values: [0, 0, 1, 2] } });
  assert.throws(() => toCall(ROWS, ['explode', 'body']), /knows no command "explode"/);
  assert.throws(() => toCall(ROWS, ['position', 'body', 1]), /takes 3 values, not 2/);
  assert.throws(() => toCall(ROWS, ['add rectangle', 'r', 0, 0, 1, 1, { colour: 'red' }]), /no option colour/);
});

test('a move lands the grabbed shape on the grid and moves the others as much', () => {
  const lead = { ...body, position: [0.5, 0] };
  const other = { id: 'o', position: [3.25, 1] };
  const delta = moveDelta(lead, [0, 0], [2.3, -1.7], snapped);
  assert.deepEqual(delta, [2.5, -2]);
  assert.deepEqual(moveCommands([lead, other], delta, snapped), [['position', 'body', 3, -2], ['position', 'o', 5.75, -1]]);
  // Freely (Alt), to the pixel.
  assert.deepEqual(moveDelta(lead, [0, 0], [2.3456, -1.7], free), [2.8 - 0.5, -1.7]);
  assert.deepEqual(moveCommands([lead], [0, 0], snapped), [], 'no move, no command');
  assert.deepEqual(moveCommands([{ id: 'p' }], [1, 1], snapped), [], 'no position, no command');
});

test('a corner handle sizes the shape about its centre, on the grid', () => {
  const result = handleResult(body, { kind: 'corner' }, [12.4, -7.6], snapped);
  assert.deepEqual(result, { width: 24, height: 16 });
  assert.deepEqual(handleCommands(body, { kind: 'corner' }, result), [['width', 'body', 24], ['height', 'body', 16]]);
  assert.deepEqual(handleCommands(body, { kind: 'corner' }, { width: 40, height: 24 }), []);
  // A turned shape: the corner is taken in its own frame.
  const turned = { ...body, matrix: rotation(90, 0, 0) };
  assert.deepEqual(handleResult(turned, { kind: 'corner' }, [-6, 10], snapped), { width: 20, height: 12 });
  const circle = { id: 'wheel', type: 'DifArcCircle', matrix: [1, 0, 0, 1, 0, 30], radius: 6 };
  const grown = handleResult(circle, { kind: 'corner' }, [8, 36], snapped);
  assert.equal(grown.radius, 8);
  assert.deepEqual(handleCommands(circle, { kind: 'corner' }, grown), [['radius', 'wheel', 8]]);
});

test('the turn handle turns by 15 degrees, or to a tenth freely', () => {
  const point = [-10, 1]; // a little more than a quarter turn
  assert.deepEqual(handleResult(body, { kind: 'turn' }, point, snapped), { angle: 90 });
  assert.deepEqual(handleResult(body, { kind: 'turn' }, point, free), { angle: 84.3 });
  assert.deepEqual(handleCommands(body, { kind: 'turn' }, { angle: 90 }), [['angle', 'body', 90]]);
  assert.deepEqual(handleCommands(body, { kind: 'turn' }, { angle: 0 }), []);
});

test('a vertex handle moves one vertex in the shape\'s own frame', () => {
  const pipe = { id: 'pipe', type: 'DifPolyline', matrix: [1, 0, 0, 1, 0, -20],
    vertices: [[-15, -4], [-5, 4], [5, -4], [15, 4]] };
  const result = handleResult(pipe, { kind: 'vertex', index: 2 }, [6.2, -23.6], snapped);
  assert.deepEqual(result.vertices, [[-15, -4], [-5, 4], [6, -4], [15, 4]]);
  assert.deepEqual(handleCommands(pipe, { kind: 'vertex', index: 2 }, result), [['shape-data', 'pipe', [-15, -4, -5, 4, 6, -4, 15, 4]]]);
  assert.deepEqual(handleCommands(pipe, { kind: 'vertex', index: 2 }, { vertices: pipe.vertices }), []);
});

test('an arc end follows the pointer around its ellipse, on the turn nearest', () => {
  // Angles in degrees, as the state gives them and the commands take them.
  const dial = { id: 'dial', type: 'DifArcEllipse', matrix: [1, 0, 0, 1, 0, 0], xRadius: 8, yRadius: 4,
    startAngle: -90, endAngle: 400 };
  const t = 30 * Math.PI / 180;
  const result = handleResult(dial, { kind: 'end' }, [8 * Math.cos(t), 4 * Math.sin(t)], free);
  assert.equal(result.endAngle, 390);
  assert.deepEqual(handleCommands(dial, { kind: 'end' }, result), [['end-angle', 'dial', result.endAngle]]);
  assert.equal(handleResult({ ...dial, matrix: [0, 0, 0, 0, 0, 0] }, { kind: 'end' }, [1, 1], free), null);
});

test('the clipboard carries the add command of each shape, placed in its owner\'s frame and moved', () => {
  const pipe = { id: 'pipe', type: 'DifPolyline', matrix: [1, 0, 0, 1, 0, -20], filled: false,
    vertices: [[-15, -4], [-5, 4]] };
  assert.deepEqual(copySpec(pipe, [2, -2]), ['add polyline', [-13, -26, -3, -18], {}]);
  assert.deepEqual(inRepresentation(copySpec(pipe), 'rep'), ['add polyline', 'rep', [-15, -24, -5, -16]]);
  assert.deepEqual(copySpec(body), ['add rectangle', 0, 0, 40, 24, { angle: 0, 'corner-radius': 4 }]);
  const wheel = { id: 'wheel', type: 'DifArcCircle', position: [0, 30], radius: 6, angle: 30, filled: true,
    startAngle: 0, endAngle: 180 };
  assert.deepEqual(copySpec(wheel), ['add arc-circle', 0, 30, 6, 30, 210, { filled: true }]);
  assert.deepEqual(copySpec({ id: 't', type: 'DifText', text: 'U1', position: [6, 10] }, [1, 1]),
    ['add text', 'U1', 7, 11]);
  // A pin from where it connects, turned a quarter: it runs up from
  // there; what it says and is goes with it.
  const pin = { id: 'p', type: 'DifPin', matrix: [0, -1, 1, 0, 10, 0], vertices: [[-5, 0], [5, 0]], number: '3', name: '',
    electricalType: 'output', pinStyle: 'clock', hidden: true };
  assert.deepEqual(inRepresentation(copySpec(pin, [2, -2]), 'rep'),
    ['add pin', 'rep', 12, -7, 10, 90, { number: '3', type: 'output', style: 'clock', hidden: true }]);
  assert.equal(copySpec({ ...pin, vertices: [[1, 1], [1, 1]] }), null, 'a pin of no length is not copied');
  assert.equal(copySpec({ id: 'g', type: 'DifGroup' }), null);
});
