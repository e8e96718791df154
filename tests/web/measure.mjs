// The page's figures, measured on this machine: the first frame after the
// page has loaded, the idle CPU of the browser with the main screen
// showing (all of chromium's processes, over 10 s, beside the same for a
// blank tab), and the page's screenshots for the README.
//
// tests/web/run measure.mjs WORKDIR SITE_DIR SAMPLE.crp [IMAGES_DIR]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { launchBrowser, serveSite, until } from './harness.mjs';

const [siteDir, samplePath, imagesDir] = process.argv.slice(2);
const TICKS = 100;  // USER_HZ
const IDLE_S = 10;

function descendants(root) {
  const parent = {};
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent[pid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
    } catch {
      // gone meanwhile
    }
  }
  const all = [String(root)];
  for (let i = 0; i < all.length; ++i)
    for (const [pid, ppid] of Object.entries(parent)) if (ppid === all[i]) all.push(pid);
  return all;
}

function cpuTicks(pids) {
  const per = {};
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (cmd.match(/--type=([a-z-]+)/) || [, 'browser'])[1];
      per[type] = (per[type] || 0) + Number(f[11]) + Number(f[12]);
    } catch {
      // gone meanwhile
    }
  }
  return per;
}

// CPU of all of the browser's processes over IDLE_S seconds.
async function idleCpu(browser) {
  const pids = descendants(browser.process().pid);
  const before = cpuTicks(pids);
  await new Promise((r) => setTimeout(r, IDLE_S * 1000));
  const after = cpuTicks(pids);
  let total = 0;
  const parts = Object.keys(after).map((k) => {
    const used = (after[k] - (before[k] || 0)) / TICKS / IDLE_S * 100;
    total += used;
    return `${k} ${used.toFixed(2)}%`;
  });
  return `${total.toFixed(2)}% of one core (${parts.join(', ')})`;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornel-measure-'));
const server = await serveSite(siteDir);
const browser = await launchBrowser(puppeteer, work);
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1500, height: 1040 });
  await page.goto(server.url, { waitUntil: 'load' });
  await until(() => page.evaluate(() => !!Module.vornelFirstFrameMs), 'the first frame');
  const t = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    return { load: nav.loadEventStart, first: Module.vornelFirstFrameMs };
  });
  console.log(`first frame: ${t.first.toFixed(0)} ms after navigation, ${(t.first - t.load).toFixed(0)} ms after the load event`);
  if (imagesDir) await page.screenshot({ path: path.join(imagesDir, 'web-title.png') });

  await (await page.$('#file-input')).uploadFile(samplePath);
  const name = path.basename(samplePath);
  await until(() => page.$eval('#files', (l, n) => l.textContent.includes(n), name), 'the crop');
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width - 20, box.y + box.height - 10);
  await new Promise((r) => setTimeout(r, 3000));  // the main screen and the browser settle

  console.log(`idle CPU over ${IDLE_S} s, main screen showing: ${await idleCpu(browser)}`);
  if (imagesDir) await page.screenshot({ path: path.join(imagesDir, 'web-main.png') });
  await page.goto('about:blank');
  await new Promise((r) => setTimeout(r, 1500));
  console.log(`idle CPU over ${IDLE_S} s, the same tab blank: ${await idleCpu(browser)}`);
  const sizes = ['vornel.js', 'vornel.wasm'].map((f) => fs.statSync(path.join(siteDir, f)).size);
  console.log(`vornel.js ${sizes[0]} B + vornel.wasm ${sizes[1]} B = ${((sizes[0] + sizes[1]) / 1048576).toFixed(2)} MiB`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
