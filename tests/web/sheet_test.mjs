// The page's file list and Sheet button in a real browser: each crop in the
// list shows its big picture (the same pixels vornel-crp exports), a file
// that is not one shows none, and Sheet downloads the folder's contact
// sheet, drawn as vornel-crp sheet draws the same files, with the damaged
// crop's row and the page saying so. And the browser plays vornel-crp's
// growth animation frame by frame.
//
// node sheet_test.mjs SITE_DIR VORNEL_CRP SHOTS_DIR|- CROP.crp...
// (SHOTS_DIR gets a screenshot of the page with the list, web-files.png)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { firstFrame, runWebTest, until } from './harness.mjs';

const [siteDir, crpTool, shotsDir, ...crops] = process.argv.slice(2);
if (crops.length < 2) {
  console.error('usage: node sheet_test.mjs SITE_DIR VORNEL_CRP SHOTS_DIR CROP.crp CROP.crp...');
  process.exit(2);
}
const DAMAGED = 'damaged.crp';

function crp(args) {
  return spawnSync(crpTool, args, { encoding: 'utf8' });
}

// PNG files as the browser decodes them: RGBA bytes each.
function decoded(page, files) {
  return page.evaluate(async (all) => Promise.all(all.map(async (bytes) => {
    const img = new Image();
    img.src = URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    c.getContext('2d').drawImage(img, 0, 0);
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  })), files.map((f) => Array.from(f)));
}

// Files the program creates in the page's folder are readable by the page:
// the browser's file system starts with a umask that would give them no
// permissions at all. The first Save of the sample the page starts on writes
// such a file (a new file renamed over the old one).
async function newFileComesDown(browser, server, work) {
  const downloads = path.join(work, 'downloads-new');
  fs.mkdirSync(downloads);
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.setViewport({ width: 1700, height: 1100 });
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);
  const box = await (await page.$('#screen')).boundingBox();
  const at = (x, y) => [box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480];
  await page.keyboard.press('x');  // leaves the title
  await page.mouse.click(...at(584, 436));  // Save
  const saved = path.join(downloads, 'wheat.crp');
  await until(() => fs.existsSync(saved) && fs.statSync(saved).size === 5890, 'the saved crop as a download');
  assert.deepEqual(problems, []);
  await page.close();
}

async function main({ work, server, browser }) {
  const folder = path.join(work, 'crops');
  fs.mkdirSync(folder);
  for (const c of crops) fs.copyFileSync(c, path.join(folder, path.basename(c)));
  fs.writeFileSync(path.join(folder, DAMAGED), Buffer.alloc(100, 0x55));
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.setViewport({ width: 1700, height: 1100 });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);

  const names = fs.readdirSync(folder).sort();
  await (await page.$('#file-input')).uploadFile(...names.map((n) => path.join(folder, n)));
  await until(() => page.$$eval('#files li', (l) => l.length).then((n) => n === names.length), 'the list');
  // The damaged crop is not 5890 bytes: the page says so in a box first.
  await until(() => page.$eval('#notice', (d) => d.open), 'the box on the damaged crop');
  assert.match(await page.$eval('#notice-text', (p) => p.textContent), new RegExp(`${DAMAGED} is 100 bytes`));
  await page.click('#notice button');
  await until(async () => !(await page.$eval('#notice', (d) => d.open)), 'the box closed');

  // A thumbnail beside each readable crop: its big picture, pixel for pixel.
  const thumbs = await page.$$eval('#files li', (items) => items.map((li) => {
    const img = li.querySelector('img.thumb');
    if (!img) return { name: li.querySelector('a').textContent, pixels: null };
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    c.getContext('2d').drawImage(img, 0, 0);
    return { name: li.querySelector('a').textContent, w: c.width, h: c.height,
      pixels: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data) };
  }));
  for (const t of thumbs) {
    if (t.name === DAMAGED) {
      assert.equal(t.pixels, null, 'a damaged crop has no thumbnail');
      continue;
    }
    assert.deepEqual([t.w, t.h], [112, 64], `${t.name}: the thumbnail is the big picture's size`);
    const out = path.join(work, 'export-' + t.name);
    assert.equal(crp(['export', path.join(folder, t.name), out]).status, 0);
    const [want] = await decoded(page, [fs.readFileSync(path.join(out, 'big.png'))]);
    assert.deepEqual(t.pixels, want, `${t.name}: the thumbnail is the big picture vornel-crp exports`);
  }

  await page.click('#sheet');
  const sheet = path.join(downloads, 'sheet.png');
  await until(() => fs.existsSync(sheet) && fs.statSync(sheet).size > 0, 'the sheet as a download');
  await until(async () => {
    const a = fs.statSync(sheet).size;
    await new Promise((r) => setTimeout(r, 200));
    return fs.statSync(sheet).size === a;
  }, 'the whole download');
  assert.match(await page.$eval('#status', (s) => s.textContent),
    new RegExp(`1 of ${names.length} crops could not be read; their rows say why`));
  // vornel-crp draws the same rows of the same files (the damaged crop's
  // row, last, names its path, which differs).
  const cli = crp(['sheet', '-o', path.join(work, 'cli.png'), folder]);
  assert.equal(cli.status, 3, cli.stderr);
  const got = fs.readFileSync(sheet);
  assert.equal(got.readUInt32BE(16), 1140, 'the sheet\'s width');
  assert.equal(got.readUInt32BE(20), 32 + 80 * names.length, 'a row for every crop');
  const [a, b] = await decoded(page, [got, fs.readFileSync(path.join(work, 'cli.png'))]);
  const good = 4 * 1140 * (32 + 80 * (names.length - 1));
  assert.equal(a.length, b.length);
  assert.ok(a.slice(0, good).every((v, i) => v === b[i]), 'the rows of the readable crops as vornel-crp draws them');

  // A browser plays vornel-crp's growth animation: eight frames, each the
  // phase that export writes as a picture of its own.
  const anim = path.join(work, 'grow');
  assert.equal(crp(['export', crops[0], anim, '--animate', anim + '.png']).status, 0);
  const frames = await page.evaluate(async (bytes) => {
    const dec = new ImageDecoder({ data: new Uint8Array(bytes), type: 'image/png' });
    await dec.tracks.ready;
    const out = [];
    for (let i = 0; i < dec.tracks.selectedTrack.frameCount; ++i) {
      const { image } = await dec.decode({ frameIndex: i });
      const c = document.createElement('canvas');
      c.width = image.displayWidth;
      c.height = image.displayHeight;
      c.getContext('2d').drawImage(image, 0, 0);
      out.push(Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data));
    }
    return { animated: dec.tracks.selectedTrack.animated, out };
  }, Array.from(fs.readFileSync(anim + '.png')));
  assert.ok(frames.animated, 'the browser sees an animation');
  assert.equal(frames.out.length, 8);
  const phases = await decoded(page, [0, 1, 2, 3, 4, 5, 6, 7].map((n) => fs.readFileSync(path.join(anim, `growth${n}.png`))));
  frames.out.forEach((f, n) => assert.deepEqual(f, phases[n], `frame ${n} is growth phase ${n}`));

  if (shotsDir !== '-') {
    fs.mkdirSync(shotsDir, { recursive: true });
    await page.screenshot({ path: path.join(shotsDir, 'web-files.png') });
  }
  assert.deepEqual(problems, []);
  await newFileComesDown(browser, server, work);
  console.log(`web sheet test: ${thumbs.length - 1} thumbnails, a sheet of ${names.length} rows`);
}

runWebTest(puppeteer, 'vornel-web-sheet-', siteDir, main);
