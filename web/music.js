// The demo's music in the browser: npm's chiptune3 (libopenmpt in an
// AudioWorklet) plays the XM module that the demo hands over (Sound::play in
// src/tio/web/sound_web.cpp). The module is loaded paused and started when
// the demo draws its first frame, so music and pictures begin together.
//
// Signal path: player -> analyser (the level, for the page and its tests)
// -> mute switch -> speakers.
import { ChiptuneJsPlayer } from './chiptune3/chiptune3.js';

export class Music {
  // Made on the click that starts the demo: browsers start audio only then.
  constructor() {
    this.context = new AudioContext();
    this.context.resume();
    this.analyser = this.context.createAnalyser();
    this.analyser.fftSize = 2048;
    this.mute = this.context.createGain();
    this.analyser.connect(this.mute).connect(this.context.destination);
    this.samples = new Float32Array(this.analyser.fftSize);
    this.state = 'idle';  // idle, loading, ready, playing, failed
    this.error = '';
    this.pending = null;
    this.initialized = false;
    this.player = new ChiptuneJsPlayer({ context: this.context, repeatCount: -1 });
    this.player.gain.connect(this.analyser);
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
    });
    this.player.onError((e) => {
      this.error = 'the module did not play (' + (e && e.type) + ')';
      this.state = 'failed';
    });
  }

  // --- what the demo calls (sound_web.cpp) ---
  open() { return true; }
  load(bytes) {
    this.state = 'loading';
    if (this.initialized) this.send(bytes);
    else this.pending = bytes;
  }
  ready() { return this.state === 'ready'; }
  failed() { return this.state === 'failed' ? this.error : ''; }
  start() {
    this.player.gain.gain.value = this.volumeLevel ?? 1;
    this.player.unpause();
    this.state = 'playing';
  }
  volume(v) {
    this.volumeLevel = v;
    if (this.state === 'playing') this.player.gain.gain.value = v;
  }
  restart() { this.player.setPos(0); }
  stop() {
    this.player.stop();
    this.state = 'idle';
  }

  // --- what the page uses ---
  setMuted(muted) { this.mute.gain.value = muted ? 0 : 1; }
  // RMS of the last 2048 samples that reached the analyser (before the mute).
  level() {
    this.analyser.getFloatTimeDomainData(this.samples);
    let sum = 0;
    for (const s of this.samples) sum += s * s;
    return Math.sqrt(sum / this.samples.length);
  }
  close() {
    this.stop();
    this.context.close();
  }

  send(bytes) {
    this.pending = null;
    this.player.gain.gain.value = 0;  // silent while it loads
    this.player.play(bytes.buffer);
  }
}
