// Talking to the server: the token on every request, one request after
// the other, and a server that has ended said in words a user can act on.
import test from 'node:test';
import assert from 'node:assert/strict';
import { EditorNotRunning, createApi, notRunningMessage } from '../../../tools/pelmorph/edit/page/api.js';

const answer = (status, body) => ({ ok: status < 400, status, json: async () => body });

test('every request carries the token, and queued work runs in order', async () => {
  const seen = [];
  const api = createApi({
    token: 'abc',
    fetch: async (path, init) => {
      seen.push([path, init.headers['X-Pelmorph-Token'], init.body]);
      await new Promise((resolve) => setTimeout(resolve, path === '/first' ? 20 : 0));
      return answer(200, { path });
    },
  });
  const order = [];
  api.enqueue(async () => order.push((await api.request('POST', '/first', { a: 1 })).path));
  await api.enqueue(async () => order.push((await api.request('GET', '/second')).path));
  assert.deepEqual(order, ['/first', '/second']);
  assert.deepEqual(seen, [['/first', 'abc', '{"a":1}'], ['/second', 'abc', undefined]]);
});

test('a server that answers nothing, or 503, is an editor that is not running', async () => {
  const failures = [];
  const pending = [];
  const gone = createApi({
    token: 't',
    fetch: async () => { throw new TypeError('Failed to fetch'); },
    onError: (error) => failures.push(error),
    onPending: (count) => pending.push(count),
  });
  await gone.enqueue(() => gone.request('POST', '/api/save', {}));
  assert.equal(failures.length, 1);
  assert.ok(failures[0] instanceof EditorNotRunning);
  assert.deepEqual(pending, [1, 0], 'the queue goes on');
  const stopping = createApi({ token: 't', fetch: async () => answer(503, { error: 'stopping' }) });
  await assert.rejects(stopping.request('GET', '/api/state'), EditorNotRunning);
  const refused = createApi({ token: 't', fetch: async () => answer(400, { error: 'no feature has the id "x"' }) });
  await assert.rejects(refused.request('GET', '/'), (error) => !(error instanceof EditorNotRunning) &&
    error.message === 'no feature has the id "x"');
});

test('the message names the action and how many changes are not saved', () => {
  assert.match(notRunningMessage('save', 3), /^Cannot save: the editor is not running any more .*3 changes are not saved/);
  assert.match(notRunningMessage('undo', 1), /1 change is not saved: the editor named it/);
  assert.match(notRunningMessage('save', 0), /Everything was saved\./);
  assert.doesNotMatch(notRunningMessage('save', 2), /Failed to fetch/);
});
