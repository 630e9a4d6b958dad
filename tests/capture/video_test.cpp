// The video at the frames' own size: as long as the frames, the module's
// music from the first frame, and the frames within the encoder's loss; and
// the soundtrack the capture hands to ffmpeg is the demo's mix, sample for
// sample.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "fixture.h"
#include "music.h"
#include "program.h"
#include "scene/show.h"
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
    ASSERT_TRUE(capture::renderModule(data() + "/" + show::kMusic, n * capture::kAudioRate / fps, &reference, &why)) << why;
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

// The samples the capture pipes into ffmpeg, before any encoding, taken by a
// stand-in ffmpeg on the PATH that keeps them: over the whole of the demo's
// module, from the first frame, they are xmrender's render at the capture's
// rate, sample for sample (xmrender is the render the music tests hold
// against SDL_mixer's own output). Louder or quieter settings, another mixing
// chunk or a late start would each show as a difference.
TEST_F(CaptureTest, TheSoundtrackIsTheDemosMixAsXmrenderRendersIt)
{
#ifndef LINDORIA_XMRENDER
    GTEST_SKIP() << "built without the music's measuring tools (xmrender)";
#else
    const std::string module = testsupport::binaryDir() + "/data/" + show::kMusic;
    ASSERT_TRUE(testsupport::fileExists(module)) << "the generated data is missing; build the data target first";
    tmp.write(std::string("data/") + show::kMusic, testsupport::readFile(module));

    const std::string wav = tmp.file("xmrender.wav");
    const ChildResult x = testsupport::runProgram(
        {LINDORIA_XMRENDER, module, wav, std::to_string(capture::kAudioRate)}, {}, "", 120.0);
    ASSERT_EQ(x.status, 0) << x.out << x.err;
    const std::string wavBytes = testsupport::readFile(wav);
    ASSERT_GT(wavBytes.size(), 44u);
    std::vector<int16_t> song((wavBytes.size() - 44) / 2);  // xmrender's own 44-byte header
    std::memcpy(song.data(), wavBytes.data() + 44, song.size() * 2);
    const long songFrames = static_cast<long>(song.size() / 2);

    mkdir(tmp.file("bin").c_str(), 0755);
    const std::string pcm = tmp.file("pcm.raw");
    tmp.write("bin/ffmpeg",
              "#!/bin/sh\n"
              "# Keeps the raw samples piped to it; reads the frames and forgets them.\n"
              "for out; do :; done\n"
              "case \" $* \" in\n"
              "*\" s16le \"*) /bin/cat > '" + pcm + "' ;;\n"
              "*) /bin/cat > /dev/null ;;\n"
              "esac\n"
              ": > \"$out\"\n");
    chmod(tmp.file("bin/ffmpeg").c_str(), 0755);

    // One scene half a second longer than the song.
    const long lengthMs = songFrames * 1000 / capture::kAudioRate + 500;
    const std::string path = tmp.file("bin");
    const ChildResult r = testsupport::runInChild(
        [&] {
            setenv("PATH", path.c_str(), 1);
            capture::runCapture({"--quiet", "--fps", "25", "--data", data(), "-o", tmp.file("v.mp4")},
                                fixture::patternScenes({lengthMs}));
        },
        300.0);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long frames = fixture::capturedFrames(r.out);

    const std::string bytes = testsupport::readFile(pcm);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(frames) * capture::kAudioRate / 25 * 4) << "as long as the frames";
    ASSERT_GT(bytes.size(), song.size() * 2);
    std::vector<int16_t> got(song.size());
    std::memcpy(got.data(), bytes.data(), got.size() * 2);
    size_t same = 0;
    while (same < song.size() && got[same] == song[same]) ++same;
    EXPECT_EQ(same, song.size()) << "the soundtrack leaves xmrender's render at " << same / 2.0 / capture::kAudioRate
                                 << " s of " << songFrames / double(capture::kAudioRate) << " s";
#endif
}

}  // namespace
