// What the page brings and refuses: it starts on the built-in wheat sample;
// the sample menu starts the editor on maize while the title shows, and on
// tomato later by starting the page again; drops that cannot be taken, and
// crops of the wrong size, are said in the status line and in a box; Undo
// and Redo beside Open give the editor Ctrl+Z and Ctrl+Y, which undo and
// redo there.
//
// node files_test.mjs SITE_DIR SAMPLES_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { downloaded, downloadsOf, firstFrame, leaveTitle, perform, runWebTest, until } from './harness.mjs';

const [siteDir, samplesDir] = process.argv.slice(2).map((a) => path.resolve(a));
if (!samplesDir) {
  console.error('usage: node files_test.mjs SITE_DIR SAMPLES_DIR');
  process.exit(2);
}
const sample = (name) => fs.readFileSync(path.join(samplesDir, name));
const status = (page) => page.$eval('#status', (s) => s.textContent);
const SAVE = ['click', 584, 436];

// Drops files made in the page: [name, size, how] with how 'zeros' (bytes
// of that size), or 'unreadable' (a file the browser cannot read).
function drop(page, files) {
  return page.evaluate((list) => {
    const dt = new DataTransfer();
    for (const [name, size, how] of list) {
      const f = new File([new Uint8Array(size)], name);
      if (how === 'unreadable') {
        Object.defineProperty(f, 'arrayBuffer', {
          value: () => Promise.reject(new DOMException('A requested file could not be read, typically due to ' +
            'permission problems', 'NotReadableError')),
        });
      }
      dt.items.add(f);
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files);
}

async function boxSays(page) {
  await until(() => page.$eval('#notice', (d) => d.open), 'the box');
  const text = await page.$eval('#notice-text', (p) => p.textContent);
  await page.click('#notice button');
  await until(async () => !(await page.$eval('#notice', (d) => d.open)), 'the box closed');
  return text;
}

const listed = (page) => page.$$eval('#files a', (as) => as.map((a) => a.textContent));

async function main({ work, server, browser }) {
  const problems = [];
  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.setViewport({ width: 1366, height: 650 });
  const downloads = await downloadsOf(page, work);
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);
  assert.deepEqual(await listed(page), ['wheat.crp'], 'the folder at the start');

  // Drops that cannot be taken, and crops of the wrong size (which open).
  await drop(page, [['.vornel-abc123.crp', 5890, 'zeros']]);
  const reserved = await boxSays(page);
  assert.match(reserved, /\.vornel-abc123\.crp was not opened: names starting with "\.vornel-"/);
  assert.match(await status(page), /\.vornel-abc123\.crp was not opened/);

  await drop(page, [['huge.crp', 65 * 1048576, 'zeros'], ['lost.pcx', 300, 'unreadable'], ['empty.crp', 0, 'zeros'],
    ['short.crp', 100, 'zeros']]);
  const said = (await boxSays(page)).split('\n');
  assert.equal(said.length, 4, `the box: ${said}`);
  assert.match(said[0], /^huge\.crp was not opened: it is 65 MB, more than a browser tab takes/);
  assert.match(said[1], /^Could not read lost\.pcx: the browser could not take it into the tab/);
  assert.doesNotMatch(said[1], /permission/);
  assert.equal(said[2], 'empty.crp is 0 bytes, not a crop file of 5890 bytes: shown as far as it goes.');
  assert.equal(said[3], 'short.crp is 100 bytes, not a crop file of 5890 bytes: shown as far as it goes.');
  assert.equal(await status(page), said[3]);
  assert.deepEqual(await listed(page), ['empty.crp', 'short.crp', 'wheat.crp'], 'the folder after the drops');

  // The sample menu while the title shows: the editor starts on maize.
  await page.select('#samples', 'maize');
  await until(async () => /maize\.crp: the editor starts on it/.test(await status(page)), 'maize picked');
  await leaveTitle(page, false);
  await until(async () => (await page.title()) === 'vornel - maize.crp', 'the editor on maize');
  await until(async () => (await status(page)) === 'Editing maize.crp.', 'the status once the title is left');
  await perform(page, [SAVE]);
  assert.ok((await downloaded(downloads, 'maize.crp', 5890)).equals(sample('maize.crp')), 'maize as the sample');

  // Undo and Redo show their keys and give them to the editor, which undoes
  // and redoes a toggle with them: the tab's "*" goes and comes back, and
  // the crop undone saves as the sample.
  assert.match(await page.$eval('#undo', (b) => b.textContent), /Ctrl\+Z/);
  assert.match(await page.$eval('#redo', (b) => b.textContent), /Ctrl\+Y/);
  await perform(page, [['click', 16, 216]]);
  await until(async () => (await page.title()) === '*vornel - maize.crp', 'the toggle unsaved');
  for (const [button, code, title] of [['#undo', 0x2c1a, 'vornel - maize.crp'], ['#redo', 0x1519, '*vornel - maize.crp'],
    ['#undo', 0x2c1a, 'vornel - maize.crp']]) {
    await page.click(button);
    await until(() => page.evaluate((c) => Module._vornel_last_key() === c, code), `${button}'s key`);
    await until(async () => (await page.title()) === title, `${title} after ${button}`);
  }
  fs.rmSync(path.join(downloads, 'maize.crp'));
  await perform(page, [SAVE]);
  assert.ok((await downloaded(downloads, 'maize.crp', 5890)).equals(sample('maize.crp')), 'maize undone as the sample');
  await page.keyboard.press('q');  // a key from the keyboard goes the same way
  await until(() => page.evaluate(() => Module._vornel_last_key() === 0x1071), 'a typed key');

  // The menu once the title is gone: the editor ends and starts again on
  // tomato, in the same page (the folder stays).
  const url = page.url();
  await page.select('#samples', 'tomato');
  await until(async () => (await page.title()) === 'vornel - tomato.crp', 'the editor on tomato');
  assert.equal(page.url(), url, 'the page went elsewhere for the sample');
  await perform(page, [SAVE]);
  assert.ok((await downloaded(downloads, 'tomato.crp', 5890)).equals(sample('tomato.crp')), 'tomato as the sample');
  // A page that names its sample starts on it.
  await page.goto(server.url + '?sample=tomato', { waitUntil: 'load' });
  await firstFrame(page);
  await leaveTitle(page, false);
  await until(async () => (await page.title()) === 'vornel - tomato.crp', 'the page of ?sample=tomato on tomato');

  // And wheat, which the page starts on, is the sample too.
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);
  await leaveTitle(page, false);
  await perform(page, [SAVE]);
  assert.ok((await downloaded(downloads, 'wheat.crp', 5890)).equals(sample('wheat.crp')), 'wheat as the sample');

  assert.deepEqual(problems, []);
  console.log('files: the samples, the refused drops, Undo and Redo');
}

runWebTest(puppeteer, 'vornel-files-', siteDir, main);
