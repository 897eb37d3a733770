// What the panel reads from its fields before it sends a command.
import test from 'node:test';
import assert from 'node:assert/strict';
import { parseAngle, parseVertices } from '../../../tools/pelmorph/edit/page/panel.js';

test('an angle is degrees, or a number with its unit as a script writes it', () => {
  const cases = [
    ['90', 90], [' -22.5 ', -22.5], ['1e1', 10], ['.5', 0.5],
    ['1.2rad', '1.2rad'], ['90deg', '90deg'], ['90°', '90°'], ['1.5 RAD', '1.5rad'], ['-0.5rad', '-0.5rad'],
    ['', null], ['rad', null], ['12 o\'clock', null], ['1.2grad', null], ['0x10', null], ['1,5', null],
    ['Infinity', null], ['NaN', null], ['1.2rad2', null],
  ];
  for (const [typed, wanted] of cases) assert.equal(parseAngle(typed), wanted, typed);
});

test('vertices are two or more pairs of numbers', () => {
  assert.deepEqual(parseVertices('0 0, 10 5'), [[0, 0], [10, 5]]);
  assert.deepEqual(parseVertices('0 0; 1 1; 2 0'), [[0, 0], [1, 1], [2, 0]]);
  for (const typed of ['0 0', '0 0, 1', '0 0, a b', '']) assert.equal(parseVertices(typed), null, typed);
});
