// The grid: snapping values and points to it, the step of a nudge, and the
// lines worth drawing at a zoom. Spacing is in model units. No DOM.

/// The spacing a document without one of its own is edited with.
export const DEFAULT_SPACING = 1;

/// Whether `spacing` can be a grid's: a finite number above zero.
export function validSpacing(spacing) {
  return typeof spacing === 'number' && Number.isFinite(spacing) && spacing > 0;
}

/// `value` on the nearest grid line. The result is rounded to the
/// spacing's own digits, so that 0.1 * 3 comes out as 0.3.
export function snapValue(value, spacing) {
  if (!validSpacing(spacing)) return value;
  const snapped = Math.round(value / spacing) * spacing;
  return Number(snapped.toPrecision(12)) + 0; // +0: no -0
}

/// `point` on the nearest grid node.
export function snapPoint(point, spacing) {
  return [snapValue(point[0], spacing), snapValue(point[1], spacing)];
}

/// An angle in degrees on the nearest multiple of `stepDegrees`, in
/// (-180, 180].
export function snapAngle(degrees, stepDegrees = 15) {
  let snapped = Math.round(degrees / stepDegrees) * stepDegrees;
  if (snapped <= -180) snapped += 360;
  if (snapped > 180) snapped -= 360;
  return snapped + 0;
}

/// How far an arrow key moves the selection: one grid step, ten with
/// Shift.
export function nudgeStep(spacing, shift) {
  const step = validSpacing(spacing) ? spacing : DEFAULT_SPACING;
  return shift ? 10 * step : step;
}

/// The grid lines to draw over `box` ([xMin, yMin, xMax, yMax] in model
/// units) at `pixelsPerUnit`: every line of the spacing while they stand
/// at least `minPixels` apart, else every 2nd, 5th, 10th, 20th, ... line,
/// whichever first does. Gives the step drawn and the coordinates of the
/// vertical (xs) and horizontal (ys) lines; no lines at all past
/// `maxLines` in either direction, or for a spacing that is not valid.
export function gridLines(box, spacing, pixelsPerUnit, minPixels = 8, maxLines = 400) {
  if (!validSpacing(spacing) || !(pixelsPerUnit > 0)) return { step: null, xs: [], ys: [] };
  let step = spacing;
  for (let i = 0; step * pixelsPerUnit < minPixels && i < 60; i += 1) {
    step *= [2, 2.5, 2][i % 3]; // 1, 2, 5, 10, 20, 50, ... times the spacing
  }
  const lines = (from, to) => {
    const first = Math.ceil(from / step);
    const last = Math.floor(to / step);
    if (!(last - first < maxLines)) return null;
    const values = [];
    for (let k = first; k <= last; k += 1) values.push(Number((k * step).toPrecision(12)));
    return values;
  };
  const xs = lines(box[0], box[2]);
  const ys = lines(box[1], box[3]);
  if (!xs || !ys) return { step, xs: [], ys: [] };
  return { step, xs, ys };
}
