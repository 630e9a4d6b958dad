// How the browser build does in Debian's chromium, headless, on this machine:
//   - what a visitor downloads: each file of the site, plain and gzip'd;
//   - the time from the click on "Start the demo" to the first frame on the
//     canvas (several starts, each ended with Escape);
//   - what "Play again" keeps: the JS heap after forced garbage collection,
//     and the memory of all of chromium's processes, over many short runs;
//   - one whole run on the page's own clock: frames per second, how long the
//     run lasted, and the time the demo's code takes per frame (the main
//     loop's call: the scene, the back buffer to RGBA, putImageData).
// Not part of the test suite: run it by hand on a quiet machine, e.g.
//   node bench/web/browser_bench.mjs build-web [--starts 5] [--runs 10] [--seconds 30]
// (--seconds ends the run early with Escape; the default is the whole demo).
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, openPage, serve, until } from '../../tests/web/harness.mjs';

const args = process.argv.slice(2);
const webBuild = args.find((a) => !a.startsWith('--')) || 'build-web';
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const starts = option('--starts', 5);
const runs = option('--runs', 10);
const seconds = option('--seconds', 0);
const site = join(webBuild, 'site');

const mb = (n) => (n / (1 << 20)).toFixed(1) + ' MB';
const kb = (n) => (n / 1024).toFixed(1).padStart(8) + ' KB';
const ms = (n) => n.toFixed(1) + ' ms';
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The resident memory of a process and all its descendants, from /proc.
function treeRss(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const pid of parents.keys()) {
    let p = pid;
    while (p && p !== root) p = parents.get(p);
    if (!p) continue;
    try {
      total += 1024 * Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

function sizes() {
  const groups = [
    ['lindoria.wasm', (f) => f === 'lindoria.wasm'],
    ['lindoria.js', (f) => f === 'lindoria.js'],
    ['lindoria.data (pictures, music)', (f) => f === 'lindoria.data'],
    ['music player (chiptune3/)', (f) => f.startsWith('chiptune3/') && f.endsWith('.js')],
    ['page (index.html, page.js, music.js, download.js)', (f) => ['index.html', 'page.js', 'music.js', 'download.js'].includes(f)],
  ];
  let plainTotal = 0;
  let gzipTotal = 0;
  console.log('\nDownload (gzip level 9):');
  for (const [label, pick] of groups) {
    let plain = 0;
    let gzip = 0;
    for (const path of files(site)) {
      if (!pick(relative(site, path))) continue;
      const bytes = readFileSync(path);
      plain += bytes.length;
      gzip += gzipSync(bytes, { level: 9 }).length;
    }
    plainTotal += plain;
    gzipTotal += gzip;
    console.log(`  ${label.padEnd(40)} ${kb(plain)} ${kb(gzip)}`);
  }
  console.log(`  ${'everything'.padEnd(40)} ${kb(plainTotal)} ${kb(gzipTotal)}`);
}

async function run() {
  const server = await serve(site);
  const browser = await launchBrowser();
  try {
    const { page } = await openPage(browser, server.url);
    await until(page, () => lindoria.state === 'ready');

    const firsts = [];
    for (let i = 0; i < starts; ++i) {
      await page.click('#start');
      await until(page, () => lindoria.frames > 10);
      firsts.push(await page.evaluate(() => lindoria.firstFrameMs));
      await page.keyboard.press('Escape');
      await until(page, () => lindoria.state === 'ended');
    }
    console.log(`\nClick to first frame, ${starts} starts: median ${ms(median(firsts))}, ` +
                `best ${ms(Math.min(...firsts))}, worst ${ms(Math.max(...firsts))}`);

    // "Play again": what stays after each run, once collected.
    const cdp = await page.createCDPSession();
    const memory = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return { heap: (await cdp.send('Runtime.getHeapUsage')).usedSize, rss: treeRss(browser.process().pid) };
    };
    const kept = [await memory()];
    for (let i = 0; i < runs; ++i) {
      await page.click('#start');
      await until(page, () => lindoria.frames > 60);
      await page.keyboard.press('Escape');
      await until(page, () => lindoria.state === 'ended');
      kept.push(await memory());
    }
    const growth = (key) => (kept.at(-1)[key] - kept[1][key]) / (runs - 1);
    console.log(`\n"Play again", ${runs} runs of 60 frames, after forced collection:`);
    console.log(`  JS heap:  ${kept.map((m) => mb(m.heap).replace(' MB', '')).join(', ')} MB; ${mb(growth('heap'))} a run after the first`);
    console.log(`  chromium: ${kept.map((m) => mb(m.rss).replace(' MB', '')).join(', ')} MB; ${mb(growth('rss'))} a run after the first`);

    await page.click('#start');
    await until(page, () => lindoria.frames > 0);
    const began = Date.now();
    if (seconds > 0) {
      await new Promise((r) => setTimeout(r, seconds * 1000));
      await page.keyboard.press('Escape');
    }
    await until(page, () => lindoria.state === 'ended');
    const lasted = (Date.now() - began) / 1000;
    const r = await page.evaluate(() => ({ frames: lindoria.frames, work: lindoria.frameWorkMs, exit: lindoria.exitStatus }));
    const over = (limit) => r.work.filter((w) => w > limit).length;
    console.log(`\nOne ${seconds > 0 ? seconds + ' s' : 'whole'} run: ${r.frames} frames in ${lasted.toFixed(1)} s ` +
                `(${(r.frames / lasted).toFixed(1)} fps), exit status ${r.exit}`);
    console.log(`  demo code per frame: median ${ms(median(r.work))}, worst ${ms(Math.max(...r.work))}, ` +
                `over 4 ms: ${over(4)}, over 16.7 ms: ${over(16.7)} of ${r.work.length}`);
  } finally {
    await browser.close();
    server.close();
  }
}

sizes();
await run();
