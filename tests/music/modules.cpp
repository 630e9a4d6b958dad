/*
 * Builds tiny XM modules in memory: a generated sine goes into a one-channel, one-pattern
 * skeleton, each builder fills in a few cells, and the result can be written out as a byte string.
 */
#include "modules.h"

#include <cmath>
#include <utility>

namespace musictest {

namespace {

xm::Instrument sineInstrument(int frames, int periods, double amplitude)
{
    xm::Instrument ins;
    ins.name = "sine";
    ins.sample.name = "sine";
    for (int i = 0; i < frames; ++i)
        ins.sample.pcm.push_back(static_cast<int16_t>(
            std::lround(amplitude * 32767 * std::sin(2 * 3.14159265358979 * periods * i / frames))));
    // The loop spans the whole sample, so `periods` must be a whole number for the end to meet the
    // start without a jump.
    ins.sample.loopStart = 0;
    ins.sample.loopLength = static_cast<uint32_t>(frames);
    return ins;
}

// One channel, one pattern of `rows` rows played once at speed 6, one
// instrument.
xm::Module oneChannel(const char* name, const char* tracker, int bpm, int rows, xm::Instrument sine)
{
    xm::Module m;
    m.name = name;
    m.tracker = tracker;
    m.channels = 1;
    m.speed = 6;
    m.bpm = bpm;
    m.orders = {0};
    m.patterns.push_back(xm::Pattern(rows, 1));
    m.instruments.push_back(std::move(sine));
    return m;
}

}  // namespace

xm::Module tinyModule()
{
    xm::Module m = oneChannel("tiny test", "xmcheck", 125, 16, sineInstrument(32, 1, 0.5));
    xm::Pattern& p = m.patterns[0];
    p.at(0, 0) = {49, 1, xm::setVolume(64), 0, 0};
    p.at(4, 0) = {53, 1, 0, 0, 0};
    p.at(8, 0) = {56, 1, xm::setVolume(32), 0, 0};
    // The volume comes through the effect column here: 0x40 is 64, as on row 0.
    p.at(12, 0) = {61, 1, 0, xm::kSetVolume, 0x40};
    p.at(15, 0) = {xm::kKeyOff, 0, 0, 0, 0};
    return m;
}

xm::Module beepModule()
{
    xm::Module m = oneChannel("beep", "musictest", 120, 8, sineInstrument(256, 8, 0.9));
    m.patterns[0].at(0, 0) = {49, 1, xm::setVolume(64), 0, 0};
    // A row lasts 6 * 2.5 / 120 = 0.125 s, so the key off falls at 0.5 s.
    m.patterns[0].at(4, 0) = {xm::kKeyOff, 0, 0, 0, 0};
    return m;
}

std::string bytesOf(const xm::Module& module)
{
    const std::vector<uint8_t> bytes = xm::write(module);
    // The iterator range keeps zero bytes, which would end a C string early.
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace musictest
