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
// that it finds ../data).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { serve, launchBrowser, openPage, until, PNG } from './harness.mjs';

const webBuild = process.env.LINDORIA_WEB_BUILD;
const capture = process.env.LINDORIA_CAPTURE;
assert.ok(webBuild && capture, 'LINDORIA_WEB_BUILD and LINDORIA_CAPTURE must be set');
if (!existsSync(join(webBuild, 'site-fixedclock', 'lindoria.wasm')) && !process.env.LINDORIA_REQUIRE_WEB_BUILD) {
  console.log(`skipped: no web build in ${webBuild} (cmake --preset web && cmake --build --preset web)`);
  process.exit(77);
}

const kFps = 60;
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

test('the test build shows the capture tool\'s frames, plays the music, ends by itself, plays again and stops on Escape', async () => {
  const references = referenceFrames();
  const frameCount = capturedFrameCount();
  assert.ok(frameCount > 115 * kFps && frameCount < 120 * kFps, `the demo is about 117 s (${frameCount} frames)`);

  const server = await serve(join(webBuild, 'site-fixedclock'));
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

test('the shipped build starts on a click, draws on the page\'s clock and ends on Escape', async () => {
  const server = await serve(join(webBuild, 'site'));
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
