// The browser build in Debian's chromium, headless, driven through
// puppeteer-core. Nothing here depends on how fast the machine is: the pixel
// and full-run checks use the test build on the capture tool's fixed-step
// clock (time moves one frame of 1000 / 60 ms per frame drawn), and the
// checks of the shipped build wait for states, not for times. How fast it
// starts and runs is measured by bench/web/browser_bench.mjs.
//
//   node --test tests/web/browser_test.mjs
// Environment: LINDORIA_WEB_BUILD (the web build's folder, with site/ and
// site-fixedclock/), LINDORIA_CAPTURE (demo-capture, run in its folder so
// that it finds ../data). Without a web build every test is skipped ("# SKIP
// no web build" in the TAP output, which ctest reports as skipped), unless
// LINDORIA_REQUIRE_WEB_BUILD is set: then it is a failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

const webBuild = process.env.LINDORIA_WEB_BUILD;
const capture = process.env.LINDORIA_CAPTURE;
assert.ok(webBuild && capture, 'LINDORIA_WEB_BUILD and LINDORIA_CAPTURE must be set');
const site = join(webBuild, 'site');
const fixedClockSite = join(webBuild, 'site-fixedclock');
const built = existsSync(join(site, 'lindoria.wasm')) && existsSync(join(fixedClockSite, 'lindoria.wasm'));
assert.ok(built || !process.env.LINDORIA_REQUIRE_WEB_BUILD,
          `no web build in ${webBuild}, and LINDORIA_REQUIRE_WEB_BUILD asks for one`);
const skip = built ? false : `no web build in ${webBuild} (cmake --preset web && cmake --build --preset web)`;
// puppeteer-core and pngjs come with the web build's npm packages.
const { serve, launchBrowser, openPage, until, PNG } = built ? await import('./harness.mjs') : {};

const kFps = 60;
// The show's length in ms, the scenes' lengths added up (ctest passes it).
const kShowMs = Number(process.env.LINDORIA_SHOW_MS);
// One time in each scene and at the changes between them (ms of demo time):
// the loading of the intro, logo, title, flowers; the cube's slide-in, cubes,
// noise, plasma; the street; the end scene's slide and credits; the last
// frames.
const kTimesMs = [0, 3000, 8500, 12990, 13300, 24000, 37000, 38700, 52000, 72000, 89700, 100000, 117300];

// --- what demo-capture makes of the same demo ---

function captureRun(args) {
  return execFileSync(capture, args, { cwd: dirname(capture), encoding: 'utf8', maxBuffer: 1 << 24 });
}

function referenceFrames() {
  const dir = mkdtempSync(join(tmpdir(), 'lindoria-web-'));
  try {
    const at = kTimesMs.flatMap((ms) => ['--at', `${ms}ms`]);
    captureRun([...at, '--fps', String(kFps), '-o', dir]);
    return kTimesMs.map((ms) => {
      const name = `at-${(ms / 1000).toFixed(3)}s.png`;
      return { ms, frame: Math.floor((ms * kFps) / 1000), png: PNG.sync.read(readFileSync(join(dir, name))) };
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function capturedFrameCount() {
  const out = captureRun(['--null', '--fps', String(kFps)]);
  const m = out.match(/Captured (\d+) frames/);
  assert.ok(m, out);
  return Number(m[1]);
}

// Differences between a canvas (RGBA) and a reference picture.
function compare(rgba, png) {
  let differing = 0;
  let first = null;
  for (let i = 0; i < png.width * png.height; ++i) {
    for (let c = 0; c < 3; ++c) {
      if (rgba[4 * i + c] !== png.data[4 * i + c]) {
        ++differing;
        if (!first) first = { x: i % png.width, y: Math.floor(i / png.width), canvas: [...rgba.slice(4 * i, 4 * i + 3)], reference: [...png.data.slice(4 * i, 4 * i + 3)] };
        break;
      }
    }
  }
  return { differing, first };
}

function problems(log) {
  return log.filter((m) => m.type === 'error' || m.type === 'pageerror' || m.type === 'requestfailed');
}

// Keeps the canvas of the wanted frames, read right after each is drawn.
function keepFrames(page, frames) {
  return page.evaluate((wanted) => {
    const want = new Set(wanted);
    window.kept = {};
    const context = document.getElementById('screen').getContext('2d');
    lindoria.onFrame = (frame) => {
      if (want.has(frame)) window.kept[frame] = context.getImageData(0, 0, 640, 480).data.slice();
    };
  }, frames);
}

async function keptFrame(page, frame) {
  const base64 = await page.evaluate((f) => {
    const bytes = window.kept[f];
    if (!bytes) return null;
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, frame);
  return base64 === null ? null : Buffer.from(base64, 'base64');
}

test('the test build shows the capture tool\'s frames, plays the music, ends by itself, plays again and stops on Escape', { skip }, async () => {
  const references = referenceFrames();
  const frameCount = capturedFrameCount();
  // A frame more at each change of scene: a few frames past the lengths' sum.
  assert.ok(kShowMs > 0, 'LINDORIA_SHOW_MS gives the show\'s length');
  assert.ok(frameCount >= (kShowMs * kFps) / 1000 && frameCount < ((kShowMs + 1000) * kFps) / 1000,
            `the demo lasts its scenes' ${kShowMs} ms (${frameCount} frames)`);

  const server = await serve(fixedClockSite);
  const browser = await launchBrowser({ unthrottled: true });
  try {
    const { page, log } = await openPage(browser, server.url);
    await until(page, () => lindoria.state === 'ready');
    assert.equal(await page.evaluate(() => lindoria.frames), 0, 'nothing runs before the click');
    assert.equal(await page.$eval('#start', (b) => b.textContent), 'Start the demo');

    await keepFrames(page, references.map((r) => r.frame));
    await page.click('#start');
    await until(page, () => lindoria.frames > 0);
    assert.equal(await page.$eval('#panel', (p) => p.hidden), true, 'the first frame replaces the start panel');

    // The music: the level after the analyser, sampled while the demo runs.
    let loudest = 0;
    while ((await page.evaluate(() => lindoria.state)) === 'running') {
      loudest = Math.max(loudest, await page.evaluate(() => lindoria.level()));
      await new Promise((r) => setTimeout(r, 200));
    }
    const run = await page.evaluate(() => ({ state: lindoria.state, exit: lindoria.exitStatus, frames: lindoria.frames, lines: lindoria.lines }));
    assert.deepEqual(run, { state: 'ended', exit: 0, frames: frameCount, lines: run.lines }, 'the run ends by itself after the last frame of the capture');
    assert.deepEqual(run.lines.filter((l) => l.startsWith('Error') || l.startsWith('Warning')), []);
    assert.ok(loudest > 0.02, `the music reaches Web Audio (loudest RMS ${loudest.toFixed(4)})`);

    for (const r of references) {
      const rgba = await keptFrame(page, r.frame);
      assert.ok(rgba, `frame ${r.frame} (${r.ms} ms) was drawn`);
      const { differing, first } = compare(rgba, r.png);
      assert.equal(differing, 0, `frame ${r.frame} (${r.ms} ms) differs from demo-capture's in ${differing} pixels, first ${JSON.stringify(first)}`);
    }

    // The end offers to play again; the new run stops on Escape.
    assert.equal(await page.$eval('#panel', (p) => p.hidden), false);
    assert.equal(await page.$eval('#start', (b) => b.textContent), 'Play again');
    await page.click('#start');
    await until(page, () => lindoria.frames > 30);
    await page.keyboard.press('Escape');
    await until(page, () => lindoria.state === 'ended');
    const again = await page.evaluate(() => ({ exit: lindoria.exitStatus, frames: lindoria.frames }));
    assert.equal(again.exit, 0);
    assert.ok(again.frames < frameCount / 2, `Escape ended the second run early (${again.frames} frames)`);

    assert.deepEqual(problems(log), [], 'nothing went wrong on the console');
  } finally {
    await browser.close();
    server.close();
  }
});

test('the shipped build starts on a click, draws on the page\'s clock and ends on Escape', { skip }, async () => {
  const server = await serve(site);
  const browser = await launchBrowser();
  try {
    const { page, log } = await openPage(browser, server.url);
    await until(page, () => lindoria.state === 'ready');
    await page.click('#start');
    await until(page, () => lindoria.frames > 20);
    const first = await page.evaluate(() => ({ state: lindoria.state, firstFrameMs: lindoria.firstFrameMs }));
    assert.equal(first.state, 'running');
    assert.ok(first.firstFrameMs > 0);
    // The canvas shows the demo: not one colour.
    const colours = await page.evaluate(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
      const seen = new Set();
      for (let i = 0; i < d.length && seen.size < 50; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    });
    assert.ok(colours > 5, `the canvas shows a picture (${colours} colours sampled)`);

    await page.keyboard.press('Escape');
    await until(page, () => lindoria.state === 'ended');
    assert.equal(await page.evaluate(() => lindoria.exitStatus), 0);
    assert.deepEqual(problems(log), [], 'nothing went wrong on the console');
  } finally {
    await browser.close();
    server.close();
  }
});

// --- the page's layout ---

// Where an element is, in the page's viewport.
function box(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });
}

async function assertOnScreen(page, selector, what) {
  const { width, height } = page.viewport();
  const b = await box(page, selector);
  assert.ok(b.width > 0 && b.height > 0, `${what}: ${selector} is shown`);
  assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height,
            `${what}: ${selector} is within the ${width} x ${height} screen, without scrolling (${JSON.stringify(b)})`);
}

const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };

test('the picture is scaled by whole factors, crisp, where 640 x 480 fits, and shrunk smoothly where it does not', { skip }, async () => {
  // scale: screen pixels per demo pixel.
  const cases = [
    { viewport: { width: 1100, height: 900 }, scale: 1 },
    { viewport: { width: 1024, height: 600 }, scale: 1 },
    { viewport: { width: 1280, height: 720 }, scale: 1 },
    { viewport: { width: 1920, height: 1080 }, scale: 2 },
    { viewport: { width: 2560, height: 1440 }, scale: 2 },
    { viewport: phone, smooth: true },
    { viewport: { ...phone, width: 844, height: 390 }, smooth: true },
  ];
  const server = await serve(site);
  const browser = await launchBrowser();
  try {
    for (const c of cases) {
      const what = `${c.viewport.width} x ${c.viewport.height}`;
      const { page } = await openPage(browser, server.url, { viewport: c.viewport });
      await until(page, () => lindoria.state === 'ready');
      const canvas = await box(page, '#screen');
      const rendering = await page.$eval('#screen', (e) => getComputedStyle(e).imageRendering);
      if (c.smooth) {
        assert.ok(canvas.width < 640 && Math.abs(canvas.width * 3 - canvas.height * 4) < 1, `${what}: shrunk, 4:3 (${canvas.width} x ${canvas.height})`);
        assert.equal(rendering, 'auto', `${what}: smoothed`);
      } else {
        assert.deepEqual([canvas.width, canvas.height], [640 * c.scale, 480 * c.scale], what);
        assert.ok(['pixelated', 'crisp-edges'].includes(rendering), `${what}: crisp (${rendering})`);
      }
      await assertOnScreen(page, '#screen', what);
      await assertOnScreen(page, 'h1', what);
      await assertOnScreen(page, '#start', what);
      await page.close();
    }
    // Full screen fills the screen's height, crisp, as on the desktop, and
    // the window's size comes back after it.
    const { page } = await openPage(browser, server.url, { viewport: { width: 1366, height: 768 } });
    await until(page, () => lindoria.state === 'ready');
    await page.click('#fullscreen');
    await until(page, () => document.fullscreenElement);
    assert.deepEqual(await box(page, '#stage'), { left: 0, top: 0, right: 1366, bottom: 768, width: 1366, height: 768 }, 'full screen');
    assert.equal(await page.evaluate(() => lindoria.scale), 1.6, 'full screen: the screen\'s height');
    assert.notEqual(await page.$eval('#screen', (e) => getComputedStyle(e).imageRendering), 'auto', 'full screen: crisp');
    await page.keyboard.press('f');
    await until(page, () => !document.fullscreenElement);
    const canvas = await box(page, '#screen');
    assert.deepEqual([canvas.width, canvas.height], [640, 480], 'after full screen');
  } finally {
    await browser.close();
    server.close();
  }
});

test('on a phone-sized touch screen a tap ends the demo, "Play again" starts it again, and every frame shows in the same place', { skip }, async (t) => {
  const server = await serve(fixedClockSite);
  const browser = await launchBrowser({ unthrottled: true });
  try {
    const { page, log } = await openPage(browser, server.url, { viewport: phone });
    await until(page, () => lindoria.state === 'ready');
    // Per run: the canvas's places while frames were drawn, the frames, and
    // the display refreshes from the first frame to the end, which the demo
    // must all have drawn.
    await page.evaluate(() => {
      window.runs = [];
      const canvas = document.getElementById('screen');
      lindoria.onFrame = (frame) => {
        if (frame === 0) {
          const run = { places: new Set(), frames: 0, refreshes: 0 };
          window.runs.push(run);
          const count = () => {
            if (lindoria.state !== 'running') return;
            ++run.refreshes;
            requestAnimationFrame(count);
          };
          requestAnimationFrame(count);
        }
        const run = window.runs.at(-1);
        const r = canvas.getBoundingClientRect();
        run.places.add(`${r.left},${r.top},${r.width},${r.height}`);
        run.frames = frame + 1;
      };
    });
    for (const start of ['Start the demo', 'Play again']) {
      assert.equal(await page.$eval('#start', (b) => b.textContent), start);
      await assertOnScreen(page, '#start', start);
      await page.tap('#start');
      await until(page, () => lindoria.frames > 60);
      assert.equal(await page.$eval('#end', (b) => b.hidden), true, 'no close control before a tap');
      await page.tap('#screen');
      await until(page, () => !document.getElementById('end').hidden);
      await assertOnScreen(page, '#end', 'the close control');
      await page.tap('#end');
      await until(page, () => lindoria.state === 'ended');
      assert.equal(await page.evaluate(() => lindoria.exitStatus), 0);
      assert.equal(await page.$eval('#panel', (p) => p.hidden), false);
    }
    const runs = await page.evaluate(() => window.runs.map((r) => ({ places: [...r.places], frames: r.frames, refreshes: r.refreshes })));
    t.diagnostic(`runs: ${JSON.stringify(runs)}`);
    assert.equal(runs.length, 2);
    for (const run of runs) {
      assert.ok(run.frames > 60 && run.frames < 1000, `the tap ended the run early (${run.frames} frames)`);
      assert.deepEqual(run.places, runs[0].places, 'the canvas stayed in one place through both runs');
      assert.ok(Math.abs(run.refreshes - run.frames) <= 1,
                `every display refresh of the run drew a frame (${run.frames} frames, ${run.refreshes} refreshes)`);
    }
    const [left, top, width, height] = runs[0].places[0].split(',').map(Number);
    assert.ok(left >= 0 && top >= 0 && left + width <= phone.width && top + height <= phone.height && width < 640,
              `the picture is shrunk into the screen (${runs[0].places[0]})`);
    assert.deepEqual(problems(log), [], 'nothing went wrong on the console');
  } finally {
    await browser.close();
    server.close();
  }
});

// --- what the page says when something is missing ---

const kNoMusic = /^No music: .+\. The demo plays silent\.$/;

test('the page says what is missing: served from a file, JavaScript off, no Web Audio, a file that did not download, a player that hangs', { skip }, async () => {
  // open: how the page is opened; runs: the demo still starts (silent);
  // says: the visible text that explains it (status: the start panel;
  // notice: the line under the picture).
  const cases = [
    { what: 'opened from a file', open: 'file', says: { status: /served over HTTP.*python3 -m http\.server -d \S+ 8000.*http:\/\/localhost:8000\//s } },
    { what: 'JavaScript off', open: 'no-script', says: { '#panel noscript p': /JavaScript, which is switched off here/ } },
    { what: 'lindoria.wasm missing', missing: ['lindoria.wasm'], says: { status: /^The demo cannot start: lindoria\.wasm could not be downloaded \(404 Not Found\)/ } },
    { what: 'lindoria.data missing', missing: ['lindoria.data'], says: { status: /^The demo cannot start: lindoria\.data could not be downloaded \(404 Not Found\)/ } },
    { what: 'lindoria.js missing', missing: ['lindoria.js'], says: { status: /^The demo cannot start: lindoria\.js could not be downloaded \(404 Not Found\)/ } },
    { what: 'the player missing', missing: ['chiptune3/chiptune3.js'], runs: true,
      says: { notice: /chiptune3\/chiptune3\.js could not be downloaded \(404 Not Found\)/ } },
    { what: 'the player\'s worklet missing', missing: ['chiptune3/libopenmpt.worklet.js'], runs: true,
      says: { notice: /chiptune3\/libopenmpt\.worklet\.js could not be downloaded \(404 Not Found\)/ } },
    { what: 'no Web Audio', before: () => { delete window.AudioContext; }, runs: true, says: { notice: /this browser has no Web Audio/ } },
    { what: 'no audio worklet', before: () => { delete window.AudioWorkletNode; }, runs: true, says: { notice: /no audio worklet/ } },
    // The player's bound on an answer (30 s) passes before the demo starts.
    { what: 'the player\'s worklet never starts', before: () => { AudioWorklet.prototype.addModule = () => new Promise(() => {}); },
      runs: true, says: { notice: /the player did not answer within 30 s/ } },
  ];
  const browser = await launchBrowser();
  try {
    for (const c of cases) {
      const server = await serve(site, { missing: c.missing, stalled: c.stalled });
      const viewport = { width: 1024, height: 600 };
      const url = c.open === 'file' ? `file://${join(site, 'index.html')}` : server.url;
      const { page, log } = await openPage(browser, url, { viewport, before: c.before, javaScript: c.open !== 'no-script' });
      try {
        if (!c.open) await until(page, () => lindoria.state !== 'loading');
        if (c.runs) {
          assert.equal(await page.evaluate(() => lindoria.state), 'ready', c.what);
          await page.click('#start');
          await until(page, () => lindoria.frames > 30);
          const music = await page.$eval('#music', (b) => ({ text: b.textContent, disabled: b.disabled }));
          assert.deepEqual(music, { text: 'Music: unavailable', disabled: true }, c.what);
          const lines = await page.evaluate(() => lindoria.lines);
          assert.ok(lines.some((l) => l.startsWith('Warning: Music player: ')), `${c.what}: the demo warns (${lines})`);
          assert.match(await page.$eval('#notice', (e) => e.textContent), kNoMusic, c.what);
        } else if (!c.open) {
          assert.equal(await page.evaluate(() => lindoria.state), 'failed', c.what);
          assert.equal(await page.$eval('#start', (b) => b.hidden), true, `${c.what}: nothing to start`);
        }
        for (const [where, text] of Object.entries(c.says)) {
          const selector = where === 'status' || where === 'notice' ? `#${where}` : where;
          assert.match(await page.$eval(selector, (e) => e.textContent), text, c.what);
          await assertOnScreen(page, selector, c.what);
        }
        await assertOnScreen(page, 'h1', c.what);
        if (c.runs) {
          await page.keyboard.press('Escape');
          await until(page, () => lindoria.state === 'ended');
          assert.equal(await page.evaluate(() => lindoria.exitStatus), 0, `${c.what}: Escape ends the silent run`);
        }
        assert.deepEqual(log.filter((m) => m.type === 'pageerror'), [], `${c.what}: no uncaught error`);
      } finally {
        await page.close();
        server.close();
      }
    }
  } finally {
    await browser.close();
  }
});

// --- downloads that stop or crawl ---

// Each download shows how far it has come; one that stops coming is named
// with a button that tries again, and a slow one goes on while it moves.
// The page's bound on a wait for more bytes (15 s) is shortened through its
// ?stall= parameter.
test('a download that stops is named and tried again on a click; a slow one goes on while it moves, its progress shown', { skip }, async () => {
  const kStallS = 3;
  const viewport = { width: 1024, height: 600 };
  const sizeOf = (file) => statSync(join(site, file)).size;
  // faults: the server's (harness.mjs serve); says: the status line;
  // shows: the file's line in the list of downloads (line, where it is not
  // the file's: the player's files share one); again: what the try again
  // asks the server for (the player's main file once more for its import,
  // where it was not imported before).
  const cases = [
    { file: 'lindoria.data', faults: { cut: { 'lindoria.data': 1000 } },
      says: /^lindoria\.data stopped downloading at 1000 bytes of \d+\.\d MB \(0 %\): nothing came for 3 s\.$/,
      again: ['lindoria.data'], shows: /^lindoria\.data1000 bytes of \d+\.\d MB \(0 %\)$/ },
    { file: 'lindoria.js', faults: { cut: { 'lindoria.js': 1000 } },
      says: /^lindoria\.js stopped downloading at 1000 bytes of \d+\.\d KB \(0 %\): nothing came for 3 s\.$/,
      again: ['lindoria.js'] },
    { file: 'chiptune3/chiptune3.js', faults: { stalled: ['chiptune3/chiptune3.js'] },
      says: /^chiptune3\/chiptune3\.js did not come: no answer from the server for 3 s\.$/,
      again: ['chiptune3/chiptune3.js'] },
    { file: 'chiptune3/libopenmpt.worklet.js', faults: { cut: { 'chiptune3/libopenmpt.worklet.js': 1000 } },
      says: /^chiptune3\/libopenmpt\.worklet\.js stopped downloading at 1000 bytes of \d+\.\d MB \(0 %\): nothing came for 3 s\.$/,
      again: ['chiptune3/chiptune3.js', 'chiptune3/libopenmpt.worklet.js'], line: 'chiptune3/', shows: /^chiptune3\/\d+\.\d KB of \d+\.\d MB \(0 %\)$/ },
  ];
  const browser = await launchBrowser();
  try {
    for (const c of cases) {
      const server = await serve(site, c.faults);
      const { page, log } = await openPage(browser, `${server.url}?stall=${kStallS}`, { viewport });
      try {
        await until(page, () => lindoria.state !== 'loading');
        assert.equal(await page.evaluate(() => lindoria.state), 'failed', c.file);
        assert.match(await page.$eval('#status', (e) => e.textContent), c.says, c.file);
        await assertOnScreen(page, '#status', c.file);
        if (c.shows) {
          const line = await page.$eval(`#downloads li[data-file="${c.line ?? c.file}"]`, (e) => e.textContent);
          assert.match(line, c.shows, `${c.file}: its progress`);
        }
        assert.equal(await page.$eval('#start', (b) => b.hidden), true, `${c.file}: nothing to start yet`);
        assert.equal(await page.$eval('#retry', (b) => b.textContent), 'Try again');
        await assertOnScreen(page, '#retry', c.file);

        // Tried again from a server that answers: every file whole, and the
        // demo starts from what came.
        server.heal();
        const before = server.requests.length;
        await page.click('#retry');  // the page is loading again when the click returns
        await until(page, () => lindoria.state !== 'loading');
        assert.equal(await page.evaluate(() => lindoria.state), 'ready', `${c.file}: tried again`);
        assert.deepEqual([...new Set(server.requests.slice(before))].sort(), c.again, `${c.file}: only what was not whole is fetched again`);
        const ready = server.requests.length;
        assert.equal(await page.$eval('#retry', (b) => b.hidden), true, `${c.file}: no try again when ready`);
        const downloads = await page.evaluate(() => lindoria.downloads);
        const wholes = {
          'lindoria.js': sizeOf('lindoria.js'),
          'lindoria.wasm': sizeOf('lindoria.wasm'),
          'lindoria.data': sizeOf('lindoria.data'),
          'chiptune3/': ['chiptune3.js', 'chiptune3.worklet.js', 'libopenmpt.worklet.js'].reduce((n, f) => n + sizeOf(`chiptune3/${f}`), 0),
        };
        for (const [line, bytes] of Object.entries(wholes)) {
          assert.deepEqual(downloads[line], { received: bytes, total: bytes, done: true }, `${c.file}: ${line} whole`);
        }
        assert.match(await page.$eval('#status', (e) => e.textContent), /^Sound on\?/, `${c.file}: with music`);
        await page.click('#start');
        await until(page, () => lindoria.frames > 10);
        assert.equal(await page.evaluate(() => lindoria.music.state), 'playing', `${c.file}: the music plays`);
        assert.deepEqual(server.requests.slice(ready), [], `${c.file}: nothing is fetched on the click`);
        await page.keyboard.press('Escape');
        await until(page, () => lindoria.state === 'ended');
        const run = await page.evaluate(() => ({ exit: lindoria.exitStatus, lines: lindoria.lines.filter((l) => l.startsWith('Error')) }));
        assert.deepEqual(run, { exit: 0, lines: [] }, `${c.file}: the run after trying again`);
        assert.deepEqual(log.filter((m) => m.type === 'pageerror'), [], `${c.file}: no uncaught error`);
      } finally {
        await page.close();
        server.close();
      }
    }

    // lindoria.data in 30 pieces, 200 ms apart: longer in all than the page's
    // bound of 4 s, which restarts with each piece. The line of the file is
    // recorded each time it changes.
    const server = await serve(site, { throttled: { 'lindoria.data': { chunks: 30, everyMs: 200 } } });
    const record = () => {
      window.shown = [];
      new MutationObserver(() => {
        const line = document.querySelector('#downloads li[data-file="lindoria.data"] span:nth-child(2)');
        if (line && line.textContent !== window.shown.at(-1)) window.shown.push(line.textContent);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    };
    const { page, log } = await openPage(browser, `${server.url}?stall=4`, { viewport, before: record });
    try {
      await until(page, () => lindoria.state !== 'loading');
      assert.equal(await page.evaluate(() => lindoria.state), 'ready', 'the slow download was waited for');
      const shown = await page.evaluate(() => window.shown);
      const total = sizeOf('lindoria.data');
      assert.equal(shown[0], 'waiting', 'the line is there before the answer');
      const percents = shown.slice(1, -1).map((text) => {
        const m = text.match(/^(\d+) bytes of \d+\.\d MB \((\d+) %\)$|^(\d+\.\d) (KB|MB) of \d+\.\d MB \((\d+) %\)$/);
        assert.ok(m, `a line of progress: "${text}"`);
        return Number(m[2] ?? m[5]);
      });
      assert.equal(shown.at(-1), `${(total / (1 << 20)).toFixed(1)} MB, done`);
      const moving = percents.filter((p) => p > 0 && p < 100);
      assert.ok(moving.length >= 3, `the progress was seen moving: ${JSON.stringify(shown)}`);
      assert.deepEqual(percents, [...percents].sort((a, b) => a - b), 'the progress only goes forward');
      assert.deepEqual(problems(log), [], 'nothing went wrong on the console');
    } finally {
      await page.close();
      server.close();
    }
  } finally {
    await browser.close();
  }
});

// --- memory ---

test('"Play again" lets go of each finished run', { skip }, async (t) => {
  const kRuns = 6;
  // Generous: a run's instance alone holds more, and the page's own state
  // does not grow from run to run.
  const kBoundMB = 4;
  const server = await serve(site);
  const browser = await launchBrowser();
  try {
    const { page, log } = await openPage(browser, server.url);
    const cdp = await page.createCDPSession();
    const heapMB = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize / (1 << 20);
    };
    await until(page, () => lindoria.state === 'ready');
    const run = async () => {
      await page.click('#start');
      await until(page, () => lindoria.frames > 10);
      await page.keyboard.press('Escape');
      await until(page, () => lindoria.state === 'ended');
    };
    // Warmed up: chromium's own caches are filled by the first runs.
    await run();
    await run();
    const before = await heapMB();
    for (let i = 0; i < kRuns; ++i) await run();
    const after = await heapMB();
    t.diagnostic(`JS heap after forced collection: ${before.toFixed(2)} MB after 2 runs, ${after.toFixed(2)} MB after ${2 + kRuns}`);
    assert.ok(after - before < kBoundMB,
              `the JS heap kept ${(after - before).toFixed(1)} MB over ${kRuns} runs (${before.toFixed(1)} to ${after.toFixed(1)} MB)`);
    assert.deepEqual(problems(log), [], 'nothing went wrong on the console');
  } finally {
    await browser.close();
    server.close();
  }
});
