// Renders ZPL labels to PNG offline with zpl-renderer-js (installed by
// scripts/deps under build/tools). Usage: node zplrender.cjs jobs.json, where
// jobs.json is [{"zpl": "...", "w": mm, "h": mm, "out": "file.png"}, ...].
'use strict';
const fs = require('fs');
const path = require('path');

const tools = process.env.CORVANE_TOOLS_DIR || path.join(__dirname, '..', '..', 'build', 'tools');
const { ready } = require(path.join(tools, 'node_modules', 'zpl-renderer-js'));

(async () => {
  const { api } = await ready;
  const jobs = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  for (const j of jobs) {
    const png = await api.zplToBase64Async(j.zpl, j.w, j.h, 8);
    fs.writeFileSync(j.out, Buffer.from(png, 'base64'));
  }
})().catch((e) => {
  console.error(String(e && e.stack ? e.stack : e));
  process.exit(1);
});
