// Listening by measurement: renders an XM module exactly as the demo hears
// it (mix::ModulePlayer: libmikmod with SDL_mixer 1.2's settings) and takes
// the figures a mixing engineer would look at — band balance, stereo width,
// the level of a stretch, how far one instrument dips where it changes
// notes, the worst sample step (a click), and the depth of a vibrato.
// Works on any XM module, so the demo's tune can be set beside human-made
// ones. libmikmod keeps global state: renders run one after the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xmreader.h"

namespace analysis {

// Where each row of the song started in the render, in playing order.
struct RowStart {
    int order;
    int row;
    long frame;
    int speed;  // ticks per row and BPM while the row plays
    int bpm;
};

struct Render {
    int rate = 0;
    std::vector<int16_t> samples;  // interleaved stereo
    std::vector<RowStart> rows;
    double played = 0;  // the player's own song time at the end, seconds
    long frames() const { return static_cast<long>(samples.size() / 2); }
    double seconds() const { return static_cast<double>(frames()) / rate; }
    double time(long frame) const { return static_cast<double>(frame) / rate; }
};

// The whole song, played once, at `rate` Hz, in whole chunks up to the one
// in which it ends: the samples SDL_mixer mixes for the demo's first pass.
// `soloChannel` >= 0 mutes every other channel.
// Throws std::runtime_error with libmikmod's message when it refuses the
// module.
Render render(const std::vector<uint8_t>& module, int rate, int soloChannel = -1);

struct Levels {
    int peak = 0;  // largest magnitude of a sample
    double peakDb = -120;
    double rmsDb = -120;
    long clipped = 0;  // samples at full scale
};
Levels levels(const Render& r);

// RMS in dBFS of both channels between two times (seconds); -120 for silence.
double rmsDb(const Render& r, double from, double to);

// The spectrum's energy below 100 Hz against 500-2000 Hz (dB), and the share
// of all energy that lies at 500-2000 Hz, over a stretch (Hann-windowed
// 8192-point spectra, both channels).
struct BandBalance {
    double lowOverMidDb = 0;
    double midShare = 0;
    double lowDb = -120;  // the two bands' own levels, dBFS (RMS of both channels)
    double midDb = -120;
};
BandBalance bandBalance(const Render& r, double from = 0, double to = 1e9);

// Energy of the side signal (L - R) over the mid signal (L + R), dB: -inf for
// mono; wider mixes come nearer 0.
double sideOverMidDb(const Render& r, double from = 0, double to = 1e9);

// The largest difference between neighbouring samples of one channel, as a
// share of full scale, and when it happens.
struct Step {
    double size = 0;
    double time = 0;
};
Step worstStep(const Render& r, double from = 0, double to = 1e9);

// The largest click: a step between neighbouring samples at least three
// times as large as any other step within 20 ms around it (leaving out its
// immediate neighbours). A waveform's own steep edges come back every period
// (down to 50 Hz), and a drum's attack is followed by its like; a note cut
// off or struck mid-swing stands alone. Steps under 0.002 of full scale are
// not counted.
Step worstClick(const Render& r, double from = 0, double to = 1e9);

// A note of one instrument as the patterns have it.
struct Note {
    int channel;
    int note;      // 1..96
    double start;  // seconds, note delays (EDx) included
    double end;    // the next note, key off or note cut on the channel
    int volume;    // struck at: the volume column's, else the instrument's own
};
// Every note that instrument `instrument` (1-based) plays, in playing order.
// A note without an instrument number plays the channel's last one.
std::vector<Note> notes(const xm::ReadModule& m, const Render& r, int instrument);

// The dip at a note change: the lowest 50 ms level within 0.4 s after the
// change (long enough that two neighbouring notes beating against each other
// do not count), measured against the lower of the levels just before
// (0.15 s) and well after it (0.4-0.55 s). Changes where either level is
// below -60 dBFS (the instrument starts from, or goes into, silence) are
// not dips. Run on a render of the instrument alone.
struct Dip {
    double depthDb = 0;  // the worst one
    double time = 0;
    int measured = 0;    // note changes measured
    int deeperThan6 = 0;
};
Dip worstDip(const Render& r, const std::vector<double>& changes);

// Vibrato: the pitch of each note of at least `minLength` s is followed by
// autocorrelation in 40 ms steps over its held part (from 0.3 s after the
// start to 0.1 s before the end); its swing is the peak-to-peak deviation in
// cents. Run on a render of one channel alone. Returns the median swing over
// those notes and how many there were.
struct Vibrato {
    double medianSwingCents = 0;
    double widestSwingCents = 0;
    int notes = 0;
};
Vibrato vibrato(const Render& r, const std::vector<Note>& notes, double minLength);

// A 16-bit stereo WAV file of the render.
bool writeWav(const std::string& path, const Render& r);

}  // namespace analysis
