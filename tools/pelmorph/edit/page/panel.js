// The panel: the values of the shape the panel shows, each one a field
// made from the command table's rows (fields.js), and the command each
// field sends; then what the module says of the shape that no command
// sets (its type, owner, matrices, box).
import { fieldCommand, fieldsOf, fieldText, valueAt } from './fields.js';
import { boxedRepresentation } from './overlay.js';
import { primary, view } from './state.js';

/// A number as the panel shows it: ten significant digits at most.
export function text(value) {
  if (value === null || value === undefined) return '–';
  if (typeof value === 'number') return String(Number(value.toPrecision(10)));
  if (typeof value === 'boolean') return value ? 'yes' : 'no';
  if (typeof value === 'string') return value;
  if (Array.isArray(value)) return `(${value.map(text).join(', ')})`;
  if (value.result) return value.result;
  return JSON.stringify(value);
}

export function installPanel(app) {
  const { ui } = app;
  // The fields shown, for the shape of `shown` (its type and what the
  // table offers it): rebuilt only when that changes.
  let fields = [];
  let shown = '';
  const legend = ui.fields.querySelector('legend');

  ui.properties.addEventListener('submit', (event) => event.preventDefault());
  ui.properties.addEventListener('change', (event) => {
    const input = event.target;
    const shape = primary();
    const row = input.closest('[data-field]');
    const field = row && fields.find((f) => f.name === row.dataset.field);
    if (!shape || !field) return;
    const typed = field.kind === 'flag' ? input.checked : input.value;
    // The row's other values as their fields read now: a value typed
    // there is sent with this one.
    const current = (pointer) => {
      const other = fields.find((f) => f.pointer === pointer);
      const element = other && ui.fields.querySelector(`[data-field="${other.name}"] input, [data-field="${other.name}"] select`);
      return element ? element.value : undefined;
    };
    let spec;
    try {
      spec = fieldCommand(field, shape, typed, current);
    } catch (error) {
      input.classList.add('refused');
      app.say(error.message, true);
      return;
    }
    app.send([spec]).then(() => app.refresh(input));
  });
  ui.properties.addEventListener('keydown', (event) => {
    // Escape puts the module's value back into the field.
    if (event.key === 'Escape' && event.target.closest('[data-field]')) {
      event.target.blur();
      app.refresh();
    }
  });

  // The fields of `shape`, made anew when its type (or what the table
  // offers it) is not that of the fields shown.
  function makeFields(shape) {
    const made = fieldsOf([...app.rows.values()], shape);
    const key = `${shape.type}\n${made.map((f) => f.pointer).join('\n')}`;
    if (key === shown) return;
    shown = key;
    fields = made;
    const rows = fields.map((field) => {
      const label = document.createElement('label');
      label.dataset.field = field.name;
      let input;
      if (field.choices) {
        input = document.createElement('select');
        for (const choice of field.choices) input.append(new Option(choice, choice));
      } else {
        input = document.createElement('input');
        if (field.kind === 'flag') input.type = 'checkbox';
        else if (field.kind !== 'text') input.inputMode = 'decimal';
      }
      input.id = `p-${field.name}`;
      if (field.kind === 'flag') {
        label.className = 'check';
        label.append(input, ` ${field.label}`);
      } else {
        if (field.kind === 'text' || field.kind === 'list') label.className = 'wide';
        label.append(`${field.label} `, input);
      }
      return label;
    });
    ui.fields.replaceChildren(legend, ...rows);
  }

  // `typed`: the field the user just sent, which shows the module's value
  // again (the value it refused, too).
  function showPanel(typed) {
    const shape = primary();
    ui.properties.hidden = !shape;
    ui['no-selection'].hidden = !!shape;
    const count = view.selection.length;
    ui['selection-count'].hidden = count < 2;
    ui['selection-count'].textContent = `${count} shapes selected; below, ${shape ? shape.id : ''}`;
    const r = boxedRepresentation(shape);
    const boxed = view.showBoxes && r && r.box;
    ui['representation-box'].hidden = !boxed;
    if (boxed) {
      ui['representation-box'].textContent = `Box of ${r.id}: x ${text(r.box.xMin)} .. ${text(r.box.xMax)}, ` +
        `y ${text(r.box.yMin)} .. ${text(r.box.yMax)}`;
    }
    if (!shape) return;
    makeFields(shape);
    for (const field of fields) {
      const input = document.getElementById(`p-${field.name}`);
      const value = valueAt(shape, field.pointer);
      if (field.kind === 'flag') input.checked = value === true;
      else setField(input, fieldText(value), typed);
    }
    ui['p-type'].textContent = shape.type;
    ui['p-owner'].textContent = text(shape.owner);
    ui['p-matrix'].textContent = Array.isArray(shape.matrix) ? `[${shape.matrix.map(text).join(', ')}]` : text(shape.matrix);
    ui['p-matrixInView'].textContent = Array.isArray(shape.matrixInView)
      ? `[${shape.matrixInView.map(text).join(', ')}]` : text(shape.matrixInView);
    ui['p-box'].textContent = Array.isArray(shape.box) ? shape.box.map((c, i) => `${i + 1}: ${text(c)}`).join('  ') : '–';
    ui['p-reports'].textContent = (shape.reports || []).join('\n');
  }

  function setField(input, value, typed) {
    if (document.activeElement === input && input !== typed) return; // the user is typing there
    input.value = value;
    input.classList.remove('refused');
  }

  return { showPanel };
}
