// What each tool makes of its points: the `add` command, once it has
// them all.
import test from 'node:test';
import assert from 'node:assert/strict';
import { angleOn, circleThrough, nextPinNumber, placedPoint, placement, pointsNeeded } from '../../../tools/pelmorph/edit/page/tools.js';

test('each tool gives its add command once it has its points, and none before', () => {
  const rows = [
    ['rectangle', [[4, 6], [-2, 1]], ['add rectangle', 'rep', 1, 3.5, 6, 5]],
    ['line', [[-20, -5], [-10, -5]], ['add line', 'rep', -20, -5, -10, -5]],
    ['point', [[3, 4]], ['add point', 'rep', 3, 4]],
    ['arc-circle', [[0, 0], [5, 0], [0, 5]], ['add arc-circle', 'rep', 0, 0, 5, 0, 90]],
    // An end before the start turns on past it: counter-clockwise.
    ['arc-circle', [[0, 0], [0, 5], [5, 0]], ['add arc-circle', 'rep', 0, 0, 5, 90, 360]],
    ['arc-ellipse', [[1, 1], [5, 3], [5, 1], [1, 3]], ['add arc-ellipse', 'rep', 1, 1, 4, 2, 0, 90]],
    // Three points: the start, one on the way, the end, either way round.
    ['arc-3', [[5, 0], [0, 5], [-5, 0]], ['add arc-circle', 'rep', 0, 0, 5, 0, 180]],
    ['arc-3', [[-5, 0], [0, 5], [5, 0]], ['add arc-circle', 'rep', 0, 0, 5, 0, 180]],
    ['arc-3', [[5, 0], [0, -5], [-5, 0]], ['add arc-circle', 'rep', 0, 0, 5, 180, 360]],
    // A pin from where it connects towards the body: its length and way.
    ['pin', [[-30, 5], [-20, 5]], ['add pin', 'rep', -30, 5, 10, 0, { number: '1' }]],
    ['pin', [[0, 30], [0, 20]], ['add pin', 'rep', 0, 30, 10, 270, { number: '1' }]],
    ['pin', [[0, 0], [-3, 4]], ['add pin', 'rep', 0, 0, 5, 126.869898, { number: '1' }]],
  ];
  for (const [tool, points, wanted] of rows) {
    assert.equal(points.length, pointsNeeded(tool), tool);
    assert.deepEqual(placement(tool, 'rep', points), wanted, tool);
    assert.equal(placement(tool, 'rep', points.slice(0, -1)), null, `${tool} with a point less`);
  }
});

test('a pin placed is numbered after the representation\'s pins', () => {
  assert.deepEqual(placement('pin', 'rep', [[0, 0], [10, 0]], false, ['1', 'A3', '7', '']).slice(-1), [{ number: '8' }]);
  assert.equal(nextPinNumber([]), '1');
  assert.equal(nextPinNumber(['B', '~', undefined, '02']), '3');
});

test('a polyline ends when the user ends it, with two vertices or more', () => {
  const points = [[-10, -10], [-10, 10], [10, 0], [-10, -10]];
  assert.equal(placement('polyline', 'rep', points), null, 'not ended yet');
  assert.deepEqual(placement('polyline', 'rep', points, true), ['add polyline', 'rep', [-10, -10, -10, 10, 10, 0, -10, -10]]);
  assert.equal(placement('polyline', 'rep', [[1, 1]], true), null, 'one vertex is no polyline');
});

test('what has no size is no shape', () => {
  assert.equal(placement('rectangle', 'rep', [[1, 1], [1, 5]]), null, 'no width');
  assert.equal(placement('line', 'rep', [[2, 2], [2, 2]]), null, 'a line of no length');
  assert.equal(placement('arc-circle', 'rep', [[0, 0], [0, 0], [1, 1]]), null, 'no radius');
  assert.equal(placement('arc-ellipse', 'rep', [[0, 0], [3, 0], [1, 1], [2, 2]]), null, 'no y radius');
  assert.equal(placement('arc-3', 'rep', [[0, 0], [1, 1], [2, 2]]), null, 'three points on a line');
  assert.deepEqual(circleThrough([1, 2], [4, 5], [7, 2]), { centre: [4, 2], radius: 3 });
});

test('angles are read on the ellipse, in degrees, and points snap or round', () => {
  assert.equal(angleOn([0, 0], [0, -1]), 270);
  assert.equal(angleOn([0, 0], [4, 2], 4, 2), 45);
  assert.deepEqual(placedPoint([1.26, -3.7], { snap: true, spacing: 0.5, unitsPerPixel: 0.01 }), [1.5, -3.5]);
  assert.deepEqual(placedPoint([1.2634, -3.7], { snap: false, spacing: 0.5, unitsPerPixel: 0.01 }), [1.26, -3.7]);
});
