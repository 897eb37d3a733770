// The page's plane geometry: matrices, boxes, segments and vertex lists.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  apply, boxContainsBox, boxOf, boxShowing, insertVertex, invert, mapBox, multiply, nearestSegment, nearestTurn,
  removeVertex, rotation, roundToPixel, turnTowards,
} from '../../../tools/pelmorph/edit/page/geometry.js';

const close = (a, b, label) => assert.ok(Math.abs(a - b) < 1e-9, `${label}: ${a} is not ${b}`);

test('a matrix and its inverse undo each other; a flat matrix has none', () => {
  const rows = [
    { label: 'a translation', m: [1, 0, 0, 1, 5, -3] },
    { label: 'a quarter turn and a scale', m: [0, -2, 2, 0, 100, 50] },
    { label: 'a turn of 30 degrees', m: rotation(30, 28, 0) },
    { label: 'a mirror', m: [-1, 0, 0, 1, 0, 0] },
  ];
  for (const { label, m } of rows) {
    const inverse = invert(m);
    const [x, y] = apply(inverse, ...apply(m, 3, -7));
    close(x, 3, label);
    close(y, -7, label);
    const identity = multiply(m, inverse);
    [1, 0, 0, 1, 0, 0].forEach((v, i) => close(identity[i], v, `${label} [${i}]`));
  }
  assert.equal(invert([1, 2, 2, 4, 0, 0]), null);
  assert.equal(invert([NaN, 0, 0, 1, 0, 0]), null);
});

test('multiply applies its right matrix first', () => {
  const turn = rotation(90, 0, 0);
  const shift = [1, 0, 0, 1, 10, 0];
  // Turned then shifted: (1, 0) -> (0, 1) -> (10, 1).
  const [x, y] = apply(multiply(shift, turn), 1, 0);
  close(x, 10, 'x');
  close(y, 1, 'y');
});

test('a value picked with the pointer keeps the digits a pixel tells', () => {
  const rows = [
    [12.3456, 0.04, 12.35], [12.3456, 0.5, 12.3], [12.3456, 3, 12], [-0.04, 0.5, 0],
    [7.5, 25, 10], [1 / 3, 1e-15, Number((1 / 3).toFixed(12))],
  ];
  for (const [value, unitsPerPixel, wanted] of rows) {
    assert.equal(roundToPixel(value, unitsPerPixel), wanted, `${value} at ${unitsPerPixel} a pixel`);
  }
  assert.equal(roundToPixel(2.5, 0), 2.5, 'no scale: as it is');
});

test('boxes: of points, mapped, one within another', () => {
  assert.equal(boxOf([]), null);
  assert.deepEqual(boxOf([[3, 1], [-2, 5], [0, -4]]), [-2, -4, 3, 5]);
  assert.deepEqual(mapBox([0, -1, 1, 0, 0, 0], [0, 0, 4, 2]), [-2, 0, 0, 4]);
  assert.ok(boxContainsBox([0, 0, 10, 10], [0, 2, 10, 3]), 'edges included');
  assert.ok(!boxContainsBox([0, 0, 10, 10], [-0.1, 2, 5, 3]));
  // What is looked at, widened to show shapes beyond it (a paste).
  assert.equal(boxShowing([0, 0, 10, 10], [[1, 1, 2, 2], [8, 0, 10, 3]]), null, 'all shown already');
  assert.equal(boxShowing([0, 0, 10, 10], []), null);
  assert.deepEqual(boxShowing([0, 0, 10, 10], [[1, 1, 2, 2], [15, -5, 40, 5]]), [-1.6, -6.6, 41.6, 11.6]);
});

test('the segment nearest a point, and vertices added and taken away', () => {
  const vertices = [[-15, -4], [-5, 4], [5, -4], [15, 4]];
  const near = nearestSegment(vertices, [0.8, 1]); // square to the middle segment at (0, 0)
  assert.equal(near.index, 1);
  close(near.point[0], 0, 'on the middle segment');
  close(near.point[1], 0, 'on the middle segment');
  assert.equal(nearestSegment([[0, 0]], [1, 1]), null);
  // A segment of no length is its one point.
  assert.deepEqual(nearestSegment([[2, 2], [2, 2]], [5, 6]).point, [2, 2]);
  assert.deepEqual(insertVertex(vertices, 1, [0, 0]), [[-15, -4], [-5, 4], [0, 0], [5, -4], [15, 4]]);
  assert.deepEqual(removeVertex(vertices, 0), [[-5, 4], [5, -4], [15, 4]]);
  assert.equal(removeVertex([[0, 0], [1, 1]], 1), null, 'a line keeps both ends');
  assert.equal(removeVertex(vertices, 4), null);
});

test('turning towards a point, and an arc angle kept near its turn', () => {
  const rows = [[[0, 5], 0], [[-5, 0], 90], [[5, 0], -90], [[0, -5], 180], [[-5, -5], 135]];
  for (const [point, degrees] of rows) close(turnTowards([0, 0], point), degrees, `towards ${point}`);
  close(nearestTurn(-3, 3.1), -3 + 2 * Math.PI, 'past pi');
  close(nearestTurn(0.3, 0.2), 0.3, 'already near');
});
