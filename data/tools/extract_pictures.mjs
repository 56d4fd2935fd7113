#!/usr/bin/env node
// Writes the pictures that data/pictures.json names into web/res/: one SVG per picture name
// (web/res/<name>.svg) and web/res/index.json, the list the page asks for pictures by.
// With --check it writes nothing and fails when web/res differs from what it would write.
//   node data/tools/extract_pictures.mjs [--check]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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

// Picture names are paths of plain parts; nothing may climb out of web/res.
const safe = (n) => n.split('/').every((p) => p && p !== '.' && p !== '..' && !/[\\:<>"|?*\0]/.test(p));

const files = new Map(); // relative path -> content
const index = {};
for (const [name, ref] of Object.entries(manifest)) {
  if (!safe(name)) throw new Error(`data/pictures.json: "${name}" is not a usable picture name`);
  const m = /^(fluent-emoji-flat|game-icons):([a-z0-9-]+)(#[0-9a-f]{6})?$/.exec(ref);
  if (!m) throw new Error(`data/pictures.json: "${name}": "${ref}" is not set:icon[#rrggbb]`);
  const { body, w, h } = icon(m[1], m[2]);
  files.set(name + '.svg', `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${w} ${h}">${body}</svg>\n`);
  // "c": a colour picture, drawn as it is; "m": a one-colour shape the page tints (grade, else the colour given).
  index[name] = m[1] === 'game-icons' ? 'm' + (m[3] || '') : 'c';
}
files.set('index.json', JSON.stringify(index) + '\n');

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
  if (problems.length) {
    console.error(problems.slice(0, 20).join('\n') + `\nweb/res is out of date (${problems.length} problem(s)): run node data/tools/extract_pictures.mjs`);
    process.exit(1);
  }
  console.log(`web/res: ${files.size - 1} pictures match data/pictures.json`);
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
  console.log(`web/res: ${files.size - 1} pictures written`);
}
