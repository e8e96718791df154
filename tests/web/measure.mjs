// The page's figures in README.md, measured on this machine: the sizes of
// the site and of the single file, the first frame after the page has
// loaded, the idle CPU of the browser with the main screen showing (all of
// chromium's processes, over 10 s, beside the same for a blank tab), and
// the page's screenshots.
//
//   tests/web/run measure.mjs WORKDIR SITE_DIR SINGLE.html --readme README.md [--images DIR]
//     measures all and writes the figures into README's block for them
//     (make web-figures);
//   tests/web/run measure.mjs WORKDIR SITE_DIR SINGLE.html --check README.md
//     fails unless README's sizes are this build's, byte for byte (the web
//     test). The timings are not compared: they vary from run to run and
//     machine to machine, and the sizes change with every build that
//     changes the page, so a build whose sizes README has had its timings
//     measured along with them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { launchBrowser, serveSite, until } from './harness.mjs';

const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 ? path.resolve(args.splice(at, 2)[1]) : null;
};
const readme = option('--readme');
const check = option('--check');
const imagesDir = option('--images');
const [siteDir, singleHtml] = args.map((a) => path.resolve(a));
const BEGIN = '<!-- page figures: written by make web-figures (tests/web/measure.mjs); the web test checks the sizes -->';
const END = '<!-- end of page figures -->';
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

// Per process: its kind (browser, renderer, gpu-process...) and CPU ticks so far.
function cpuTicks(pids) {
  const per = {};
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (cmd.match(/--type=([a-z-]+)/) || [, 'browser'])[1];
      per[pid] = { type, ticks: Number(f[11]) + Number(f[12]) };
    } catch {
      // gone meanwhile
    }
  }
  return per;
}

// CPU of all of the browser's processes over IDLE_S seconds; a process
// that came or went meanwhile counts what it used while both looks saw it.
async function idleCpu(browser) {
  const before = cpuTicks(descendants(browser.process().pid));
  await new Promise((r) => setTimeout(r, IDLE_S * 1000));
  const after = cpuTicks(Object.keys(before));
  const byType = {};
  let total = 0;
  for (const [pid, { type, ticks }] of Object.entries(after)) {
    const used = (ticks - before[pid].ticks) / TICKS / IDLE_S * 100;
    byType[type] = (byType[type] || 0) + used;
    total += used;
  }
  const parts = Object.entries(byType).map(([k, v]) => `${k} ${v.toFixed(2)}%`);
  return `${total.toFixed(2)}% of one core (${parts.join(', ')})`;
}

const bytes = (n) => n.toLocaleString('en-US');

const RATIO_RUNS = 11;  // the ratio varies from run to run by a third: enough runs for a median that holds
const RATIO_GOAL = 1.3;

// The first frame after navigation against what the browser needs at
// least for it in the same run: a bare page of the site's origin that, from
// its navigation on, fetches the same .wasm, compiles it and draws one
// screen. Each page in a browser context of its own, so that nothing is
// cached and no compiled module is shared; the median run's figures.
const LEAST_PAGE = 'fetch-compile-draw.html';
const LEAST_HTML = `<!DOCTYPE html><canvas id="c" width="640" height="480"></canvas><script>
fetch('vornel.wasm').then((r) => WebAssembly.compileStreaming(r)).then(() => {
  document.getElementById('c').getContext('2d').putImageData(new ImageData(640, 480), 0, 0);
  window.drawnMs = performance.now();
});
</script>`;

async function freshPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  // The service worker, registered after the first frame, would serve later fetches from its cache.
  await page.setBypassServiceWorker(true);
  await page.setViewport({ width: 1500, height: 1040 });
  return { context, page };
}

async function firstFrameRatio(browser) {
  const runs = [];
  for (let i = 0; i < RATIO_RUNS; ++i) {
    const bare = await freshPage(browser);
    await bare.page.setRequestInterception(true);
    bare.page.on('request', (r) => (r.url() === server.url + LEAST_PAGE
      ? r.respond({ status: 200, contentType: 'text/html', body: LEAST_HTML }) : r.continue()));
    await bare.page.goto(server.url + LEAST_PAGE, { waitUntil: 'load' });
    await until(() => bare.page.evaluate(() => !!window.drawnMs), 'the bare page\'s frame');
    const least = await bare.page.evaluate(() => window.drawnMs);
    await bare.context.close();
    const { context, page } = await freshPage(browser);
    await page.goto(server.url, { waitUntil: 'load' });
    await until(() => page.evaluate(() => !!Module.vornelFirstFrameMs), 'the first frame');
    const first = await page.evaluate(() => Module.vornelFirstFrameMs);
    runs.push({ first, least, ratio: first / least });
    await context.close();
  }
  runs.sort((a, b) => a.ratio - b.ratio);
  const m = runs[Math.floor(runs.length / 2)];
  const all = runs.map((r) => r.ratio.toFixed(2)).join(', ');
  const line = `- First frame against fetch, compile and draw: ${m.first.toFixed(0)} ms after navigation, where a bare ` +
    `page that fetches, compiles and draws the same .wasm draws ${m.least.toFixed(0)} ms after its navigation: ` +
    `${m.ratio.toFixed(2)}x ` +
    `(the median of ${RATIO_RUNS} runs in fresh browser contexts: ${all}; the goal is within ${RATIO_GOAL}x).`;
  if (m.ratio > RATIO_GOAL) console.error(`measure: the first frame is ${m.ratio.toFixed(2)}x, over ${RATIO_GOAL}x`);
  return line;
}

function sizesLine() {
  const files = fs.readdirSync(siteDir).sort();
  const size = (f) => fs.statSync(path.join(siteDir, f)).size;
  const site = files.reduce((n, f) => n + size(f), 0);
  return `- Sizes: the site ${bytes(site)} bytes in ${files.length} files, of which \`vornel.js\` ${
    bytes(size('vornel.js'))} and \`vornel.wasm\` ${bytes(size('vornel.wasm'))}; the single file \`vornel.html\` ${
    bytes(fs.statSync(singleHtml).size)} bytes.`;
}

function block(text) {
  const at = text.indexOf(BEGIN), end = text.indexOf(END);
  if (at < 0 || end < at) throw new Error(`README has no block of page figures (${BEGIN} ... ${END})`);
  return [at, end + END.length];
}

if (check) {
  const text = fs.readFileSync(check, 'utf8');
  const [at, end] = block(text);
  const want = sizesLine();
  const got = text.slice(at, end).split('\n').find((l) => l.startsWith('- Sizes:'));
  if (got !== want) {
    console.error(`README's page sizes are not this build's; make web-figures writes them.\n README: ${got}\n build:  ${want}`);
    process.exit(1);
  }
  console.log(`README's page sizes are this build's: ${want}`);
  process.exit(0);
}
if (!singleHtml || !readme) {
  console.error('usage: measure.mjs SITE_DIR SINGLE.html --readme README.md [--images DIR]\n' +
    '       measure.mjs SITE_DIR SINGLE.html --check README.md');
  process.exit(2);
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
  const sinceLoad = t.first - t.load;
  const firstLine = `- First frame: ${Math.abs(sinceLoad).toFixed(0)} ms ${sinceLoad < 0 ? 'before' : 'after'} the page's ` +
    `load event (${t.first.toFixed(0)} ms after navigation).`;
  const ratio = await firstFrameRatio(browser);
  if (imagesDir) await page.screenshot({ path: path.join(imagesDir, 'web-title.png') });

  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width - 20, box.y + box.height - 10);
  await new Promise((r) => setTimeout(r, 3000));  // the main screen and the browser settle

  const idleMain = await idleCpu(browser);
  if (imagesDir) await page.screenshot({ path: path.join(imagesDir, 'web-main.png') });
  await page.goto('about:blank');
  await new Promise((r) => setTimeout(r, 1500));
  const idleBlank = await idleCpu(browser);
  const lines = [
    BEGIN,
    `Measured with headless Chromium on ${os.cpus().length} cores of ${os.cpus()[0].model.trim()}:`,
    '',
    sizesLine(),
    firstLine,
    ratio,
    `- Idle CPU over ${IDLE_S} s with the main screen showing: ${idleMain}; the same tab blank: ${idleBlank}.`,
    END,
  ];
  const text = fs.readFileSync(readme, 'utf8');
  const [at, end] = block(text);
  fs.writeFileSync(readme, text.slice(0, at) + lines.join('\n') + text.slice(end));
  console.log(lines.slice(1, -1).join('\n'));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
