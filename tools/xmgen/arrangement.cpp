#include "arrangement.h"

#include <algorithm>
#include <stdexcept>

namespace song {

void line(Score& s, const Voice& v, int row, const std::string& text)
{
    for (const MelodyNote& n : parseLine(row, v.volume, text)) {
        if (n.note) {
            s.play(v.channel, n.row, n.note, v.instrument, n.volume);
        } else {
            s.off(v.channel, n.row);
        }
    }
}

void echo(Score& s, int channel, int row, int delay, int until, int volume, int pan, const std::string& text)
{
    for (const MelodyNote& n : parseLine(row + delay, volume, text)) {
        if (n.row >= until) break;
        if (n.note) {
            s.play(channel, n.row, n.note, kLead, volume);
            s.effect(channel, n.row, xm::kSetPanning, static_cast<uint8_t>(pan));
        } else {
            s.off(channel, n.row);
        }
    }
    s.off(channel, until);
}

void drums(Score& s, int ch, int row, int rows, const std::string& pattern, std::initializer_list<Hit> hits)
{
    for (int r = 0; r < rows; ++r) {
        const char c = pattern[r % pattern.size()];
        if (c == '.') continue;
        const Hit* h = std::find_if(hits.begin(), hits.end(), [c](const Hit& x) { return x.symbol == c; });
        if (h == hits.end()) throw std::invalid_argument(std::string("drum symbol ") + c);
        s.play(ch, row + r, pitch("C4"), h->instrument, h->volume);
    }
}

void pads(Score& s, const std::vector<Span>& spans, const std::vector<int>& volumes, int lo, int hi,
          std::vector<int> previous)
{
    for (size_t i = 0; i < spans.size(); ++i) {
        const std::vector<int> v = voicing(spans[i].chord, lo, hi, previous);
        const int volume = volumes[std::min(i, volumes.size() - 1)];
        for (int k = 0; k < 3; ++k)
            if (previous.empty() || previous[k] != v[k] || i == 0) s.play(kPadCh + k, spans[i].row, v[k], kPad, volume);
        previous = v;
    }
    const Span& last = spans.back();
    for (int k = 0; k < 3; ++k) s.off(kPadCh + k, last.row + last.length);
}

void stabs(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int lo, int hi)
{
    std::vector<int> previous;
    for (const Span& span : spans) {
        const std::vector<int> v = voicing(span.chord, lo, hi, previous);
        previous = v;
        for (int r = span.row; r < span.row + span.length; ++r) {
            const char c = rhythm[r % kBar];
            if (c == '.') continue;
            for (int k = 0; k < 3; ++k) s.play(kStabCh + k, r, v[k], kStab, c == 'X' ? volume + 6 : volume);
        }
    }
}

void bassLine(Score& s, const std::vector<Span>& spans, const std::string& rhythm, int volume, int to)
{
    for (const Span& span : spans) {
        const int root = bassNote(span.chord);
        for (int r = span.row; r < std::min(span.row + span.length, to); ++r) {
            const char c = rhythm[(r - span.row) % kBar];
            switch (c) {
            case 'R': s.play(kBassCh, r, root, kBass, volume); break;
            case 'O': s.play(kBassCh, r, root + 12, kBass, volume - 4); break;
            case 'F': s.play(kBassCh, r, root + 7, kBass, volume - 4); break;
            case 'L': s.play(kBassCh, r, root - 5, kBass, volume); break;
            case '-': s.off(kBassCh, r); break;
            case '.': break;
            default: throw std::invalid_argument(std::string("bass symbol ") + c);
            }
        }
    }
}

void arpeggio(Score& s, const std::vector<Span>& spans, int from, int to, const std::string& steps, int every,
              int lowest, const std::function<int(int)>& volumeAt)
{
    int count = 0;
    for (const Span& span : spans) {
        std::vector<int> ladder;
        std::vector<int> pcs = span.chord.tones;
        if (pcs.size() > 3 && (pcs[3] - pcs[0] + 12) % 12 == 2) pcs.pop_back();  // add9: keep the triad
        for (int n = lowest; ladder.size() < 8; ++n)
            if (std::find(pcs.begin(), pcs.end(), (n - 1) % 12) != pcs.end()) ladder.push_back(n);
        for (int r = std::max(span.row, from); r < std::min(span.row + span.length, to); ++r) {
            if ((r - from) % every) continue;
            const int step = steps[((r - from) / every) % steps.size()] - '0';
            s.play(kPluckCh + (count++ % 2), r, ladder[step], kPluck, volumeAt(r));
        }
    }
}

void bells(Score& s, int row, int volume, const std::string& text)
{
    int count = 0;
    for (const MelodyNote& n : parseLine(row, volume, text))
        if (n.note) s.play(kBellCh + (count++ % 2), n.row, n.note, kBell, n.volume);
}

void roll(Score& s, int row, int rows, int every, int from, int to)
{
    for (int r = 0; r < rows; r += every) s.play(kSnareCh, row + r, pitch("C4"), kSnare, from + (to - from) * r / rows);
}

void riser(Score& s, int row, int volume) { s.play(kFxCh, row, pitch("C4"), kRiser, volume); }
void crash(Score& s, int row, int volume) { s.play(kCrashCh, row, pitch("C4"), kCrash, volume); }

}  // namespace song
