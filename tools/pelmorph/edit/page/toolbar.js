// The toolbar (document, undo and redo, save state, grid), the status bar
// (the pointer in model units, the zoom, the grid and snapping) and the
// messages that say what the module refused or what went wrong.
import { pixelsPerUnit } from './drawing.js';
import { text } from './panel.js';
import { validSpacing } from './snap.js';
import { model, setOf, view } from './state.js';

export function installToolbar(app) {
  const { ui } = app;
  let messageTimer = 0;

  function say(message, refused) {
    ui.message.textContent = message;
    ui.message.classList.toggle('refused', refused);
    ui.message.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(hideMessage, refused ? 8000 : 3000);
  }
  function hideMessage() {
    ui.message.hidden = true;
  }

  function showToolbar() {
    ui['doc-name'].textContent = model.document;
    const unsaved = model.unsaved.length;
    document.title = `${unsaved ? '• ' : ''}${model.document} — pelmorph edit`;
    ui['save-state'].textContent = unsaved
      ? `${unsaved} unsaved change${unsaved === 1 ? '' : 's'}` : 'All changes saved';
    ui['save-state'].classList.toggle('unsaved', unsaved > 0);
    ui.undo.disabled = !model.undo;
    ui.undo.title = model.undo ? `Undo ${model.undo} (Ctrl+Z)` : 'Nothing to undo';
    ui.redo.disabled = !model.redo;
    ui.redo.title = model.redo ? `Redo ${model.redo} (Ctrl+Shift+Z)` : 'Nothing to redo';
    const set = setOf(view.shown);
    ui['make-current'].disabled = view.inView || !set || set.current === view.shown;
    if (document.activeElement !== ui['grid-spacing']) ui['grid-spacing'].value = text(view.spacing);
    ui.snap.checked = view.snap;
  }

  function showStatus() {
    const p = view.pointer;
    ui['status-pointer'].textContent = p ? `x ${text(Number(p[0].toFixed(3)))}, y ${text(Number(p[1].toFixed(3)))}` : 'x –, y –';
    ui['status-zoom'].textContent = `zoom ${text(Number((100 * pixelsPerUnit()).toPrecision(3)))} %`;
    ui['status-grid'].textContent = `grid ${text(view.spacing)}` +
      (view.gridPath && Number(view.gridPath.dataset.step) !== view.spacing ? ` (lines every ${text(Number(view.gridPath.dataset.step))})` : '');
    ui['status-snap'].textContent = view.snap ? 'snapping (Alt: off while dragging)' : 'not snapping';
  }

  ui['grid-spacing'].addEventListener('change', () => {
    const spacing = Number(ui['grid-spacing'].value.trim());
    if (!validSpacing(spacing)) {
      ui['grid-spacing'].classList.add('refused');
      say(`"${ui['grid-spacing'].value}" is no grid spacing: a number above zero`, true);
      return;
    }
    ui['grid-spacing'].classList.remove('refused');
    app.setGrid(spacing);
  });
  ui.snap.addEventListener('change', () => {
    view.snap = ui.snap.checked;
    showStatus();
  });

  return { say, hideMessage, showToolbar, showStatus };
}
