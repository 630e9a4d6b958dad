// The video at the frames' own size: as long as the frames, the module's
// music from the first frame, and the frames within the encoder's loss.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "fixture.h"
#include "music.h"
#include "program.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;  // the fixture's function, not the tool's namespace
using namespace fixture;

TEST_F(CaptureTest, VideoLastsAsLongAsTheFramesAndCarriesTheModuleFromTheFirstFrame)
{
    const int fps = 25;
    const std::string video = tmp.file("out/demo.mp4");
    mkdir(tmp.file("out").c_str(), 0755);
    // Three scenes of about 1.1 s: the 1.92 s module does not fit, so the cut
    // and the audio length both show.
    const ChildResult r = capture({"--quiet", "--fps", "25", "--data", data(), "-o", video},
                                  fixture::patternScenes(kLengths), 180.0);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long n = fixture::capturedFrames(r.out);
    ASSERT_EQ(n, static_cast<long>(expectedSteps(kLengths, fps).size()));
    // Only the video is left: no temporary files beside it.
    EXPECT_EQ(listDir(tmp.file("out")), std::set<std::string>{"demo.mp4"});

    const auto streams = fixture::probeStreams(video);
    ASSERT_EQ(streams.size(), 2u);
    const auto& v = streams[0].at("codec_type") == "video" ? streams[0] : streams[1];
    const auto& a = streams[0].at("codec_type") == "audio" ? streams[0] : streams[1];
    EXPECT_EQ(v.at("codec_name"), "h264");
    EXPECT_EQ(v.at("width"), "640");
    EXPECT_EQ(v.at("height"), "480");
    EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
    EXPECT_EQ(std::stol(v.at("nb_frames")), n);
    EXPECT_NEAR(std::stod(v.at("duration")), double(n) / fps, 1.0 / fps);
    EXPECT_EQ(a.at("codec_name"), "aac");
    EXPECT_EQ(a.at("sample_rate"), "48000");
    EXPECT_EQ(a.at("channels"), "2");
    EXPECT_NEAR(std::stod(a.at("duration")), double(n) / fps, 1.0 / fps);
    EXPECT_DOUBLE_EQ(std::stod(a.at("start_time")), 0.0);
    EXPECT_DOUBLE_EQ(std::stod(v.at("start_time")), 0.0);

    // The pictures are the frames, within what the lossy encoding changes:
    // frame 20 decoded from the video against the still of the same frame.
    const std::string still = tmp.file("still.png");
    const ChildResult at = capture({"--quiet", "--fps", "25", "--data", data(), "--at", timeOfFrame(20, fps), "-o", still},
                                   fixture::patternScenes(kLengths));
    ASSERT_EQ(at.status, 0) << at.out << at.err;
    const fixture::Picture expected = fixture::readPng(still);
    const fixture::Picture got = fixture::decodeFrame(video, 20, 640, 480);
    ASSERT_EQ(got.pixels.size(), expected.pixels.size());
    double difference = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            difference += std::abs(int((got.pixels[i] >> shift) & 0xFF) - int((expected.pixels[i] >> shift) & 0xFF));
    EXPECT_LT(difference / (got.pixels.size() * 3), 1.5) << "mean difference per channel";

    // The decoded track against the module rendered here: the best match is
    // at an offset of (almost) zero, and it is a close match.
    std::vector<int16_t> reference;
    std::string why;
    ASSERT_TRUE(capture::renderModule(data() + "/tr-003.xm", n * capture::kAudioRate / fps, &reference, &why)) << why;
    const std::vector<int16_t> decoded = fixture::decodeAudio(video);
    ASSERT_GE(decoded.size(), reference.size() - 2 * 1024);
    const auto match = fixture::bestAlignment(reference, decoded, 480, 4800 * 2, reference.size() - 2 * 2048, 2);
    EXPECT_LE(std::labs(match.lag), 4) << "audio offset in samples at 48 kHz";
    EXPECT_GT(match.correlation, 0.95);
    // The first note starts with the first sample: loud within 5 ms.
    double early = 0;
    for (size_t i = 0; i < 240 * 2; ++i) early = std::max(early, std::fabs(double(decoded[i])));
    EXPECT_GT(early, 1000.0);
}

}  // namespace
