// The built page in a real browser: a crop opened through the page's file
// input, edited with the pointer and the keys, and saved, must come down as
// a download equal byte for byte to what vornel-replay saves for the same
// steps. Also: the page's folder lists what it holds, a dropped file lands
// there, leaving the page with unsaved work asks first, and a reload offers
// the unsaved changes back.
//
// node page_test.mjs SITE_DIR VORNEL_REPLAY VORNEL_CRP SAMPLE.crp OTHER.crp
// (the pictures of OTHER.crp come in through a dropped template, a GIF as
// ImageMagick writes it, so the page's build of the GIF reader is used)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { firstFrame, perform, reach, replaySave, runWebTest, until } from './harness.mjs';

const [siteDir, replayBin, crpTool, samplePath, otherPath] = process.argv.slice(2);
if (!otherPath) {
  console.error('usage: node page_test.mjs SITE_DIR VORNEL_REPLAY VORNEL_CRP SAMPLE.crp OTHER.crp');
  process.exit(2);
}
const TEMPLATE = 'other.gif';

const CROP_NAME = path.basename(samplePath);
const SCALE = 2;  // the viewport below fits the screen twice over

// One list of steps for both: screen pixels, as the replay script names them.
const steps = [
  ['click', 600, 470],            // leave the title
  ['click', 300, 320],            // Import, from the dropped template
  ['type', TEMPLATE],
  ['key', 'Enter'],
  ['drag', 20, 330, 60, 330],     // the pest resistance bar
  ['key', '4'],                   // paint colour 4
  ['click', 210, 66],             // one cell of the big picture
  ['click', 456, 328],            // the fill tool
  ['click', 300, 150],            // fill in the big picture
  ['click', 250, 282],            // the name box
  ['type', 'Rye'],
  ['key', 'Enter'],
  ['click', 584, 436],            // Save
];

// A page in a browser context of its own, so that no other page's kept
// changes are offered in it, with its downloads going to work/FOLDER.
async function pageOfItsOwn(browser, work, folder, problems) {
  const downloads = path.join(work, folder);
  fs.mkdirSync(downloads);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  const cdp = await page.createCDPSession();
  // The browser-wide setting covers the first context only.
  await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  return { context, page, downloads };
}

// Where the browser hands out a handle to a dropped file, Save writes back
// into it after asking once, and offers no download. The handle stands in
// for the browser's file system access: it grants on request and records
// what is written.
async function writesBackToADroppedFile(browser, server, work, problems) {
  const { context, page, downloads } = await pageOfItsOwn(browser, work, 'downloads-b', problems);
  await page.evaluateOnNewDocument(() => {
    window.fileWrites = [];
    window.permissionAsks = 0;
    DataTransferItem.prototype.getAsFileSystemHandle = async function () {
      const file = this.getAsFile();
      let granted = false;
      return {
        kind: 'file',
        name: file.name,
        queryPermission: async () => (granted ? 'granted' : 'prompt'),
        requestPermission: async () => {
          window.permissionAsks++;
          granted = true;
          return 'granted';
        },
        createWritable: async () => {
          const parts = [];
          return {
            write: async (b) => parts.push(...new Uint8Array(b)),
            close: async () => window.fileWrites.push({ name: file.name, bytes: parts }),
          };
        },
      };
    };
  });
  await page.setViewport({ width: 1700, height: 1100 });
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);
  const sample = Array.from(fs.readFileSync(samplePath));
  await page.evaluate((name, bytes) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], name));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, CROP_NAME, sample);
  await until(() => page.$eval('#status', (s) => s.textContent.includes('the editor starts on it')), 'the dropped crop');

  await page.keyboard.press('x');  // leaves the title
  for (let save = 1; save <= 2; ++save) {
    await page.mouse.click(...await reach(page, 584, 436));
    await until(() => page.evaluate((n) => window.fileWrites.length === n, save), `write-back ${save}`);
  }
  const result = await page.evaluate(() => ({ writes: window.fileWrites, asks: window.permissionAsks }));
  assert.equal(result.asks, 1, 'asked once, and only once');
  for (const w of result.writes) {
    assert.equal(w.name, CROP_NAME);
    assert.ok(Buffer.from(w.bytes).equals(Buffer.from(sample)), 'an unchanged crop saved back as it was');
  }
  assert.deepEqual(fs.readdirSync(downloads), [], 'a download besides the write-back');
  await context.close();
}

// Unsaved changes are kept in the browser's storage: a reload starts the
// editor on their crop (whose file went with the old page) and offers them;
// restored and saved, the download is what the editor held.
async function aReloadOffersTheKeptChanges(browser, server, work, problems) {
  const { context, page, downloads } = await pageOfItsOwn(browser, work, 'downloads-r', problems);
  page.on('dialog', (d) => d.accept());  // leaving with unsaved work asks: yes, leave
  await page.setViewport({ width: 1700, height: 1100 });
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);
  await (await page.$('#file-input')).uploadFile(samplePath);
  await until(() => page.$eval('#status', (s) => s.textContent.includes('the editor starts on it')), 'the opened crop');
  await page.keyboard.press('x');
  await until(async () => (await page.title()) === `vornel - ${CROP_NAME}`, 'the crop shown');
  await page.mouse.click(...await reach(page, 16, 216));  // the first toggle
  await until(async () => (await page.title()) === `*vornel - ${CROP_NAME}`, 'the changed crop');
  await until(() => page.evaluate(() => Module.vornelKeptStored > 0), 'the change kept in the browser');

  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  assert.match(await page.$eval('#status', (s) => s.textContent), new RegExp(`Unsaved changes to ${CROP_NAME} were kept`));
  await page.keyboard.press('x');  // leaves the title; the box offers the changes
  await page.keyboard.press('r');
  await until(async () => (await page.title()) === `*vornel - ${CROP_NAME}`, 'the restored changes');
  await page.mouse.click(...await reach(page, 584, 436));
  const saved = path.join(downloads, CROP_NAME);
  await until(() => fs.existsSync(saved) && fs.statSync(saved).size === 5890, 'the restored crop saved');

  const dir = path.join(work, 'replay-r');
  fs.mkdirSync(dir);
  fs.copyFileSync(samplePath, path.join(dir, CROP_NAME));
  fs.writeFileSync(path.join(dir, 'steps.txt'), 'key x\nclick 16 216\nclick 584 436\nkey Esc\n');
  const run = spawnSync(replayBin, ['steps.txt', CROP_NAME], { cwd: dir, encoding: 'utf8', timeout: 60000,
    env: { ...process.env, XDG_STATE_HOME: path.join(dir, 'state') } });
  assert.equal(run.status, 0, `vornel-replay failed: ${run.stderr}`);
  assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(path.join(dir, CROP_NAME))),
    'the restored crop differs from the changed one');
  // The crop's file was new in this page: a second Save may replace it (the
  // browser may hold back a second download; the page says it saved).
  await page.$eval('#status', (s) => { s.textContent = ''; });
  await page.mouse.click(...await reach(page, 584, 436));
  await until(() => page.$eval('#status', (s, n) => s.textContent.startsWith(`Saved ${n}`), CROP_NAME),
    'a second Save of a crop new in the page');
  await context.close();
}

function makeTemplate(work) {
  const png = path.join(work, 'other.png');
  const run = spawnSync(crpTool, ['template', otherPath, png], { encoding: 'utf8' });
  assert.equal(run.status, 0, `vornel-crp template failed: ${run.stderr}`);
  const gif = spawnSync('convert', [png, path.join(work, TEMPLATE)], { encoding: 'utf8' });
  assert.equal(gif.status, 0, `ImageMagick's convert (scripts/install-deps) failed: ${gif.stderr}`);
}

async function main({ work, server, browser }) {
  makeTemplate(work);
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
  page.on('request', (r) => {
    // blob: URLs of the page's own origin are its thumbnails, made in the tab.
    if (!r.url().startsWith(server.url) && !r.url().startsWith('blob:' + server.url))
      problems.push('fetched from elsewhere: ' + r.url());
  });
  await page.setViewport({ width: 1700, height: 1100 });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);
  const size = await page.$eval('#screen', (c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height]);
  assert.deepEqual(size, [640 * SCALE, 480 * SCALE], 'the screen at a whole scale');

  // The crop, picked while the title shows, is the one the editor starts on
  // (the built-in sample of the same name is in the folder already).
  await (await page.$('#file-input')).uploadFile(samplePath);
  await until(() => page.$eval('#status', (s) => /wheat\.crp: the editor starts on it/.test(s.textContent)),
    'the opened crop');

  // A dropped picture lands in the folder under its own name, for Import;
  // a file of another kind is refused.
  await page.evaluate((name, bytes) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], name));
    dt.items.add(new File(['x'], 'notes.txt'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, TEMPLATE, Array.from(fs.readFileSync(path.join(work, TEMPLATE))));
  await until(() => page.$eval('#files', (l, n) => l.textContent.includes(n), TEMPLATE), 'the dropped picture in the list');
  assert.ok(!(await page.$eval('#files', (l) => l.textContent)).includes('notes.txt'), 'a .txt file was taken');
  await until(() => page.$eval('#notice', (d) => d.open), 'the box about the .txt file');
  assert.match(await page.$eval('#notice-text', (p) => p.textContent), /notes\.txt was not opened/);
  await page.click('#notice button');

  await perform(page, steps);

  const saved = path.join(downloads, CROP_NAME);
  await until(() => fs.existsSync(saved) && fs.statSync(saved).size === 5890, 'the saved crop as a download');
  const got = fs.readFileSync(saved);
  const want = replaySave(replayBin, samplePath, [path.join(work, TEMPLATE)], steps, work, 'page');
  const original = fs.readFileSync(samplePath);
  assert.notDeepEqual(want, original, 'the steps changed nothing: the comparison would prove nothing');
  assert.notDeepEqual(want.subarray(0, 1024), original.subarray(0, 1024), 'the import changed no growth phase');
  assert.ok(got.equals(want), `the download differs from vornel-replay's save at byte ${
    got.findIndex((b, i) => b !== want[i])}`);

  // Saved: leaving asks nothing. Then a fill in another colour, not saved:
  // the page names the crop as changed, and leaving asks.
  const asks = () => page.evaluate(() => {
    const e = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  });
  // The title names the picture the editor follows since the import.
  const following = ` - following ${TEMPLATE}`;
  await until(async () => (await page.title()) === `vornel - ${CROP_NAME}${following}`, 'the title of a saved crop');
  assert.equal(await asks(), false, 'leaving asks after everything was saved');
  await page.keyboard.press('9');
  await page.mouse.click(...await reach(page, 300, 150));
  await until(async () => (await page.title()) === `*vornel - ${CROP_NAME}${following}`, 'the title of a changed crop');
  assert.equal(await asks(), true, 'leaving does not ask with unsaved work');

  // With the title gone, a crop opened is the one the editor goes on to;
  // the unsaved work is kept for later.
  const other = path.join(work, 'other.crp');
  fs.copyFileSync(samplePath, other);
  await (await page.$('#file-input')).uploadFile(other);
  await until(async () => (await page.title()) === 'vornel - other.crp', 'the crop opened after the title');
  assert.match(await page.$eval('#status', (s) => s.textContent),
    new RegExp(`Unsaved changes to ${CROP_NAME} are kept for later`));

  await writesBackToADroppedFile(browser, server, work, problems);
  await aReloadOffersTheKeptChanges(browser, server, work, problems);

  // The import's picture was decoded in the page's worker.
  assert.ok(await page.evaluate(() => Module.vornelWorkerDecodes > 0), 'the import decoded no picture in the worker');
  // The import's dump went into the folder, and is listed, not downloaded.
  assert.ok((await page.$eval('#files', (l) => l.textContent)).includes('eapicout.raw'));
  assert.deepEqual(fs.readdirSync(downloads), [CROP_NAME], 'downloads besides the saved crop');

  assert.deepEqual(problems, []);
  console.log('web page test: the download equals vornel-replay\'s save (' + got.length + ' bytes)');
}

runWebTest(puppeteer, 'vornel-web-', siteDir, main);
