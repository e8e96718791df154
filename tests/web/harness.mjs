// What the browser tests and the page's measurements share: the site served
// on 127.0.0.1, Debian's chromium started clean, waiting for a condition,
// the screen's pixels on the page, and the same steps in vornel-replay.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};

// Serves the files of dir, nothing outside it; resolves to { url, close }.
export function serveSite(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(root, rel);
    if (req.method !== 'GET' || !file.startsWith(root + path.sep)) {
      res.writeHead(404);
      res.end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => server.close(),
  })));
}

// Runs one browser test: a scratch folder (prefix names it), the site
// served from the folder site names (or site(work) returns, for a test that
// serves a copy), and a clean browser, handed to body({ work, server, browser }).
// All three go when it ends; a failure ends the process with status 1.
export function runWebTest(puppeteer, prefix, site, body) {
  (async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    let server;
    let browser;
    try {
      server = await serveSite(typeof site === 'function' ? site(work) : site);
      browser = await launchBrowser(puppeteer, work);
      await body({ work, server, browser });
    } finally {
      await browser?.close();
      server?.close();
      fs.rmSync(work, { recursive: true, force: true });
    }
  })().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}

// Debian's chromium, headless, with a new empty profile under work and
// nothing of its own on the network.
export function launchBrowser(puppeteer, work) {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: onPath('chromium'), headless: true, args, protocolTimeout: 120000 });
}

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir || '.', name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {
      // not here
    }
  }
  throw new Error(`${name} is not on PATH (Debian's chromium package)`);
}

// Resolves once check() is true; fails after limit_ms. The limit is only a
// bound for a page that is broken, never part of what is tested.
export async function until(check, what, limitMs = 60000) {
  const end = Date.now() + limitMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The screen's pixel (sx, sy) on the page: its centre, in CSS pixels.
export async function screenPoint(page, sx, sy) {
  return page.$eval('#screen', (c, x, y) => {
    const r = c.getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / c.width, r.top + (y + 0.5) * r.height / c.height];
  }, sx, sy);
}

// Scrolls the stage, as a user would, until the screen's pixel (sx, sy)
// shows; returns where it is then, or fails when no scrolling shows it
// with the canvas on top there.
export async function reach(page, sx, sy) {
  const at = await page.$eval('#screen', (c, x, y) => {
    const stage = document.getElementById('stage');
    const place = () => {
      const r = c.getBoundingClientRect();
      return [r.left + (x + 0.5) * r.width / c.width, r.top + (y + 0.5) * r.height / c.height];
    };
    let [px, py] = place();
    const s = stage.getBoundingClientRect();
    const margin = 8;
    if (px < s.left + margin || px > s.right - margin) stage.scrollLeft += px - (s.left + s.right) / 2;
    if (py < s.top + margin || py > s.bottom - margin) stage.scrollTop += py - (s.top + s.bottom) / 2;
    [px, py] = place();
    const inView = px >= 0 && py >= 0 && px < window.innerWidth && py < window.innerHeight;
    return { px, py, ok: inView && document.elementFromPoint(px, py) === c };
  }, sx, sy);
  if (!at.ok) throw new Error(`screen pixel (${sx}, ${sy}) cannot be reached: at (${at.px}, ${at.py}) on the page`);
  return [at.px, at.py];
}

// The editing screen's controls from the program's own table: [x, y, w, h] each.
export function hotBoxes(page) {
  return page.evaluate(() => {
    const max = 64;
    const p = Module._malloc(16 * max);
    try {
      const n = Module._vornel_hot_boxes(p, max);
      const all = Array.from(Module.HEAP32.subarray(p >> 2, (p >> 2) + 4 * n));
      return Array.from({ length: n }, (_, i) => all.slice(4 * i, 4 * i + 4));
    } finally {
      Module._free(p);
    }
  });
}

export function pointerAt(page) {
  return page.evaluate(() => {
    const v = Module._vornel_pointer_at();
    return [v >> 16, v & 0xffff];
  });
}

// The editor's first frame, and the page's controls, which come after it.
export function firstFrame(page) {
  return until(() => page.evaluate(() => !!Module.vornelFirstFrameMs && !!document.querySelector('header')),
    'the first frame and the page\'s controls');
}

// A click (or with touch, a tap) that leaves the title screen, and the wait
// until the main screen shows: the title's sky at the top left is gone.
export async function leaveTitle(page, touch) {
  const sky = () => page.$eval('#screen', (c) => Array.from(c.getContext('2d').getImageData(2, 2, 1, 1).data).join());
  const title = await sky();
  const [x, y] = await reach(page, 600, 470);  // where the main screen has no control
  if (touch) await page.touchscreen.tap(x, y); else await page.mouse.click(x, y);
  await until(async () => (await sky()) !== title, 'the main screen');
}

// What vornel-replay saves after these steps on a copy of crop (and the
// other files, copied beside it), in a new folder under work.
export function replaySave(replayBin, crop, others, steps, work, name) {
  const dir = fs.mkdtempSync(path.join(work, `replay-${name}-`));
  const base = path.basename(crop);
  fs.copyFileSync(crop, path.join(dir, base));
  for (const f of others) fs.copyFileSync(f, path.join(dir, path.basename(f)));
  const script = steps.map(([op, ...a]) => `${op} ${a.join(' ')}`).join('\n') + '\nkey Esc\n';
  fs.writeFileSync(path.join(dir, 'steps.txt'), script);
  const run = spawnSync(replayBin, ['steps.txt', base], { cwd: dir, encoding: 'utf8', timeout: 60000 });
  if (run.status !== 0) throw new Error(`vornel-replay failed: ${run.stderr}`);
  return fs.readFileSync(path.join(dir, base));
}

// Downloads of a page go into a new folder under work.
export async function downloadsOf(page, work) {
  const dir = fs.mkdtempSync(path.join(work, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  return dir;
}

// Resolves to the file name's bytes once the download is whole.
export async function downloaded(dir, name, size) {
  const file = path.join(dir, name);
  await until(() => fs.existsSync(file) && fs.statSync(file).size === size, `the download of ${name}`);
  return fs.readFileSync(file);
}

const KEY_NAMES = { Enter: 'Enter', Esc: 'Escape' };

// Replay steps (screen pixels, as vornel-replay's scripts name them) on the
// page: each place scrolled into view first; with touch, clicks are taps
// and drags are one finger.
export async function perform(page, steps, touch = false) {
  for (const [op, ...a] of steps) {
    if (op === 'click') {
      const [x, y] = await reach(page, a[0], a[1]);
      if (touch) await page.touchscreen.tap(x, y); else await page.mouse.click(x, y);
    } else if (op === 'drag') {
      const [x0, y0] = await reach(page, a[0], a[1]);
      const [x1, y1] = await screenPoint(page, a[2], a[3]);
      if (touch) {
        await page.touchscreen.touchStart(x0, y0);
        for (let i = 1; i <= 8; ++i) await page.touchscreen.touchMove(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
        await page.touchscreen.touchEnd();
      } else {
        await page.mouse.move(x0, y0);
        await page.mouse.down();
        await page.mouse.move(x1, y1, { steps: 8 });
        await page.mouse.up();
      }
    } else if (op === 'key') {
      await page.keyboard.press(KEY_NAMES[a[0]] || a[0]);
    } else if (op === 'type') {
      await page.keyboard.type(a.join(' '));
    } else {
      throw new Error(`perform: no step ${op}`);
    }
  }
}

// A new page as a phone shows it (360 x 640 CSS pixels, 2 device pixels to
// one, touch only), its downloads going into a new folder under work, at
// its first frame. ownContext: in a browser context of its own (storage
// shared with no other page), closed with it.
export async function phonePage(browser, url, work, problems, ownContext = false) {
  const context = ownContext ? await browser.createBrowserContext() : null;
  const page = await (context || browser).newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(url, { waitUntil: 'load' });
  await firstFrame(page);
  return { page, downloads, context: context || page };
}

// Text as a phone's on-screen keyboard types it: characters inserted into
// the focused field, no key events.
export async function typeOnPhone(page, text) {
  for (const ch of text) await page.keyboard.sendCharacter(ch);
}

// A tap on a key of the page's key bar (its data-key, 'Enter', 'ArrowUp'...).
export async function tapKeyBar(page, key) {
  const at = await page.$eval(`#keybar button[data-key="${key}"]`, (b) => {
    const r = b.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
  await page.touchscreen.tap(...at);
}

// On a phone's page at the main screen: the name box tapped, "Rye" typed on
// the on-screen keyboard, the key bar's Enter tapped, then Save tapped.
// Resolves to the crop saved (its download). The typing field must take the
// focus for the typing and let it go after; whileTyping runs once it has it.
export const NAME_BOX = [250, 282], SAVE = [584, 436];
export const RECORD_AT = 5376;  // the crop record in a crop file, its name first, after the pictures
export async function typeRyeAndSave(page, downloads, crop, whileTyping = async () => {}) {
  await perform(page, [['click', ...NAME_BOX]], true);
  await until(() => page.evaluate(() => document.activeElement.id === 'typing'), 'the typing field focused');
  await whileTyping();
  await typeOnPhone(page, 'Rye');
  await tapKeyBar(page, 'Enter');
  await until(() => page.evaluate(() => document.activeElement.id !== 'typing'), 'the typing field let go');
  await perform(page, [['click', ...SAVE]], true);
  return downloaded(downloads, crop, 5890);
}
