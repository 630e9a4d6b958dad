// What the capture is given: bad inputs, each checked before the first frame,
// end with one "Error:" line and status 1 and touch nothing; the longest file
// names are written.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "fixture.h"
#include "files.h"
#include "options.h"
#include "program.h"
#include "scene/show.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;  // the fixture's function, not the tool's namespace
using namespace fixture;

// Leaves this process only the file permissions of its user: root without
// the capabilities that pass over them is refused by mode bits as anyone is.
void dropFileCapabilities()
{
    // An ordinary user is already bound by the mode bits, so there is nothing to give up. Only
    // root can pass over a directory of mode 0.
    if (geteuid() != 0) return;
    // A pid of 0 in the header means the calling thread, so the change falls on the child that
    // runs the case and not on the test process.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the call splits each capability set over two 32-bit words, so the kernel reads
    // two structs. All zeros empties the effective, permitted and inheritable sets, and with
    // nothing permitted the process cannot take the capabilities back.
    __user_cap_data_struct none[2] = {};
    // Going on with the capabilities still in place would let root read the closed directories,
    // and the permission cases would then test nothing, so the child aborts.
    if (syscall(SYS_capset, &header, none) != 0) std::abort();
}

// Every obstacle is built before the one snapshot of the tree, and each case then runs in a child
// of its own and is compared with that snapshot. A new case's files belong in the set-up above the
// snapshot: made later, they would count as a change the capture had caused.
TEST_F(CaptureTest, BadInputsFailBeforeRenderingWithOneErrorAndTouchNothing)
{
    mkdir(tmp.file("out").c_str(), 0755);
    tmp.write("a-file", "x");
    mkfifo(tmp.file("fifo").c_str(), 0644);
    mkfifo(tmp.file("fifo.png").c_str(), 0644);
    mkdir(tmp.file("empty-path").c_str(), 0755);
    mkdir(tmp.file("bad-ffmpeg").c_str(), 0755);
    // The literal is in two pieces because E is a hexadecimal digit and would otherwise be read as
    // part of the \x7f escape. The 22 bytes begin with the ELF magic but hold no valid header, so
    // with the execute bit set the file is found on the PATH and the kernel then refuses it with
    // "Exec format error".
    tmp.write("bad-ffmpeg/ffmpeg", std::string("\x7f" "ELF but not a program", 22));
    chmod(tmp.file("bad-ffmpeg/ffmpeg").c_str(), 0755);
    // Starts from a complete data directory, so that the music is the one thing wrong with it. A
    // null module puts a FIFO in its place, an empty string leaves no file at all, and other text
    // becomes the file's content.
    auto dataWithModule = [&](const char* dir, const char* module) {
        fixture::writeDataDirectory(tmp.file(dir));
        const std::string path = std::string(dir) + "/" + show::kMusic;
        // The good module has to go first: mkfifo fails on a path that exists, and the
        // empty-string case needs the file to be missing.
        std::remove(tmp.file(path).c_str());
        if (module == nullptr) mkfifo(tmp.file(path).c_str(), 0644);
        else if (*module) tmp.write(path, module);
    };
    dataWithModule("no-module", "");
    dataWithModule("bad-module", "Extended Module: cut short");
    dataWithModule("fifo-module", nullptr);
    // This directory has textures but neither the loading picture nor the picture directories, so
    // it can be read and still is not the demo's data.
    mkdir(tmp.file("half").c_str(), 0755);
    mkdir(tmp.file("half/textures").c_str(), 0755);
    // A FIFO among the frame names, a directory among the still names.
    mkdir(tmp.file("frames").c_str(), 0755);
    // The FIFO stands at the third frame, with ordinary files at frames 0 and 1. A capture that
    // checked each name only on reaching it would have replaced those two before it failed, and
    // the tree comparison would show it.
    mkfifo(tmp.file("frames/frame-000002.png").c_str(), 0644);
    mkdir(tmp.file("stills").c_str(), 0755);
    mkdir(tmp.file("stills/at-0.100s.png").c_str(), 0755);
    // Files of an earlier capture where the outputs go: each keeps its bytes.
    for (const char* earlier : {"out/a.mp4", "out/x.png", "out/s.png", "out/at-0.100s.png", "frames/frame-000000.png",
                                "frames/frame-000001.png", "stills/at-0.200s.png"})
        tmp.write(earlier, std::string("earlier ") + earlier);
    // Data directories that cannot be read, for a reason of each kind.
    auto dataWith = [&](const char* dir, const char* picturesDir, const char* what) {
        fixture::writeDataDirectory(tmp.file(dir));
        const std::string path = tmp.file(std::string(dir) + "/textures/" + picturesDir);
        // rmdir works because writeDataDirectory leaves the picture directories empty. The name
        // must be free before a directory of mode 0 or a link that points to itself can take it.
        rmdir(path.c_str());
        if (std::string(what) == "closed") mkdir(path.c_str(), 0);
        else symlink(path.c_str(), path.c_str());
    };
    dataWith("closed-pictures", "dancers", "closed");
    dataWith("looped-pictures", "other", "loop");
    fixture::writeDataDirectory(tmp.file("closed-data"));
    // The directory is closed only after it has been filled, since an ordinary user could not
    // write into it afterwards.
    chmod(tmp.file("closed-data").c_str(), 0);
    symlink(tmp.file("loop").c_str(), tmp.file("loop").c_str());

    // The number of frames comes from the fixture's own model of the scene manager, so the
    // expected end of the demo does not lean on the code under test.
    const long frames = static_cast<long>(expectedSteps(kLengths, 25).size());
    // At 25 fps a frame lasts exactly 40000 microseconds, so the division leaves no remainder and
    // the text in milliseconds is exact. Before :: only namespaces and types are looked up, so
    // capture here is the tool's namespace although the fixture's function shares the name.
    const std::string length = capture::formatTime(frames * 1000000LL / 25);
    // Frames count from 0, so the index equal to their number is the first one never drawn. It
    // starts exactly at the demo's end, which is why the message expected below names the same
    // time twice: a time equal to the end is already refused.
    const std::string firstPastTheEnd = timeOfFrame(frames, 25);
    const std::string pastTheEnd = "--at " + capture::formatTime(frames * 1000000LL / 25) +
                                   " is past the end of the demo (" + length + ")";
    const std::string nowherePastTheEnd = "--at 99999.000s is past the end of the demo (" + length + ")";
    // 600 s of demo with a frame every 0.1 s in one column.
    const std::vector<long> tenMinutes = {600000};
    // 61 frames at 60 fps: the demo ends at 1.0166667 s, which the closing
    // line writes as 1.017 s; 1.016666 s is inside frame 60, the last.
    const std::vector<long> oneSecond = {1000};

    // The sheet case can be worked out by hand: 600000 ms at 25 fps finishes on frame 15000, where
    // t reaches 600000, so pictures every 0.1 s fall at 0.0 to 600.0 s, which makes 6001.
    const struct {
        const char* what;
        std::vector<std::string> args;
        // Compared as a beginning only, so a message may stop before wording that comes from a
        // library or the system. Those that end in a newline fix the whole line. In the case of
        // two times for one file, 0.5166 and 0.5167 are both cut to 0.516, and the message names
        // the smaller first although it was given last.
        std::string message;                  // after "Error: "
        // A directory name under tmp, not a full path. Cases that only need a later field pass ""
        // here, because the fields are filled by position.
        const char* path = "";                // PATH for the run; "" keeps it
        std::vector<long> lengths = kLengths;
        bool asUser = false;                  // without root's power over file permissions
    } cases[] = {
        {"missing data", {"--data", tmp.file("nowhere"), "-o", tmp.file("out/a.mp4")}, "data directory not found: "},
        {"not a data directory", {"--data", tmp.file("half"), "-o", tmp.file("out/a.mp4")},
         "not a data directory of the demo: "},
        {"data that is a file", {"--data", tmp.file("a-file"), "-o", tmp.file("out/a.mp4")},
         "cannot read the data directory: " + tmp.file("a-file") + ": not a directory"},
        {"data that is a loop", {"--data", tmp.file("loop"), "-o", tmp.file("out/a.mp4")},
         "cannot read the data directory: " + tmp.file("loop") + ": a loop of symbolic links"},
        {"pictures that are a loop", {"--data", tmp.file("looped-pictures"), "-o", tmp.file("out/a.mp4")},
         "cannot read the data directory: " + tmp.file("looped-pictures/textures/other") +
             ": a loop of symbolic links"},
        {"data that cannot be read", {"--data", tmp.file("closed-data"), "-o", tmp.file("out/a.mp4")},
         "cannot read the data directory: " + tmp.file("closed-data") + ": permission denied", "",
         kLengths, true},
        {"pictures that cannot be read", {"--data", tmp.file("closed-pictures"), "-o", tmp.file("out/a.mp4")},
         "cannot read the data directory: " + tmp.file("closed-pictures/textures/dancers") + ": permission denied",
         "", kLengths, true},
        {"no ffmpeg", {"-o", tmp.file("out/a.mp4")}, "ffmpeg not found on the PATH: install Debian's ffmpeg package",
         "empty-path"},
        {"ffmpeg that cannot run", {"-o", tmp.file("out/a.mp4")},
         "cannot start " + tmp.file("bad-ffmpeg/ffmpeg") + ": Exec format error", "bad-ffmpeg"},
        {"no module", {"--data", tmp.file("no-module"), "-o", tmp.file("out/a.mp4")},
         "cannot load the music: " + tmp.file(std::string("no-module/") + show::kMusic) + ": "},
        {"broken module", {"--data", tmp.file("bad-module"), "-o", tmp.file("out/a.mp4")},
         "cannot load the music: " + tmp.file(std::string("bad-module/") + show::kMusic) + ": "},
        {"module that is a FIFO", {"--data", tmp.file("fifo-module"), "-o", tmp.file("out/a.mp4")},
         "cannot load the music: " + tmp.file(std::string("fifo-module/") + show::kMusic) + " is a FIFO, not a regular file"},
        {"video in a missing directory", {"-o", tmp.file("nowhere/a.mp4")}, "cannot write the video: "},
        {"video over a directory", {"-o", tmp.file("out")},
         "cannot write the video: " + tmp.file("out") + " exists and is a directory, not a regular file"},
        {"video to a device", {"-o", "/dev/null"},
         "cannot write the video: /dev/null exists and is a character device, not a regular file"},
        {"video to a FIFO", {"-o", tmp.file("fifo"), "--no-audio"},
         "cannot write the video: " + tmp.file("fifo") + " exists and is a FIFO, not a regular file"},
        {"still to a FIFO", {"--at", "0.1", "-o", tmp.file("fifo.png")},
         "cannot write the picture: " + tmp.file("fifo.png") + " exists and is a FIFO, not a regular file"},
        {"stills to a device", {"--at", "0.1", "-o", "/dev/null"},
         "cannot write the pictures: /dev/null exists and is a character device, not a directory"},
        {"sheet to a device", {"--contact-sheet", "/dev/null"},
         "cannot write the contact sheet: /dev/null exists and is a character device, not a regular file"},
        {"a FIFO among the frames", {"--frames", tmp.file("frames")},
         "cannot write the frames: " + tmp.file("frames/frame-000002.png") + " exists and is a FIFO"},
        {"a directory among the stills", {"--at", "0.1", "--at", "0.2", "-o", tmp.file("stills")},
         "cannot write the pictures: " + tmp.file("stills/at-0.100s.png") + " exists and is a directory"},
        {"frames under a file", {"--frames", tmp.file("a-file/frames")}, "cannot write the frames: "},
        {"still under a file", {"--at", "0.1", "-o", tmp.file("a-file/x.png")}, "cannot write the picture: "},
        {"sheet under a file", {"--contact-sheet", tmp.file("a-file/s.png")}, "cannot write the contact sheet: "},
        {"the first time past the end", {"--at", "0.1", "--at", firstPastTheEnd, "-o", tmp.file("out")},
         pastTheEnd},
        {"a time far past the end", {"--at", "99999", "-o", tmp.file("out/x.png")}, nowherePastTheEnd},
        {"sheet too large for a picture", {"--contact-sheet", tmp.file("out/s.png"), "--every", "0.1", "--columns", "1"},
         "the contact sheet would be 184 x 876188 pixels for 6001 frames, larger than the 32767 pixels a side",
         "", tenMinutes},
        {"the end at 60 fps", {"--fps", "60", "--at", "1.017", "-o", tmp.file("out/x.png")},
         "--at 1.017s is past the end of the demo (1.016667s)\n", "", oneSecond},
        {"the first microsecond past the end at 60 fps", {"--fps", "60", "--at", "1.016667", "-o", tmp.file("out/x.png")},
         "--at 1.016667s is past the end of the demo (1.016667s)\n", "", oneSecond},
        {"two times that would name one file", {"--at", "0.8", "--at", "0.5167", "--at", "0.5166", "-o", tmp.file("out")},
         "--at 0.5166s and --at 0.5167s would both be written to " + tmp.file("out/at-0.516s.png") +
             ": give times that differ in the milliseconds\n"},
        {"bad argument", {"--fps", "0"}, "--fps takes 25, 30, 50 or 60 frames per second"},
        {"a rate the demo is not made for", {"--fps", "24"}, "--fps takes 25, 30, 50 or 60 frames per second"},
    };
    // Taken once and not for each case, so whatever one case leaves behind also fails the cases
    // after it; the first failure is the one to look at.
    const std::string before = treeOf(tmp.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's arguments follow these, so its own --data or --fps takes the place of the one
        // given here.
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string path = *c.path ? tmp.file(c.path) : "";
        // The time limit matters for the FIFOs: opening one normally waits for the other end, so a
        // capture that opened it before checking its kind would hang instead of failing.
        const ChildResult r = testsupport::runInChild(
            [&] {
                // PATH and the capabilities are changed inside the child, so neither carries over
                // to the next case or to the parent, which still has to read the whole tree.
                if (!path.empty()) setenv("PATH", path.c_str(), 1);
                if (c.asUser) dropFileCapabilities();
                // Recording scenes print a line for each draw, so a frame rendered before the
                // refusal would show up in the output and break the two checks on it.
                capture::runCapture(args, recordingScenes(c.lengths));
            },
            30.0);
        EXPECT_TRUE(r.exited);
        // rfind with position 0 can match only at the very start, so this asks whether the output
        // begins with the message.
        EXPECT_EQ(r.status, 1);
        // One line, the error, and no frame drawn before it.
        EXPECT_EQ(r.out.rfind("Error: " + c.message, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        // Nothing made, nothing removed, nothing replaced: the FIFOs and
        // devices are still what they were.
        EXPECT_EQ(treeOf(tmp.path()), before);
    }
    // The device lies outside tmp, where the tree comparison does not reach. A capture run as root
    // that renamed a finished file over it would leave a regular file here.
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Without read and search permission an ordinary user could not delete what is inside, so the
    // mode is put back to let the directory be emptied.
    chmod(tmp.file("closed-data").c_str(), 0755);
}

// Each way of writing a single file gets a name at the limit: 251 letters and a four-character
// extension. A temporary name made by adding anything to the full name would be refused by the
// file system.
TEST_F(CaptureTest, TheLongestFileNamesAreWritten)
{
    // 255 bytes, the most a name may have: the temporary names beside them
    // must be shorter.
    const std::string longest = std::string(251, 'n');
    ASSERT_EQ((longest + ".png").size(), 255u);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string name;
    } cases[] = {
        {"a still", {"--at", "0.5", "-o", tmp.file(longest + ".png")}, longest + ".png"},
        {"a contact sheet", {"--contact-sheet", tmp.file(longest + ".png"), "--every", "0.5"}, longest + ".png"},
        {"a video", {"--preset", "ultrafast", "-o", tmp.file(longest + ".mp4")}, longest + ".mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Pattern scenes draw real pictures, unlike the recording scenes above, so the files can
        // be decoded afterwards. The longer limit leaves time for the encoding.
        const ChildResult r = capture(args, fixture::patternScenes(kLengths), 180.0);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // The file and nothing beside it.
        EXPECT_EQ(listDir(tmp.path()), (std::set<std::string>{"data", c.name}));
        // listDir passes over names that start with a dot, so a hidden temporary file left behind
        // would escape the check above. treeOf lists every path, and "/." finds one at any depth.
        EXPECT_EQ(treeOf(tmp.path()).find("/."), std::string::npos) << treeOf(tmp.path());
        // An exit status of 0 does not prove the content: a picture must decode, and a video made
        // without --no-audio must hold two streams, the picture and the sound.
        if (capture::endsWith(c.name, ".png")) EXPECT_TRUE(fixture::readPng(tmp.file(c.name)).ok());
        else EXPECT_EQ(fixture::probeStreams(tmp.file(c.name)).size(), 2u);
        // The cases share one directory, so the next one would find this file beside its own and
        // fail the listing.
        std::remove(tmp.file(c.name).c_str());
    }
}

}  // namespace
