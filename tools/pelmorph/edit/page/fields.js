// The panel's fields, read from the command table (GET /api/commands):
// every row that edits a shape says which of the shape's values it sets
// (each parameter's `field`, a JSON pointer into the shape as the module
// gives it) and for which types of shape (`types`); the panel shows each
// value some row sets for the shape, in the table's order, and sends that
// row when the value is changed. A command added to the table shows in
// the panel as it is. No DOM.

/// The value of `shape` at JSON pointer `pointer` ("/position/0"), or
/// undefined.
export function valueAt(shape, pointer) {
  let at = shape;
  for (const key of pointer.split('/').slice(1)) {
    if (at === null || typeof at !== 'object') return undefined;
    at = at[key.replace(/~1/g, '/').replace(/~0/g, '~')];
  }
  return at;
}

// Whether `row` edits a shape of `shape`'s type: its first parameter is
// the shape, and it serves the type (or, naming none, the shape has every
// value it sets).
function serves(row, shape) {
  if (row.effect !== 'edit' || !row.parameters.length || row.parameters[0].kind !== 'feature') return false;
  const values = row.parameters.filter((p) => p.field);
  if (!values.length && !(row.field && 'value' in row)) return false;
  if (Array.isArray(row.types)) return row.types.includes(shape.type);
  return values.every((p) => valueAt(shape, p.field) !== undefined);
}

const words = (name) => name.replace(/([a-z])([A-Z])/g, '$1 $2').toLowerCase();

/// The fields of `shape`: [{name, pointer, label, kind, choices, rows,
/// parameters}], one for each value some row of `rows` (the table's rows,
/// in order) sets for it, `rows` those that set it and `parameters` the
/// parameter of each that gives it (null for a row that sets it without
/// one). `kind` is the kind of the parameter that gives it ('number',
/// 'length', 'angle', 'text', 'choice'), 'list' for a list of numbers, or
/// 'flag' for a value set true or false by a row without values (fill and
/// unfill) or by an option that is given or not (a pin's --hidden and
/// --shown).
export function fieldsOf(rows, shape) {
  const fields = new Map();
  const add = (pointer, name, kind, row, parameter) => {
    let field = fields.get(pointer);
    if (!field) {
      const angle = kind === 'angle' ? ' (°)' : '';
      const list = kind === 'list' ? ' (x y, x y, ...)' : '';
      field = { name, pointer, label: `${words(name)}${angle}${list}`, kind, choices: null, rows: [], parameters: [] };
      if (parameter && parameter.choices) field.choices = parameter.choices.split('|');
      fields.set(pointer, field);
    }
    field.rows.push(row);
    field.parameters.push(parameter);
  };
  for (const row of rows) {
    if (!serves(row, shape)) continue;
    const values = row.parameters.filter((p) => p.field);
    if (!values.length) {
      add(`/${row.field}`, row.field, 'flag', row, null);
      continue;
    }
    for (const parameter of values) {
      if (valueAt(shape, parameter.field) === undefined) continue;
      // An entry of a list is named by its parameter (x, y), a value by
      // its own name.
      const segments = parameter.field.split('/');
      const last = segments[segments.length - 1];
      const name = /^\d+$/.test(last) ? parameter.name : last;
      const kind = parameter.kind === 'flag' ? 'flag' : parameter.most !== 1 ? 'list' : parameter.kind;
      add(parameter.field, name, kind, row, parameter);
    }
  }
  return [...fields.values()];
}

/// A value as its field shows it: ten significant digits at most; a list
/// of points as "x y, x y, ...".
export function fieldText(value) {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return String(Number(value.toPrecision(10)));
  if (Array.isArray(value)) {
    if (value.every(Array.isArray)) return value.map((v) => v.map(fieldText).join(' ')).join(', ');
    return value.map(fieldText).join(' ');
  }
  return String(value);
}

/// An angle typed in the panel, as the command takes it: a number of
/// degrees, or the number with its unit ("1.2rad", "90deg", "90°"), as a
/// script writes it; null when it is no angle.
export function parseAngle(typed) {
  const match = /^([-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?)\s*(deg|rad|°)?$/i.exec(String(typed).trim());
  if (!match || !Number.isFinite(Number(match[1]))) return null;
  return match[2] ? `${match[1]}${match[2].toLowerCase()}` : Number(match[1]);
}

// The value `typed` in a field of `kind`, or throws saying why it is not;
// `blank`: an empty text is a value (a pin's name taken away).
function parsed(kind, typed, label, blank = false) {
  const text = String(typed).trim();
  if (kind === 'text' || kind === 'choice') {
    if (!text && !(blank && kind === 'text')) throw new Error(`${label}: give a value`);
    return typed;
  }
  if (kind === 'list') {
    const numbers = text.split(/[\s,;]+/).filter(Boolean).map(Number);
    if (!numbers.length || !numbers.every(Number.isFinite)) throw new Error(`"${typed}" is not a list of numbers "x y, x y, ..."`);
    return numbers;
  }
  if (kind === 'angle') {
    const angle = parseAngle(text);
    if (angle === null) throw new Error(`"${typed}" is not an angle: degrees, or a number with its unit (1.2rad, 90deg)`);
    return angle;
  }
  const number = Number(text);
  if (text === '' || !Number.isFinite(number)) throw new Error(`"${typed}" is not a number`);
  return number;
}

/// The command (a spec: [words, ...values], see commands.js) that gives
/// `shape` the value `typed` in `field` (of fieldsOf), for a flag `typed`
/// true or false. The row's other values are what `current(pointer)`
/// says (the panel's fields, as they read now), else the shape's. Throws
/// an Error saying why when `typed` is no value of the field.
export function fieldCommand(field, shape, typed, current = () => undefined) {
  if (field.kind === 'flag') {
    const at = field.rows.findIndex((r, i) => (field.parameters[i] ? field.parameters[i].value : r.value) === typed);
    if (at < 0) throw new Error(`nothing sets ${field.label} to ${typed}`);
    const option = field.parameters[at];
    return option ? [rowWords(field.rows[at]), shape.id, { [option.name]: true }] : [rowWords(field.rows[at]), shape.id];
  }
  const row = field.rows[0];
  const spec = [rowWords(row), shape.id];
  // A value an option sets (a pin's number) goes alone, by its name; it
  // may be emptied.
  const option = row.parameters.find((p) => p.option && p.field === field.pointer);
  if (option) return [...spec, { [option.name]: parsed(field.kind, typed, field.label, true) }];
  for (const parameter of row.parameters.slice(1)) {
    if (parameter.option) continue;
    if (parameter.field === field.pointer) {
      spec.push(parsed(field.kind, typed, field.label));
      continue;
    }
    const shown = current(parameter.field);
    const kind = parameter.most !== 1 ? 'list' : parameter.kind;
    spec.push(shown !== undefined ? parsed(kind, shown, parameter.name) : valueAt(shape, parameter.field));
  }
  return spec;
}

const rowWords = (row) => (row.variant ? `${row.command} ${row.variant}` : row.command);
