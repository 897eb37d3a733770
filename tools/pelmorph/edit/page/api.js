// Talking to the editor's server: every request carries the page's token,
// requests go one after the other in the order the user made them, and a
// failure is said in words a user can act on. No DOM.

/// The server cannot be reached: the editor was stopped (or is stopping).
export class EditorNotRunning extends Error {
  constructor(detail) {
    super(`the editor is not running (${detail})`);
    this.name = 'EditorNotRunning';
  }
}

/// What to tell the user when `action` ("save", "undo", ...) failed
/// because the editor is not running, with `unsaved` changes the file
/// does not hold.
export function notRunningMessage(action, unsaved) {
  const changes = unsaved === 1 ? '1 change is' : `${unsaved} changes are`;
  const lost = unsaved
    ? ` ${changes} not saved: the editor named ${unsaved === 1 ? 'it' : 'them'} where it was stopped.`
    : ' Everything was saved.';
  return `Cannot ${action}: the editor is not running any more (it was stopped).${lost} ` +
    'Start `pelmorph edit` again and open the address it prints to go on.';
}

/// A client of the server at the page's origin. `fetch` may be given for
/// tests; `onPending(count)` hears how many requests are not answered
/// yet; `onError(error)` hears every failure of queued work.
export function createApi({ token, fetch = globalThis.fetch, onPending = () => {}, onError = () => {} }) {
  async function request(method, path, body) {
    const init = { method, headers: { 'X-Pelmorph-Token': token } };
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(path, init);
    } catch (error) {
      // The browser says only "Failed to fetch": nothing listens any more.
      throw new EditorNotRunning('nothing answers at its address');
    }
    if (response.status === 503) throw new EditorNotRunning('it is stopping');
    let answer;
    try {
      answer = await response.json();
    } catch (error) {
      answer = { error: `the server answered HTTP ${response.status}` };
    }
    if (!response.ok) throw new Error(answer.error || `HTTP ${response.status}`);
    return answer;
  }

  let queue = Promise.resolve();
  let pending = 0;
  // Runs `work` after everything queued before it; its failure goes to
  // onError, so that the queue goes on.
  function enqueue(work) {
    pending += 1;
    onPending(pending);
    queue = queue.then(work).catch(onError).then(() => {
      pending -= 1;
      onPending(pending);
    });
    return queue;
  }

  return { request, enqueue };
}
