#include "main/demo.h"

#include "scene/end.h"
#include "scene/greets.h"
#include "scene/intro.h"
#include "scene/rollingcube.h"

namespace demo {

namespace {

template <class S>
tdm::Scenebase* make(tio::Manager* devices)
{
    return new S(devices);
}

// Whether the classes S... name the rows of show::kScenes, one each, in order.
template <class... S>
constexpr bool inShowOrder()
{
    const char* names[] = {S::kName...};
    for (std::size_t i = 0; i < sizeof...(S); ++i)
        if (!show::sameName(names[i], show::kScenes[i].name)) return false;
    return true;
}

// The scene table: each scene's row of show::kScenes with its constructor.
template <class... S>
std::array<Scene, sizeof...(S)> table()
{
    static_assert(sizeof...(S) == show::kScenes.size(),
                  "demo.cpp's scene classes and the rows of show::kScenes differ in number");
    static_assert(inShowOrder<S...>(), "demo.cpp's scene classes are not in the order of show::kScenes");
    return {{Scene{S::kName, S::kLength, make<S>}...}};
}

}  // namespace

// The scene classes in the order they run; show::kScenes holds their facts.
const std::array<Scene, show::kScenes.size()> kScenes =
    table<scene::Intro, scene::RollingCube, scene::Greets, scene::End>();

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
    tio::Manager devices(show::kScreenWidth, show::kScreenHeight, show::kScreenDepth, settings.fullscreen, false,
                         settings.caption, settings.soundstatus, settings.freq, kMusicVolume);
    devices.sound->setVol(kMusicVolume);
    return devices;
}

namespace {

void loadPictureDirectory(tio::Manager& devices, const std::string& dataDir, const char* directory)
{
    devices.texture->loadAll(dataPath(dataDir, directory).c_str());
}

// Reads the top picture directory, opens the screen (SDL and the video mode)
// and shows the loading picture centred on it.
void showLoadingPicture(tio::Manager& devices, const std::string& dataDir)
{
    loadPictureDirectory(devices, dataDir, show::kPictureDirectories[0]);
    devices.video->init();
    devices.video->blitToScreen(devices.texture->get(show::kLoading), show::kScreenWidth / 2,
                                show::kScreenHeight / 2, 0, 0, -1.0f, true);
    devices.video->update();
}

}  // namespace

void loadAllPictures(tio::Manager& devices, const std::string& dataDir)
{
    for (const char* directory : show::kPictureDirectories) loadPictureDirectory(devices, dataDir, directory);
}

Scenes makeScenes(tio::Manager* devices)
{
    Scenes scenes;
    for (const Scene& s : kScenes) scenes.emplace_back(s.make(devices));
    return scenes;
}

Startup::Startup(const tdl::config& settings, std::string dataDir, std::vector<Scene> scenes)
    : settings(settings), dataDir(std::move(dataDir)), show(std::move(scenes))
{
}

bool Startup::step()
{
    switch (current) {
    case Phase::Devices:
        deviceManager = std::make_unique<tio::Manager>(openDevices(settings));
        current = Phase::LoadingPicture;
        return true;
    case Phase::LoadingPicture:
        showLoadingPicture(*deviceManager, dataDir);
        current = Phase::LoadingWait;
        return true;
    case Phase::LoadingWait:
        if (settings.fullscreen) deviceManager->timer->delay(kLoadingWaitMs);
        current = Phase::Pictures;
        next = 1;
        return true;
    case Phase::Pictures:
        loadPictureDirectory(*deviceManager, dataDir, show::kPictureDirectories[next]);
        if (++next == show::kPictureDirectories.size()) {
            current = Phase::Scenes;
            next = 0;
        }
        return true;
    case Phase::Scenes:
        // Scene constructors prepare their pictures before the music starts.
        if (!sceneManager) sceneManager = std::make_unique<tdm::Manager>(deviceManager.get());
        if (next < this->show.size()) built.emplace_back(this->show[next++].make(deviceManager.get()));
        if (next == this->show.size()) {
            // Once all are built, in the order they run.
            for (const auto& scene : built) sceneManager->add(scene.get());
            current = Phase::Music;
        }
        return true;
    case Phase::Music:
        deviceManager->sound->play(dataPath(dataDir, show::kMusic).c_str());
        current = Phase::Done;
        return true;
    case Phase::Done: break;
    }
    return false;
}

void run(const tdl::config& settings)
{
    // The start-up and the scenes live until the process ends inside the
    // loop: exit does not unwind this frame.
    Startup startup(settings, show::kDataDir);
    while (startup.step()) {
    }
    startup.loop().runall();
}

}  // namespace demo
