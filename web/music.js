// The demo's music in the browser: npm's chiptune3 (libopenmpt in an
// AudioWorklet) plays the XM module that the demo hands over (Sound::play in
// src/tio/web/sound_web.cpp). The module is loaded paused and started when
// the demo draws its first frame, so music and pictures begin together.
//
// Signal path: player -> analyser (the level, for the page and its tests)
// -> mute switch -> speakers.
//
// The page downloads the player's three files before the demo can start,
// watched as its other files are (download.js). The worklet's two files go
// to the audio worklet from those bytes, at blob: addresses (the worklet's
// import of libopenmpt pointed at the one of libopenmpt), so that nothing
// is fetched on the click and a slow connection only makes the loading
// longer, with its progress shown.
//
// The music is optional, as on the desktop: whatever keeps it from playing
// (no Web Audio, no audio worklet, a player file that did not download, a
// worklet that does not start, a module the player refuses, a player that
// does not answer) makes the object failed, with a reason. The demo then
// starts silent and prints the reason as a warning; the page hears of it
// through the onFailure callback. Nothing here waits without a bound.
import { download } from './download.js';

// How long the player may take to answer: from the module's hand-over to
// holding it loaded (about a second, chromium compiling libopenmpt in the
// worklet; a few on a busy machine), and to import its main file once
// downloaded. The bound only catches a player that will never answer.
export const kAnswerBoundMs = 30000;

// The player's folder, as the page shows its downloads: one line for its
// three files.
export const kPlayerFolder = 'chiptune3/';
const kPlayerFile = 'chiptune3/chiptune3.js';
// The worklet and the libopenmpt build it imports, by this specifier.
const kWorkletFiles = ['chiptune3/chiptune3.worklet.js', 'chiptune3/libopenmpt.worklet.js'];
const kLibopenmptImport = "'./libopenmpt.worklet.js'";
const url = (file) => new URL(file, import.meta.url);

let Player = null;      // chiptune3's ChiptuneJsPlayer, once downloaded
let playerError = '';   // why it is not
let workletAddress = '';  // the blob: address of the downloaded worklet

const blobAddress = (text) => URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));

const got = {};  // file -> its bytes, once whole: a try again fetches the rest

// The player's files, downloaded together; onProgress hears of them as one,
// kPlayerFolder, with the total once every file has given its length.
function downloadPlayer({ stallMs, onProgress }) {
  const files = [kPlayerFile, ...kWorkletFiles];
  const parts = files.map((file) => {
    const bytes = got[file] ? got[file].byteLength : 0;
    return { received: bytes, total: bytes, done: !!got[file] };
  });
  const sum = (key) => parts.reduce((n, p) => n + p[key], 0);
  return Promise.all(files.map(async (file, i) => {
    if (!got[file]) {
      got[file] = await download(file, {
        url: url(file),
        stallMs,
        onProgress: (p) => {
          parts[i] = p;
          onProgress({
            file: kPlayerFolder,
            received: sum('received'),
            total: parts.every((q) => q.total) ? sum('total') : 0,
            done: parts.every((q) => q.done),
          });
        },
      });
    }
    return got[file];
  }));
}

// Downloads the player (watch: download()'s stallMs and onProgress), links
// its worklet to the downloaded libopenmpt and imports its main-thread half.
// Resolves to '' or to the reason the music will be unavailable; rejects
// only with a DownloadError of kind 'stalled', which the page may try again.
// The import fetches the main file once more (from the browser's cache where
// the server allows it) and compiles it, held to the player's bound on an
// answer.
export async function loadPlayer(watch) {
  let worklet;
  let libopenmpt;
  try {
    [, worklet, libopenmpt] = await downloadPlayer(watch);
  } catch (e) {
    if (e.kind === 'stalled') throw e;
    playerError = e.message;
    return playerError;
  }
  const text = new TextDecoder().decode(worklet);
  if (text.split(kLibopenmptImport).length !== 2) {
    playerError = `${kWorkletFiles[0]} does not import ${kLibopenmptImport} once`;
    return playerError;
  }
  if (!workletAddress) {
    workletAddress = blobAddress(text.replace(kLibopenmptImport, `'${blobAddress(libopenmpt)}'`));
  }
  let bound = 0;
  try {
    const late = new Promise((resolve, reject) => {
      bound = setTimeout(() => reject(new Error(`not within ${kAnswerBoundMs / 1000} s`)), kAnswerBoundMs);
    });
    ({ ChiptuneJsPlayer: Player } = await Promise.race([import(url(kPlayerFile)), late]));
    playerError = '';
  } catch (e) {
    playerError = `the player did not load (${e.message})`;
  } finally {
    clearTimeout(bound);
  }
  return playerError;
}

export class Music {
  // Made on the click that starts the demo: browsers start audio only then.
  // onFailure(reason) is called at most once, when the music turns out
  // unavailable; it may be called from the constructor.
  constructor(onFailure) {
    this.onFailure = onFailure;
    this.state = 'idle';  // idle, loading, ready, playing, failed, closed
    this.error = '';
    this.pending = null;
    this.initialized = false;
    this.volumeLevel = 1;
    this.hang = 0;
    this.context = null;
    this.player = null;
    if (!Player || !workletAddress) {
      this.fail(playerError || 'the player is not loaded');
      return;
    }
    if (typeof AudioContext !== 'function') {
      this.fail('this browser has no Web Audio');
      return;
    }
    try {
      this.context = new AudioContext();
    } catch (e) {
      this.fail(`Web Audio did not start (${e.message})`);
      return;
    }
    if (!this.context.audioWorklet || typeof AudioWorkletNode !== 'function') {
      this.fail('this browser cannot run the player (no audio worklet)');
      return;
    }
    this.context.resume();
    this.analyser = this.context.createAnalyser();
    this.analyser.fftSize = 2048;
    this.mute = this.context.createGain();
    this.analyser.connect(this.mute).connect(this.context.destination);
    this.samples = new Float32Array(this.analyser.fftSize);
    // chiptune3 adds its worklet by its address on the server: it gets the
    // downloaded one.
    const worklet = this.context.audioWorklet;
    const addModule = worklet.addModule.bind(worklet);
    const served = url(kWorkletFiles[0]).href;
    worklet.addModule = (address, options) => addModule(String(address) === served ? workletAddress : address, options);
    this.player = new Player({ context: this.context, repeatCount: -1 });
    this.player.gain.connect(this.analyser);
    // chiptune3 only logs a worklet that does not load, and stays silent.
    // The same module added here is run once for both; its rejection is the
    // failure.
    this.context.audioWorklet.addModule(url(kWorkletFiles[0])).catch((e) => {
      this.fail(`the player did not start (${e.name}: ${e.message})`);
    });
    this.player.onInitialized(() => {
      this.initialized = true;
      if (this.pending) this.send(this.pending);
    });
    this.player.onMetadata(() => {
      if (this.state !== 'loading') return;
      // Loaded: hold it at its start until the first frame.
      this.player.pause();
      this.player.setPos(0);
      this.state = 'ready';
      clearTimeout(this.hang);
    });
    this.player.onError((e) => this.fail(`the module did not play (${e && e.type})`));
  }

  // --- what the demo calls (sound_web.cpp) ---
  open() { return true; }
  load(bytes) {
    if (this.state !== 'idle') return;
    this.state = 'loading';
    this.hang = setTimeout(() => this.fail(`the player did not answer within ${kAnswerBoundMs / 1000} s`),
                           kAnswerBoundMs);
    if (this.initialized) this.send(bytes);
    else this.pending = bytes;
  }
  ready() { return this.state === 'ready'; }
  failed() { return this.state === 'failed' ? this.error : ''; }
  start() {
    if (this.state !== 'ready') return;
    this.player.gain.gain.value = this.volumeLevel;
    this.player.unpause();
    this.state = 'playing';
  }
  volume(v) {
    this.volumeLevel = v;
    if (this.state === 'playing') this.player.gain.gain.value = v;
  }
  restart() {
    if (this.state === 'playing') this.player.setPos(0);
  }
  stop() {
    if (this.player) this.player.stop();
    if (this.state !== 'failed' && this.state !== 'closed') this.state = 'idle';
  }

  // --- what the page uses ---
  setMuted(muted) {
    if (this.mute) this.mute.gain.value = muted ? 0 : 1;
  }
  // RMS of the last 2048 samples that reached the analyser (before the mute).
  level() {
    if (!this.analyser || this.state === 'closed') return 0;
    this.analyser.getFloatTimeDomainData(this.samples);
    let sum = 0;
    for (const s of this.samples) sum += s * s;
    return Math.sqrt(sum / this.samples.length);
  }
  // Lets go of everything the object made: the worklet and its libopenmpt
  // (with the audio context), the nodes, the player's handlers. The object
  // is of no further use.
  close() {
    clearTimeout(this.hang);
    this.onFailure = null;
    this.pending = null;
    if (this.player) {
      this.player.stop();
      this.player.handlers.length = 0;
      if (this.player.processNode) {
        this.player.processNode.port.onmessage = null;
        this.player.processNode.disconnect();
      }
      this.player.gain.disconnect();
      this.player = null;
    }
    if (this.analyser) {
      this.analyser.disconnect();
      this.mute.disconnect();
    }
    if (this.context) this.context.close().catch(() => {});
    this.context = null;
    this.state = 'closed';
  }

  fail(reason) {
    if (this.state === 'failed' || this.state === 'closed') return;
    clearTimeout(this.hang);
    this.error = reason;
    this.state = 'failed';
    if (this.player) this.player.stop();
    if (this.onFailure) this.onFailure(reason);
  }

  send(bytes) {
    this.pending = null;
    this.player.gain.gain.value = 0;  // silent while it loads
    this.player.play(bytes.buffer);
  }
}
