// Draws the page's clocks off the page's own thread. Each clock is a canvas handed over by the
// page; a new text goes straight to the screen as the canvas's own frame, so the second's tick
// costs the page no style, layout, paint or frame of its own (see clock.js).
//
// Messages: { id, canvas } hands a canvas over; { id, look } gives its size, font, colour and
// where the text stands (from the page's layout); { id, text } draws a text; { id, drop: true }
// forgets it.

const faces = new Map(); // id -> { canvas, g, look, text }

// The digits take the same width each, as the page's styles ask (tabular figures): the cell is
// what the page's own layout of the text gave, less what the other characters take here.
function cellOf(g, look) {
  const digits = (look.sample.match(/\d/g) || []).length;
  if (!digits) return 0;
  const rest = g.measureText(look.sample.replace(/\d/g, '')).width;
  return Math.max(0, (look.width - rest) / digits);
}

function draw(face) {
  const { canvas, look, text } = face;
  if (!look || text === undefined) return;
  const w = Math.max(1, Math.round(look.boxWidth * look.dpr));
  const h = Math.max(1, Math.round(look.boxHeight * look.dpr));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w; // also clears the canvas and resets its state
    canvas.height = h;
    face.g = null;
  }
  let g = face.g;
  if (!g) {
    g = face.g = canvas.getContext('2d');
    g.setTransform(look.dpr, 0, 0, look.dpr, 0, 0);
    g.font = look.font;
    g.fillStyle = look.color;
    g.textBaseline = 'alphabetic';
    face.cell = cellOf(g, look);
  }
  g.clearRect(0, 0, look.boxWidth, look.boxHeight);
  let x = look.left;
  for (const run of text.match(/\d|\D+/g) || []) {
    if (face.cell && run.length === 1 && run >= '0' && run <= '9') {
      g.fillText(run, x + (face.cell - g.measureText(run).width) / 2, look.baseline);
      x += face.cell;
    } else {
      g.fillText(run, x, look.baseline);
      x += g.measureText(run).width;
    }
  }
}

onmessage = (e) => {
  const m = e.data || {};
  if (m.drop) return void faces.delete(m.id);
  if (m.canvas) faces.set(m.id, { canvas: m.canvas });
  const face = faces.get(m.id);
  if (!face) return;
  if (m.look) {
    face.look = m.look;
    face.g = null;
  }
  if (m.text !== undefined) face.text = m.text;
  draw(face);
};
