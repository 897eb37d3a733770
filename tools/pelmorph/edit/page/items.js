// The server's drawing items: each feature of a panel as `pelmorph render`
// draws it, given as data (docs/EDITOR.md), with every number as render
// writes it. From an item the page makes render's own SVG element, or for
// a large drawing the shape the canvas paints. No DOM.
//
//   ["rect", id, filled, a, b, c, d, e, f, x, y, width, height, r]
//   ["polyline", id, filled, a, b, c, d, e, f, [x1, y1, x2, y2, ...]]
//   ["path", id, filled, a, b, c, d, e, f, d]     (an arc)
//   ["point", id, cx, cy, r]
//   ["text", id, x, y, k, content]                (k: one pixel in model units)
//   ["picture", id, [x1, y1, ..., x4, y4], k, source]
//
// a to f are SVG's matrix of the shape's placement; `style` (the drawing's)
// gives the colours and sizes.

const XML = { '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', '\t': '&#9;', '\n': '&#10;', '\r': '&#13;' };

/// `text` as render puts it in an attribute or an element: XML's special
/// characters as references, the control characters XML cannot carry as
/// U+FFFD.
export function xmlEscaped(text) {
  // eslint-disable-next-line no-control-regex
  return String(text).replace(/[<>&"\t\n\r]|[\u0000-\u001f\ufffe\uffff]/g, (c) => XML[c] || '\ufffd');
}

/// The id of what `item` draws.
export const itemId = (item) => item[1];

/// Whether `item` draws a 2D shape (which a large drawing paints into its
/// canvas), not a text or a picture.
export function isShapeItem(item) {
  return item[0] !== 'text' && item[0] !== 'picture';
}

const matrix = (item) => `matrix(${item.slice(3, 9).join(' ')})`;

/// The SVG element render writes for `item`, on a line of its own.
export function itemMarkup(item, style) {
  const [kind, id] = item;
  const feature = `data-feature="${xmlEscaped(id)}"`;
  const shape = (body) => `      <g ${feature} transform="${matrix(item)}" fill="${item[2] ? style.fill : 'none'}" ` +
    `stroke="${style.stroke}">${body}</g>\n`;
  switch (kind) {
    case 'rect': {
      const [x, y, width, height, r] = item.slice(9);
      return shape(`<rect x="${x}" y="${y}" width="${width}" height="${height}" rx="${r}" ry="${r}"/>`);
    }
    case 'polyline': {
      const points = [];
      const v = item[9];
      for (let i = 0; i + 1 < v.length; i += 2) points.push(`${v[i]},${v[i + 1]}`);
      return shape(`<polyline points="${points.join(' ')}"/>`);
    }
    case 'path':
      return shape(`<path d="${item[9]}"/>`);
    case 'point': {
      const [, , cx, cy, r] = item;
      return `      <circle ${feature} cx="${cx}" cy="${cy}" r="${r}" fill="${style.point}" stroke="none"/>\n`;
    }
    case 'text': {
      const [, , x, y, k, content] = item;
      return `      <text ${feature} transform="matrix(${k} 0 0 ${-k} ${x} ${y})" font-family="sans-serif" ` +
        `font-size="${style.textSize}" fill="${style.text}">${xmlEscaped(content)}</text>\n`;
    }
    case 'picture': {
      const [, , v, k, source] = item;
      const corners = [];
      for (let i = 0; i + 1 < v.length; i += 2) corners.push(`${v[i]},${v[i + 1]}`);
      return `      <g ${feature} class="picture"><polygon points="${corners.join(' ')}" fill="${style.picture}" ` +
        `stroke="${style.pictureStroke}"/><line x1="${v[0]}" y1="${v[1]}" x2="${v[4]}" y2="${v[5]}" ` +
        `stroke="${style.pictureCross}"/><text transform="matrix(${k} 0 0 ${-k} ${v[6]} ${v[7]})" dy="11" ` +
        `font-family="sans-serif" font-size="${style.pictureTextSize}" fill="${style.pictureText}">` +
        `${xmlEscaped(source)}</text></g>\n`;
    }
    default:
      return '';
  }
}

/// The drawing as render writes it: the panels of `drawing.svg` with the
/// elements of their items (of those `keep` accepts, when given) at the
/// start of each panel's layer, where render draws them (the origin mark
/// follows, drawn over them).
export function drawingText(drawing, keep = null) {
  const byPanel = new Map(drawing.panels.map((panel) => [panel.id, panel.items]));
  const lines = drawing.svg.split('\n');
  const out = [];
  let items = null;
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i];
    const panel = line.match(/^ {2}<g class="panel" id="panel-([^"]*)"/);
    if (panel) items = byPanel.get(unescapeXml(panel[1])) || [];
    out.push(line);
    // The layer opens on the panel's last "    <g transform=" line.
    if (items && /^ {4}<g transform=/.test(line)) {
      const kept = keep ? items.filter(keep) : items;
      if (kept.length) out.push(kept.map((item) => itemMarkup(item, drawing.style)).join('').slice(0, -1));
      items = null;
    }
  }
  return out.join('\n');
}

const UNXML = { '&lt;': '<', '&gt;': '>', '&quot;': '"', '&amp;': '&', '&#9;': '\t', '&#10;': '\n', '&#13;': '\r' };
function unescapeXml(text) {
  return text.replace(/&(lt|gt|quot|amp|#9|#10|#13);/g, (e) => UNXML[e]);
}

/// What the canvas of a large drawing paints for a shape's item: {id,
/// source (the item), matrix (SVG's a b c d e f), filled, point, body},
/// body one of {kind: 'rect',
/// x, y, width, height, rx}, {kind: 'polyline', points}, {kind: 'path',
/// d} or {kind: 'point', cx, cy, r}; null for a text or picture.
export function canvasItem(item) {
  const [kind, id] = item;
  if (kind === 'point') {
    const [, , cx, cy, r] = item;
    return { id, source: item, matrix: [1, 0, 0, 1, 0, 0], filled: true, point: true, body: { kind: 'point', cx, cy, r } };
  }
  if (!isShapeItem(item)) return null;
  const placed = { id, source: item, matrix: item.slice(3, 9), filled: item[2] === true, point: false, body: null };
  if (kind === 'rect') {
    const [x, y, width, height, rx] = item.slice(9);
    placed.body = { kind, x, y, width, height, rx };
  } else if (kind === 'polyline') {
    placed.body = { kind, points: item[9] };
  } else {
    placed.body = { kind: 'path', d: item[9] };
  }
  return placed;
}
