// --size: frames, stills and videos at 1080p and 4K, the same frames scaled
// by whole factors and centred, and videos made for sharing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fixture.h"
#include "program.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;  // the fixture's function, not the tool's namespace
using namespace fixture;

// The picture of width x height that --size makes of p: every pixel repeated
// factor x factor times at (x, y), black around.
fixture::Picture scaled(const fixture::Picture& p, int width, int height, int factor, int x0, int y0)
{
    fixture::Picture out;
    out.w = width;
    out.h = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < p.h * factor; ++y)
        for (int x = 0; x < p.w * factor; ++x)
            out.pixels[(y0 + y) * width + x0 + x] = p.pixels[(y / factor) * p.w + x / factor];
    return out;
}

// The types of an MP4 file's top-level boxes, in order.
std::vector<std::string> topLevelBoxes(const std::string& file)
{
    const std::string bytes = testsupport::readFile(file);
    std::vector<std::string> types;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        types.push_back(bytes.substr(at + 4, 4));
        if (size < 8) break;
        at += size;
    }
    return types;
}

TEST_F(CaptureTest, LargerSizesAreTheSameFramesScaledByWholeFactorsAndCentred)
{
    auto frames = [&](const std::string& dir, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data(), "--digest", "--frames", dir};
        args.insert(args.end(), extra.begin(), extra.end());
        return capture(args, fixture::patternScenes(kLengths));
    };
    const ChildResult small = frames(tmp.file("480"), {});
    const ChildResult large = frames(tmp.file("1080"), {"--size", "1920x1080"});
    ASSERT_EQ(small.status, 0) << small.out;
    ASSERT_EQ(large.status, 0) << large.out;
    // The same frames were drawn...
    EXPECT_EQ(fixture::printedDigest(large.out), fixture::printedDigest(small.out));
    const long n = fixture::capturedFrames(small.out);
    ASSERT_EQ(fixture::capturedFrames(large.out), n);
    // ...and every one is written 2x, pixel for pixel, at (320, 60).
    for (long k = 0; k < n; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06ld.png", k);
        const fixture::Picture expected = scaled(fixture::readPng(tmp.file("480") + name), 1920, 1080, 2, 320, 60);
        const fixture::Picture got = fixture::readPng(tmp.file("1080") + name);
        ASSERT_EQ(got.w, 1920);
        ASSERT_EQ(got.h, 1080);
        EXPECT_TRUE(got.pixels == expected.pixels);
    }

    // 4K: 4x at (640, 120), for a still.
    const ChildResult still = capture({"--quiet", "--fps", "25", "--data", data(), "--size", "3840x2160", "--at",
                                       timeOfFrame(15, 25), "-o", tmp.file("4k.png")},
                                      fixture::patternScenes(kLengths));
    ASSERT_EQ(still.status, 0) << still.out;
    const fixture::Picture got = fixture::readPng(tmp.file("4k.png"));
    ASSERT_EQ(got.w, 3840);
    ASSERT_EQ(got.h, 2160);
    EXPECT_TRUE(got.pixels == scaled(fixture::readPng(tmp.file("480/frame-000015.png")), 3840, 2160, 4, 640, 120).pixels);
}

TEST_F(CaptureTest, VideosForSharingCarryTheirSizeBt709ColoursAacAndTheIndexFirst)
{
    const int fps = 25;
    const struct {
        const char* size;
        bool music;
    } cases[] = {{"1920x1080", true}, {"3840x2160", false}, {"1920x1440", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string video = tmp.file(std::string(c.size) + ".mp4");
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data(), "--preset", "ultrafast",
                                         "--size", c.size, "-o", video};
        if (!c.music) args.push_back("--no-audio");
        const ChildResult r = capture(args, fixture::patternScenes(kLengths), 300.0);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const long n = fixture::capturedFrames(r.out);
        const auto streams = fixture::probeStreams(video);
        ASSERT_EQ(streams.size(), c.music ? 2u : 1u);
        const auto& v = streams[0].at("codec_type") == "video" ? streams[0] : streams[1];
        const std::string size = c.size;
        EXPECT_EQ(v.at("width") + "x" + v.at("height"), size);
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(v.at("color_space"), "bt709");
        EXPECT_EQ(v.at("color_primaries"), "bt709");
        EXPECT_EQ(v.at("color_transfer"), "bt709");
        EXPECT_EQ(v.at("color_range"), "tv");
        EXPECT_EQ(std::stol(v.at("nb_frames")), n);
        if (c.music) {
            const auto& a = streams[0].at("codec_type") == "audio" ? streams[0] : streams[1];
            EXPECT_EQ(a.at("codec_name"), "aac");
            EXPECT_NEAR(std::stod(a.at("duration")), std::stod(v.at("duration")), 1.0 / fps);
            EXPECT_GE(std::stol(a.at("bit_rate")), 192000);
        }
        // The index (moov) before the media (mdat): playable while it loads.
        const auto boxes = topLevelBoxes(video);
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        ASSERT_NE(moov, boxes.end());
        EXPECT_LT(moov - boxes.begin(), std::find(boxes.begin(), boxes.end(), "mdat") - boxes.begin());
    }

    // The pictures are the scaled frames, within what the lossy encoding
    // changes, and their colours come back as they went in: ffmpeg scales the
    // frames by 2, 4 and (odd) 3 as the stills are scaled here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string still = tmp.file(std::string("still-") + c.size + ".png");
        const ChildResult at = capture({"--quiet", "--fps", "25", "--data", data(), "--size", c.size, "--at",
                                        timeOfFrame(20, fps), "-o", still},
                                       fixture::patternScenes(kLengths));
        ASSERT_EQ(at.status, 0) << at.out;
        const fixture::Picture expected = fixture::readPng(still);
        ASSERT_TRUE(expected.ok());
        const fixture::Picture got =
            fixture::decodeFrame(tmp.file(std::string(c.size) + ".mp4"), 20, expected.w, expected.h);
        ASSERT_EQ(got.pixels.size(), expected.pixels.size());
        double difference = 0;
        for (size_t i = 0; i < got.pixels.size(); ++i)
            for (int shift : {0, 8, 16})
                difference += std::abs(int((got.pixels[i] >> shift) & 0xFF) - int((expected.pixels[i] >> shift) & 0xFF));
        EXPECT_LT(difference / (got.pixels.size() * 3), 1.0) << "mean difference per channel";
    }
}

}  // namespace
