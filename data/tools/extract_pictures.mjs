#!/usr/bin/env node
// Writes the pictures that data/pictures.json names into web/res/pictures.json: each icon once,
// and every picture name with its icon and how the page draws it (see web/js/picture_bundle.js).
// With --check it writes nothing and fails when web/res differs from what it would write, or when
// the bundle read back as the page reads it does not give every name its own icon.
//   node data/tools/extract_pictures.mjs [--check]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readPictureBundle } from '../../web/js/picture_bundle.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const out = path.join(repo, 'web', 'res');
const check = process.argv.includes('--check');

const manifest = JSON.parse(fs.readFileSync(path.join(repo, 'data', 'pictures.json'), 'utf8'));
const sets = {};
function icon(set, name) {
  if (!sets[set]) {
    const dir = path.join(here, 'node_modules', '@iconify-json', set);
    sets[set] = JSON.parse(fs.readFileSync(path.join(dir, 'icons.json'), 'utf8'));
  }
  const s = sets[set];
  const i = s.icons[name];
  if (!i) throw new Error(`data/pictures.json: ${set}:${name} is not in the icon set`);
  return { body: i.body, w: i.width || s.width || 16, h: i.height || s.height || 16 };
}

// Each icon once, in the order of their set and name: like icons sit together, so gzip finds more
// of one in the last.
const svgOf = new Map(); // set:icon -> SVG text
const entries = [];
for (const [name, ref] of Object.entries(manifest)) {
  const m = /^(fluent-emoji-flat|game-icons):([a-z0-9-]+)(#[0-9a-f]{6})?$/.exec(ref);
  if (!m) throw new Error(`data/pictures.json: "${name}": "${ref}" is not set:icon[#rrggbb]`);
  const key = `${m[1]}:${m[2]}`;
  if (!svgOf.has(key)) {
    const { body, w, h } = icon(m[1], m[2]);
    svgOf.set(key, `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${w} ${h}">${body}</svg>`);
  }
  // "c": a colour picture, drawn as it is; "m": a one-colour shape the page tints (grade, else the colour given).
  entries.push([name, key, m[1] === 'game-icons' ? 'm' + (m[3] || '') : 'c']);
}
const keys = [...svgOf.keys()].sort();
const number = new Map(keys.map((k, i) => [k, i]));
const bundle = { svg: keys.map((k) => svgOf.get(k)), pictures: {} };
for (const [name, key, kind] of entries) bundle.pictures[name] = [number.get(key), kind];
const files = new Map([['pictures.json', JSON.stringify(bundle) + '\n']]); // relative path -> content

function walk(dir, base = '') {
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name), base + e.name + '/') : [base + e.name]);
}
const kept = new Set(['LICENSES.md']);
const present = walk(out).filter((f) => !kept.has(f));

if (check) {
  const problems = [];
  for (const [f, text] of files) {
    const p = path.join(out, f);
    if (!fs.existsSync(p)) problems.push(`missing ${f}`);
    else if (fs.readFileSync(p, 'utf8') !== text) problems.push(`differs ${f}`);
  }
  for (const f of present) if (!files.has(f)) problems.push(`not in the manifest ${f}`);
  // Read back as the page reads it: every name gives its own icon, drawn its own way.
  const p = path.join(out, 'pictures.json');
  let read = new Map();
  try { read = readPictureBundle(JSON.parse(fs.readFileSync(p, 'utf8'))); } catch { /* reported as missing or differing */ }
  for (const [name, key, kind] of entries) {
    const got = read.get(name);
    if (!got) problems.push(`the page finds no picture for ${name}`);
    else if (got.svg !== svgOf.get(key) || got.kind !== kind) problems.push(`the page draws ${name} other than ${manifest[name]}`);
  }
  if (read.size !== entries.length) problems.push(`the page reads ${read.size} pictures, data/pictures.json has ${entries.length}`);
  if (problems.length) {
    console.error(problems.slice(0, 20).join('\n') + `\nweb/res is out of date (${problems.length} problem(s)): run node data/tools/extract_pictures.mjs`);
    process.exit(1);
  }
  console.log(`web/res: ${entries.length} pictures (${keys.length} icons) match data/pictures.json`);
} else {
  for (const f of present) if (!files.has(f)) fs.rmSync(path.join(out, f));
  for (const [f, text] of files) {
    const p = path.join(out, f);
    fs.mkdirSync(path.dirname(p), { recursive: true });
    fs.writeFileSync(p, text);
  }
  // Folders left empty by removed pictures go too.
  const prune = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) if (e.isDirectory()) prune(path.join(dir, e.name));
    if (dir !== out && fs.readdirSync(dir).length === 0) fs.rmdirSync(dir);
  };
  prune(out);
  console.log(`web/res: ${entries.length} pictures (${keys.length} icons) written`);
}
