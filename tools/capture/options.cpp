/*
 * Turns the command line into an Options value and holds the texts for times, usage and version.
 * OptionCursor walks the arguments and splits "--name=value"; parseOptions asks it for each name
 * and then for either a value or the assurance that none was given. Times are whole microseconds
 * throughout, parsed digit by digit without floating point, so equal times compare equal however
 * they were written. Rules that involve several options are checked after the loop, because the
 * options may come in any order. The first problem ends the parsing with one line of text in
 * *error.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "files.h"

namespace capture {

namespace {

// A decimal number "123" or "123.456" as a count of 10^-6 units of its unit
// (up to six decimals). Returns false for anything else.
bool parseDecimal(const std::string& s, long long* micro)
{
    if (s.empty()) return false;
    long long whole = 0;
    size_t i = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        whole = whole * 10 + (s[i] - '0');
        // Tested after each digit, so the number cannot overflow, and the multiplication by
        // 1000000 below stays near 10^15 at most.
        if (whole > 1000000000LL) return false;
    }
    // At least one digit must stand before the point: ".5" is refused, "0.5" is taken.
    if (i == 0) return false;
    long long fraction = 0;
    if (i < s.size()) {
        if (s[i] != '.' || i + 1 == s.size()) return false;
        // The weight of the first decimal in millionths. "12.5" adds 5 * 100000 to 12000000 and
        // gives 12500000. After six decimals the weight has fallen to 0, which refuses a seventh.
        long long scale = 100000;
        for (++i; i < s.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(s[i])) || scale == 0) return false;
            fraction += (s[i] - '0') * scale;
            scale /= 10;
        }
    }
    *micro = whole * 1000000 + fraction;
    return true;
}


// Takes plain digits only, so signs and spaces are refused. Nine digits always fit an int, which
// keeps atoi from overflowing. *out is written only on success.
bool parseInt(const std::string& s, int low, int high, int* out)
{
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const int v = std::atoi(s.c_str());
    if (v < low || v > high) return false;
    *out = v;
    return true;
}

}  // namespace

// The colon form is tried first and takes no unit: "1:02.5" is 1 * 60000000 + 2500000 = 62500000.
// Without a colon the number may end in "ms" or "s", or stand alone as seconds. *microseconds is
// written only on success.
bool parseTime(const std::string& text, long long* microseconds)
{
    long long v = 0;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        int minutes = 0;
        long long seconds = 0;
        const std::string secondPart = text.substr(colon + 1);
        if (!parseInt(text.substr(0, colon), 0, 1000, &minutes)) return false;
        // Exactly two digits of seconds, below 60: "1:02.5", not "1:2" or "1:75".
        if (secondPart.size() < 2 || secondPart.find(':') != std::string::npos) return false;
        if (!parseDecimal(secondPart, &seconds) || seconds >= 60000000LL) return false;
        // Refuses "1:2.5", which is long enough but has the point as its second character.
        if (!std::isdigit(static_cast<unsigned char>(secondPart[1]))) return false;
        v = minutes * 60000000LL + seconds;
    } else if (endsWith(text, "ms")) {
        if (!parseDecimal(text.substr(0, text.size() - 2), &v)) return false;
        // parseDecimal counted millionths of a millisecond: "1500ms" gives 1500000000, and the
        // division leaves 1500000 microseconds. Anything finer than a microsecond is dropped.
        v /= 1000;
    } else if (endsWith(text, "s")) {
        if (!parseDecimal(text.substr(0, text.size() - 1), &v)) return false;
    } else {
        if (!parseDecimal(text, &v)) return false;
    }
    *microseconds = v;
    return true;
}

// Cuts to milliseconds without rounding: 62999999 becomes "62.999s", so the text never runs ahead
// of the time.
std::string formatTime(long long microseconds)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%03llds", microseconds / 1000000, microseconds / 1000 % 1000);
    return buffer;
}

// Prints six decimals and strips zeros from the end, but keeps at least three decimals: 12500000
// becomes "12.500s" and 16667 becomes "0.016667s".
std::string formatExactTime(long long microseconds)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%06lld", microseconds / 1000000, microseconds % 1000000);
    std::string text = buffer;
    while (text.size() > text.find('.') + 4 && text.back() == '0') text.pop_back();
    return text + "s";
}

// Rounds the end up to the next microsecond by adding fps - 1 before dividing. One frame at 60 fps
// gives 1000059 / 60 = 16667, while 60 frames give exactly 1000000.
std::string formatEnd(long frames, int fps)
{
    return formatExactTime((static_cast<long long>(frames) * 1000000 + fps - 1) / fps);
}

OptionCursor::OptionCursor(const std::vector<std::string>& args) : args(args) {}

// Moves to the next argument and splits it at its first "=" when it starts with "--": "--fps=30"
// becomes the name "--fps" with the inline text "30". A short option is left whole, so "-o=x" is
// not recognised as "-o".
bool OptionCursor::next()
{
    if (++at >= args.size()) return false;
    current = args[at];
    // Reset for each argument, or the inline value of one option would be handed to the next.
    inlineText.clear();
    inline_ = false;
    const size_t eq = current.find('=');
    if (current.rfind("--", 0) == 0 && eq != std::string::npos) {
        inlineText = current.substr(eq + 1);
        current = current.substr(0, eq);
        inline_ = true;
    }
    return true;
}

// An inline value wins, even an empty one as in "--data=", so callers that need text must test for
// it. Otherwise the following argument is consumed whatever it looks like, and next() then goes on
// after it.
bool OptionCursor::value(std::string* v, std::string* error)
{
    if (inline_) {
        *v = inlineText;
        return true;
    }
    if (at + 1 >= args.size()) {
        *error = current + " needs a value";
        return false;
    }
    *v = args[++at];
    return true;
}

// Refuses an inline value on a switch, such as "--quiet=1", which would otherwise be silently
// ignored.
bool OptionCursor::flag(std::string* error) const
{
    if (!inline_) return true;
    *error = current + " takes no value";
    return false;
}

// Works on a local Options and copies it to *out only at the very end, so a failure leaves the
// caller's value as it was. Help and version only set a flag; the arguments after them are still
// checked.
bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error)
{
    Options o;
    bool modeGiven = false;
    std::string modeName;
    bool outputGiven = false;
    bool sizeGiven = false;
    std::string modePath;  // the path given with --frames or --contact-sheet

    // The same mode may be named again, which is what lets --at repeat; a different one is refused
    // with both names in the message.
    auto setMode = [&](Mode m, const std::string& name) {
        if (modeGiven && (o.mode != m)) {
            *error = name + " cannot be combined with " + modeName;
            return false;
        }
        modeGiven = true;
        modeName = name;
        o.mode = m;
        return true;
    };

    OptionCursor arg(args);
    while (arg.next()) {
        const std::string& name = arg.name();
        auto take = [&](std::string* v) { return arg.value(v, error); };
        auto flag = [&]() { return arg.flag(error); };

        std::string v;
        if (name == "-h" || name == "--help") {
            if (!flag()) return false;
            o.help = true;
        } else if (name == "-o" || name == "--output") {
            if (!take(&o.output)) return false;
            // Catches "--output=" and an empty argument, which value() passes on as valid.
            if (o.output.empty()) {
                *error = name + " needs a value";
                return false;
            }
            outputGiven = true;
        } else if (name == "--fps") {
            if (!take(&v)) return false;
            // The rates of PAL and NTSC video and of most displays. The
            // scenes end on the first frame at or past their length, so at a
            // rate that does not divide time finely the demo would stretch
            // (to 122 s at 1 fps) and its steps would differ from any real run.
            int fps = 0;
            if (!parseInt(v, 1, 1000, &fps) || (fps != 25 && fps != 30 && fps != 50 && fps != 60)) {
                *error = "--fps takes 25, 30, 50 or 60 frames per second, not \"" + v + "\"";
                return false;
            }
            o.fps = fps;
        } else if (name == "--data") {
            if (!take(&o.dataDir)) return false;
            if (o.dataDir.empty()) {
                *error = "--data needs a directory";
                return false;
            }
        } else if (name == "--frames") {
            // An empty path is not refused here but after the loop, where both modes that carry a
            // path are handled together.
            if (!take(&modePath) || !setMode(Mode::Frames, "--frames")) return false;
        } else if (name == "--at") {
            if (!take(&v) || !setMode(Mode::Stills, "--at")) return false;
            long long t = 0;
            if (!parseTime(v, &t)) {
                *error = "--at takes a time such as 12.5s, 12.5, 1500ms or 1:02.5, not \"" + v + "\"";
                return false;
            }
            // Kept in the order given; sorting and removing duplicates wait until all times are
            // known.
            o.atMicroseconds.push_back(t);
        } else if (name == "--contact-sheet") {
            if (!take(&modePath) || !setMode(Mode::ContactSheet, "--contact-sheet")) return false;
        } else if (name == "--every") {
            if (!take(&v)) return false;
            // The limit is in microseconds, so 100000 is the 0.1s of the message. It also keeps a
            // spacing of zero out.
            if (!parseTime(v, &o.everyMicroseconds) || o.everyMicroseconds < 100000) {
                *error = "--every takes a time of at least 0.1s, such as 10 or 2.5s, not \"" + v + "\"";
                return false;
            }
        } else if (name == "--columns") {
            if (!take(&v)) return false;
            if (!parseInt(v, 1, 64, &o.columns)) {
                *error = "--columns takes a number from 1 to 64, not \"" + v + "\"";
                return false;
            }
        } else if (name == "--preset") {
            if (!take(&v)) return false;
            static const char* const presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                                  "medium", "slow", "slower", "veryslow"};
            // Comparing with v, a std::string, makes this a comparison of text and not of
            // pointers.
            if (std::find(std::begin(presets), std::end(presets), v) == std::end(presets)) {
                *error = "--preset takes an x264 preset from ultrafast to veryslow, not \"" + v + "\"";
                return false;
            }
            o.preset = v;
        } else if (name == "--size") {
            if (!take(&v)) return false;
            const size_t x = v.find('x');
            // Splits at the first "x"; a second one stays in the height and fails as a non-digit.
            // The bounds are checked while parsing and evenness after it: "1921x1080" parses but
            // is refused for its odd width.
            if (x == std::string::npos || !parseInt(v.substr(0, x), show::kScreenWidth, kMaxWidth, &o.width) ||
                !parseInt(v.substr(x + 1), show::kScreenHeight, kMaxHeight, &o.height) || o.width % 2 || o.height % 2) {
                *error = "--size takes WIDTHxHEIGHT, even numbers from 640x480 to 7680x4320 such as 1920x1080 or "
                         "3840x2160, not \"" + v + "\"";
                return false;
            }
            sizeGiven = true;
        } else if (name == "--version") {
            if (!flag()) return false;
            o.version = true;
        } else if (name == "--null") {
            if (!flag() || !setMode(Mode::Null, "--null")) return false;
        } else if (name == "--no-audio") {
            if (!flag()) return false;
            o.audio = false;
        } else if (name == "--digest") {
            if (!flag()) return false;
            o.digest = true;
        } else if (name == "--quiet") {
            if (!flag()) return false;
            o.progress = false;
        } else {
            *error = "unknown argument \"" + arg.given() + "\" (see --help)";
            return false;
        }
    }

    // Done after the loop because -o may stand before the option that sets the mode.
    if (outputGiven && o.mode != Mode::Video && o.mode != Mode::Stills) {
        *error = modeName + (o.mode == Mode::Null ? " writes nothing" : " names its output itself") +
                 "; -o is not used with it";
        return false;
    }
    // These two modes bring their path with the mode option itself; from here on it sits in
    // o.output like any other output.
    if (o.mode == Mode::Frames || o.mode == Mode::ContactSheet) {
        if (modePath.empty()) {
            *error = modeName + " needs a value";
            return false;
        }
        o.output = modePath;
    } else if (!outputGiven) {
        // The video gets a file name, while the other modes that reach this point get the current
        // directory.
        o.output = o.mode == Mode::Video ? "lindoria.mp4" : ".";
    }
    // Needs its own flag, since the width and height alone do not tell whether --size was given.
    if (sizeGiven && o.mode == Mode::ContactSheet) {
        *error = "--size cannot be combined with --contact-sheet, whose thumbnails have a size of their own";
        return false;
    }
    std::sort(o.atMicroseconds.begin(), o.atMicroseconds.end());
    if (o.mode == Mode::Stills && o.atMicroseconds.size() > 1 && hasPngExtension(o.output)) {
        *error = "with several --at times -o names a directory, not a .png file";
        return false;
    }
    // std::unique drops only equal neighbours, which is why the times were sorted first. "5s",
    // "2s" and "5000ms" end up as 2000000 and 5000000.
    o.atMicroseconds.erase(std::unique(o.atMicroseconds.begin(), o.atMicroseconds.end()), o.atMicroseconds.end());
    *out = o;
    return true;
}

// Returns one string literal, so the pointer stays valid for the whole run and must not be freed.
// The ranges, frame rates, presets and default names in it are written out by hand and must be
// changed together with the checks in parseOptions.
const char* usageText()
{
    return "Usage: demo-capture [options]\n"
           "Renders tr-003: Lindoria frame by frame on a fixed-step clock, without a window.\n"
           "\n"
           "Output (one of):\n"
           "  -o, --output FILE      H.264 video with the music in MP4 (default lindoria.mp4)\n"
           "  --frames DIR           every frame as DIR/frame-000000.png, frame-000001.png, ...\n"
           "  --at TIME              the frame shown at TIME (12.5s, 12.5, 1500ms, 1:02.5);\n"
           "                         repeatable; files at-12.500s.png in the -o directory\n"
           "                         (default .), or the -o file for a single .png (or .PNG)\n"
           "  --contact-sheet FILE   one PNG with a frame every --every seconds, labelled\n"
           "                         with the scene and the time\n"
           "  --null                 render only, write nothing; prints the speed\n"
           "\n"
           "Settings:\n"
           "  --fps N                frames per second: 25, 30, 50 or 60 (default 60)\n"
           "  --data DIR             the demo's data directory (default ../data)\n"
           "  --every TIME           contact sheet spacing (default 10s)\n"
           "  --columns N            contact sheet columns (default 4)\n"
           "  --no-audio             video without the music\n"
           "  --preset NAME          x264 speed preset, ultrafast (a quick look) ... veryslow\n"
           "                         (default medium)\n"
           "  --size WxH             video, frames and stills at this size, even numbers from\n"
           "                         640x480 to 7680x4320, such as 1920x1080 or 3840x2160:\n"
           "                         the 640x480 frames scaled by the largest whole factor\n"
           "                         that fits, every pixel repeated, centred on black\n"
           "                         (default 640x480)\n"
           "  --digest               print a digest of every frame's pixels at the end\n"
           "  --quiet                no progress bar\n"
           "  -h, --help             this text\n"
           "  --version              the version number\n"
           "\n"
           "Requested times, the contact sheet's size, the music and the output paths are\n"
           "checked before the first frame. Outputs are regular files (and directories\n"
           "for --frames and --at): a device, FIFO or socket in their place is refused,\n"
           "never written or replaced. Every file appears only when it is complete;\n"
           "PNG frames and stills appear together, and until then earlier files stay\n"
           "as they were.\n"
           "\n"
           "SIGINT (Ctrl-C), SIGTERM, SIGHUP and SIGQUIT stop a capture at once, at any\n"
           "step: ffmpeg is killed and what the capture had begun is removed. One that was\n"
           "ignored when the program started (nohup) stays ignored.\n"
           "\n"
           "Exit status: 0 when the output is complete, 1 after an error (one \"Error:\"\n"
           "line), 128 + N when stopped by signal N (130 for SIGINT, 143 for SIGTERM).\n";
}

std::string versionText()
{
    // Starting from a std::string makes the + join texts.
    return std::string("demo-capture ") + LINDORIA_VERSION;
}

}  // namespace capture
