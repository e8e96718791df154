// The site as an app: its manifest makes it installable, it opens without
// the network after one visit, and the cache follows a new build: a site
// whose files changed (the service worker made again for them, as the
// build makes it) is what the page runs after the next visits, and the
// old cache is gone.
//
// node offline_test.mjs SITE_DIR MAKESW.cmake SW.js.in
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { firstFrame, runWebTest, until } from './harness.mjs';

const [siteDir, makeSw, swTemplate] = process.argv.slice(2).map((a) => path.resolve(a));
if (!swTemplate) {
  console.error('usage: node offline_test.mjs SITE_DIR MAKESW.cmake SW.js.in');
  process.exit(2);
}

const cacheNames = (page) => page.evaluate(() => caches.keys());
const controlled = (page) => until(() => page.evaluate(() => !!navigator.serviceWorker.controller),
  'the service worker in control');

// The service worker of the site in dir made again, as the build makes it.
function remakeServiceWorker(dir) {
  const listed = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/const FILES = \[([^\]]*)\]/)[1];
  const files = [...listed.matchAll(/'([^']+)'/g)].map((m) => m[1]).filter((f) => f !== './');
  const run = spawnSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${swTemplate}`, `-DFILES=${files.join(',')}`, '-P', makeSw],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, `makesw failed: ${run.stderr}`);
}

async function main({ work, server, browser }) {
  const site = path.join(work, 'site');
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 650 });
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);

  const cdp = await page.createCDPSession();
  const installable = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installable.installabilityErrors, [], 'not installable');
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'errors in the manifest');

  await controlled(page);
  const first = await cacheNames(page);
  assert.equal(first.length, 1, `caches: ${first}`);

  // Without the network: the page, the program and the data all come from the cache.
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  assert.match(await page.$eval('#status', (s) => s.textContent), /Ready/);
  await page.setOfflineMode(false);

  // A new build: one file changed, its service worker made again.
  fs.appendFileSync(path.join(site, 'page.js'), '\nwindow.vornelBuildMark = "second";\n');
  remakeServiceWorker(site);
  await page.reload({ waitUntil: 'load' });  // finds the new worker; this visit is the old build's
  await until(async () => {
    const now = await cacheNames(page);
    return now.length === 1 && now[0] !== first[0];
  }, 'the new build\'s cache in place of the old one');
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  assert.equal(await page.evaluate(() => window.vornelBuildMark), 'second', 'the page still runs the old build');
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  assert.equal(await page.evaluate(() => window.vornelBuildMark), 'second', 'offline, the old build came back');

  const sizes = fs.readdirSync(siteDir).reduce((n, f) => n + fs.statSync(path.join(siteDir, f)).size, 0);
  assert.ok(sizes < 1.5 * 1048576, `the site is ${sizes} bytes`);
  console.log(`offline: installable, opens offline after one visit, the cache follows a new build (site ${sizes} bytes)`);
}

// A copy of the site, since the test builds it anew.
function siteCopy(work) {
  const site = path.join(work, 'site');
  fs.cpSync(siteDir, site, { recursive: true });
  return site;
}

runWebTest(puppeteer, 'vornel-offline-', siteCopy, main);
