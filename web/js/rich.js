// Game texts carry <color=#RRGGBB>…</color> tags. They become nested coloured spans built as
// elements and text nodes, so a game text is never handed to the HTML parser: anything else that
// looks like markup stays visible as plain characters.
import { h } from 'preact';

const TAG = /<color=(#[0-9a-fA-F]{3,8}|[a-zA-Z]+)>|<\/color>/g;

// Parses a text into a tree: {color, kids: [string | node]}. A closing tag with nothing open is
// kept as text; tags left open at the end colour the rest.
export function parseRich(text) {
  const root = { color: null, kids: [] };
  const stack = [root];
  let last = 0;
  const src = String(text ?? '');
  TAG.lastIndex = 0;
  for (let m; (m = TAG.exec(src)); ) {
    const top = stack[stack.length - 1];
    if (m.index > last) top.kids.push(src.slice(last, m.index));
    if (m[1] !== undefined) {
      const node = { color: m[1], kids: [] };
      top.kids.push(node);
      stack.push(node);
    } else if (stack.length > 1) {
      stack.pop();
    } else {
      top.kids.push(m[0]);
    }
    last = TAG.lastIndex;
  }
  if (last < src.length) stack[stack.length - 1].kids.push(src.slice(last));
  return root;
}

// The text without its colour tags (for tooltips, placeholders and option labels).
export function plainText(text) {
  const out = [];
  const walk = (n) => n.kids.forEach((k) => (typeof k === 'string' ? out.push(k) : walk(k)));
  walk(parseRich(text));
  return out.join('');
}

function toNodes(node) {
  return node.kids.map((k) =>
    typeof k === 'string' ? k : h('span', { class: 'tc', style: { color: k.color } }, toNodes(k)),
  );
}

export function Rich({ text }) {
  return toNodes(parseRich(text));
}
