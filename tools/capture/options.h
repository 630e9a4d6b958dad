// The command line of demo-capture. Parsing never ends the process: it fills
// Options or an error text, so the rules can be checked case by case.
#pragma once

#include <string>
#include <vector>

#include "scene/show.h"

namespace capture {

enum class Mode {
    Video,         // H.264 + AAC in MP4 through ffmpeg (default)
    Frames,        // every frame as a numbered PNG file
    Stills,        // the frames shown at chosen times (--at)
    ContactSheet,  // one picture with a frame every N seconds
    Null           // render only, write nothing (speed measurement)
};

struct Options {
    Mode mode = Mode::Video;
    int fps = 60;                            // 25, 30, 50 or 60
    std::string dataDir = show::kDataDir;
    // Video: the MP4 file. Stills: a directory, or for a single time a .png
    // file. Frames: the directory. Contact sheet: the PNG file.
    std::string output;
    std::vector<long long> atMicroseconds;  // Stills, sorted, no duplicates
    long long everyMicroseconds = 10000000;  // Contact sheet spacing
    int columns = 4;                         // Contact sheet columns
    bool audio = true;                       // Video: mux the music
    std::string preset = "medium";           // Video: x264 speed preset
    int width = show::kScreenWidth;          // Video, frames, stills: the output size,
    int height = show::kScreenHeight;        // the frames scaled up to fit it (--size)
    bool digest = false;                     // print a digest of every frame
    bool progress = true;                    // progress bar (on a terminal only)
    bool help = false;
    bool version = false;
};

// The largest output size --size takes; the frames are drawn at
// show::kScreenWidth x kScreenHeight.
constexpr int kMaxWidth = 7680;
constexpr int kMaxHeight = 4320;

// Walks a command line option by option: "--name value" and "--name=value"
// alike (a single-dash option never takes "="). demo-capture's and
// demo-tool's parsers read their arguments through it.
class OptionCursor {
public:
    explicit OptionCursor(const std::vector<std::string>& args);
    // Steps to the next argument; false after the last.
    bool next();
    // The option without its "=value"; the argument as it was given.
    const std::string& name() const { return current; }
    const std::string& given() const { return args[at]; }
    // Whether the option came as "--name=value".
    bool hasInlineValue() const { return inline_; }
    // The option's value: after its "=", else the next argument (which it
    // then uses up). False with "NAME needs a value" when there is none.
    bool value(std::string* v, std::string* error);
    // True for an option without "=value"; false with "NAME takes no value".
    bool flag(std::string* error) const;

private:
    const std::vector<std::string>& args;
    size_t at = static_cast<size_t>(-1);
    std::string current;
    std::string inlineText;
    bool inline_ = false;
};

// Parses the arguments after the program name. Returns false with a one-line
// error text on a bad command line.
bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error);

// A point in time: "12.5s", "12.5" (seconds), "1500ms", "1:02.5" (minutes and
// seconds). Returns false for anything else, negative times included.
bool parseTime(const std::string& text, long long* microseconds);

// "12.500s": seconds with three decimals (the milliseconds cut off), for names
// and labels.
std::string formatTime(long long microseconds);

// "60.0166s": seconds to the microsecond, with at least three decimals and
// no other trailing zeros ("12.500s"), for messages that name a time as it
// was given.
std::string formatExactTime(long long microseconds);

// The end of a demo of `frames` frames, frames / fps seconds, as
// formatExactTime writes it, rounded up to the microsecond: every time before
// it is inside the demo, every time from it on is past the end, and that
// shows in the digits ("117.366667s" for 7042 frames at 60 fps, beside a
// refused "117.367s").
std::string formatEnd(long frames, int fps);

// The usage text printed by --help.
const char* usageText();

// "demo-capture 1.0": the line printed by --version, the project's version.
std::string versionText();

}  // namespace capture
