// The page on a phone (360 x 640, touch, device pixel ratio 2): typing
// through the page's own text field while the editor waits for keys, the
// answers of the kept-changes box as buttons, the zoom for painting with a
// finger, and the editor's endings (Escape, another crop chosen) that start
// it again at once.
//
// node touch_test.mjs SITE_DIR VORNEL_REPLAY WHEAT.crp
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {
  downloaded, firstFrame, hotBoxes, leaveTitle, perform, phonePage, reach, replaySave, runWebTest, screenPoint,
  NAME_BOX, RECORD_AT, SAVE, tapKeyBar, typeOnPhone, typeRyeAndSave, until,
} from './harness.mjs';

const [siteDir, replayBin, wheat] = process.argv.slice(2).map((a) => path.resolve(a));
if (!wheat) {
  console.error('usage: node touch_test.mjs SITE_DIR VORNEL_REPLAY WHEAT.crp');
  process.exit(2);
}

const TOGGLE = [16, 216];
const title = (page) => page.title();

// The kept-changes box's answers, as the page shows them.
const answerButtons = (page) => page.$$eval('#answers button', (bs) => bs.filter((b) => b.offsetParent)
  .map((b) => b.textContent));

async function tapAnswer(page, label) {
  const at = await page.$$eval('#answers button', (bs, l) => {
    const b = bs.find((x) => x.textContent.startsWith(l));
    const r = b.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  }, label);
  await page.touchscreen.tap(...at);
}

// Tapped, typed and saved: the name reaches the crop with nothing else.
async function typesTheName(browser, url, work, problems) {
  const { page, downloads } = await phonePage(browser, url, work, problems);
  await leaveTitle(page, true);
  assert.equal(await page.$eval('#keybar', (k) => k.hidden), true, 'the key bar shows on the main screen');
  // Undo and Redo are no keys of the name editor.
  const got = await typeRyeAndSave(page, downloads, 'wheat.crp', async () => {
    assert.deepEqual(await page.$$eval('#undo, #redo', (bs) => bs.map((b) => b.disabled)), [true, true],
      'Undo and Redo offered inside the name editor');
    assert.equal(await page.$eval('#arrows', (a) => a.hidden), true, 'arrow keys offered for a name');
  });
  assert.deepEqual(await page.$$eval('#undo, #redo', (bs) => bs.map((b) => b.disabled)), [false, false],
    'Undo and Redo still disabled on the main screen');
  const want = replaySave(replayBin, wheat, [], [['click', 600, 470], ['click', ...NAME_BOX], ['type', 'Rye'],
    ['key', 'Enter'], ['click', ...SAVE]], work, 'rye');
  assert.equal(got.subarray(RECORD_AT, RECORD_AT + 3).toString('latin1'), 'Rye', 'the crop saved is not named Rye');
  assert.ok(got.equals(want), `the typed name saved another crop than vornel-replay, at byte ${
    got.findIndex((b, i) => b !== want[i])}`);
  await page.close();
}

// A text grid: typed on the phone, the bar's arrow moves down a line.
async function typesInAGrid(browser, url, work, problems) {
  const { page, downloads } = await phonePage(browser, url, work, problems);
  await leaveTitle(page, true);
  const BUY_TEXT = [548, 220];
  await perform(page, [['click', ...BUY_TEXT]], true);
  await until(() => page.evaluate(() => document.activeElement.id === 'typing'), 'the typing field focused');
  assert.equal(await page.$eval('#arrows', (a) => a.hidden), false, 'no arrow keys for the text grid');
  await typeOnPhone(page, 'ab');
  await tapKeyBar(page, 'ArrowDown');
  await typeOnPhone(page, 'c');
  await tapKeyBar(page, 'Enter');
  await until(() => page.evaluate(() => document.activeElement.id !== 'typing'), 'the text editor closed');
  await perform(page, [['click', ...SAVE]], true);
  const got = await downloaded(downloads, 'wheat.crp', 5890);
  const want = replaySave(replayBin, wheat, [], [['click', 600, 470], ['click', ...BUY_TEXT], ['type', 'ab'],
    ['key', 'down'], ['type', 'c'], ['key', 'Enter'], ['click', ...SAVE]], work, 'grid');
  assert.notDeepEqual(want, fs.readFileSync(wheat), 'the grid steps changed nothing');
  assert.ok(got.equals(want), `the grid typed another text than vornel-replay, at byte ${
    got.findIndex((b, i) => b !== want[i])}`);
  await page.close();
}

// With a keyboard, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z inside the name editor
// undo nothing and write nothing: the crop saved is the one "Rye" alone saves.
async function undoKeysTypeNothing(browser, url, work, problems) {
  const { page, downloads } = await phonePage(browser, url, work, problems);
  await leaveTitle(page, true);
  await perform(page, [['click', ...NAME_BOX]], true);
  await until(() => page.evaluate(() => document.activeElement.id === 'typing'), 'the typing field focused');
  const chord = async (...keys) => {
    for (const k of keys) await page.keyboard.down(k);
    for (const k of keys.reverse()) await page.keyboard.up(k);
  };
  await page.keyboard.type('R');
  await chord('Control', 'z');
  await page.keyboard.type('y');
  await chord('Control', 'y');
  await page.keyboard.type('e');
  await chord('Control', 'Shift', 'z');
  await page.keyboard.press('Enter');
  await until(() => page.evaluate(() => document.activeElement.id !== 'typing'), 'the name editor closed');
  await perform(page, [['click', ...SAVE]], true);
  const got = await downloaded(downloads, 'wheat.crp', 5890);
  const want = replaySave(replayBin, wheat, [], [['click', 600, 470], ['click', ...NAME_BOX], ['type', 'Rye'],
    ['key', 'Enter'], ['click', ...SAVE]], work, 'rye-keys');
  assert.ok(got.equals(want), `Ctrl keys in the name editor changed the crop, at byte ${
    got.findIndex((b, i) => b !== want[i])} (${got[got.findIndex((b, i) => b !== want[i])]})`);
  await page.close();
}

// A change kept over a reload; the box's restore answer tapped brings it back.
async function restoresByTap(browser, url, work, problems) {
  const { page, downloads, context } = await phonePage(browser, url, work, problems, true);
  page.on('dialog', (d) => d.accept());
  await leaveTitle(page, true);
  await perform(page, [['click', ...TOGGLE]], true);
  await until(async () => (await title(page)) === '*vornel - wheat.crp', 'the changed crop');
  await until(() => page.evaluate(() => Module.vornelKeptStored > 0), 'the change kept in the browser');
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  await leaveTitle(page, true);
  await until(async () => (await answerButtons(page)).length === 3, 'the answers of the kept-changes box');
  // The answers are the box's own lines.
  assert.deepEqual(await answerButtons(page), ['R restore them', 'D discard them', 'K keep them for later']);
  await tapAnswer(page, 'R');
  await until(async () => (await title(page)) === '*vornel - wheat.crp', 'the restored changes');
  assert.deepEqual(await answerButtons(page), [], 'the answers outlive their box');
  await perform(page, [['click', ...SAVE]], true);
  const got = await downloaded(downloads, 'wheat.crp', 5890);
  const want = replaySave(replayBin, wheat, [], [['click', 600, 470], ['click', ...TOGGLE], ['click', ...SAVE]],
    work, 'restore');
  assert.ok(got.equals(want), 'the restored crop differs from the changed one');
  await context.close();
}

// A crop of the user's own, its file gone with the reload: the editor says
// it starts a new one, and once the kept changes are back that is said no
// longer.
async function restoresAnOpenedCrop(browser, url, work, problems) {
  const { page, context } = await phonePage(browser, url, work, problems, true);
  page.on('dialog', (d) => d.accept());
  const own = path.join(work, 'rye.crp');
  fs.copyFileSync(wheat, own);
  await (await page.$('#file-input')).uploadFile(own);
  await until(() => page.$eval('#status', (s) => s.textContent.includes('the editor starts on it')), 'the opened crop');
  await leaveTitle(page, true);
  await perform(page, [['click', ...TOGGLE]], true);
  await until(async () => (await title(page)) === '*vornel - rye.crp', 'the changed crop');
  await until(() => page.evaluate(() => Module.vornelKeptStored > 0), 'the change kept in the browser');
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  await leaveTitle(page, true);
  // The editor says so, and shows it in a box that takes a tap (the
  // editor waits in that box once it has said it); then it offers the changes.
  const status = () => page.$eval('#status', (s) => ({ text: s.textContent, error: s.className === 'error' }));
  await until(async () => /rye\.crp does not exist/.test((await status()).text), 'the note of a crop not there');
  await perform(page, [['click', 600, 470]], true);
  await until(async () => (await answerButtons(page)).length === 3, 'the kept changes offered');
  await tapAnswer(page, 'R');
  await until(async () => (await title(page)) === '*vornel - rye.crp', 'the restored changes');
  const after = await status();
  assert.equal(after.error, false, `a red status after the restore: ${after.text}`);
  assert.doesNotMatch(after.text, /does not exist/);
  await context.close();
}

// The canvas's colour at screen pixel (x, y).
const pixel = (page, x, y) => page.$eval('#screen', (c, px, py) =>
  Array.from(c.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3)).join(), x, y);

// Zoomed in: every control a finger wide, a picture's pixel 6 CSS pixels,
// and a tap paints the very picture pixel under it.
async function paintsZoomed(browser, url, work, problems) {
  const { page } = await phonePage(browser, url, work, problems);
  await leaveTitle(page, true);
  await page.tap('#zoom');
  const scale = await page.$eval('#screen', (c) => c.getBoundingClientRect().width / c.width);
  assert.ok(scale >= 3, `zoomed, a screen pixel is ${scale} CSS pixels`);
  for (const [x, y, w, h] of await hotBoxes(page))
    assert.ok(Math.min(w, h) * scale >= 24, `a control of ${w} x ${h} is ${Math.min(w, h) * scale} CSS pixels`);
  await page.keyboard.press('4');  // the paint colour
  const [gx, gy] = [160, 224];      // the first growth picture, 16 x 16 pixels drawn twice the size
  const before = [];
  for (let y = 0; y < 32; ++y) for (let x = 0; x < 32; ++x) before.push(await pixel(page, gx + x, gy + y));
  // Picture pixel (11, 5): the tap at a quarter of its screen pixels' block, off its centre.
  const [px, py] = [11, 5];
  await reach(page, gx + 2 * px, gy + 2 * py);
  const [cx, cy] = await screenPoint(page, gx + 2 * px, gy + 2 * py);
  await page.touchscreen.tap(cx - scale / 4, cy - scale / 4);
  await until(async () => (await pixel(page, gx + 2 * px, gy + 2 * py)) !== before[2 * py * 32 + 2 * px],
    'the painted pixel');
  // The editor draws its pointer where the finger was: a tap where no
  // control is takes it away.
  await perform(page, [['click', 600, 470]], true);
  await until(async () => (await pixel(page, gx + 2 * px + 2, gy + 2 * py + 2)) === before[(2 * py + 2) * 32 + 2 * px + 2],
    'the pointer gone from the picture');
  const changed = [];
  for (let y = 0; y < 32; ++y) for (let x = 0; x < 32; ++x)
    if ((await pixel(page, gx + x, gy + y)) !== before[y * 32 + x]) changed.push([x, y]);
  assert.deepEqual(changed, [[2 * px, 2 * py], [2 * px + 1, 2 * py], [2 * px, 2 * py + 1], [2 * px + 1, 2 * py + 1]],
    'the tap painted elsewhere than the picture pixel under it');
  await page.tap('#zoom');
  assert.ok(await page.$eval('#screen', (c) => c.getBoundingClientRect().width <= 360), 'zoomed out again');
  await page.close();
}

// Escape ends the editor as on the desktop; the page starts it again on
// the same crop at once, and the new run offers the changes it kept.
// Another sample chosen keeps the changes for later and opens the sample.
async function endsAndStartsAgain(browser, url, work, problems) {
  const { page, context } = await phonePage(browser, url, work, problems, true);
  await leaveTitle(page, true);
  await perform(page, [['click', ...TOGGLE]], true);
  await until(async () => (await title(page)) === '*vornel - wheat.crp', 'the changed crop');
  await page.keyboard.press('Escape');
  await until(async () => (await answerButtons(page)).length === 3, 'the kept changes offered by the new run');
  assert.equal(await page.$eval('#screen', (c) => c.hidden), false, 'the screen gone after Escape');
  assert.match(await page.$eval('#status', (s) => s.textContent), /starts again on wheat\.crp/);
  await tapAnswer(page, 'R');
  await until(async () => (await title(page)) === '*vornel - wheat.crp', 'the changes back after Escape');

  await page.select('#samples', 'maize');
  await until(async () => (await title(page)) === 'vornel - maize.crp', 'the chosen sample opened');
  const status = await page.$eval('#status', (s) => ({ text: s.textContent, error: s.className === 'error' }));
  assert.match(status.text, /Unsaved changes to wheat\.crp are kept for later/);
  assert.equal(status.error, false);
  // Loaded again, wheat.crp offers what it kept.
  await perform(page, [['click', 528, 436]], true);  // Load
  await until(() => page.evaluate(() => document.activeElement.id === 'typing'), 'the Load prompt takes keys');
  await typeOnPhone(page, 'wheat.crp');
  await tapKeyBar(page, 'Enter');
  await until(async () => (await answerButtons(page)).length === 3, 'the kept changes of wheat.crp offered');
  await tapAnswer(page, 'R');
  await until(async () => (await title(page)) === '*vornel - wheat.crp', 'the changes to wheat.crp back');
  await context.close();
}

async function main({ work, server, browser }) {
  const problems = [];
  await typesTheName(browser, server.url, work, problems);
  await undoKeysTypeNothing(browser, server.url, work, problems);
  await typesInAGrid(browser, server.url, work, problems);
  await restoresByTap(browser, server.url, work, problems);
  await restoresAnOpenedCrop(browser, server.url, work, problems);
  await paintsZoomed(browser, server.url, work, problems);
  await endsAndStartsAgain(browser, server.url, work, problems);
  assert.deepEqual(problems, []);
  console.log('touch: typed, answered, zoomed and painted, ended and started again');
}

runWebTest(puppeteer, 'vornel-touch-', siteDir, main);
