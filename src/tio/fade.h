// Fading one colour channel, as blit does when its fade is not -1.0:
//
//     v = trunc(S * (1 - fade) + D * fade), in double precision, stored modulo 256
//
// with S the picture's channel and D the destination's. blit fades three
// channels of every drawn pixel, so it does not evaluate that formula per
// channel. For each fade value it looks for an integer formula that gives the
// same byte for every one of the 65,536 pairs (S, D), checks the candidate
// against the double formula on all of them, and only then uses it. Where no
// integer formula is exact (fades outside 0..1, tiny fades whose double
// products round, NaN) it uses a 64 KiB table filled from the double formula.
//
// For a fade f in 0..1 the double formula is exact for all but tiny f, so it
// equals S + floor((D - S) * f), and floor(k * f) for |k| <= 255 only depends
// on which interval between neighbouring fractions p/q (q <= 255) holds f.
// Those intervals are wider than 2^-16, so one of the two 16-bit fixed-point
// neighbours of f lies in the same interval: that is the candidate.
#pragma once

namespace tio::fade {

// The formula as written: the definition every faster form is checked against.
unsigned char reference(unsigned s, unsigned d, float fade);

enum class Kind : unsigned char {
    FromSource,       // v = S + (((D - S) * factor) >> 16), factor 0..32767
    FromDestination,  // v = D + (((S - D) * factor) >> 16), factor 0..32767
    Halves,           // v = (S + D) >> 1
    Table,            // v = table[S * 256 + D]
};

// The integer formulas of the kinds above, for one channel: the single
// definition that formulaFor proves against the reference and that blit's
// plain kernels run, so the proof checks the code that draws. The result is
// stored modulo 256. The SIMD kernels compute the same per lane and are held
// to the reference by the tests.
template <Kind kind>
constexpr int channel(int s, int d, int factor)
{
    static_assert(kind != Kind::Table, "a table has no formula");
    if constexpr (kind == Kind::FromSource)
        return s + (((d - s) * factor) >> 16);
    else if constexpr (kind == Kind::FromDestination)
        return d + (((s - d) * factor) >> 16);
    else
        return (s + d) >> 1;
}

struct Formula {
    Kind kind;
    int factor;
    const unsigned char* table;

    // One channel by this formula (the plain form of what the row kernels do).
    unsigned char apply(unsigned s, unsigned d) const
    {
        switch (kind) {
        case Kind::FromSource:
            return static_cast<unsigned char>(channel<Kind::FromSource>(int(s), int(d), factor));
        case Kind::FromDestination:
            return static_cast<unsigned char>(channel<Kind::FromDestination>(int(s), int(d), factor));
        case Kind::Halves:
            return static_cast<unsigned char>(channel<Kind::Halves>(int(s), int(d), factor));
        case Kind::Table:
            break;
        }
        return table[s * 256 + d];
    }
};

// The checked formula for fade. Formulas of the last few fade values are kept;
// the reference stays valid until formulaFor has been asked for kCached other
// values.
constexpr int kCached = 8;
const Formula& formulaFor(float fade);

}  // namespace tio::fade
