// A picture opened through the page's file picker keeps its file handle: when
// the tab gets focus and the file has changed (painted in another program),
// the page reads it again and the editor, which follows the picture it
// imported, imports it again; Re-import reads it and imports it at once.
// The handle is a real one of the browser's, from the origin's private file
// system, which headless Chromium has; the picker hands it out.
//
// node follow_test.mjs SITE_DIR VORNEL_CRP SAMPLES_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { downloaded, downloadsOf, firstFrame, leaveTitle, perform, runWebTest, until } from './harness.mjs';

const [siteDir, crpBin, samplesDir] = process.argv.slice(2).map((a) => path.resolve(a));
if (!samplesDir) {
  console.error('usage: node follow_test.mjs SITE_DIR VORNEL_CRP SAMPLES_DIR');
  process.exit(2);
}
const SAVE = ['click', 584, 436];
const PICTURES = 5376;

async function main({ work, server, browser }) {
  const template = {};
  const pictures = {};
  for (const crop of ['maize', 'tomato']) {
    const out = path.join(work, `${crop}.png`);
    const run = spawnSync(crpBin, ['template', path.join(samplesDir, `${crop}.crp`), out], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    template[crop] = Array.from(fs.readFileSync(out));
    pictures[crop] = fs.readFileSync(path.join(samplesDir, `${crop}.crp`)).subarray(0, PICTURES);
  }
  const problems = [];
  const page = await browser.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.setViewport({ width: 1700, height: 1100 });
  const downloads = await downloadsOf(page, work);
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);

  await page.evaluate(async (bytes) => {
    const root = await navigator.storage.getDirectory();
    window.art = await root.getFileHandle('art.png', { create: true });
    window.paint = async (b) => {
      const w = await window.art.createWritable();
      await w.write(new Uint8Array(b));
      await w.close();
    };
    await window.paint(bytes);
    window.showOpenFilePicker = async () => [window.art];
  }, template.maize);
  await page.click('#open');
  await until(() => page.$$eval('#files a', (as) => as.some((a) => a.textContent === 'art.png')), 'art.png opened');
  await leaveTitle(page, false);
  await perform(page, [['click', 300, 320], ['type', 'art.png'], ['key', 'Enter']]);
  const title = (t) => until(async () => (await page.title()) === t, `the title "${t}"`);
  await title('*vornel - wheat.crp - following art.png');

  const saved = async () => {
    const file = path.join(downloads, 'wheat.crp');
    fs.rmSync(file, { force: true });
    await perform(page, [SAVE]);
    const bytes = (await downloaded(downloads, 'wheat.crp', 5890)).subarray(0, PICTURES);
    await title('vornel - wheat.crp - following art.png');
    return bytes;
  };
  assert.ok((await saved()).equals(pictures.maize), 'imported');

  // Painted in another program: the tab gets focus again.
  await page.evaluate((b) => window.paint(b), template.tomato);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await title('*vornel - wheat.crp - following art.png');
  assert.ok((await saved()).equals(pictures.tomato), 'followed on focus');

  // Re-import reads the file and imports it, without a focus.
  await page.evaluate((b) => window.paint(b), template.maize);
  assert.match(await page.$eval('#reimport', (b) => b.textContent), /Re-import/);
  await page.click('#reimport');
  await title('*vornel - wheat.crp - following art.png');
  assert.ok((await saved()).equals(pictures.maize), 'Re-import');

  assert.deepEqual(problems, []);
  console.log('follow: a picture with a file handle read again on focus, and Re-import');
}

runWebTest(puppeteer, 'vornel-follow-', siteDir, main);
