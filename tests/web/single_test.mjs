// The page in one file, opened from disk: it shows the title screen pixel
// for pixel as vornel-replay's snapshot of it, and the same steps save the
// same crop as on the served site. Where the program cannot start (the
// site's own page opened from disk, a site missing its .wasm) the page
// says why and what to do instead.
//
// node single_test.mjs SITE_DIR SINGLE.html VORNEL_REPLAY WHEAT.crp
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import {
  downloaded, downloadsOf, firstFrame, leaveTitle, perform, phonePage, RECORD_AT, runWebTest, serveSite, typeRyeAndSave,
  until,
} from './harness.mjs';

const [siteDir, singleHtml, replayBin, wheat] = process.argv.slice(2).map((a) => path.resolve(a));
if (!wheat) {
  console.error('usage: node single_test.mjs SITE_DIR SINGLE.html VORNEL_REPLAY WHEAT.crp');
  process.exit(2);
}

const steps = [
  ['click', 600, 470],          // leave the title
  ['click', 16, 216],           // the replant toggle
  ['drag', 20, 330, 70, 330],   // the pest resistance bar
  ['click', 584, 436],          // Save
];

function titleSnapshot(work) {
  const dir = fs.mkdtempSync(path.join(work, 'snap-'));
  fs.copyFileSync(wheat, path.join(dir, 'wheat.crp'));
  fs.writeFileSync(path.join(dir, 'steps.txt'), 'snap title.png\nkey x\nkey Esc\n');
  const run = spawnSync(replayBin, ['--snap-dir', dir, 'steps.txt', 'wheat.crp'], { cwd: dir, encoding: 'utf8' });
  assert.equal(run.status, 0, `vornel-replay failed: ${run.stderr}`);
  return fs.readFileSync(path.join(dir, 'title.png'));
}

// How many pixels of the page's screenshot of the canvas differ from the
// snapshot, both decoded by the browser.
async function pixelsDiffering(page, snapshot) {
  const box = await (await page.$('#screen')).boundingBox();
  const shot = await page.screenshot({ clip: box, encoding: 'base64' });
  return page.evaluate(async (a, b) => {
    const pixels = async (b64) => {
      const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, d: g.getImageData(0, 0, img.width, img.height).data };
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.w !== y.w || x.h !== y.h) return `sizes ${x.w}x${x.h} and ${y.w}x${y.h}`;
    let n = 0;
    for (let i = 0; i < x.d.length; i += 4)
      if (x.d[i] !== y.d[i] || x.d[i + 1] !== y.d[i + 1] || x.d[i + 2] !== y.d[i + 2]) ++n;
    return n;
  }, shot, snapshot.toString('base64'));
}

async function savedAfterSteps(browser, url, work, problems) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.setViewport({ width: 1366, height: 650 });
  const downloads = await downloadsOf(page, work);
  await page.goto(url, { waitUntil: 'load' });
  await firstFrame(page);
  await perform(page, steps);
  const saved = await downloaded(downloads, 'wheat.crp', 5890);
  await page.close();
  return saved;
}

// The box and the status line of a page whose program cannot start.
async function cannotStart(browser, url) {
  const page = await browser.newPage();
  await page.goto(url, { waitUntil: 'load' });
  await until(() => page.$eval('#notice', (d) => d.open), 'the box saying why the page cannot start');
  const said = await page.$eval('#notice-text', (p) => p.textContent);
  assert.match(await page.$eval('#status', (s) => s.textContent), /could not start/);
  assert.equal(await page.$eval('#screen', (c) => c.hidden), true, 'a black canvas for a program that is not there');
  await page.close();
  return said;
}

async function main({ work, server, browser }) {
  const problems = [];
  const size = fs.statSync(singleHtml).size;
  assert.ok(size < 1.5 * 1048576, `the single file is ${size} bytes`);

  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('request', (r) => {
    // blob: URLs are the page's own thumbnails, made in the tab.
    if (!/^(file|data|blob):/.test(r.url())) problems.push('the single file fetched ' + r.url());
  });
  await page.setViewport({ width: 1366, height: 650 });  // the screen at 1x
  await page.goto(pathToFileURL(singleHtml).href, { waitUntil: 'load' });
  await firstFrame(page);
  const snapshot = titleSnapshot(work);
  let differing;
  await until(async () => (differing = await pixelsDiffering(page, snapshot)) === 0,
    'the title screen as the replay snapshot shows it', 20000).catch((e) => {
    throw new Error(`${e.message}: ${differing} pixels differ`);
  });
  await page.close();

  // On a phone, from disk: the name typed on the on-screen keyboard.
  const phone = await phonePage(browser, pathToFileURL(singleHtml).href, work, problems);
  await leaveTitle(phone.page, true);
  const typed = await typeRyeAndSave(phone.page, phone.downloads, 'wheat.crp');
  assert.equal(typed.subarray(RECORD_AT, RECORD_AT + 3).toString('latin1'), 'Rye', 'the single file typed no Rye');
  // Its picture decoder, a worker made from its own inline script, answers
  // (here: that three bytes are no picture).
  const refusal = await phone.page.evaluate(async () => {
    const wire = await Module.vornelDecode(new Uint8Array([1, 2, 3]), 112);
    const n = wire[0] | (wire[1] << 8);
    return new TextDecoder().decode(wire.subarray(4, 4 + n));
  });
  assert.match(refusal, /not a picture the import reads/);
  await phone.page.close();

  const fromDisk = await savedAfterSteps(browser, pathToFileURL(singleHtml).href, work, problems);
  const served = await savedAfterSteps(browser, server.url, work, problems);
  assert.notDeepEqual(served, fs.readFileSync(wheat), 'the steps changed nothing: the comparison would prove nothing');
  assert.ok(fromDisk.equals(served), 'the single file saved another crop than the served site');

  // The site's page from disk: the program cannot load, and the page says
  // to open the single file instead.
  const fromDiskSaid = await cannotStart(browser, pathToFileURL(path.join(siteDir, 'index.html')).href);
  assert.match(fromDiskSaid, /^The editor could not start: .*opened from disk.*Open vornel\.html instead/);
  // A site whose .wasm is missing: the page says to reload.
  const broken = path.join(work, 'broken');
  fs.cpSync(siteDir, broken, { recursive: true });
  fs.rmSync(path.join(broken, 'vornel.wasm'));
  const brokenServer = await serveSite(broken);
  const servedSaid = await cannotStart(browser, brokenServer.url);
  brokenServer.close();
  assert.match(servedSaid, /^The editor could not start: .*Reload the page/);

  assert.deepEqual(problems, []);
  console.log(`single file: ${size} bytes; its title screen equals the replay's; its save equals the site's`);
}

runWebTest(puppeteer, 'vornel-single-', siteDir, main);
