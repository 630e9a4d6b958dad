#include "synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kC4 = 261.6255653005986;  // Hz
constexpr double kC5 = 2.0 * kC4;

using Signal = std::vector<double>;

// xorshift32: the only source of randomness, seeded per instrument.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    double next()  // -1..1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state;
};

Signal noise(size_t frames, uint32_t seed)
{
    Noise n(seed);
    Signal x(frames);
    for (double& v : x) v = n.next();
    return x;
}

// One-pole low-pass and high-pass, cutoff in Hz at the given rate.
Signal lowPass(const Signal& x, double cutoff, double rate)
{
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / rate);
    Signal y(x.size());
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i) y[i] = s += a * (x[i] - s);
    return y;
}

Signal highPass(const Signal& x, double cutoff, double rate)
{
    Signal low = lowPass(x, cutoff, rate);
    Signal y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = x[i] - low[i];
    return y;
}

// Two-pole band-pass (constant peak gain), centre and Q; the centre may move
// over time through centreAt(i).
Signal bandPass(const Signal& x, const std::function<double(size_t)>& centreAt, double q, double rate)
{
    Signal y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 2.0 * kPi * centreAt(i) / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0;
        const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        const double v = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = v;
    }
    return y;
}

Signal bandPass(const Signal& x, double centre, double q, double rate)
{
    return bandPass(x, [centre](size_t) { return centre; }, q, rate);
}

// Every sample peaks at this share of full scale: the master level. The
// demo's player (libmikmod) then peaks near -3.5 dBFS, and libxmp, whose
// mixer plays about 2.5 dB louder, keeps its headroom too. (The global
// volume effect would do it, but libmikmod does not follow it there.)
constexpr double kSamplePeak = 0.78;

// Scales the signal so that its largest magnitude is `peak` of full scale.
std::vector<int16_t> toPcm(const Signal& x, double peak = kSamplePeak)
{
    double m = 1e-12;
    for (double v : x) m = std::max(m, std::fabs(v));
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(x[i] / m * peak * 32767.0));
    return out;
}

double seconds(size_t i, double rate) { return static_cast<double>(i) / rate; }

xm::Instrument instrument(const char* name, Signal x, double rate, double pitch, double naturalPitch)
{
    xm::Instrument ins;
    ins.name = name;
    ins.sample.name = name;
    ins.sample.pcm = toPcm(x);
    // The content sounds at naturalPitch when played at `rate`; C-4 must
    // sound at `pitch`.
    xm::tuneSample(ins.sample, rate * pitch / naturalPitch);
    return ins;
}

// Raises the first `seconds` of the signal from silence: every sample must
// start at (or very near) zero. libmikmod fades a struck voice in from the
// last value it played, but when that short fade straddles the end of a
// mixing chunk the rest of it is skipped, and a sample that starts away
// from zero then starts with a step.
Signal fadedIn(Signal x, double rate, double seconds)
{
    const double frames = seconds * rate;
    for (size_t i = 0; i < x.size() && i < frames; ++i) x[i] *= i / frames;
    return x;
}

// A drum: plays at its recorded rate on C-4.
xm::Instrument drum(const char* name, Signal x, double rate)
{
    return instrument(name, fadedIn(std::move(x), rate, 0.0005), rate, 1, 1);
}

// A looped tone: `cycles` periods of `period` frames. Each oscillator adds
// the partials amps[k-1] at k * (cycles + offset) cycles per loop, so the
// loop holds a whole number of cycles of everything (a chorus of slightly
// detuned copies with offsets of +-1 cycle). The instrument sounds C-4 on C-4.
struct Oscillator {
    int offset;
    double gain;
};

xm::Instrument loopedTone(const char* name, int period, int cycles, const std::vector<double>& amps,
                          const std::vector<Oscillator>& oscs, uint32_t seed)
{
    const size_t length = static_cast<size_t>(period) * cycles;
    Signal x(length, 0.0);
    Noise phases(seed);
    for (const Oscillator& o : oscs) {
        for (size_t k = 1; k <= amps.size(); ++k) {
            const double phase = kPi * phases.next();
            const double step = 2.0 * kPi * static_cast<double>(k * (cycles + o.offset)) / length;
            const double a = o.gain * amps[k - 1];
            for (size_t i = 0; i < length; ++i) x[i] += a * std::sin(step * i + phase);
        }
    }
    // The loop holds whole cycles of everything, so it may start anywhere:
    // start it where it crosses zero most gently (see fadedIn).
    size_t best = 0;
    double gentlest = 1e30;
    for (size_t i = 0; i < length; ++i) {
        const double a = x[i], b = x[(i + 1) % length];
        if ((a <= 0) != (b <= 0) && std::fabs(b - a) < gentlest) {
            gentlest = std::fabs(b - a);
            best = std::fabs(a) < std::fabs(b) ? i : (i + 1) % length;
        }
    }
    std::rotate(x.begin(), x.begin() + static_cast<long>(best), x.end());
    // The sample plays the loop once fading in over 25 ms (at C-4; less on
    // higher notes), then loops it:
    // even a voice struck over its own ringing starts from next to nothing.
    const double rate = period * kC4;
    Signal sample = fadedIn(x, rate, 0.025);
    sample.insert(sample.end(), x.begin(), x.end());
    xm::Instrument ins = instrument(name, std::move(sample), rate, kC4, kC4);
    ins.sample.loopStart = static_cast<uint32_t>(length);
    ins.sample.loopLength = static_cast<uint32_t>(length);
    return ins;
}

// Pulse-wave (reed) spectrum with duty d and a gentle roll-off.
std::vector<double> reedSpectrum(int partials, double duty, double rolloff)
{
    std::vector<double> a;
    for (int k = 1; k <= partials; ++k) a.push_back(std::sin(kPi * k * duty) / k * std::exp(-(k - 1) / rolloff));
    return a;
}

xm::Envelope envelope(std::vector<xm::EnvelopePoint> points, int sustain)
{
    xm::Envelope e;
    e.points = std::move(points);
    e.sustain = sustain;
    return e;
}

}  // namespace

xm::Instrument kick()
{
    // A body that sweeps down to 48 Hz and rings there for a good part of a
    // beat, and a light beater; the tail fades out before the sample ends.
    const double rate = 44100;
    const double length = 0.42;  // gone before the next beat (0.44 s)
    Signal x(static_cast<size_t>(length * rate));
    Noise n(0x4b1c);
    double phase = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = seconds(i, rate);
        const double f = 48.0 + 110.0 * std::exp(-t / 0.03) + 50.0 * std::exp(-t / 0.006);
        phase += 2.0 * kPi * f / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.3) * std::min(1.0, t / 0.0015);
        // The beater: a short noise click and a knock around 1.6 kHz.
        const double click = n.next() * std::exp(-t / 0.0025) * 0.25 +
                             0.2 * std::sin(2 * kPi * 1600 * t) * std::exp(-t / 0.004);
        const double tail = std::min(1.0, (length - t) / 0.1);
        x[i] = std::tanh(1.5 * (body + click)) * tail;
    }
    return drum("kick", x, rate);
}

xm::Instrument snare()
{
    const double rate = 44100;
    const size_t frames = static_cast<size_t>(0.3 * rate);
    Signal hiss = bandPass(highPass(noise(frames, 0x5a12), 900, rate), 5200, 0.6, rate);
    Signal x(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        const double body = 0.7 * std::sin(2 * kPi * 186 * t) * std::exp(-t / 0.045) +
                            0.35 * std::sin(2 * kPi * 334 * t) * std::exp(-t / 0.025);
        x[i] = std::tanh(2.0 * (body + 1.3 * hiss[i] * std::exp(-t / 0.075)));
    }
    return drum("snare", x, rate);
}

xm::Instrument clap()
{
    const double rate = 44100;
    const size_t frames = static_cast<size_t>(0.3 * rate);
    Signal hiss = bandPass(noise(frames, 0xc1a9), 1250, 1.1, rate);
    Signal x(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        // Three quick slaps, then the room.
        double env = 0;
        for (double start : {0.0, 0.011, 0.022})
            if (t >= start) env = std::max(env, std::exp(-(t - start) / 0.0045));
        if (t >= 0.03) env = std::max(env, 0.8 * std::exp(-(t - 0.03) / 0.085));
        x[i] = hiss[i] * env;
    }
    // Driven a little, for body.
    const double drive = 3.0 / *std::max_element(x.begin(), x.end());
    for (double& v : x) v = std::tanh(drive * v);
    return drum("clap", x, rate);
}

namespace {

// Metallic source for hats and cymbals: six detuned square waves (the
// inharmonic cluster of a struck plate) mixed with noise, both kept above
// 6 kHz, so the sound is bright and dense rather than a few whistling tones.
Signal metal(size_t frames, double rate, uint32_t seed)
{
    Signal hiss = noise(frames, seed);
    Signal x(frames);
    const double freqs[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    for (size_t i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        double m = 0;
        for (double f : freqs) m += std::sin(2 * kPi * 1.7 * f * t) > 0 ? 1.0 : -1.0;
        x[i] = 0.12 * m + 0.9 * hiss[i];
    }
    return highPass(highPass(highPass(x, 6000, rate), 6000, rate), 6000, rate);
}

Signal decayed(Signal x, double rate, double attack, double decay)
{
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = seconds(i, rate);
        x[i] *= std::min(1.0, t / attack) * std::exp(-t / decay);
    }
    return x;
}

}  // namespace

xm::Instrument closedHat()
{
    const double rate = 44100;
    return drum("closed hat", decayed(metal(static_cast<size_t>(0.09 * rate), rate, 0x4a71), rate, 0.0005, 0.02),
                rate);
}

xm::Instrument openHat()
{
    const double rate = 44100;
    return drum("open hat", decayed(metal(static_cast<size_t>(0.45 * rate), rate, 0x0be4), rate, 0.001, 0.11), rate);
}

xm::Instrument shaker()
{
    const double rate = 44100;
    const size_t frames = static_cast<size_t>(0.12 * rate);
    Signal x = bandPass(noise(frames, 0x5a4e), 6800, 0.9, rate);
    return drum("shaker", decayed(x, rate, 0.012, 0.03), rate);
}

xm::Instrument tambourine()
{
    // Many small jingles: partials at random frequencies between 4 and 11
    // kHz, each with its own decay, over a bed of high noise; the jingles
    // shake twice (the hit and a smaller rebound).
    const double rate = 44100;
    const size_t frames = static_cast<size_t>(0.3 * rate);
    Signal x = highPass(noise(frames, 0x7a3b), 5000, rate);
    Noise pick(0x7a3c);
    for (int j = 0; j < 24; ++j) {
        const double f = 7500 + 3500 * pick.next();
        const double decay = 0.05 + 0.03 * pick.next();
        const double amp = 0.12 + 0.06 * pick.next();
        const double phase = kPi * pick.next();
        for (size_t i = 0; i < frames; ++i) {
            const double t = seconds(i, rate);
            x[i] += amp * std::sin(2 * kPi * f * t + phase) * std::exp(-t / decay);
        }
    }
    for (size_t i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        const double env = std::exp(-t / 0.045) + (t > 0.02 ? 0.5 * std::exp(-(t - 0.02) / 0.06) : 0.0);
        x[i] *= env * std::min(1.0, t / 0.001);
    }
    return drum("tambourine", x, rate);
}

xm::Instrument crash()
{
    const double rate = 32000;
    const size_t frames = static_cast<size_t>(2.0 * rate);
    Signal x = metal(frames, rate, 0xc4a5);
    Signal body = bandPass(noise(frames, 0x1357), 3200, 0.7, rate);
    for (size_t i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        x[i] = (x[i] + 0.5 * body[i]) * std::exp(-t / 0.55) * std::min(1.0, t / 0.002) +
               0.6 * x[i] * std::exp(-t / 0.05);
    }
    xm::Instrument ins = drum("crash", x, rate);
    return ins;
}

xm::Instrument tom()
{
    const double rate = 44100;
    const double pitch = kC4 / 2;  // C-3 on C-4
    Signal x(static_cast<size_t>(0.5 * rate));
    Signal thump = lowPass(noise(x.size(), 0x70a1), 1200, rate);
    double phase = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = seconds(i, rate);
        phase += 2 * kPi * pitch * (1.0 + 0.5 * std::exp(-t / 0.04)) / rate;
        x[i] = (std::sin(phase) + 0.4 * thump[i] * std::exp(-t / 0.01)) * std::exp(-t / 0.16) *
               std::min(1.0, t / 0.001);
    }
    return drum("tom", x, rate);
}

xm::Instrument riser()
{
    // Band-passed noise whose centre climbs from 250 Hz to 6 kHz while the
    // level grows, with a rising tone underneath: two bars at 132 BPM.
    const double rate = 16000;
    const double length = 2 * 4 * 60.0 / 132.0;
    const size_t frames = static_cast<size_t>(length * rate);
    auto centre = [&](size_t i) { return 250.0 * std::pow(24.0, seconds(i, rate) / length); };
    Signal x = bandPass(noise(frames, 0x2153), centre, 2.5, rate);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double p = seconds(i, rate) / length;
        phase += 2 * kPi * (120.0 * std::pow(8.0, p)) / rate;
        const double tail = std::min(1.0, (1.0 - p) * 60.0);  // no click at the end
        x[i] = (x[i] * 2.2 + 0.25 * std::sin(phase)) * p * p * tail;
    }
    // It sweeps from left to right as it climbs.
    xm::Instrument ins = drum("riser", x, rate);
    ins.panningEnvelope.points = {{0, 12}, {static_cast<uint16_t>(length / 0.02), 52}};
    return ins;
}

xm::Instrument bass()
{
    // Round synth bass: a low-passed saw with a strong fundamental; the
    // first cycles are brighter (the pluck) and the last one loops.
    // The waveform starts half a cycle in, where the saw crosses zero on its
    // slow slope (not at its edge), and fades in over its first cycle: a
    // note starts without a step (see fadedIn).
    const int period = 512;
    const int attackCycles = 10;
    const int partials = 40;
    const size_t loopStart = static_cast<size_t>(period) * attackCycles;
    Signal x(loopStart + period);
    for (size_t i = 0; i < x.size(); ++i) {
        const double cycle = static_cast<double>(i) / period;
        const double bright = cycle < attackCycles ? std::exp(-cycle / 2.5) * (1.0 - cycle / attackCycles) : 0.0;
        double v = 0;
        for (int k = 1; k <= partials; ++k) {
            const double steady = (k == 1 ? 1.6 : 1.0) / k * std::exp(-(k - 1) / 4.0);
            const double attack = 0.6 / k * std::exp(-(k - 1) / 14.0);
            v += (steady + bright * attack) * std::sin(2 * kPi * k * (cycle + 0.5));
        }
        x[i] = v * std::min(1.0, cycle);
    }
    xm::Instrument ins = instrument("bass", x, period * kC4, kC4, kC4);
    ins.sample.loopStart = static_cast<uint32_t>(loopStart);
    ins.sample.loopLength = period;
    // Held, it settles after a third of a second; released, it fades over
    // a quarter of a second while the next note starts on the other channel.
    ins.volumeEnvelope = envelope({{0, 64}, {6, 50}, {16, 40}, {28, 0}}, 2);
    ins.fadeout = 300;
    return ins;
}

xm::Instrument pad()
{
    // Mellower than the stabs (the upper reeds softer), swelling in over a
    // quarter of a second and, once released, fading over most of a
    // second: a chord on one set of voices fades while the next swells on
    // the other. Its reeds beat more gently than the stabs'. The panning envelope sways each voice slowly about its
    // place.
    xm::Instrument ins = loopedTone("musette pad", 128, 128, reedSpectrum(14, 0.42, 5.5),
                                    {{0, 1.0}, {1, 0.35}, {-1, 0.35}}, 0x9ad1);
    ins.volumeEnvelope = envelope({{0, 14}, {6, 40}, {14, 58}, {40, 52}, {60, 28}, {84, 0}}, 3);
    ins.panningEnvelope.points = {{0, 32}, {60, 40}, {120, 32}, {180, 24}, {240, 32}};
    ins.panningEnvelope.loopStart = 0;
    ins.panningEnvelope.loopEnd = 4;
    ins.fadeout = 500;
    ins.sample.panning = 128;
    return ins;
}

xm::Instrument stab()
{
    xm::Instrument ins = loopedTone("musette stab", 128, 128, reedSpectrum(16, 0.32, 5.5),
                                    {{0, 1.0}, {1, 0.6}, {-1, 0.6}}, 0x57ab);
    // Short: the "pah" of the offbeat must be gone before the next chord.
    ins.volumeEnvelope = envelope({{0, 64}, {3, 46}, {7, 20}, {11, 4}, {12, 0}}, -1);
    ins.fadeout = 3000;
    return ins;
}

xm::Instrument lead()
{
    std::vector<double> amps;
    for (int k = 1; k <= 14; ++k) {
        // A soft saw with a little bow-like presence around the 3rd-5th partials.
        const double formant = 1.0 + 0.6 * std::exp(-std::pow((k - 4) / 1.8, 2.0));
        amps.push_back(formant / k * std::exp(-(k - 1) / 6.0));
    }
    // The bow starts at two thirds of full strength, so that a note that
    // slides in (which libmikmod starts on the envelope again) only leans
    // in; released, a note fades over a third of a second while the next
    // one starts on the other channel. The vibrato is played in the
    // patterns, on long notes only.
    xm::Instrument ins = loopedTone("lead", 128, 64, amps, {{0, 1.0}, {1, 0.25}}, 0x1ead);
    ins.volumeEnvelope = envelope({{0, 40}, {2, 56}, {8, 50}, {24, 0}}, 2);
    ins.fadeout = 300;
    return ins;
}

xm::Instrument bell()
{
    // Glockenspiel bar: inharmonic partials, the upper ones dying fast.
    const double rate = 32000;
    const size_t frames = static_cast<size_t>(1.6 * rate);
    struct Partial {
        double ratio, amp, decay;
    };
    const Partial partials[] = {{1.0, 1.0, 0.9}, {2.76, 0.35, 0.3}, {5.40, 0.16, 0.1}, {8.93, 0.05, 0.04}};
    Signal strike = highPass(noise(frames, 0xbe11), 3000, rate);
    Signal x(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = seconds(i, rate);
        double v = 0.15 * strike[i] * std::exp(-t / 0.002);
        for (const Partial& p : partials) v += p.amp * std::sin(2 * kPi * kC5 * p.ratio * t) * std::exp(-t / p.decay);
        x[i] = v * std::min(1.0, t / 0.0008);
    }
    return instrument("glockenspiel", x, rate, kC4, kC5);
}

xm::Instrument sub()
{
    // A sine with a trace of the second and third harmonic (so small speakers
    // still hint at it): one cycle fading in from zero, then one cycle of
    // 256 frames, looped. It starts downwards, as the bass's fundamental
    // does: struck together on the same note, the two add up instead of
    // cancelling (upwards, the whole song lost 0.8 dB below 100 Hz).
    const int period = 256;
    Signal x(2 * period);
    for (int i = 0; i < 2 * period; ++i) {
        const double p = 2 * kPi * i / period;
        x[static_cast<size_t>(i)] =
            -(std::sin(p) + 0.12 * std::sin(2 * p) + 0.04 * std::sin(3 * p)) * std::min(1.0, 1.0 * i / period);
    }
    xm::Instrument ins = instrument("sub", x, period * kC4, kC4, kC4);
    ins.sample.loopStart = period;
    ins.sample.loopLength = period;
    // Held steady a little under full strength; released, it fades over
    // 0.4 s while the next chord's root starts on the other channel.
    ins.volumeEnvelope = envelope({{0, 58}, {4, 58}, {24, 0}}, 1);
    return ins;
}

xm::Instrument pluck()
{
    // Karplus-Strong: a soft noise burst circulating in a delay line of
    // `delay` frames, averaged each pass; it sounds at rate / (delay + 0.5).
    const double rate = 32000;
    const int delay = 122;
    const size_t frames = static_cast<size_t>(1.1 * rate);
    Signal burst = lowPass(lowPass(noise(delay, 0x91c4), 2600, rate), 5000, rate);
    Signal x(frames);
    for (size_t i = 0; i < frames; ++i) {
        const size_t d = static_cast<size_t>(delay);
        double v = i < d ? burst[i] : 0.0;
        if (i >= d) v += 0.4985 * (x[i - d] + (i > d ? x[i - d - 1] : 0.0));
        x[i] = v;
    }
    // Remove the burst's offset so the string settles at zero.
    x = highPass(x, 40, rate);
    return instrument("pluck", fadedIn(x, rate, 0.0005), rate, kC4, rate / (delay + 0.5));
}

}  // namespace synth
