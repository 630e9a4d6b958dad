// The page of the browser build. It fetches the demo (lindoria.js, its
// loader; lindoria.wasm; lindoria.data, the pictures and the music) and the
// music player, starts the demo on a click (which also lets the music play),
// offers full screen and a music switch, and offers to play again when the
// demo has ended (Escape, the end of the credits, or a tap on the picture
// and then on its close control). Each run is a fresh instance of the demo,
// made from the fetched bytes and released whole when it has ended.
//
// While the files download, the start panel shows how far each has come
// (download.js watches them). What is missing is said on the page: a file
// that did not download or stopped coming (the demo cannot start yet; a
// button tries again), or music that cannot play (the demo plays silent,
// the music switch shows it unavailable and the line under the picture says
// why). index.html itself covers the page opened from a file and
// JavaScript switched off.
//
// window.lindoria tells how a run goes, for people and for the tests and the
// benchmark: state, frames shown, the time from the click to the first frame,
// the time the demo's code took per frame, the music's level.
import { Music, kPlayerFolder, loadPlayer } from './music.js';
import { amount, download, size } from './download.js';

const kWidth = 640;
const kHeight = 480;

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const canvas = $('screen');
const panel = $('panel');
const startButton = $('start');
const status = $('status');
const musicButton = $('music');
const endButton = $('end');
const notice = $('notice');
const downloadList = $('downloads');
const retryButton = $('retry');

const lindoria = {
  state: 'loading',     // loading, ready, starting, running, ended; failed (loading again on a try again)
  exitStatus: null,
  frames: 0,
  clickedAt: 0,
  firstFrameMs: null,   // click to first frame
  frameWorkMs: [],      // time in the demo's code per frame
  lines: [],            // what the demo printed
  downloads: {},        // file -> { received, total, done } (bytes; total 0 where unknown)
  musicOn: true,
  musicError: '',       // why there is no music, or ''
  music: null,
  scale: 1,             // screen pixels per demo pixel; whole where not below 1
  onFrame: null,        // (frame) => {}, called after each frame is on the canvas
  level: () => (lindoria.music ? lindoria.music.level() : 0),
};
window.lindoria = lindoria;

let wasm = null;
let data = null;
let playerError = '';
let releaseRun = null;  // takes off what the running instance attached

function say(text, error = false) {
  status.textContent = text;
  status.classList.toggle('error', error);
}

// --- the downloads ---

// The files fetched before the demo can start, as they are shown: the
// demo's loader (emscripten's, which makes an instance of the demo), its
// code and its data.
const kDemoFiles = ['lindoria.js', 'lindoria.wasm', 'lindoria.data'];

// How long a download may receive nothing before the page says so: 15 s, or
// the page's ?stall=SECONDS (the browser test shortens it).
const kStallBoundMs = (() => {
  const s = Number(new URLSearchParams(location.search).get('stall'));
  return s > 0 ? s * 1000 : 15000;
})();
lindoria.stallBoundMs = kStallBoundMs;

const got = {};   // file -> its bytes, once whole
const jobs = {};  // file -> the promise of its download while one goes on
let playerLoaded = false;

// The line of a file in the list of downloads: its name, how far it is, a
// bar. The lines are made in the order of the files, before their answers.
function downloadLine(file) {
  let line = downloadList.querySelector(`li[data-file="${file}"]`);
  if (!line) {
    line = document.createElement('li');
    line.dataset.file = file;
    line.append(document.createElement('span'), document.createElement('span'), document.createElement('progress'));
    line.children[0].textContent = file;
    line.children[1].textContent = 'waiting';
    downloadList.append(line);
  }
  return line;
}

function showProgress({ file, received, total, done }) {
  const line = downloadLine(file);
  line.children[1].textContent = done ? `${size(received)}, done` : amount({ received, total });
  const bar = line.children[2];
  if (total) {
    bar.max = total;
    bar.value = received;
  } else {
    bar.removeAttribute('value');  // a bar that only says "under way"
  }
  lindoria.downloads[file] = { received, total, done };
}

const watch = { stallMs: kStallBoundMs, onProgress: showProgress };

// Each download once: one still going on when another has failed goes on,
// and a try again takes it up where it is.
function once(file, start) {
  if (!jobs[file]) jobs[file] = start().finally(() => { delete jobs[file]; });
  return jobs[file];
}

function fetchDemoFile(file) {
  if (got[file]) return got[file];
  return once(file, async () => { got[file] = await download(file, watch); });
}

function fetchPlayer() {
  if (playerLoaded) return null;
  return once(kPlayerFolder, async () => {
    playerError = await loadPlayer(watch);
    playerLoaded = true;
  });
}

function cannotStart(text, retry) {
  lindoria.state = 'failed';
  startButton.hidden = true;
  retryButton.hidden = !retry;
  document.body.classList.add('cannot-start');
  fit();
  say(text, true);
}

// Runs the downloaded loader as a script of the page: it defines
// createLindoria. Inline, it finds its folder (for anything it would fetch
// itself) from the page's address.
function runLoader(bytes) {
  const script = document.createElement('script');
  script.textContent = new TextDecoder().decode(bytes);
  document.head.append(script);
  script.remove();
}

async function fetchDemo() {
  lindoria.state = 'loading';
  retryButton.hidden = true;
  for (const file of [...kDemoFiles, kPlayerFolder]) downloadLine(file);
  downloadList.hidden = false;
  document.body.classList.remove('cannot-start');
  fit();
  say('Fetching the demo\u2026');
  try {
    await Promise.all([...kDemoFiles.map(fetchDemoFile), fetchPlayer()]);
  } catch (e) {
    // Each of these may pass (a stalled connection, a server restarting):
    // the button fetches again what is not whole yet.
    cannotStart(e.kind === 'stalled' ? `${e.message}.` : `The demo cannot start: ${e.message}.`, true);
    return;
  }
  if (typeof createLindoria !== 'function') runLoader(got['lindoria.js']);
  if (typeof createLindoria !== 'function') {
    cannotStart('The demo cannot start: lindoria.js did not run. Reload the page to try again.', false);
    return;
  }
  wasm = got['lindoria.wasm'];
  data = got['lindoria.data'];
  downloadList.hidden = true;
  if (playerError) musicUnavailable(playerError);
  lindoria.state = 'ready';
  startButton.hidden = false;
  startButton.disabled = false;
  startButton.textContent = 'Start the demo';
  fit();
  say(playerError ? 'The demo plays without music.' : 'Sound on? The music starts with the demo.');
}

// --- the music switch and the line under the picture ---

function showMusicSwitch() {
  musicButton.disabled = false;
  musicButton.setAttribute('aria-pressed', String(lindoria.musicOn));
  musicButton.textContent = lindoria.musicOn ? 'Music: on' : 'Music: off';
  musicButton.title = 'Music on or off (M)';
}

function setMusic(on) {
  if (lindoria.musicError) return;
  lindoria.musicOn = on;
  showMusicSwitch();
  if (lindoria.music) lindoria.music.setMuted(!on);
}

function musicUnavailable(reason) {
  if (lindoria.musicError) return;
  lindoria.musicError = reason;
  musicButton.disabled = true;
  musicButton.removeAttribute('aria-pressed');
  musicButton.textContent = 'Music: unavailable';
  musicButton.title = reason;
  notice.textContent = `No music: ${reason}. The demo plays silent.`;
  // The page makes room for the line, but never resizes the picture while
  // the demo runs.
  if (lindoria.state !== 'running') fit();
}

// --- the canvas's size ---

// The canvas's scale where the room is w x h: the largest whole factor that
// fits, shown crisp (nearest neighbour), or, where 640 x 480 does not fit,
// a smooth shrink: shrunk by nearest neighbour, whole rows and columns of
// pixels drop out and the cube's one-pixel lines break up.
function scaleIn(w, h) {
  const s = Math.min(w / kWidth, h / kHeight);
  return s >= 1 ? Math.floor(s) : s;
}

// The room for the canvas in one of the page's two layouts: the text above
// and below the picture (column), or beside it (side, for wide, low
// screens). Measured in that layout: the text's height depends on its width.
function room(layout) {
  document.body.classList.toggle('side', layout === 'side');
  const style = getComputedStyle(document.body);
  const px = (name) => parseFloat(style[name]) || 0;
  const width = document.documentElement.clientWidth - px('paddingLeft') - px('paddingRight');
  const height = window.innerHeight - px('paddingTop') - px('paddingBottom');
  const border = stage.offsetWidth - stage.clientWidth;
  if (layout === 'side') {
    const aside = parseFloat(style.getPropertyValue('--aside')) || 0;
    return [width - aside - px('columnGap') - border, height - border];
  }
  let text = 0;
  for (const e of document.body.children) {
    if (e !== stage && e.offsetParent !== null) text += e.offsetHeight + px('rowGap');
  }
  return [width - border, height - text - border];
}

// Sizes the canvas for the window, or for the screen in full screen (where,
// as on the desktop, the picture fills the screen's height, crisp).
function fit() {
  if (document.fullscreenElement) {
    stage.style.width = '';
    const s = Math.min(stage.clientWidth / kWidth, stage.clientHeight / kHeight);
    lindoria.scale = s;
    canvas.classList.toggle('smooth', s < 1);
    return;
  }
  const column = scaleIn(...room('column'));
  const side = scaleIn(...room('side'));
  const s = side > column ? side : column;
  document.body.classList.toggle('side', side > column);
  lindoria.scale = s;
  stage.style.width = `${kWidth * s}px`;
  canvas.classList.toggle('smooth', s < 1);
}

// --- a run ---

function print(text) {
  lindoria.lines.push(text);
  console.log(text);
  // The demo's warnings are those of its music (the module file missing,
  // the player's refusal).
  if (text.startsWith('Warning: ')) musicUnavailable(text.slice(9).replace(/^Music player: /, ''));
}

// emscripten's SDL adds key, focus, unload and message listeners to the
// canvas, the document and the window when an instance starts, and never
// takes them off; they would keep every finished instance, its module and
// its memory alive. Records what is added to them from now on and returns a
// function that takes it all off. The page adds nothing to them while a run
// goes on.
function recordListeners() {
  const added = [];
  const targets = [window, document, canvas];
  for (const target of targets) {
    target.addEventListener = (...args) => {
      added.push([target, args]);
      EventTarget.prototype.addEventListener.apply(target, args);
    };
  }
  return () => {
    for (const target of targets) delete target.addEventListener;
    for (const [target, args] of added) EventTarget.prototype.removeEventListener.apply(target, args);
    added.length = 0;
  };
}

function ended(exitStatus) {
  if (lindoria.state === 'ended') return;
  lindoria.state = 'ended';
  lindoria.exitStatus = exitStatus;
  if (releaseRun) releaseRun();
  releaseRun = null;
  if (lindoria.music) lindoria.music.close();
  lindoria.music = null;
  endButton.hidden = true;
  if (document.fullscreenElement) document.exitFullscreen();
  const error = lindoria.lines.findLast((l) => l.startsWith('Error: '));
  panel.hidden = false;
  startButton.disabled = false;
  startButton.textContent = 'Play again';
  startButton.focus();
  if (exitStatus !== 0 && error) say(error.slice(7), true);
  else say('Thanks for watching!');
}

function start() {
  if (lindoria.state !== 'ready' && lindoria.state !== 'ended') return;
  lindoria.state = 'starting';
  lindoria.frames = 0;
  lindoria.clickedAt = performance.now();
  lindoria.firstFrameMs = null;
  lindoria.frameWorkMs = [];
  lindoria.lines = [];
  lindoria.exitStatus = null;
  lindoria.musicError = '';
  notice.textContent = '';
  showMusicSwitch();
  fit();
  startButton.disabled = true;
  say('Starting\u2026');
  lindoria.music = new Music(musicUnavailable);
  lindoria.music.setMuted(!lindoria.musicOn);
  releaseRun = recordListeners();
  let frameStart = 0;
  createLindoria({
    canvas,
    keyboardListeningElement: canvas,
    wasmBinary: wasm,
    getPreloadedPackage: () => data,
    music: lindoria.music,
    print,
    printErr: (text) => console.warn(text),
    preMainLoop: () => { frameStart = performance.now(); },
    postMainLoop: () => {
      if (lindoria.state === 'running') lindoria.frameWorkMs.push(performance.now() - frameStart);
    },
    onFrame: (frame) => {
      if (frame === 0) {
        lindoria.state = 'running';
        lindoria.firstFrameMs = performance.now() - lindoria.clickedAt;
        panel.hidden = true;
        canvas.focus();
      }
      lindoria.frames = frame + 1;
      if (lindoria.onFrame) lindoria.onFrame(frame);
    },
    onExit: ended,
    onAbort: (what) => {
      print('Error: ' + what);
      ended(1);
    },
  });
}

// Ends the running demo as Escape does: the demo listens on its canvas.
function endDemo() {
  if (lindoria.state !== 'running') return;
  canvas.focus();
  canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', keyCode: 27, which: 27 }));
}

async function toggleFullscreen() {
  if (document.fullscreenElement) {
    await document.exitFullscreen();
    return;
  }
  try {
    await stage.requestFullscreen();
    // Let Escape reach the demo instead of leaving full screen (a long press
    // still leaves it).
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
  } catch (e) {
    say('Full screen is not allowed here.', true);
  }
}

startButton.addEventListener('click', start);
retryButton.addEventListener('click', fetchDemo);
musicButton.addEventListener('click', () => setMusic(!lindoria.musicOn));
$('fullscreen').addEventListener('click', toggleFullscreen);
endButton.addEventListener('click', endDemo);
// A tap or click on the running picture shows the close control (a touch
// screen has no Escape), the next one hides it again.
stage.addEventListener('pointerup', (e) => {
  if (e.target === endButton) return;
  canvas.focus();
  if (lindoria.state === 'running') endButton.hidden = !endButton.hidden;
});
document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  if (e.key === 'Escape' && e.target !== canvas) {
    endDemo();
    return;
  }
  if (e.key === 'f' || e.key === 'F') toggleFullscreen();
  else if (e.key === 'm' || e.key === 'M') setMusic(!lindoria.musicOn);
});
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  fit();
});
window.addEventListener('resize', fit);

fit();
showMusicSwitch();
fetchDemo();
