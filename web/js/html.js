// Tagged templates for Preact elements: html`<div class=${c}>${kids}</div>`, and memo.
import { Component, h } from 'preact';
import htm from 'htm';

export const html = htm.bind(h);

function sameProps(a, b) {
  const ka = Object.keys(a), kb = Object.keys(b);
  return ka.length === kb.length && ka.every((k) => a[k] === b[k]);
}

// The component drawn again only when `same(before, now)` says its props changed (by default:
// when any prop is no longer the very same value). The pictures the stream builds keep every
// untouched widget the same object, so a change redraws only its own part of the page.
export function memo(fn, same = sameProps) {
  class Memo extends Component {
    shouldComponentUpdate(next) { return !same(this.props, next); }
    render(props) { return h(fn, props); }
  }
  Memo.displayName = 'memo(' + (fn.displayName || fn.name) + ')';
  return Memo;
}
