#include "program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "contactsheet.h"
#include "datadir.h"
#include "main/demo.h"
#include "options.h"
#include "pngframes.h"
#include "scaledsink.h"
#include "services/errormanager.h"
#include "services/messagemanager.h"
#include "services/shutdownmanager.h"
#include "session.h"
#include "signals.h"
#include "stills.h"
#include "tio/fixedclock.h"
#include "videosink.h"

namespace capture {

namespace {

std::unique_ptr<FrameSink> makeSink(const Options& o)
{
    std::unique_ptr<FrameSink> sink;
    switch (o.mode) {
    case Mode::Video:
        sink = std::make_unique<VideoSink>(o.output, o.audio ? demo::dataPath(o.dataDir, show::kMusic) : "", o.fps,
                                           o.preset, o.width, o.height);
        break;
    case Mode::Frames: sink = std::make_unique<PngFrames>(o.output); break;
    case Mode::Stills: sink = std::make_unique<Stills>(o.output, o.atMicroseconds, o.fps); break;
    case Mode::ContactSheet:
        return std::make_unique<ContactSheet>(o.output, o.everyMicroseconds, o.columns, o.fps);
    case Mode::Null: sink = std::make_unique<NullSink>(); break;
    }
    // The video scales its frames in ffmpeg.
    if (o.mode == Mode::Video || (o.width == show::kScreenWidth && o.height == show::kScreenHeight)) return sink;
    return std::make_unique<ScaledSink>(std::move(sink), o.width, o.height);
}

}  // namespace

void runCapture(const std::vector<std::string>& args, const std::vector<demo::Scene>& scenes)
{
    ts::warning.echo = true;
    catchStopSignals();

    Options options;
    std::string why;
    if (!parseOptions(args, &options, &why)) ts::error.add(why);
    if (options.help) {
        std::fputs(usageText(), stdout);
        checkStandardOutput();
        ts::shutdown.run(0);
    }
    if (options.version) {
        std::printf("%s\n", versionText().c_str());
        checkStandardOutput();
        ts::shutdown.run(0);
    }

    const std::string& data = options.dataDir;
    if (!checkDataDirectory(data, &why)) ts::error.add(why);
    std::unique_ptr<FrameSink> sink = makeSink(options);
    renderScenes(sink.get(), data, options.fps, options.progress, options.digest, scenes);
}

void renderScenes(FrameSink* sink, const std::string& data, int fps, bool showProgress, bool digest,
                  const std::vector<demo::Scene>& scenes)
{
    // No window and no sound device, whatever the environment says.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::vector<long> lengths;
    for (const demo::Scene& scene : scenes) lengths.push_back(scene.length);
    const long frames = tio::framesOfScenes(lengths, fps);

    Session session(sink, fps, frames, showProgress, digest);
    sink->prepare(frames);
    stopIfSignalled();

    // The demo's start-up in a window (no wait) with the sound object off:
    // its "Sound not used!" warning would only confuse, as the music is
    // rendered into the video instead. Each scene reaches the scene manager
    // through the session, which notes what its draw gets.
    tdl::config settings = demo::defaultSettings();
    settings.fullscreen = false;
    settings.soundstatus = false;
    std::vector<demo::Scene> tapped;
    for (const demo::Scene& scene : scenes)
        tapped.push_back({scene.name, scene.length, [&session, scene](tio::Manager* devices) {
                              return session.addScene(scene.name, scene.make(devices));
                          }});
    demo::Startup startup(settings, data, std::move(tapped));
    ts::warning.echo = false;
    startup.step();  // the devices
    ts::warning.echo = true;
    // The frames are read from the back buffer (Session::onFrame); nothing
    // looks at the dummy driver's screen.
    startup.devices().video->display = false;
    do {
        stopIfSignalled();
    } while (startup.step());
    session.run(&startup.loop(), startup.devices().video);
}

}  // namespace capture
