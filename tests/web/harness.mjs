// What the browser test and the browser benchmark share: a static file
// server on a free loopback port, Debian's chromium started headless through
// puppeteer-core, and a page opened with everything it logs kept.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { createRequire } from 'node:module';

// npm's packages of web/package.json, found from the source tree.
const sourceDir = process.env.LINDORIA_SOURCE_DIR || new URL('../..', import.meta.url).pathname;
const require = createRequire(join(sourceDir, 'web', 'package.json'));
export const puppeteer = require('puppeteer-core');
export const { PNG } = require('pngjs');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Serves directory on 127.0.0.1 at a free port; resolves to
// { url, close, heal, requests }, requests being the paths asked for, in
// order. The faults, by path relative to directory:
//   missing    answered 404;
//   stalled    never answered, as from a server that hangs;
//   cut        { path: bytes }: answered with the whole Content-Length, then
//              that many bytes of the body, then nothing;
//   throttled  { path: { chunks, everyMs } }: the body in that many pieces,
//              one every everyMs.
// heal() ends every fault for the requests that follow.
export function serve(directory, faults = {}) {
  const root = normalize(directory);
  let { missing = [], stalled = [], cut = {}, throttled = {} } = faults;
  const requests = [];
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    const name = file.slice(root.length).replace(/^\//, '');
    requests.push(name);
    if (stalled.includes(name)) return;
    let body;
    try {
      if (missing.includes(name)) throw new Error('missing');
      body = await readFile(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
    });
    if (name in cut) {
      response.write(body.subarray(0, cut[name]));
      return;
    }
    const pace = throttled[name];
    if (!pace) {
      response.end(body);
      return;
    }
    const piece = Math.ceil(body.length / pace.chunks);
    for (let at = 0; at < body.length && !response.destroyed; at += piece) {
      if (at > 0) await new Promise((r) => setTimeout(r, pace.everyMs));
      response.write(body.subarray(at, at + piece));
    }
    if (!response.destroyed) response.end();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        close: () => {
          server.closeAllConnections();
          server.close();
        },
        heal: () => {
          missing = [];
          stalled = [];
          cut = {};
          throttled = {};
        },
      });
    });
  });
}

// Chromium as root on a closed network: no sandbox, nothing in the
// background that would reach out. unthrottled lets frames run as fast as
// they are drawn (for the fixed-step test build, whose time is frames).
export function launchBrowser({ unthrottled = false } = {}) {
  const args = [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions', '--mute-audio',
    '--autoplay-policy=user-gesture-required', '--window-size=1100,900',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  if (unthrottled) args.push('--disable-frame-rate-limit', '--disable-gpu-vsync');
  return puppeteer.launch({
    executablePath: process.env.LINDORIA_CHROMIUM || '/usr/bin/chromium',
    args,
    headless: true,
    defaultViewport: { width: 1100, height: 900 },
    protocolTimeout: 600000,
  });
}

// Opens url; the returned log holds every console message and page error.
// viewport (puppeteer's) replaces the browser's 1100 x 900; before runs in
// the page before its own scripts; javaScript false switches them off.
export async function openPage(browser, url, { viewport, before, javaScript = true } = {}) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  if (!javaScript) await page.setJavaScriptEnabled(false);
  const log = [];
  page.on('console', (m) => log.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => log.push({ type: 'pageerror', text: String(e) }));
  page.on('requestfailed', (r) => log.push({ type: 'requestfailed', text: r.url() + ' ' + r.failure()?.errorText }));
  await page.goto(url, { waitUntil: 'load' });
  return { page, log };
}

// Waits, without a wall-clock limit of its own, until fn() in the page is
// truthy; the caller's test timeout bounds it.
export async function until(page, fn, arg) {
  await page.waitForFunction(fn, { timeout: 0, polling: 100 }, arg);
}
