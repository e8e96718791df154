// The page's longest main-thread task while it imports the worst picture
// files it takes, against the same for the 640 x 480 template PNG the
// import is made for, with the CPU slowed down 4 times as Chromium's
// devtools slow it (a phone's speed). The goal: neither the drop nor an
// import holds up the page's main thread for more than 50 ms, whatever the
// file (the decoding runs in the page's worker).
//
// Each run of each file is a fresh page in a browser context of its own: the
// main screen, the file dropped onto the page, then Import through the
// editor's own prompt, twice (the first import runs the editor's code for
// the first time, the second once the browser has compiled it further). The
// longest task comes from a trace of the renderer's main thread (every task,
// however short); the page's own PerformanceObserver of 'longtask' entries
// (tasks over 50 ms) is shown beside it as a check.
//
//   bench/web-import.sh [BUILD] [WEB] [RUNS]   (make bench-web; make bench after the native benches)
//   node web_import.mjs SITE_DIR VORNEL_CRP SAMPLE.crp WORKDIR [RUNS]
// WEB_IMPORT_FILES=raw.png,noise.pcx measures only those (and the template).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { launchBrowser, leaveTitle, perform, serveSite, until } from './harness.mjs';

const [siteDir, crpTool, samplePath, workArg, runsArg] = process.argv.slice(2);
if (!workArg) {
  console.error('usage: node web_import.mjs SITE_DIR VORNEL_CRP SAMPLE.crp WORKDIR [RUNS]');
  process.exit(2);
}
const RUNS = Number(runsArg || 5);
const GOAL_MS = 50;
const CPU_SLOWDOWN = 4;
const SETTLE_MS = 400;  // after the editor has settled: what the page does next is counted too
const MAX_BYTES = 64 * 1048576;  // the most the page opens
// The most the import reads (PICTURE_MAX_FILE): the largest files are made
// just under it, the worst that gets as far as being decoded.
const IMPORT_MAX = 16 * 1048576;
const AT_THE_BOUND = ['raw.png', 'noise.pcx'];
const FILES_DIR = 'bench-files';  // served beside the site, so that a drop fetches from the page's origin

// ---- the files ----

function be32(n) {
  const b = Buffer.alloc(4);
  b.writeUInt32BE(n >>> 0);
  return b;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, i) => {
  let c = i;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  return Buffer.concat([be32(data.length), body, be32(crc32(body))]);
}

const ADAM7 = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];

// A PNG of w x h pixels, each the bytes of pixel, every row unfiltered: it
// packs some thousand to one unless level is 0. colour and depth as in
// IHDR; idatSize splits the data into IDAT chunks of that many bytes, as
// the usual writers do.
function png({ w, h, colour, depth = 8, interlaced = false, pixel, palette, level = 9, idatSize = 0 }) {
  const passes = interlaced ? ADAM7 : [[0, 0, 1, 1]];
  const rows = [];
  for (const [x0, y0, dx, dy] of passes) {
    const pw = w > x0 ? Math.ceil((w - x0) / dx) : 0;
    const ph = h > y0 ? Math.ceil((h - y0) / dy) : 0;
    if (pw === 0) continue;
    const row = Buffer.alloc(1 + pw * pixel.length);
    for (let x = 0; x < pw; ++x) pixel.copy(row, 1 + x * pixel.length);
    for (let y = 0; y < ph; ++y) rows.push(row);
  }
  const data = zlib.deflateSync(Buffer.concat(rows), { level });
  const ihdr = Buffer.concat([be32(w), be32(h), Buffer.from([depth, colour, 0, 0, interlaced ? 1 : 0])]);
  const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr)];
  if (palette) parts.push(chunk('PLTE', Buffer.from(palette)));
  const step = idatSize || data.length;
  for (let at = 0; at < data.length; at += step) parts.push(chunk('IDAT', data.subarray(at, at + step)));
  parts.push(chunk('IEND', Buffer.alloc(0)));
  return Buffer.concat(parts);
}

function pcxHeader(w, h, planes) {
  const header = Buffer.alloc(128);
  header[0] = 0x0a, header[1] = 5, header[2] = 1, header[3] = 8;
  header.writeUInt16LE(w - 1, 8);
  header.writeUInt16LE(h - 1, 10);
  header.writeUInt16LE(72, 12);
  header.writeUInt16LE(72, 14);
  header[65] = planes;
  header.writeUInt16LE(w + (w & 1), 66);
  header.writeUInt16LE(1, 68);
  return header;
}

// A run-length encoded PCX of w x h black pixels: 8 bits with a palette of
// 256 (planes 1), or 24 bits in 3 planes.
function blackPcx(w, h, planes) {
  const plane = [];
  for (let left = w + (w & 1); left > 0; left -= Math.min(63, left)) plane.push(0xc0 | Math.min(63, left), 0);
  const line = Buffer.from(Array(planes).fill(plane).flat());
  const parts = [pcxHeader(w, h, planes), ...Array(h).fill(line)];
  if (planes === 1) parts.push(Buffer.concat([Buffer.from([0x0c]), Buffer.alloc(768)]));
  return Buffer.concat(parts);
}

// An 8-bit PCX of w x h pixels of noise that run-length encoding cannot
// pack (every byte below 0xC0 stands for itself), all 256 colours black, so
// that the file is as large as its pixels and still imports.
function noisePcx(w, h) {
  const data = Buffer.alloc((w + (w & 1)) * h);
  let x = 2463534242;
  for (let i = 0; i < data.length; ++i) {
    x ^= x << 13, x ^= x >>> 17, x ^= x << 5;
    data[i] = (x >>> 0) % 0xc0;
  }
  return Buffer.concat([pcxHeader(w, h, 1), data, Buffer.from([0x0c]), Buffer.alloc(768)]);
}

function run(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8' });
  assert.equal(r.status, 0, `${cmd} ${args.join(' ')} failed: ${r.error || r.stderr}`);
  return r.stdout;
}

// name, what it is, and how it is made into dir. The first is the template,
// the line the others are set against.
function makeFiles(dir, only) {
  const tpl = path.join(dir, 'template.png');
  run(crpTool, ['template', samplePath, tpl]);
  const convert = (out, ...args) => () => run('convert', [tpl, ...args, out.replace(/:/, `:${dir}/`)]);
  const write = (fn) => (name) => fs.writeFileSync(path.join(dir, name), fn());
  const black = (n) => Buffer.alloc(n);
  const opaque = (n, alphaBytes) => Buffer.concat([Buffer.alloc(n - alphaBytes), Buffer.alloc(alphaBytes, 0xff)]);
  const all = [
    ['template.png', 'the 640 x 480 template PNG (vornel-crp template)', () => {}],
    ['t8.pcx', 'the template as an 8-bit PCX (ImageMagick)', convert('PCX:t8.pcx', '-type', 'Palette')],
    ['t24.pcx', 'the template as a 24-bit PCX (ImageMagick)', convert('PCX:t24.pcx', '-type', 'TrueColor')],
    ['big.gif', 'GIF, 1280 x 800: the template on black (ImageMagick)',
      convert('GIF:big.gif', '-background', 'black', '-extent', '1280x800')],
    ['big.bmp', '24-bit BMP, 1280 x 800, uncompressed (ImageMagick)',
      convert('BMP3:big.bmp', '-background', 'black', '-extent', '1280x800', '-type', 'TrueColor')],
    ['bomb.png', 'PNG bomb: indexed 8192 x 4096, all zero (32 MiB of rows)',
      write(() => png({ w: 8192, h: 4096, colour: 3, pixel: black(1), palette: [0, 0, 0] }))],
    ['deep.png', 'PNG bomb: 16-bit RGBA 8192 x 2047, black (128 MiB of rows)',
      write(() => png({ w: 8192, h: 2047, colour: 6, depth: 16, pixel: opaque(8, 2) }))],
    ['lace.png', 'interlaced RGBA PNG, 700 x 700, black (just under 2 MiB of rows)',
      write(() => png({ w: 700, h: 700, colour: 6, interlaced: true, pixel: opaque(4, 1) }))],
    ['raw.png', 'RGB PNG 8192 x 681, black, stored unpacked in 8 KiB IDAT chunks',
      write(() => png({ w: 8192, h: 681, colour: 2, pixel: black(3), level: 0, idatSize: 8192 }))],
    ['huge8.pcx', '8-bit PCX, 8192 x 8192, black', write(() => blackPcx(8192, 8192, 1))],
    ['huge24.pcx', '24-bit PCX, 8192 x 8192, black', write(() => blackPcx(8192, 8192, 3))],
    ['noise.pcx', '8-bit PCX, 8192 x 2047 of noise, unpacked', write(() => noisePcx(8192, 2047))],
  ];
  const files = all.filter(([name], i) => i === 0 || !only.length || only.includes(name));
  for (const [name, , make] of files) {
    make(name);
    const size = fs.statSync(path.join(dir, name)).size;
    assert.ok(size <= MAX_BYTES, `${name} is ${size} bytes, more than the page opens`);
    if (AT_THE_BOUND.includes(name))
      assert.ok(size <= IMPORT_MAX && size > 0.99 * IMPORT_MAX,
        `${name} is ${size} bytes: it should be just under the ${IMPORT_MAX} the import reads`);
  }
  // ImageMagick picks the PCX kind from the image: say if it did not write the one named.
  const pcxKind = (name) => { const b = fs.readFileSync(path.join(dir, name)); return [b[3], b[65]]; };
  const made = files.map(([name]) => name);
  if (made.includes('t8.pcx')) assert.deepEqual(pcxKind('t8.pcx'), [8, 1], 'ImageMagick did not write an 8-bit PCX');
  if (made.includes('t24.pcx')) assert.deepEqual(pcxKind('t24.pcx'), [8, 3], 'ImageMagick did not write a 24-bit PCX');
  return files.map(([name, what]) => ({ name, what, bytes: fs.statSync(path.join(dir, name)).size }));
}

// The site's files and the bench's, served from one folder.
function siteWithFiles(work) {
  const dir = path.join(work, 'site');
  fs.mkdirSync(path.join(dir, FILES_DIR), { recursive: true });
  for (const f of fs.readdirSync(siteDir)) fs.symlinkSync(path.resolve(siteDir, f), path.join(dir, f));
  return dir;
}

// ---- measuring ----

// The longest task, in ms, on the page's renderer main thread in a trace.
function longestTask(trace, siteUrl) {
  const events = trace.traceEvents;
  const started = events.find((e) => e.name === 'TracingStartedInBrowser');
  const frame = started?.args?.data?.frames?.find((f) => f.url.startsWith(siteUrl));
  assert.ok(frame, 'the trace does not name the page\'s renderer');
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.pid === frame.processId &&
    e.args.name === 'CrRendererMain');
  assert.ok(main, 'the trace has no main thread for the page\'s renderer');
  let longest = 0;
  for (const e of events)
    if (e.pid === main.pid && e.tid === main.tid && e.ph === 'X' && e.name === 'RunTask')
      longest = Math.max(longest, e.dur / 1000);
  return longest;
}

// Runs act, waits for done, lets the page settle, and gives the longest
// task meanwhile (trace) and the longest 'longtask' entry the page saw
// (0 when no task took over 50 ms).
async function timeTasks(page, siteUrl, act, done) {
  await page.evaluate(() => { window.benchLongTasks.length = 0; });
  await page.tracing.start({ categories: ['disabled-by-default-devtools.timeline'] });
  await act();
  await done();
  await new Promise((r) => setTimeout(r, SETTLE_MS));
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  const observed = await page.evaluate(() => Math.max(0, ...window.benchLongTasks));
  return { trace: longestTask(trace, siteUrl), observed };
}

// Waits until the editor has handled what it was given: no new settling
// for a while.
async function quiet(page) {
  let last = -1;
  await until(async () => {
    const now = await page.evaluate(() => window.benchSettled);
    const same = now === last;
    last = now;
    return same;
  }, 'the editor to settle');
  await new Promise((r) => setTimeout(r, 200));
}

const dumpThere = (page) => page.evaluate(() => Module.FS.analyzePath('/crops/eapicout.raw').exists);

// The Import button, the name typed into its prompt, and the Enter that
// starts the import, timed.
async function importOnce(page, siteUrl, name) {
  await page.evaluate(() => {
    if (Module.FS.analyzePath('/crops/eapicout.raw').exists) Module.FS.unlink('/crops/eapicout.raw');
  });
  await perform(page, [['click', 300, 320], ['type', name]]);
  await quiet(page);
  const before = await page.evaluate(() => window.benchSettled);
  const t = await timeTasks(page, siteUrl, () => page.keyboard.press('Enter'),
    () => until(() => page.evaluate((n) => window.benchSettled > n, before), `the import of ${name}`));
  if (!(await dumpThere(page))) throw new Error(`${name} was not imported (the editor refused it): the bench's file is wrong`);
  return t;
}

// One run of one file in a fresh page: the drop, the first import, a second.
async function oneRun(browser, server, name) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    await page.evaluateOnNewDocument(() => {
      window.benchLongTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.benchLongTasks.push(e.duration);
      }).observe({ type: 'longtask', buffered: true });
    });
    await page.setViewport({ width: 1700, height: 1100 });
    await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    await page.goto(server.url, { waitUntil: 'load' });
    await until(() => page.evaluate(() => !!Module.vornelFirstFrameMs), 'the first frame');
    await page.evaluate(() => {
      window.benchSettled = 0;
      const settled = Module.vornelSettled;
      Module.vornelSettled = function () {
        window.benchSettled++;
        return settled.apply(this, arguments);
      };
    });
    await leaveTitle(page);
    await quiet(page);

    // The file as a drop brings it: fetched first, so that only the drop is timed.
    await page.evaluate(async (url, n) => {
      window.benchFile = new File([await (await fetch(url)).blob()], n);
    }, `${FILES_DIR}/${name}`, name);
    const drop = await timeTasks(page, server.url, () => page.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(window.benchFile);
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }), () => until(() => page.$eval('#status', (s, n) => s.textContent.startsWith(`Opened ${n}:`), name),
      `the dropped ${name}`));
    await page.evaluate(() => { delete window.benchFile; });

    const first = await importOnce(page, server.url, name);
    const again = await importOnce(page, server.url, name);
    assert.deepEqual(problems, [], `the page failed with ${name}`);
    return { drop, first, again };
  } finally {
    await context.close();
  }
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

const ms = (v) => (v >= 100 ? v.toFixed(0) : v.toFixed(1));
const mib = (n) => (n >= 1048576 ? `${(n / 1048576).toFixed(1)} MiB` : `${(n / 1024).toFixed(1)} KiB`);

async function main() {
  fs.mkdirSync(workArg, { recursive: true });
  // The files (some 45 MiB) and the browser's profile go when the bench ends.
  const work = fs.mkdtempSync(path.join(path.resolve(workArg), 'run-'));
  let server = null, browser = null;
  try {
    const served = siteWithFiles(work);
    const only = (process.env.WEB_IMPORT_FILES || '').split(',').filter(Boolean);
    const files = makeFiles(path.join(served, FILES_DIR), only);
    server = await serveSite(served);
    browser = await launchBrowser(puppeteer, work);
    const results = Object.fromEntries(files.map((f) => [f.name, []]));
    // Round by round, every file once a round, so that a busy spell of the
    // machine falls on all of them alike.
    for (let r = 0; r < RUNS; ++r)
      for (const f of files) results[f.name].push(await oneRun(browser, server, f.name));

    const pick = (name, what) => results[name].map(what);
    const tplFirst = median(pick(files[0].name, (x) => x.first.trace));
    const tplAgain = median(pick(files[0].name, (x) => x.again.trace));
    console.log(`Longest main-thread task of the page (${await browser.version()}, headless, the CPU slowed down ${
      CPU_SLOWDOWN}x), median of ${RUNS} runs,`);
    console.log('each a fresh page; ratio: against the 640 x 480 template PNG in the same runs; goal: ' +
      `at most ${GOAL_MS} ms for the drop and each import. longtask: the page's own longest 'longtask' entry (0: none over 50 ms).`);
    console.log('');
    console.log('| File | Size | Drop | Import, first (range) | longtask | Ratio | Import again | Ratio | Goal |');
    console.log('|---|---|---|---|---|---|---|---|---|');
    let over = 0;
    for (const f of files) {
      const first = pick(f.name, (x) => x.first.trace);
      const again = pick(f.name, (x) => x.again.trace);
      const worst = Math.max(median(first), median(again), median(pick(f.name, (x) => x.drop.trace)));
      if (worst > GOAL_MS) ++over;
      console.log(`| ${f.what} | ${mib(f.bytes)} | ${ms(median(pick(f.name, (x) => x.drop.trace)))} ms | ` +
        `${ms(median(first))} ms (${ms(Math.min(...first))}-${ms(Math.max(...first))}) | ` +
        `${ms(median(pick(f.name, (x) => x.first.observed)))} ms | ${(median(first) / tplFirst).toFixed(2)} | ` +
        `${ms(median(again))} ms | ${(median(again) / tplAgain).toFixed(2)} | ` +
        `${worst <= GOAL_MS ? 'met' : `over ${GOAL_MS} ms`} |`);
    }
    console.log('');
    console.log(over === 0 ? `Every drop and import within ${GOAL_MS} ms.`
      : `${over} of ${files.length} files over ${GOAL_MS} ms.`);
  } finally {
    await browser?.close();
    server?.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
