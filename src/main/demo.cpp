#include "main/demo.h"

#include "scene/end.h"
#include "scene/greets.h"
#include "scene/intro.h"
#include "scene/rollingcube.h"
#include "tdm/manager.h"

namespace demo {

namespace {

template <class S>
tdm::Scenebase* make(tio::Manager* devices)
{
    return new S(devices);
}

}  // namespace

const std::array<Scene, 4> kScenes = {{
    {"Intro", scene::Intro::kLength, make<scene::Intro>},
    {"Rolling cube", scene::RollingCube::kLength, make<scene::RollingCube>},
    {"Greets", scene::Greets::kLength, make<scene::Greets>},
    {"End", scene::End::kLength, make<scene::End>},
}};

std::string dataPath(const std::string& dataDir, const char* relative)
{
    return dataDir + "/" + relative;
}

tdl::config defaultSettings()
{
    tdl::config settings;
    settings.fullscreen = true;
    settings.soundstatus = true;
    settings.freq = 22050;
    settings.caption = kCaption;
    return settings;
}

tio::Manager openDevices(const tdl::config& settings)
{
    // The last argument is not used by the device manager; the volume is set
    // through the sound object.
    tio::Manager devices(kScreenWidth, kScreenHeight, kScreenDepth, settings.fullscreen, false, settings.caption,
                         settings.soundstatus, settings.freq, kMusicVolume);
    devices.sound->setVol(kMusicVolume);
    return devices;
}

void loadPictureDirectory(tio::Manager& devices, const std::string& dataDir, const char* directory)
{
    devices.texture->loadAll(dataPath(dataDir, directory).c_str());
}

void showLoadingPicture(tio::Manager& devices, const std::string& dataDir)
{
    loadPictureDirectory(devices, dataDir, kPictureDirectories[0]);
    devices.video->init();
    devices.video->blitToScreen(devices.texture->get(kLoadingPicture), kScreenWidth / 2, kScreenHeight / 2, 0, 0,
                                -1.0f, true);
    devices.video->update();
}

void loadOtherPictures(tio::Manager& devices, const std::string& dataDir)
{
    for (size_t i = 1; i < kPictureDirectories.size(); ++i) loadPictureDirectory(devices, dataDir, kPictureDirectories[i]);
}

void loadAllPictures(tio::Manager& devices, const std::string& dataDir)
{
    for (const char* directory : kPictureDirectories) loadPictureDirectory(devices, dataDir, directory);
}

Scenes makeScenes(tio::Manager* devices)
{
    Scenes scenes;
    for (const Scene& s : kScenes) scenes.emplace_back(s.make(devices));
    return scenes;
}

void startMusic(tio::Manager& devices, const std::string& dataDir)
{
    devices.sound->play(dataPath(dataDir, kMusic).c_str());
}

void run(const tdl::config& settings)
{
    tio::Manager devices = openDevices(settings);
    showLoadingPicture(devices, kDataDir);
    if (settings.fullscreen) devices.timer->delay(kLoadingWaitMs);
    loadOtherPictures(devices, kDataDir);

    tdm::Manager loop(&devices);
    // Scene constructors prepare their pictures before the music starts. The
    // scenes live until the process ends inside the loop.
    const Scenes scenes = makeScenes(&devices);
    for (const auto& s : scenes) loop.add(s.get());

    startMusic(devices, kDataDir);
    loop.runall();
}

}  // namespace demo
