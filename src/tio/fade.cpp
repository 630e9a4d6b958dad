#include "tio/fade.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tio::fade {

namespace {

// The low 8 bits of trunc(x). Out of the range of a 64-bit integer the
// remainder is taken exactly in floating point; NaN and infinities give 0 (as
// the processor's own conversion, whose result there is 0x8000000000000000).
unsigned char lowByte(double x)
{
    if (std::fabs(x) < 0x1p62) return static_cast<unsigned char>(static_cast<long long>(x));
    if (!std::isfinite(x)) return 0;
    return static_cast<unsigned char>(static_cast<long long>(std::fmod(x, 256.0)));
}

// The double formula for all pairs: out[s * 256 + d].
void fillReference(float fade, unsigned char* out)
{
    const double f = fade;
    const double keep = 1.0 - f;
    if (f >= 0.0 && f <= 1.0) {
        // Every result lies in 0..255: a plain conversion, which vectorises.
        for (int s = 0; s < 256; ++s) {
            const double sk = double(s) * keep;
            for (int d = 0; d < 256; ++d) out[s * 256 + d] = static_cast<unsigned char>(int(sk + double(d) * f));
        }
        return;
    }
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) out[s * 256 + d] = lowByte(double(s) * keep + double(d) * f);
}

// Whether formula gives expected on every pair. One loop per kind, so that
// the compiler can vectorise it: a new fade value is proved in microseconds.
template <Kind kind>
bool matchesAll(int factor, const unsigned char* expected)
{
    unsigned wrong = 0;
    for (int s = 0; s < 256; ++s) {
        const unsigned char* row = expected + s * 256;
        for (int d = 0; d < 256; ++d) wrong |= unsigned(channel<kind>(s, d, factor) & 0xFF) ^ row[d];
    }
    return wrong == 0;
}

bool matches(const Formula& formula, const unsigned char* expected)
{
    switch (formula.kind) {
    case Kind::FromSource:
        return matchesAll<Kind::FromSource>(formula.factor, expected);
    case Kind::FromDestination:
        return matchesAll<Kind::FromDestination>(formula.factor, expected);
    case Kind::Halves:
        return matchesAll<Kind::Halves>(0, expected);
    case Kind::Table:
        break;
    }
    return false;
}

// The first integer formula that gives expected on every pair, or Table.
Formula prove(float fade, const unsigned char* expected)
{
    const double f = fade;
    if (f >= 0.0 && f <= 1.0) {
        Formula candidates[2];
        int count = 0;
        if (fade == 0.5f) {
            candidates[count++] = Formula{Kind::Halves, 0, nullptr};
        } else {
            // The fixed-point neighbours of f (or of 1 - f, to keep the
            // factor below 2^15 for the signed 16-bit multiply).
            const Kind kind = f < 0.5 ? Kind::FromSource : Kind::FromDestination;
            const double weight = f < 0.5 ? f : 1.0 - f;
            const int below = static_cast<int>(std::floor(weight * 65536.0));
            for (int factor = below; factor <= below + 1; ++factor)
                if (factor <= 32767) candidates[count++] = Formula{kind, factor, nullptr};
        }
        for (int i = 0; i < count; ++i)
            if (matches(candidates[i], expected)) return candidates[i];
    }
    return Formula{Kind::Table, 0, nullptr};
}

struct Entry {
    bool used = false;
    std::uint32_t bits = 0;
    Formula formula{Kind::Table, 0, nullptr};
    std::unique_ptr<unsigned char[]> table;
};

Entry cache[kCached];
int nextEntry = 0;
unsigned char scratch[256 * 256];

}  // namespace

unsigned char reference(unsigned s, unsigned d, float fade)
{
    const double f = fade;
    return lowByte(double(s) * (1.0 - f) + double(d) * f);
}

const Formula& formulaFor(float fade)
{
    std::uint32_t bits;
    std::memcpy(&bits, &fade, sizeof bits);
    for (Entry& entry : cache)
        if (entry.used && entry.bits == bits) return entry.formula;

    Entry& entry = cache[nextEntry];
    nextEntry = (nextEntry + 1) % kCached;
    fillReference(fade, scratch);
    entry.used = true;
    entry.bits = bits;
    entry.formula = prove(fade, scratch);
    if (entry.formula.kind == Kind::Table) {
        if (!entry.table) entry.table.reset(new unsigned char[256 * 256]);
        std::memcpy(entry.table.get(), scratch, sizeof scratch);
        entry.formula.table = entry.table.get();
    }
    return entry.formula;
}

}  // namespace tio::fade
