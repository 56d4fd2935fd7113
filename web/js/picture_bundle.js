// The pictures as the page gets them: web/res/pictures.json holds each distinct SVG once ("svg")
// and, for every picture name, which of them it shows and how to draw it ("pictures": name ->
// [n, kind]; kind "c" a colour picture as it is, "m" or "m#rrggbb" a one-colour shape the page
// tints). One file, so the download is one request and gzip sees the pictures' common text.
// data/tools/extract_pictures.mjs writes it and reads it back through this function.
export function readPictureBundle(bundle) {
  const svg = bundle && Array.isArray(bundle.svg) ? bundle.svg : [];
  const out = new Map();
  for (const [name, entry] of Object.entries((bundle && bundle.pictures) || {})) {
    if (!Array.isArray(entry) || typeof entry[1] !== 'string' || typeof svg[entry[0]] !== 'string') continue;
    out.set(name, { n: entry[0], kind: entry[1], svg: svg[entry[0]] });
  }
  return out;
}
