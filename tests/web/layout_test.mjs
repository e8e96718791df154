// The page at every window size: the screen at the largest whole scale
// that fits, the choice to fill a window with much more room (remembered),
// the panel folded away where the window is narrow, and every control of
// the editing screen (the program's own hot-box table) reached by scrolling
// and hit at its centre. On a 360x640 touch screen, taps click and a
// finger drags: the same steps save what vornel-replay saves.
//
// node layout_test.mjs SITE_DIR VORNEL_REPLAY WHEAT.crp
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {
  downloaded, downloadsOf, firstFrame, hotBoxes, leaveTitle, perform, pointerAt, reach, replaySave,
  runWebTest, until,
} from './harness.mjs';

const [siteDir, replayBin, wheat] = process.argv.slice(2).map((a) => path.resolve(a));
if (!wheat) {
  console.error('usage: node layout_test.mjs SITE_DIR VORNEL_REPLAY WHEAT.crp');
  process.exit(2);
}

// width, height, touch, the whole scale, whether filling is offered, the panel folded
const SIZES = [
  { w: 800, h: 600, touch: false, scale: 1, fill: false, folded: true },
  { w: 1366, h: 650, touch: false, scale: 1, fill: false, folded: false },
  { w: 1920, h: 950, touch: false, scale: 1, fill: true, folded: false },
  { w: 1920, h: 1080, touch: false, scale: 2, fill: false, folded: false },
  { w: 360, h: 640, touch: true, scale: 1, fill: false, folded: true },
];

async function layout(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    return {
      width: c.getBoundingClientRect().width,
      height: c.getBoundingClientRect().height,
      fillOffered: !document.getElementById('fill-choice').hidden,
      panelShown: getComputedStyle(document.getElementById('panel')).display !== 'none',
      toggleShown: getComputedStyle(document.getElementById('files-toggle')).display !== 'none',
    };
  });
}

// Every hot box: scrolled to, the pointer put at its centre, and the
// editor's pointer there.
async function everyBoxReached(page, label) {
  const boxes = await hotBoxes(page);
  assert.ok(boxes.length > 30, `${label}: only ${boxes.length} hot boxes`);
  for (const [i, [x, y, w, h]] of boxes.entries()) {
    const cx = x + Math.floor(w / 2), cy = y + Math.floor(h / 2);
    const at = await reach(page, cx, cy).catch((e) => { throw new Error(`${label}: hot box ${i}: ${e.message}`); });
    await page.mouse.move(...at);
    let got;
    await until(async () => { got = await pointerAt(page); return got[0] === cx && got[1] === cy; },
      `${label}: the pointer at hot box ${i}`, 10000).catch((e) => { throw new Error(`${e.message}, at ${got}`); });
  }
}

// Colours of the page's screenshot of the screen that the screen's own
// pixels do not have: none where every pixel is drawn sharp.
async function coloursAdded(page) {
  const box = await (await page.$('#screen')).boundingBox();
  const shot = await page.screenshot({ clip: box, encoding: 'base64' });
  return page.evaluate(async (b64) => {
    const set = (d) => {
      const s = new Set();
      for (let i = 0; i < d.length; i += 4) s.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return s;
    };
    const c = document.getElementById('screen');
    const own = set(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const off = new OffscreenCanvas(img.width, img.height);
    off.getContext('2d').drawImage(img, 0, 0);
    const seen = set(off.getContext('2d').getImageData(0, 0, img.width, img.height).data);
    return [...seen].filter((v) => !own.has(v)).slice(0, 5).map((v) => v.toString(16));
  }, shot);
}

// Where the screen is when the editor's first frame is put on it, and
// whether the page's controls are in the page then.
const AT_FIRST_FRAME = () => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (!window.atFirstFrame) {
      const r = this.canvas.getBoundingClientRect();
      window.atFirstFrame = { rect: [r.x, r.y, r.width, r.height], controls: !!document.querySelector('header') };
    }
    return put.apply(this, args);
  };
};
const screenRect = (page) => page.$eval('#screen', (c) => {
  const r = c.getBoundingClientRect();
  return [r.x, r.y, r.width, r.height];
});

async function main({ work, server, browser }) {
  const problems = [];
  for (const size of SIZES) {
    const label = `${size.w}x${size.h}${size.touch ? ' touch' : ''}`;
    const page = await browser.newPage();
    page.on('pageerror', (e) => problems.push(`${label}: ${e}`));
    await page.setViewport({ width: size.w, height: size.h, hasTouch: size.touch, isMobile: size.touch });
    await page.evaluateOnNewDocument(AT_FIRST_FRAME);
    await page.goto(server.url, { waitUntil: 'load' });
    await firstFrame(page);
    // The controls come after the first frame (in a narrow window, whose
    // bar wraps, just before it), and the screen stays where it showed.
    const first = await page.evaluate(() => window.atFirstFrame);
    assert.equal(first.controls, size.folded, `${label}: the controls in the page at the first frame`);
    assert.deepEqual(await screenRect(page), first.rect, `${label}: the screen moved when the controls came`);
    const seen = await layout(page);
    assert.deepEqual([seen.width, seen.height], [640 * size.scale, 480 * size.scale], `${label}: the scale`);
    assert.equal(seen.fillOffered, size.fill, `${label}: filling offered`);
    assert.equal(seen.panelShown, !size.folded, `${label}: the panel shown`);
    assert.equal(seen.toggleShown, size.folded, `${label}: the Files button shown`);
    if (size.folded) {
      await page.click('#files-toggle');
      assert.equal((await layout(page)).panelShown, true, `${label}: the Files button opens the panel`);
      await page.click('#files-toggle');
    }
    await leaveTitle(page, size.touch);
    await everyBoxReached(page, label);
    await page.close();
  }

  // A start that takes long shows the controls, and says so, meanwhile.
  const slow = await browser.newPage();
  await slow.setViewport({ width: 1366, height: 650 });
  await slow.setBypassServiceWorker(true);  // the earlier pages' worker would serve the program at once
  await slow.setRequestInterception(true);
  slow.on('request', (r) => (r.url().endsWith('/vornel.wasm') ? setTimeout(() => r.continue(), 3000) : r.continue()));
  await slow.goto(server.url, { waitUntil: 'domcontentloaded' });
  await until(() => slow.evaluate(() => !!document.querySelector('header')), 'the controls of a slow start', 2500);
  assert.equal(await slow.$eval('#status', (s) => s.textContent), 'Starting...');
  assert.equal(await slow.evaluate(() => !!Module.vornelFirstFrameMs), false, 'the start was not slow');
  await firstFrame(slow);
  await slow.close();

  // Filling the window: evenly spread sharp pixels, the choice kept over a reload.
  const page = await browser.newPage();
  await page.setViewport({ width: 1920, height: 950 });
  await page.goto(server.url, { waitUntil: 'load' });
  await firstFrame(page);
  await page.click('#fill');
  const filled = await layout(page);
  assert.ok(filled.width > 640 * 1.5 && filled.height > 480 * 1.5, `filled: ${filled.width}x${filled.height}`);
  const stage = await page.$eval('#stage', (s) => [s.clientWidth, s.clientHeight]);
  assert.ok(filled.width <= stage[0] && filled.height <= stage[1], 'the filled screen is larger than its room');
  assert.ok(stage[0] - filled.width < 2 || stage[1] - filled.height < 2, 'the filled screen fills neither way');
  assert.deepEqual(await coloursAdded(page), [], 'the filled screen is blurred: colours the screen does not have');
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  assert.equal(await page.$eval('#fill', (b) => b.checked), true, 'the choice to fill was forgotten');
  assert.deepEqual(await layout(page), filled, 'the filled screen after a reload');
  await leaveTitle(page, false);
  await everyBoxReached(page, '1920x950 filled');
  await page.close();

  // Taps and a finger's drag on the narrow touch screen, scrolled to each place.
  const steps = [
    ['click', 16, 216],           // the replant toggle
    ['drag', 20, 330, 70, 330],   // the pest resistance bar
    ['click', 584, 436],          // Save
  ];
  const touch = await browser.newPage();
  touch.on('pageerror', (e) => problems.push(`touch: ${e}`));
  await touch.setViewport({ width: 360, height: 640, hasTouch: true, isMobile: true });
  const downloads = await downloadsOf(touch, work);
  await touch.goto(server.url, { waitUntil: 'load' });
  await firstFrame(touch);
  await leaveTitle(touch, true);
  // A finger on the strip below the screen scrolls it; on the screen it paints and drags.
  const strip = await touch.$eval('#stage', (st) => {
    st.scrollLeft = 0;
    const r = st.getBoundingClientRect(), c = document.getElementById('screen').getBoundingClientRect();
    return [r.left + r.width / 2, (c.bottom + r.bottom) / 2];
  });
  assert.notEqual(await touch.evaluate(([x, y]) => document.elementFromPoint(x, y).id, strip), 'screen');
  await touch.touchscreen.touchStart(...strip);
  for (let i = 1; i <= 10; ++i) await touch.touchscreen.touchMove(strip[0] - 15 * i, strip[1]);
  await touch.touchscreen.touchEnd();
  // The scroll runs on after the finger lifts; a tap meanwhile only stops it.
  let last = -1;
  await until(async () => {
    const now = await touch.$eval('#stage', (st) => st.scrollLeft);
    const still = now === last;
    last = now;
    return still;
  }, 'the scroll at rest');
  assert.ok(last > 50, 'a finger on the strip below does not scroll');
  await perform(touch, steps, true);
  const got = await downloaded(downloads, 'wheat.crp', 5890);
  const want = replaySave(replayBin, wheat, [], [['click', 600, 470], ...steps], work, 'touch');
  assert.notDeepEqual(want, fs.readFileSync(wheat), 'the steps changed nothing: the comparison would prove nothing');
  if (!got.equals(want)) {
    const orig = fs.readFileSync(wheat);
    console.log([...got].map((b, i) => [i, orig[i], want[i], b]).filter(([, o, w, g]) => o !== w || w !== g));
  }
  assert.ok(got.equals(want), `the touch steps saved another crop than vornel-replay, at byte ${
    got.findIndex((b, i) => b !== want[i])}`);

  assert.deepEqual(problems, []);
  console.log(`layout: ${SIZES.length} window sizes and the filled screen, every hot box reached; touch steps saved as replayed`);
}

runWebTest(puppeteer, 'vornel-layout-', siteDir, main);
