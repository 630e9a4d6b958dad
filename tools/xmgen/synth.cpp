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

// Scales the signal so that its largest magnitude is `peak` of full scale.
std::vector<int16_t> toPcm(const Signal& x, double peak = 0.97)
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

// A drum: plays at its recorded rate on C-4.
xm::Instrument drum(const char* name, Signal x, double rate) { return instrument(name, std::move(x), rate, 1, 1); }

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
    const double rate = period * kC4;
    xm::Instrument ins = instrument(name, std::move(x), rate, kC4, kC4);
    ins.sample.loopStart = 0;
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
    const double rate = 44100;
    Signal x(static_cast<size_t>(0.42 * rate));
    Noise n(0x4b1c);
    double phase = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = seconds(i, rate);
        const double f = 46.0 + 120.0 * std::exp(-t / 0.032) + 60.0 * std::exp(-t / 0.006);
        phase += 2.0 * kPi * f / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.2) * std::min(1.0, t / 0.0015);
        // The beater: a short noise click and a knock around 1.6 kHz.
        const double click = n.next() * std::exp(-t / 0.003) * 0.4 +
                             0.3 * std::sin(2 * kPi * 1600 * t) * std::exp(-t / 0.004);
        x[i] = std::tanh(1.6 * (body + click));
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
    return drum("riser", x, rate);
}

xm::Instrument bass()
{
    // Round synth bass: a low-passed saw with a strong fundamental; the
    // first cycles are brighter (the pluck) and the last one loops.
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
            v += (steady + bright * attack) * std::sin(2 * kPi * k * cycle);
        }
        x[i] = v;
    }
    xm::Instrument ins = instrument("bass", x, period * kC4, kC4, kC4);
    ins.sample.loopStart = static_cast<uint32_t>(loopStart);
    ins.sample.loopLength = period;
    ins.volumeEnvelope = envelope({{0, 64}, {5, 54}, {24, 40}, {90, 30}}, 3);
    ins.fadeout = 2400;
    return ins;
}

xm::Instrument pad()
{
    xm::Instrument ins = loopedTone("musette pad", 128, 128, reedSpectrum(14, 0.38, 9.0),
                                    {{0, 1.0}, {1, 0.7}, {-1, 0.7}}, 0x9ad1);
    ins.volumeEnvelope = envelope({{0, 0}, {12, 34}, {30, 56}, {60, 50}}, 3);
    ins.fadeout = 500;
    ins.sample.panning = 128;
    return ins;
}

xm::Instrument stab()
{
    xm::Instrument ins = loopedTone("musette stab", 128, 128, reedSpectrum(18, 0.28, 12.0),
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
    xm::Instrument ins = loopedTone("lead", 128, 64, amps, {{0, 1.0}, {1, 0.25}}, 0x1ead);
    ins.volumeEnvelope = envelope({{0, 0}, {2, 64}, {10, 50}, {40, 44}}, 3);
    ins.fadeout = 1400;
    ins.vibratoSweep = 40;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 14;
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
    return instrument("pluck", x, rate, kC4, rate / (delay + 0.5));
}

}  // namespace synth
