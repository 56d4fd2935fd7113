// Tagged templates for Preact elements: html`<div class=${c}>${kids}</div>`.
import { h } from 'preact';
import htm from 'htm';

export const html = htm.bind(h);
