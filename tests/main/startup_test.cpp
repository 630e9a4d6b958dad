// The pictures at start-up, through demo-direct in a data tree of our own:
// the top directory first (it holds the loading picture), then the screen and
// the loading picture with its 1000 ms in full screen, then flowers, dancers,
// greets and other in that order. Bad files show which directory was read
// when.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "pngfixtures.h"
#include "testsupport.h"

using testsupport::TempDir;

namespace {

std::string onePixel()
{
    pngfixtures::Picture p;
    p.samples = {9, 9, 9};
    return pngfixtures::encode(p);
}

struct Tree {
    TempDir root;
    Tree()
    {
        for (const char* d : {"bin", "data", "data/textures", "data/textures/flowers", "data/textures/dancers",
                              "data/textures/greets", "data/textures/other"})
            std::filesystem::create_directory(root.file(d));
    }
    void put(const std::string& path, const std::string& bytes) const { root.write("data/textures/" + path, bytes); }
    testsupport::ChildResult run(double* seconds = nullptr) const
    {
        const auto start = std::chrono::steady_clock::now();
        auto result = testsupport::runProgram({testsupport::binaryDir() + "/bin/demo-direct"},
                                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, root.file("bin"));
        if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
};

// The last line of the output (sound may have warned before it).
std::string lastLine(std::string out)
{
    if (!out.empty() && out.back() == '\n') out.pop_back();
    const size_t start = out.rfind('\n');
    return start == std::string::npos ? out : out.substr(start + 1);
}

TEST(StartUp, WithoutTheTopDirectoryNothingElseIsRead)
{
    TempDir root;
    std::filesystem::create_directory(root.file("bin"));
    const auto result = testsupport::runProgram({testsupport::binaryDir() + "/bin/demo-direct"},
                                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, root.file("bin"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(lastLine(result.out), "Error: Cant find any files in the directory: ../data/textures");
}

TEST(StartUp, TheTopDirectoryIsReadBeforeTheLoadingPictureIsFetched)
{
    Tree tree;
    tree.put("broken.png", "not a png");
    tree.put("flowers/broken.png", "not a png");
    const auto result = tree.run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(lastLine(result.out), "Error: [tio::texture::load_png] File ../data/textures/broken.png is not recognized as a PNG file.");

    Tree empty;
    empty.put("flowers/loading.png", onePixel());  // too late for the loading picture
    const auto missing = empty.run();
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(lastLine(missing.out), "Error: texture \"loading\" does not exist!");
}

TEST(StartUp, TheOtherDirectoriesFollowTheLoadingPictureAndItsSecondInOrder)
{
    const char* order[] = {"flowers", "dancers", "greets", "other"};
    for (int first = 0; first < 4; ++first) {
        Tree tree;
        tree.put("loading.png", onePixel());
        for (int later = first; later < 4; ++later) tree.put(std::string(order[later]) + "/broken.png", "not a png");
        double seconds = 0;
        const auto result = tree.run(&seconds);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(lastLine(result.out), std::string("Error: [tio::texture::load_png] File ../data/textures/") +
                                            order[first] + "/broken.png is not recognized as a PNG file.");
        // demo-direct runs in full screen: the loading picture stays 1000 ms first.
        EXPECT_GE(seconds, 1.0) << order[first];
    }
}

}  // namespace
