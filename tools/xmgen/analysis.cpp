/*
 * Renders a module through libmikmod into 16-bit stereo samples plus a table of row start frames,
 * and computes figures from that Render. render() hooks the player's tick callback so that
 * trackTick() can log rows while chunks are mixed; the hook works through the file-wide `tracker`,
 * so two renders must not overlap. notes() joins the row table with the pattern cells to give
 * notes in seconds, which vibrato() then follows in the samples. The level, band, stereo, step and
 * dip measurements need only the samples and a stretch of time.
 */
#include "analysis.h"

#include <fftw3.h>
#include <mikmod.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "moduleplayer.h"

namespace analysis {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Samples are divided by 32768, so -32768 is exactly full scale and 32767 falls just short of it.
constexpr double kFullScale = 32768.0;

// Takes a ratio of energies, hence the factor 10; amplitudes would need 20. Zero gives -1e9
// instead of minus infinity, so results stay finite and can be compared.
double toDb(double ratio) { return ratio > 0 ? 10 * std::log10(ratio) : -1e9; }

// Frame range of a stretch, clamped to the render.
struct Span {
    long first, last;  // [first, last)
};
Span span(const Render& r, double from, double to)
{
    const long first = std::clamp(static_cast<long>(std::max(0.0, from) * r.rate), 0L, r.frames());
    // The lower bound is `first`, so a stretch that ends before it begins, or lies past the
    // render, comes out empty rather than negative.
    const long last = std::clamp(static_cast<long>(std::min(to, 1e6) * r.rate), first, r.frames());
    return {first, last};
}

double meanSquare(const Render& r, long first, long last)
{
    // levelDb() passes its frames unclamped, so the limits are applied here. The mean covers just
    // the frames that exist: a window half past the end is averaged over its other half, not
    // padded with silence.
    first = std::max(first, 0L);
    last = std::min(last, r.frames());
    if (last <= first) return 0;
    double sum = 0;
    for (size_t i = static_cast<size_t>(first) * 2; i < static_cast<size_t>(last) * 2; ++i)
        sum += static_cast<double>(r.samples[i]) * r.samples[i];
    return sum / (2.0 * (last - first)) / (kFullScale * kFullScale);
}

double levelDb(const Render& r, double from, double to)
{
    const double ms = meanSquare(r, static_cast<long>(from * r.rate), static_cast<long>(to * r.rate));
    // 1e-12 is the mean square at -120 dB, so the floor meets the formula without a jump.
    return ms > 1e-12 ? 10 * std::log10(ms) : -120;
}

// libmikmod's samples per tick: it rounds down, which is why only some
// tempos keep exact time at a given rate.
long tickFrames(int rate, int bpm) { return bpm > 0 ? rate * 125L / (bpm * 50L) : 0; }

// The row tracker: libmikmod calls its player once at the start of every
// tick, from inside the mixer; our hook calls the real player and notes
// where each new row starts. A tick lasts rate * 2.5 / BPM frames rounded
// down, as libmikmod's high-quality mixer counts it.
struct Tracker {
    // The player callback takes no arguments, so what it needs is kept here. `player` is the
    // callback that was registered before ours, and `render` points at a local of render(), valid
    // only while that function is mixing.
    MikMod_player_t player = nullptr;
    MODULE* module = nullptr;
    Render* render = nullptr;
    long tickStart = 0;
    int order = -1, row = -1;
} tracker;

void trackTick()
{
    // The real player goes first because it moves the song on; order, row, speed and tempo read
    // afterwards are those of the tick about to be mixed.
    tracker.player();
    MODULE* m = tracker.module;
    if (Player_Active() && (Player_GetOrder() != tracker.order || Player_GetRow() != tracker.row)) {
        tracker.order = Player_GetOrder();
        tracker.row = Player_GetRow();
        tracker.render->rows.push_back({tracker.order, tracker.row, tracker.tickStart, m->sngspd, m->bpm});
    }
    // Advanced only after the row is noted, so tickStart is still the frame where this tick
    // begins. At 44100 Hz and 125 BPM a tick adds 882 frames; at 130 BPM 848.07 is cut to 848.
    tracker.tickStart += tickFrames(tracker.render->rate, m->bpm);
}

}  // namespace

Render render(const std::vector<uint8_t>& module, int rate, int soloChannel)
{
    mix::ModulePlayer player;
    std::string why;
    if (!player.load(module, rate, &why)) throw std::runtime_error(why);
    MODULE* m = player.module();
    // One channel at a time: libmikmod's MUTE_EXCLUSIVE form never reads
    // its range's end unless the start is 0.
    if (soloChannel >= 0)
        for (int ch = 0; ch < m->numchn; ++ch)
            if (ch != soloChannel) Player_Mute(ch);

    Render r;
    r.rate = rate;
    // The tracker must be filled before the hook is registered, since the hook uses its module and
    // render. A fresh Tracker has order and row -1, so the first row played counts as new.
    tracker = Tracker{};
    tracker.module = m;
    tracker.render = &r;
    tracker.player = MikMod_RegisterPlayer(trackTick);
    std::vector<int16_t> chunk(mix::kChunkFrames * 2);
    const long limit = 600L * rate;  // a guard against a module that never ends
    do {
        player.mixChunk(chunk.data());
        r.samples.insert(r.samples.end(), chunk.begin(), chunk.end());
    } while (!player.ended() && r.frames() < limit);
    // The earlier callback is put back before `r` leaves this function, because the hook would
    // otherwise go on writing through a pointer to it.
    MikMod_RegisterPlayer(tracker.player);
    // libmikmod counts song time in units of 1/1024 second.
    r.played = m->sngtime / 1024.0;
    return r;
}

Levels levels(const Render& r)
{
    Levels l;
    double sum = 0;
    for (int16_t s : r.samples) {
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        l.peak = std::max(l.peak, std::abs(static_cast<int>(s)));
        if (s == 32767 || s == -32768) ++l.clipped;
        sum += static_cast<double>(s) * s;
    }
    l.peakDb = l.peak ? 20 * std::log10(l.peak / kFullScale) : -120;
    const double rms = r.samples.empty() ? 0 : std::sqrt(sum / r.samples.size());
    // `rms` is in sample units here: anything below one step of the 16-bit scale is reported as
    // the -120 floor.
    l.rmsDb = rms >= 1 ? 20 * std::log10(rms / kFullScale) : -120;
    return l;
}

double rmsDb(const Render& r, double from, double to) { return levelDb(r, from, to); }

BandBalance bandBalance(const Render& r, double from, double to)
{
    constexpr int n = 8192;
    const Span s = span(r, from, to);
    std::vector<double> window(n), power(n / 2 + 1, 0.0);
    for (int i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / n);
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    long spectra = 0;
    // Windows overlap by half, and each position adds two spectra, one per channel. A tail shorter
    // than 8192 frames is left out, so a stretch below that length yields no spectra: both levels
    // are then -120 and midShare is 0.
    for (long at = s.first; at + n <= s.last; at += n / 2, spectra += 2) {
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < n; ++i) in[i] = window[i] * r.samples[static_cast<size_t>(at + i) * 2 + ch];
            fftw_execute(plan);
            for (int k = 0; k <= n / 2; ++k) power[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
        }
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);

    double low = 0, mid = 0, all = 0;
    for (int k = 1; k <= n / 2; ++k) {  // the DC bin is no sound
        // At 44100 Hz a bin is about 5.38 Hz wide, so the low band is bins 1 to 18 and the middle
        // band bins 93 to 371.
        const double hz = static_cast<double>(k) * r.rate / n;
        if (hz < 100) low += power[k];
        if (hz >= 500 && hz < 2000) mid += power[k];
        all += power[k];
    }
    BandBalance b;
    b.lowOverMidDb = toDb(low / std::max(mid, 1e-30));
    b.midShare = all > 0 ? mid / all : 0;
    // Parseval: a one-sided spectrum's bins add up to n / 2 * sum(w^2) times
    // the mean square (3n/8 for the Hann window, n/2 again for one side).
    const double scale = spectra * (3.0 * n / 8.0) * (n / 2.0) * kFullScale * kFullScale;
    auto level = [&](double energy) { return energy > 0 && spectra ? std::max(-120.0, toDb(energy / scale)) : -120; };
    b.lowDb = level(low);
    b.midDb = level(mid);
    return b;
}

double sideOverMidDb(const Render& r, double from, double to)
{
    const Span s = span(r, from, to);
    double side = 0, mid = 0;
    for (long i = s.first; i < s.last; ++i) {
        const double left = r.samples[static_cast<size_t>(i) * 2], right = r.samples[static_cast<size_t>(i) * 2 + 1];
        side += (left - right) * (left - right);
        mid += (left + right) * (left + right);
    }
    // Identical channels give a side of 0 and so -1e9. The tiny floor under `mid` avoids a
    // division by zero when the channels cancel exactly.
    return toDb(side / std::max(mid, 1e-30));
}

Step worstStep(const Render& r, double from, double to)
{
    const Span s = span(r, from, to);
    Step worst;
    // Starts at frame 1 at the earliest, since every step looks back one frame. When the stretch
    // begins later, its first step is measured from the frame just before it.
    for (long i = std::max(s.first, 1L); i < s.last; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            const size_t k = static_cast<size_t>(i) * 2 + ch;
            const double step = std::fabs(static_cast<double>(r.samples[k]) - r.samples[k - 2]) / kFullScale;
            if (step > worst.size) worst = {step, r.time(i)};
        }
    }
    return worst;
}

Step worstClick(const Render& r, double from, double to)
{
    const Span s = span(r, from, to);
    const long around = std::max(2L, static_cast<long>(0.02 * r.rate));
    Step worst;
    for (int ch = 0; ch < 2; ++ch) {
        auto step = [&](long i) {
            // Frames outside the stretch count as no step, so the neighbourhood scan below may run
            // past either end.
            if (i < std::max(s.first, 1L) || i >= s.last) return 0.0;
            const size_t k = static_cast<size_t>(i) * 2 + ch;
            return std::fabs(static_cast<double>(r.samples[k]) - r.samples[k - 2]) / kFullScale;
        };
        for (long i = std::max(s.first, 1L); i < s.last; ++i) {
            const double d = step(i);
            if (d < 0.002 || d <= worst.size) continue;
            double others = 0;
            // The scan stops as soon as one other step is too large. A step of 0.3 survives when
            // the largest other one is 0.09 (0.27 is less than 0.3) but not when it is 0.12.
            for (long j = i - around; j <= i + around && others * 3 < d; ++j)
                if (std::labs(j - i) >= 2) others = std::max(others, step(j));
            if (others * 3 < d) worst = {d, r.time(i)};
        }
    }
    return worst;
}

// Replays the patterns in the order the render logged them, with one open note per channel. Any
// new note, key off or note cut closes the open one, whichever instrument caused it; what is never
// closed lasts to the end of the render. `instrument` must be 1 or more, as it indexes the
// instrument list less one.
std::vector<Note> notes(const xm::ReadModule& m, const Render& r, int instrument)
{
    std::vector<Note> out;
    std::vector<int> current(static_cast<size_t>(m.channels), 0);   // the channel's instrument
    std::vector<long> open(static_cast<size_t>(m.channels), -1);     // index in `out` of its sounding note
    auto close = [&](int ch, double when) {
        if (open[ch] >= 0) out[static_cast<size_t>(open[ch])].end = when;
        open[ch] = -1;
    };
    for (const RowStart& row : r.rows) {
        if (row.order < 0 || row.order >= static_cast<int>(m.orders.size())) continue;
        const size_t pattern = m.orders[static_cast<size_t>(row.order)];
        if (pattern >= m.patterns.size() || row.row >= m.patterns[pattern].rows()) continue;
        const double tick = static_cast<double>(tickFrames(r.rate, row.bpm)) / r.rate;
        for (int ch = 0; ch < m.channels; ++ch) {
            const xm::Cell& c = m.patterns[pattern].at(row.row, ch);
            const double start = r.time(row.frame);
            const bool extended = c.effect == xm::kExtended;
            // EDx starts the note x ticks into the row: at 44100 Hz and 125 BPM a tick is 0.02 s,
            // so ED3 adds 0.06 s.
            const double when = start + (extended && (c.param >> 4) == 0xD ? (c.param & 0xF) * tick : 0.0);
            // Updated before the note is looked at, so that a number in the same cell already
            // applies to it.
            if (c.instrument) current[ch] = c.instrument;
            if (c.note == xm::kKeyOff) close(ch, when);
            if (c.note >= 1 && c.note <= 96) {
                close(ch, when);
                if (current[ch] == instrument) {
                    // Volume column values 0x10 to 0x50 mean volumes 0 to 64; other values there
                    // are not volumes, and the instrument's own is used.
                    const bool set = c.volume >= 0x10 && c.volume <= 0x50;
                    const int own = instrument <= static_cast<int>(m.instruments.size())
                                        ? m.instruments[static_cast<size_t>(instrument - 1)].volume
                                        : 64;
                    open[ch] = static_cast<long>(out.size());
                    out.push_back({ch, c.note, when, r.seconds(), set ? c.volume - 0x10 : own});
                }
            }
            if (extended && (c.param >> 4) == 0xC) close(ch, start + (c.param & 0xF) * tick);
        }
    }
    // A delayed note can start after one found later, so the list needs sorting. This has to wait
    // until the walk is over, because `open` holds indexes into `out`.
    std::stable_sort(out.begin(), out.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return out;
}

Dip worstDip(const Render& r, const std::vector<double>& changes)
{
    constexpr double kSilent = -60;
    Dip d;
    for (double t : changes) {
        const double before = levelDb(r, t - 0.15, t - 0.01);
        const double after = levelDb(r, t + 0.40, t + 0.55);
        if (before < kSilent || after < kSilent || t + 0.55 > r.seconds()) continue;
        double trough = 0;
        for (double w = t; w + 0.05 <= t + 0.40; w += 0.005) trough = std::min(trough, levelDb(r, w, w + 0.05));
        // Measured from the quieter side: -20 dB before, -18 after and a trough of -30 make a
        // depth of 10, which also counts as deeper than 6. Changes without a dip leave a depth
        // near or below 0 and still count as measured.
        const double depth = std::min(before, after) - trough;
        ++d.measured;
        if (depth > 6) ++d.deeperThan6;
        if (depth > d.depthDb) {
            d.depthDb = depth;
            d.time = t;
        }
    }
    return d;
}

namespace {

// Period in frames of the strongest pitch in `x` (normalised
// autocorrelation: the first peak within 10 % of the best one, so octave
// errors go down rather than up), or 0 when nothing periodic is there.
double period(const std::vector<double>& x, int minLag, int maxLag)
{
    const int n = static_cast<int>(x.size());
    // Two entries beyond maxLag keep nsdf[lag + 1] within bounds at the last lag. Lags are also
    // kept below half the input, so that at least half of it overlaps its shifted copy.
    std::vector<double> nsdf(static_cast<size_t>(maxLag) + 2, 0.0);
    double best = 0;
    for (int lag = minLag; lag <= maxLag + 1 && lag < n / 2; ++lag) {
        double acf = 0, energy = 0;
        for (int i = 0; i + lag < n; ++i) {
            acf += x[i] * x[i + lag];
            energy += x[i] * x[i] + x[i + lag] * x[i + lag];
        }
        nsdf[lag] = energy > 0 ? 2 * acf / energy : 0;
        best = std::max(best, nsdf[lag]);
    }
    if (best < 0.5) return 0;
    for (int lag = minLag + 1; lag <= maxLag && lag + 1 < static_cast<int>(nsdf.size()); ++lag) {
        if (nsdf[lag] >= 0.9 * best && nsdf[lag] >= nsdf[lag - 1] && nsdf[lag] >= nsdf[lag + 1]) {
            const double a = nsdf[lag - 1], b = nsdf[lag], c = nsdf[lag + 1];
            const double denom = a - 2 * b + c;
            // A parabola through the three points places the peak between whole lags: 0.8, 0.9 and
            // 0.85 shift it by about +0.17 towards the higher neighbour. Without this, small pitch
            // swings would be rounded to whole frames.
            return lag + (denom != 0 ? 0.5 * (a - c) / denom : 0.0);
        }
    }
    return 0;
}

}  // namespace

Vibrato vibrato(const Render& r, const std::vector<Note>& notes, double minLength)
{
    std::vector<double> swings;
    const long window = r.rate / 25;  // 40 ms
    for (const Note& n : notes) {
        const double from = n.start + 0.3, to = n.end - 0.1;
        if (n.end - n.start < minLength || to - from < 0.2) continue;
        const double hz = 440.0 * std::pow(2.0, (n.note - 58) / 12.0);  // the written pitch, to bound the search
        // A factor of 1.6 either way stays short of an octave. For 440 Hz at 44100 Hz the lags run
        // from 62 to 160 around the true 100.2.
        const int minLag = std::max(2, static_cast<int>(r.rate / (hz * 1.6)));
        const int maxLag = static_cast<int>(r.rate / (hz / 1.6));
        std::vector<double> cents;
        // The 40 ms windows overlap by half, so a reading comes every 20 ms. Windows with no clear
        // period add no reading, and a note with fewer than four is dropped.
        for (long at = static_cast<long>(from * r.rate); at + window <= static_cast<long>(to * r.rate);
             at += window / 2) {
            std::vector<double> x(static_cast<size_t>(window));
            for (long i = 0; i < window; ++i) {
                const size_t k = static_cast<size_t>(at + i) * 2;
                x[static_cast<size_t>(i)] = r.samples[k] + static_cast<double>(r.samples[k + 1]);
            }
            const double p = period(x, minLag, maxLag);
            if (p > 0) cents.push_back(1200 * std::log2(r.rate / p / hz));
        }
        if (cents.size() < 4) continue;
        std::vector<double> sorted = cents;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double median = sorted[sorted.size() / 2];
        double lo = 1e9, hi = -1e9;
        for (double c : cents) {
            if (std::fabs(c - median) > 150) continue;  // a stray octave or a neighbour's note
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        // A constant mistuning shifts `lo` and `hi` alike and cancels here. The median is itself
        // one of the readings, so at least one always passes the 150 cent test.
        swings.push_back(hi - lo);
    }
    Vibrato v;
    v.notes = static_cast<int>(swings.size());
    if (swings.empty()) return v;
    std::sort(swings.begin(), swings.end());
    v.medianSwingCents = swings[swings.size() / 2];
    v.widestSwingCents = swings.back();
    return v;
}

bool writeWav(const std::string& path, const Render& r)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Bytes are written one at a time, low byte first, so the file is little-endian on any
    // machine.
    auto put16 = [f](unsigned v) {
        std::fputc(v & 0xFF, f);
        std::fputc((v >> 8) & 0xFF, f);
    };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const unsigned bytes = static_cast<unsigned>(r.samples.size() * 2);
    const unsigned rate = static_cast<unsigned>(r.rate);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own eight bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    put32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);  // PCM
    put16(2);  // stereo
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    std::fwrite("data", 1, 4, f);
    put32(bytes);
    for (int16_t s : r.samples) put16(static_cast<uint16_t>(s));
    return std::fclose(f) == 0;
}

}  // namespace analysis
