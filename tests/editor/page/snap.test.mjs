// The grid: snapping, nudges and the lines drawn at each zoom.
import test from 'node:test';
import assert from 'node:assert/strict';
import { gridLines, nudgeStep, snapAngle, snapPoint, snapValue, validSpacing } from '../../../tools/pelmorph/edit/page/snap.js';

test('values and points land on the nearest grid line, without float noise', () => {
  const rows = [
    [0.26, 0.1, 0.3], [0.24, 0.1, 0.2], [-7.4, 2.5, -7.5], [7.4, 2.5, 7.5], [-0.2, 1, 0],
    [1e6 + 0.4, 1, 1e6], [3.3, 1.27, 3.81],
  ];
  for (const [value, spacing, wanted] of rows) assert.equal(snapValue(value, spacing), wanted, `${value} on ${spacing}`);
  assert.ok(Object.is(snapValue(-0.2, 1), 0), 'no -0');
  assert.deepEqual(snapPoint([1.4, -1.6], 0.5), [1.5, -1.5]);
  for (const spacing of [0, -1, NaN, Infinity, '2']) {
    assert.equal(validSpacing(spacing), false, String(spacing));
    assert.equal(snapValue(1.23, spacing), 1.23, `no grid of ${spacing}: as it is`);
  }
});

test('turns snap to 15 degrees within (-180, 180]', () => {
  const rows = [[7, 0], [8, 15], [-97, -90], [179, 180], [-179, 180], [-172, -165], [360, 0]];
  for (const [degrees, wanted] of rows) assert.equal(snapAngle(degrees), wanted, `${degrees}`);
});

test('an arrow key moves one step of the grid, ten with Shift', () => {
  assert.equal(nudgeStep(2.5, false), 2.5);
  assert.equal(nudgeStep(2.5, true), 25);
  assert.equal(nudgeStep(0, false), 1, 'no grid: the default spacing');
});

test('grid lines: every line while far enough apart, else every 2nd, 5th, 10th, ...', () => {
  const box = [-10, -5, 10, 5];
  let lines = gridLines(box, 1, 10);
  assert.equal(lines.step, 1);
  assert.equal(lines.xs.length, 21);
  assert.equal(lines.ys.length, 11);
  assert.deepEqual([lines.xs[0], lines.xs.at(-1)], [-10, 10]);
  const rows = [[5, 2], [2, 5], [1, 10], [0.5, 20], [0.2, 50]];
  for (const [pixelsPerUnit, step] of rows) {
    lines = gridLines(box, 1, pixelsPerUnit);
    assert.equal(lines.step, step, `at ${pixelsPerUnit} pixels a unit`);
    assert.ok(lines.step * pixelsPerUnit >= 8);
    assert.ok(lines.xs.every((x) => Math.abs(x / step - Math.round(x / step)) < 1e-9), 'on the step');
  }
  assert.deepEqual(gridLines(box, 0.1, 100).xs.slice(0, 3), [-10, -9.9, -9.8], 'no float noise');
  assert.deepEqual(gridLines([0, 0, 1e9, 1], 1, 1e-6, 8, 400).xs.length > 0, true, 'coarsened, never too many');
  assert.deepEqual(gridLines(box, 1, 0), { step: null, xs: [], ys: [] });
  assert.deepEqual(gridLines(box, -1, 10).xs, []);
});
