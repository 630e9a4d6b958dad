// The Debian package as a user gets it: its name and control fields, its file
// list, the checks Debian's tools make (lintian, desktop-file-validate), and
// the commands of a copy unpacked with dpkg-deb -x into a temporary root, run
// from an unrelated working directory. The package is made once by the
// package_build test (the `deb` target) before these run.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scene/show.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testsupport::ChildResult;
using testsupport::runProgram;

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}
std::string deb() { return env("LINDORIA_DEB"); }
std::string version() { return env("LINDORIA_VERSION"); }

std::string describe(const ChildResult& r)
{
    std::ostringstream s;
    if (r.timedOut) s << "timed out";
    else if (r.exited) s << "status " << r.status;
    else s << "signal " << r.signal;
    s << "\nstdout:\n" << r.out << "\nstderr:\n" << r.err;
    return s.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One entry of `dpkg-deb -c`: the mode string and, for a link, its target.
struct Entry {
    std::string mode;
    std::string owner;
    std::string link;
};

// The package's files by path ("/usr/bin/lindoria"), directories left out.
std::map<std::string, Entry> fileList()
{
    const ChildResult r = runProgram({"dpkg-deb", "-c", deb()});
    EXPECT_TRUE(r.exited && r.status == 0) << describe(r);
    std::map<std::string, Entry> files;
    for (const std::string& line : lines(r.out)) {
        // -rwxr-xr-x root/root  1046 2026-12-15 10:01 ./usr/bin/lindoria
        std::istringstream in(line);
        Entry e;
        std::string size, date, time, path, arrow;
        in >> e.mode >> e.owner >> size >> date >> time >> path >> arrow >> e.link;
        if (e.mode.empty() || e.mode[0] == 'd') continue;
        files[path.substr(1)] = e;
    }
    return files;
}

// The package unpacked into a fresh root, and an empty working directory
// elsewhere to run its commands from.
class Unpacked : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ChildResult r = runProgram({"dpkg-deb", "-x", deb(), root.path()});
        ASSERT_TRUE(r.exited && r.status == 0) << describe(r);
    }
    std::string command(const std::string& name) const { return root.path() + "/usr/bin/" + name; }
    ChildResult run(const std::vector<std::string>& argv, double timeout = 60.0) const
    {
        return runProgram(argv, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, cwd.path(), timeout);
    }
    std::set<std::string> filesUnder(const std::string& dir) const
    {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_symlink() || !entry.is_directory())
                found.insert(entry.path().lexically_relative(dir).string());
        return found;
    }

    testsupport::TempDir root;
    testsupport::TempDir cwd;
};

// A PNG file decoded to RGBA rows.
struct Rgba {
    bool ok = false;
    unsigned width = 0, height = 0;
    std::vector<unsigned char> pixels;
    unsigned alpha(unsigned x, unsigned y) const { return pixels[(size_t(y) * width + x) * 4 + 3]; }
};

Rgba readRgba(const std::string& path)
{
    Rgba out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGBA;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr);
    out.width = image.width;
    out.height = image.height;
    return out;
}

TEST(Package, NameAndControlFieldsFollowTheProject)
{
    const ChildResult arch = runProgram({"dpkg", "--print-architecture"});
    ASSERT_TRUE(arch.exited && arch.status == 0) << describe(arch);
    const std::string name = "lindoria_" + version() + "_" + lines(arch.out).at(0) + ".deb";
    EXPECT_EQ(fs::path(deb()).filename(), name);
    ASSERT_TRUE(testsupport::fileExists(deb()));

    std::map<std::string, std::string> fields;
    for (const char* field : {"Package", "Version", "Architecture", "Maintainer", "Section", "Depends", "Recommends",
                              "Description"}) {
        const ChildResult r = runProgram({"dpkg-deb", "-f", deb(), field});
        ASSERT_TRUE(r.exited && r.status == 0) << field << ": " << describe(r);
        fields[field] = r.out;
    }
    EXPECT_EQ(fields["Package"], "lindoria\n");
    EXPECT_EQ(fields["Version"], version() + "\n");
    EXPECT_EQ(fields["Architecture"], arch.out);
    EXPECT_NE(fields["Maintainer"].find('@'), std::string::npos) << fields["Maintainer"];
    EXPECT_NE(fields["Description"].find("\n "), std::string::npos) << "no long description";
    // Read from the programs by dpkg-shlibdeps: each library package with the
    // lowest version the programs need.
    for (const char* library : {"libsdl1.2debian (>=", "libsdl-mixer1.2 (>=", "libpng16-16 (>=", "libgtk2.0-0 (>=",
                                "libcairo2 (>=", "libc6 (>="})
        EXPECT_NE(fields["Depends"].find(library), std::string::npos) << library << " in " << fields["Depends"];
    // Named: the SDL 1.2 the programs are built for, sdl12-compat's
    // libsdl1.2debian, not classic SDL 1.2, which also satisfies the above.
    std::set<std::string> depends;
    std::istringstream in(fields["Depends"]);
    for (std::string entry; std::getline(in, entry, ',');) {
        entry.erase(0, entry.find_first_not_of(" \n"));
        entry.erase(entry.find_last_not_of(" \n") + 1);
        depends.insert(entry);
    }
    EXPECT_EQ(depends.count("libsdl1.2-compat-shim"), 1u) << fields["Depends"];
    // Started, not linked, by lindoria-capture for videos.
    EXPECT_EQ(fields["Recommends"], "ffmpeg\n");

    // The README tells users the name of this version's package.
    const std::string readme = testsupport::readFile(testsupport::sourceDir() + "/README.md");
    EXPECT_NE(readme.find("lindoria_" + version() + "_"), std::string::npos)
        << "README.md does not name lindoria_" << version() << "_<arch>.deb";
}

TEST(Package, HoldsTheCommandsProgramsDataAndDesktopFiles)
{
    const std::map<std::string, Entry> files = fileList();
    ASSERT_FALSE(files.empty());
    struct Expected {
        std::string path;
        std::string mode;  // "" for a link
        std::string link;
    };
    const std::vector<Expected> expected = {
        {"/usr/bin/lindoria", "-rwxr-xr-x", ""},
        {"/usr/bin/lindoria-direct", "-rwxr-xr-x", ""},
        {"/usr/bin/lindoria-capture", "-rwxr-xr-x", ""},
        {"/usr/lib/lindoria/bin/demo", "-rwxr-xr-x", ""},
        {"/usr/lib/lindoria/bin/demo-direct", "-rwxr-xr-x", ""},
        {"/usr/lib/lindoria/bin/demo-capture", "-rwxr-xr-x", ""},
        {"/usr/lib/lindoria/data", "", "../../share/lindoria"},
        {std::string("/usr/share/lindoria/") + show::kMusic, "-rw-r--r--", ""},
        {"/usr/share/lindoria/textures/loading.png", "-rw-r--r--", ""},
        {"/usr/share/applications/lindoria.desktop", "-rw-r--r--", ""},
        {"/usr/share/icons/hicolor/48x48/apps/lindoria.png", "-rw-r--r--", ""},
        {"/usr/share/icons/hicolor/128x128/apps/lindoria.png", "-rw-r--r--", ""},
        {"/usr/share/icons/hicolor/256x256/apps/lindoria.png", "-rw-r--r--", ""},
        {"/usr/share/man/man6/lindoria.6.gz", "-rw-r--r--", ""},
        {"/usr/share/man/man6/lindoria-direct.6.gz", "-rw-r--r--", ""},
        {"/usr/share/man/man1/lindoria-capture.1.gz", "-rw-r--r--", ""},
        {"/usr/share/doc/lindoria/copyright", "-rw-r--r--", ""},
        {"/usr/share/doc/lindoria/changelog.gz", "-rw-r--r--", ""},
    };
    for (const Expected& e : expected) {
        const auto it = files.find(e.path);
        if (it == files.end()) {
            ADD_FAILURE() << e.path << " is missing";
            continue;
        }
        if (e.mode.empty()) {
            EXPECT_EQ(it->second.mode[0], 'l') << e.path;
            EXPECT_EQ(it->second.link, e.link) << e.path;
        } else {
            EXPECT_EQ(it->second.mode, e.mode) << e.path;
        }
    }
    for (const auto& [path, entry] : files) {
        EXPECT_EQ(path.rfind("/usr/", 0), 0u) << path << " lies outside /usr";
        EXPECT_EQ(entry.owner, "root/root") << path;
    }
    EXPECT_EQ(files.count("/usr/lib/lindoria/bin/demo-win32"), 0u) << "the Windows variant has no place here";

    // The pictures are exactly those the build generates for build/bin.
    std::set<std::string> packaged, built;
    const std::string prefix = "/usr/share/lindoria/textures/";
    for (const auto& [path, entry] : files)
        if (path.rfind(prefix, 0) == 0) packaged.insert(path.substr(prefix.size()));
    const std::string textures = testsupport::binaryDir() + "/data/textures";
    for (const auto& entry : fs::recursive_directory_iterator(textures))
        if (!entry.is_directory()) built.insert(fs::relative(entry.path(), textures).string());
    EXPECT_EQ(packaged, built);
}

TEST(Package, LintianFindsNoErrors)
{
    const ChildResult r = runProgram({"lintian", "--no-tag-display-limit", deb()}, {}, "", 600.0);
    ASSERT_TRUE(r.exited) << describe(r);
    for (const std::string& line : lines(r.out)) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    // lintian's status is 2 when it could not check the package at all.
    EXPECT_LT(r.status, 2) << describe(r);
}

// The whole demo, about two minutes, from the unpacked copy: it finds its
// pictures and its music through the data link wherever it is started from,
// and says nothing. It draws as fast as it can for two minutes, so it runs
// niced: the scenes follow the clock, not the frame count.
TEST_F(Unpacked, DemoPlaysFromAnUnrelatedDirectory)
{
    const ChildResult r = run({"nice", "-n", "10", command("lindoria-direct")}, 600.0);
    EXPECT_TRUE(r.exited && r.status == 0) << describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// lindoria starts the launcher program: without a display its toolkit
// refuses, naming the program.
TEST_F(Unpacked, LindoriaStartsTheLauncherProgram)
{
    const ChildResult r = run({"env", "-u", "DISPLAY", command("lindoria")});
    EXPECT_TRUE(r.exited && r.status == 1) << describe(r);
    EXPECT_NE(r.err.find("(demo:"), std::string::npos) << describe(r);
    EXPECT_NE(r.err.find("cannot open display"), std::string::npos) << describe(r);
}

// lindoria-capture writes where the caller is; a --data of the caller's own
// wins over the installed data.
TEST_F(Unpacked, CaptureWritesIntoTheCallersDirectory)
{
    const ChildResult one = run({command("lindoria-capture"), "--at", "30", "-o", "shot.png"});
    ASSERT_TRUE(one.exited && one.status == 0) << describe(one);
    const Rgba shot = readRgba(cwd.file("shot.png"));
    EXPECT_TRUE(shot.ok && shot.width == 640 && shot.height == 480) << "shot.png is not a 640 x 480 PNG picture";

    const ChildResult two = run({command("lindoria-capture"), "--at", "1", "--at", "2.5", "-o", "stills"});
    ASSERT_TRUE(two.exited && two.status == 0) << describe(two);
    EXPECT_EQ(filesUnder(cwd.path()),
              (std::set<std::string>{"shot.png", "stills/at-1.000s.png", "stills/at-2.500s.png"}));

    const ChildResult own = run({command("lindoria-capture"), "--at", "1", "--data", "nodata", "-o", "x.png"});
    EXPECT_TRUE(own.exited && own.status == 1) << describe(own);
    EXPECT_NE(own.out.find("nodata"), std::string::npos) << describe(own);
    EXPECT_FALSE(testsupport::fileExists(cwd.file("x.png")));

    // Nothing was written into the installed tree.
    std::set<std::string> unpacked;
    for (const std::string& path : filesUnder(root.path())) unpacked.insert("/" + path);
    std::set<std::string> listed;
    for (const auto& [path, entry] : fileList()) listed.insert(path);
    EXPECT_EQ(unpacked, listed);
}

// Each command answers --help and --version itself (the programs read no
// arguments), under its own name, and its manual page carries the version;
// lindoria-direct refuses anything else.
TEST_F(Unpacked, CommandsAnswerHelpAndVersionUnderTheirOwnNames)
{
    const std::vector<std::pair<std::string, std::string>> commands = {
        {"lindoria", "man6/lindoria.6.gz"},
        {"lindoria-direct", "man6/lindoria-direct.6.gz"},
        {"lindoria-capture", "man1/lindoria-capture.1.gz"},
    };
    for (const auto& [name, page] : commands) {
        const ChildResult v = run({command(name), "--version"});
        EXPECT_TRUE(v.exited && v.status == 0) << name << ": " << describe(v);
        EXPECT_EQ(lines(v.out).at(0), name + " " + version());

        const ChildResult h = run({command(name), "--help"});
        EXPECT_TRUE(h.exited && h.status == 0) << name << ": " << describe(h);
        EXPECT_EQ(h.out.rfind("Usage: " + name + " ", 0), 0u) << h.out;
        EXPECT_EQ(h.out.find("demo-"), std::string::npos) << name << "'s help names a program inside:\n" << h.out;

        const ChildResult man = runProgram({"gzip", "-dc", root.path() + "/usr/share/man/" + page});
        ASSERT_TRUE(man.exited && man.status == 0) << describe(man);
        EXPECT_NE(man.out.find("\"" + name + " " + version() + "\""), std::string::npos)
            << page << " does not carry the version";
    }
    // A usage error goes to standard error, apart from the demo's messages.
    const ChildResult bad = run({command("lindoria-direct"), "--window"});
    EXPECT_TRUE(bad.exited && bad.status == 1) << describe(bad);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "Error: unknown argument \"--window\" (see lindoria-direct --help)\n");
    // Help or version text that cannot be written is a failure, with the
    // reason on standard error (the shell's, cat's or sed's own words).
    for (const auto& [name, page] : commands)
        for (const char* option : {"--help", "--version"}) {
            const ChildResult full = run({"sh", "-c", "exec \"$0\" \"$1\" > /dev/full", command(name), option});
            EXPECT_TRUE(full.exited && full.status == 1) << name << " " << option << ": " << describe(full);
            EXPECT_NE(full.err, "") << name << " " << option << ": " << describe(full);
        }
}

// The menu entry passes desktop-file-validate, and what it starts and shows
// is in the package.
TEST_F(Unpacked, DesktopEntryValidatesAndNamesTheCommandsAndTheIcon)
{
    const std::string desktop = root.path() + "/usr/share/applications/lindoria.desktop";
    const ChildResult r = runProgram({"desktop-file-validate", desktop});
    EXPECT_TRUE(r.exited && r.status == 0) << describe(r);
    EXPECT_EQ(r.out + r.err, "");

    std::vector<std::string> execs;
    std::string icon;
    for (const std::string& line : lines(testsupport::readFile(desktop))) {
        if (line.rfind("Exec=", 0) == 0 || line.rfind("TryExec=", 0) == 0)
            execs.push_back(line.substr(line.find('=') + 1));
        if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
    }
    ASSERT_FALSE(execs.empty());
    for (const std::string& exec : execs) {
        const std::string program = exec.substr(0, exec.find(' '));
        EXPECT_TRUE(fs::is_regular_file(command(program))) << exec;
    }
    EXPECT_EQ(execs.front(), "lindoria");
    ASSERT_FALSE(icon.empty());
    for (unsigned size : {48u, 128u, 256u}) {
        const std::string file = root.path() + "/usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                 std::to_string(size) + "/apps/" + icon + ".png";
        EXPECT_TRUE(testsupport::fileExists(file)) << file;
    }
}

// The icons have the size their directory names and a real alpha channel:
// clear corners around an opaque middle.
TEST_F(Unpacked, IconsAreTransparentAroundAnOpaqueMiddle)
{
    for (unsigned size : {48u, 128u, 256u}) {
        const std::string s = std::to_string(size);
        const Rgba icon = readRgba(root.path() + "/usr/share/icons/hicolor/" + s + "x" + s + "/apps/lindoria.png");
        ASSERT_TRUE(icon.ok) << s;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        for (auto [x, y] : {std::pair{0u, 0u}, {size - 1, 0u}, {0u, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(icon.alpha(x, y), 0u) << s << " px at " << x << ", " << y;
        for (unsigned y = size / 4; y < size * 3 / 4; ++y)
            for (unsigned x = size / 4; x < size * 3 / 4; ++x)
                ASSERT_EQ(icon.alpha(x, y), 255u) << s << " px at " << x << ", " << y;
    }
}

}  // namespace
