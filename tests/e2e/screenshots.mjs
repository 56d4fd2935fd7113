#!/usr/bin/env node
// Makes the README's pictures (docs/screenshot*.png): runs the browser tests with their pictures
// kept in docs/ instead of the ignored test-results folder. Usage:
//   node screenshots.mjs [BUILD_DIR or path to skycity]
import { spawnSync } from 'node:child_process';
import path from 'node:path';

import { here, repo } from './harness.mjs';

const run = spawnSync(process.execPath, [path.join(here, 'run.mjs'), ...process.argv.slice(2)], {
  stdio: 'inherit',
  env: { ...process.env, SKYCITY_PICTURES: path.join(repo, 'docs') },
});
process.exit(run.status ?? 1);
