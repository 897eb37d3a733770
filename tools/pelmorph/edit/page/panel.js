// The panel: the fields of the shape the panel shows (only those its type
// has), and the command each field sends.
import { positionCommand, textCommand, verticesCommand } from './commands.js';
import { boxedRepresentation } from './overlay.js';
import { primary, view } from './state.js';

/// The fields each type of shape has, in the order the panel shows them.
export const FIELDS_OF_TYPE = {
  DifRectangle: ['x', 'y', 'width', 'height', 'angle', 'filled', 'cornerRadius'],
  DifPolyline: ['x', 'y', 'angle', 'filled', 'vertices'],
  DifLine: ['x', 'y', 'angle', 'vertices'],
  DifPoint: ['x', 'y'],
  DifText: ['content', 'x', 'y'],
  DifArcCircle: ['x', 'y', 'angle', 'filled', 'radius', 'startAngle', 'endAngle'],
  DifArcEllipse: ['x', 'y', 'angle', 'filled', 'xRadius', 'yRadius', 'startAngle', 'endAngle'],
};

// The command each numeric field sends, with the shape's id and its value.
const COMMAND_OF_FIELD = {
  width: 'width', height: 'height', angle: 'angle', radius: 'radius', xRadius: 'x-radius',
  yRadius: 'y-radius', startAngle: 'start-angle', endAngle: 'end-angle', cornerRadius: 'corner-radius',
};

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

/// Vertices as the field shows them: "x y, x y, ...".
export function verticesText(vertices) {
  return vertices.map(([x, y]) => `${text(x)} ${text(y)}`).join(', ');
}

/// The vertices typed in the field, or null when it does not hold two or
/// more pairs of numbers.
export function parseVertices(typed) {
  const pairs = typed.split(/[,;]/).map((pair) => pair.trim()).filter(Boolean);
  const vertices = pairs.map((pair) => pair.split(/\s+/).map(Number));
  if (vertices.length < 2 || vertices.some((v) => v.length !== 2 || !v.every(Number.isFinite))) return null;
  return vertices;
}

// The fields that hold an angle.
const ANGLE_FIELDS = new Set(['angle', 'startAngle', 'endAngle']);

/// An angle typed in the panel, as the command takes it: a number of
/// degrees, or the number with its unit ("1.2rad", "90deg", "90°"), as a
/// script writes it; null when it is no angle.
export function parseAngle(typed) {
  const match = /^([-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?)\s*(deg|rad|°)?$/i.exec(typed.trim());
  if (!match || !Number.isFinite(Number(match[1]))) return null;
  return match[2] ? `${match[1]}${match[2].toLowerCase()}` : Number(match[1]);
}

export function installPanel(app) {
  const { ui } = app;
  const field = (name) => ui.panel.querySelector(`[data-field="${name}"]`);

  ui.properties.addEventListener('submit', (event) => event.preventDefault());
  ui.properties.addEventListener('change', (event) => {
    const input = event.target;
    const shape = primary();
    const name = input.closest('[data-field]') && input.closest('[data-field]').dataset.field;
    if (!shape || !name) return;
    const refuse = (why) => {
      input.classList.add('refused');
      app.say(why, true);
    };
    let line;
    if (name === 'filled') {
      line = [input.checked ? 'fill' : 'unfill', shape.id];
    } else if (name === 'content' || (shape.type === 'DifText' && (name === 'x' || name === 'y'))) {
      const at = [Number(ui['p-x'].value), Number(ui['p-y'].value)];
      if (!ui['p-content'].value) return refuse('a text needs content');
      if (!at.every(Number.isFinite)) return refuse('x and y are numbers');
      line = textCommand(shape, ui['p-content'].value, at);
    } else if (name === 'vertices') {
      const vertices = parseVertices(input.value);
      if (!vertices) return refuse(`"${input.value}" is not a list of two or more vertices "x y, x y, ..."`);
      line = verticesCommand(shape.id, vertices);
    } else if (ANGLE_FIELDS.has(name)) {
      const angle = parseAngle(input.value);
      if (angle === null) {
        return refuse(`"${input.value}" is not an angle: degrees, or a number with its unit (1.2rad, 90deg)`);
      }
      line = [COMMAND_OF_FIELD[name], shape.id, angle];
    } else {
      const value = Number(input.value.trim());
      if (input.value.trim() === '' || !Number.isFinite(value)) return refuse(`"${input.value}" is not a number`);
      if (name === 'x' || name === 'y') {
        const x = Number(ui['p-x'].value);
        const y = Number(ui['p-y'].value);
        if (!(Number.isFinite(x) && Number.isFinite(y))) return undefined;
        line = positionCommand(shape.id, [x, y]);
      } else {
        line = [COMMAND_OF_FIELD[name], shape.id, value];
      }
    }
    app.send([line]).then(() => app.refresh(input));
    return undefined;
  });
  ui.properties.addEventListener('keydown', (event) => {
    // Escape puts the module's value back into the field.
    if (event.key === 'Escape' && event.target.closest('[data-field]')) {
      event.target.blur();
      app.refresh();
    }
  });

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
    const fields = FIELDS_OF_TYPE[shape.type] || ['x', 'y'];
    for (const row of ui.panel.querySelectorAll('[data-field]')) row.hidden = !fields.includes(row.dataset.field);
    ui['p-type'].textContent = shape.type;
    ui['p-owner'].textContent = text(shape.owner);
    const position = Array.isArray(shape.position) ? shape.position : [null, null];
    setField(ui['p-x'], position[0], typed);
    setField(ui['p-y'], position[1], typed);
    for (const name of Object.keys(COMMAND_OF_FIELD)) {
      if (fields.includes(name)) setField(field(name).querySelector('input'), shape[name], typed);
    }
    if (fields.includes('content')) setField(ui['p-content'], shape.text || '', typed);
    if (fields.includes('vertices')) {
      setField(ui['p-vertices'], Array.isArray(shape.vertices) ? verticesText(shape.vertices) : '', typed);
    }
    if (fields.includes('filled')) ui['p-filled'].checked = shape.filled === true;
    ui['p-matrix'].textContent = Array.isArray(shape.matrix) ? `[${shape.matrix.map(text).join(', ')}]` : text(shape.matrix);
    ui['p-matrixInView'].textContent = Array.isArray(shape.matrixInView)
      ? `[${shape.matrixInView.map(text).join(', ')}]` : text(shape.matrixInView);
    ui['p-box'].textContent = Array.isArray(shape.box) ? shape.box.map((c, i) => `${i + 1}: ${text(c)}`).join('  ') : '–';
    ui['p-reports'].textContent = (shape.reports || []).join('\n');
  }

  function setField(input, value, typed) {
    if (document.activeElement === input && input !== typed) return; // the user is typing there
    input.value = value === null || value === undefined ? '' : (typeof value === 'string' ? value : text(value));
    input.classList.remove('refused');
  }

  return { showPanel };
}
