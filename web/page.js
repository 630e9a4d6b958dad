// The page of the browser build. It fetches the demo (lindoria.wasm and
// lindoria.data, the pictures and the music), starts it on a click (which
// also lets the music play), offers full screen and a music switch, and
// offers to play again when the demo has ended (Escape, or the end of the
// credits). Each run is a fresh instance of the demo, made from the fetched
// bytes.
//
// window.lindoria tells how a run goes, for people and for the tests and the
// benchmark: state, frames shown, the time from the click to the first frame,
// the time the demo's code took per frame, the music's level.
import { Music } from './music.js';

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const canvas = $('screen');
const panel = $('panel');
const startButton = $('start');
const status = $('status');
const musicButton = $('music');

const lindoria = {
  state: 'loading',     // loading, ready, starting, running, ended, failed
  exitStatus: null,
  frames: 0,
  clickedAt: 0,
  firstFrameMs: null,   // click to first frame
  frameWorkMs: [],      // time in the demo's code per frame
  lines: [],            // what the demo printed
  musicOn: true,
  music: null,
  onFrame: null,        // (frame) => {}, called after each frame is on the canvas
  level: () => (lindoria.music ? lindoria.music.level() : 0),
};
window.lindoria = lindoria;

let wasm = null;
let data = null;

function say(text, error = false) {
  status.textContent = text;
  status.classList.toggle('error', error);
}

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
  return response.arrayBuffer();
}

async function fetchDemo() {
  try {
    [wasm, data] = await Promise.all([fetchBytes('lindoria.wasm'), fetchBytes('lindoria.data')]);
    lindoria.state = 'ready';
    startButton.disabled = false;
    startButton.textContent = 'Start the demo';
    say('Sound on? The music starts with the demo.');
  } catch (e) {
    lindoria.state = 'failed';
    startButton.textContent = 'Not available';
    say('The demo could not be fetched: ' + e.message, true);
  }
}

function print(text) {
  lindoria.lines.push(text);
  console.log(text);
}

function ended(exitStatus) {
  lindoria.state = 'ended';
  lindoria.exitStatus = exitStatus;
  if (lindoria.music) {
    lindoria.music.close();
    lindoria.music = null;
  }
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
  startButton.disabled = true;
  say('Starting\u2026');
  try {
    lindoria.music = new Music();
    lindoria.music.setMuted(!lindoria.musicOn);
  } catch (e) {
    lindoria.music = null;  // no Web Audio: the demo runs silent and says so
  }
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

function setMusic(on) {
  lindoria.musicOn = on;
  musicButton.setAttribute('aria-pressed', String(on));
  musicButton.textContent = on ? 'Music: on' : 'Music: off';
  if (lindoria.music) lindoria.music.setMuted(!on);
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
musicButton.addEventListener('click', () => setMusic(!lindoria.musicOn));
$('fullscreen').addEventListener('click', toggleFullscreen);
stage.addEventListener('click', () => canvas.focus());
document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  if (e.key === 'Escape' && lindoria.state === 'running' && e.target !== canvas) {
    // The demo listens on its canvas: hand it the key.
    canvas.focus();
    canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', keyCode: 27, which: 27 }));
    return;
  }
  if (e.key === 'f' || e.key === 'F') toggleFullscreen();
  else if (e.key === 'm' || e.key === 'M') setMusic(!lindoria.musicOn);
});
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
});

fetchDemo();
