// Exporting the shown representation as a picture: SVG (the server's
// drawing of its panel, on its own) or PNG (that SVG drawn by the browser
// into a canvas). The file is offered as a download.

/// The style that keeps strokes 1.5 pixels wide at every size, as `pelmorph
/// render` writes it.
const STROKES = '@supports (vector-effect: non-scaling-stroke) { g.panel * { vector-effect: ' +
  'non-scaling-stroke; } g.panel g { stroke-width: 1.5px; } g.panel [stroke-dasharray] { ' +
  'stroke-dasharray: 6 3; } }';

/// The SVG text of the panel of `panelId` ("panel-" and the
/// representation's id) in the server's drawing `svgText`, on its own:
/// the other panels left out, the picture cut to the panel.
export function panelSvg(svgText, panelId) {
  const parsed = new DOMParser().parseFromString(svgText, 'image/svg+xml');
  const svg = parsed.documentElement;
  let kept = null;
  for (const panel of [...svg.querySelectorAll('g.panel')]) {
    if (panel.getAttribute('id') === panelId) kept = panel;
    else panel.remove();
  }
  if (!kept) return null;
  // The panel's frame is its first rectangle; its label stands above it.
  const frame = kept.querySelector(':scope > rect');
  const x = Number(frame.getAttribute('x'));
  const y = Number(frame.getAttribute('y'));
  const width = Number(frame.getAttribute('width'));
  const height = Number(frame.getAttribute('height'));
  const margin = 24;
  const box = [x - 8, y - margin, width + 16, height + margin + 8];
  svg.setAttribute('viewBox', box.join(' '));
  svg.setAttribute('width', box[2]);
  svg.setAttribute('height', box[3]);
  // The style goes in as text: made as an element here, it would be
  // refused by the page's policy, which refuses inline style.
  const text = new XMLSerializer().serializeToString(svg);
  const open = text.indexOf('>', text.indexOf('<svg')) + 1;
  return `${text.slice(0, open)}<style>${STROKES}</style>${text.slice(open)}`;
}

/// A PNG of `svgText` at `scale` times its size, drawn by the browser.
export function pngOf(svgText, scale = 2) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = Math.ceil(image.width * scale);
      canvas.height = Math.ceil(image.height * scale);
      const context = canvas.getContext('2d');
      context.fillStyle = '#fff';
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the picture could not be made'))), 'image/png');
    };
    image.onerror = () => reject(new Error('the drawing could not be read as a picture'));
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svgText)}`;
  });
}

/// Offers `blob` as a download named `name`.
export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
