/*
 * Turns the argument list into a ToolOptions record, or into one line of error text, and holds the
 * help texts. The parser walks the arguments with a cursor and fills a local record whose defaults
 * come from the struct. Two small helpers turn text into microseconds and hold a time to the
 * length of the show, each writing the error itself, so that a failing branch need only return
 * false. The help texts are plain literals, so a change to an option or key has to be carried into
 * them by hand.
 */
#include "tooloptions.h"

#include <cstdlib>

#include "options.h"

namespace tool {

namespace {

// The option name serves only the message. On false, the error text is set and the caller must not
// use what is in us.
bool timeValue(const std::string& option, const std::string& text, long long* us, std::string* error)
{
    if (capture::parseTime(text, us)) return true;
    *error = option + ": not a time: \"" + text + "\" (write 12.5s, 12.5, 1500ms or 1:02.5)";
    return false;
}

// The end is exclusive: with a show of 60000000 us, 59999999 passes and 60000000 is refused.
bool insideShow(const std::string& option, long long us, long long showUs, std::string* error)
{
    if (us < showUs) return true;
    *error = option + " " + capture::formatTime(us) + " is past the end of the show (" + capture::formatTime(showUs) + ")";
    return false;
}

}  // namespace

bool parseToolOptions(const std::vector<std::string>& args, long long showUs, ToolOptions* out, std::string* error)
{
    // Options are gathered here and copied to the caller only at the end, so a failed parse leaves
    // the caller's record as it was.
    ToolOptions o;
    capture::OptionCursor arg(args);
    while (arg.next()) {
        const std::string& name = arg.name();
        const bool hasValue = arg.hasInlineValue();
        std::string value;
        // Called only in the branches of options that need a value, so a plain flag never asks the
        // cursor for one. On false the branch returns at once, leaving the error to the cursor.
        auto take = [&]() { return arg.value(&value, error); };
        if (name == "--at") {
            if (!take() || !timeValue(name, value, &o.atUs, error) || !insideShow(name, o.atUs, showUs, error))
                return false;
        } else if (name == "--loop") {
            if (!take()) return false;
            // "1:02.5:1:10" holds minutes: the separator is the colon after
            // which a whole time follows.
            size_t split = std::string::npos;
            // Tries each colon from the left and stops at the first with a time on both sides. For
            // "62:70" that is the colon at index 2, giving 62000000 and 70000000 us. For
            // "1:02.5:1:10" it is the one before "1:10". Where several colons would fit, the
            // leftmost wins.
            for (size_t c = value.find(':'); c != std::string::npos; c = value.find(':', c + 1)) {
                long long a = 0, b = 0;
                if (capture::parseTime(value.substr(0, c), &a) && capture::parseTime(value.substr(c + 1), &b)) {
                    split = c;
                    break;
                }
            }
            if (split == std::string::npos) {
                *error = "--loop: not a range: \"" + value + "\" (write A:B, two times, for example 62:70)";
                return false;
            }
            // Both halves already parsed in the search above, so the results need no second check.
            capture::parseTime(value.substr(0, split), &o.loopInUs);
            capture::parseTime(value.substr(split + 1), &o.loopOutUs);
            // An empty range is refused too: 62:62 fails like 70:62, so an accepted loop is at
            // least 1 us long.
            if (o.loopOutUs <= o.loopInUs) {
                *error = "--loop " + value + ": the end comes before the start";
                return false;
            }
            // Only the loop's start is held to the show. Its end may lie beyond, so users of
            // loopOutUs cannot take it to be inside.
            if (!insideShow("--loop", o.loopInUs, showUs, error)) return false;
            o.loop = true;
        } else if (name == "--paused" && !hasValue) {
            // Flags match only without an inline value; with one, the name falls through to the
            // unknown option error instead of the value being dropped silently.
            o.paused = true;
        } else if (name == "--fullscreen" && !hasValue) {
            o.fullscreen = true;
        } else if (name == "--data") {
            if (!take()) return false;
            o.dataDir = value;
        } else if (name == "--shots") {
            if (!take()) return false;
            o.shotDir = value;
        } else if (name == "--script" && !hasValue) {
            o.script = true;
        } else if (name == "--no-watch" && !hasValue) {
            o.watch = false;
        } else if (name == "--watch") {
            if (!take()) return false;
            // Repeats add up here, while for the other options that take a value the last one
            // given wins.
            o.watchDirs.push_back(value);
        } else if (name == "--build-command") {
            if (!take()) return false;
            o.buildCommand = value;
        } else if (name == "--checkpoints") {
            if (!take()) return false;
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // The end pointer catches trailing text such as "20x". A number too large for long is
            // clamped by strtol and so fails the upper bound, and what passes fits an int.
            if (value.empty() || *end || n < 1 || n > 3600) {
                *error = "--checkpoints: not a number of frames from 1 to 3600: \"" + value + "\"";
                return false;
            }
            o.checkpointInterval = static_cast<int>(n);
        } else if (name == "--keep") {
            // This is a length of time and not a place in the show, so it is not compared with
            // showUs.
            if (!take() || !timeValue(name, value, &o.keepUs, error)) return false;
        } else if ((name == "--help" || name == "-h") && !hasValue) {
            // Parsing goes on after this, so a bad option later in the line still gives an error
            // rather than the help.
            o.help = true;
        } else {
            *error = "unknown option: " + arg.given() + " (see --help)";
            return false;
        }
    }
    *out = o;
    return true;
}

const char* toolUsage()
{
    // Defaults are written out as text and do not follow the struct: the 10:00 of --keep stands
    // for keepUs = 600000000.
    return "Usage: demo-tool [OPTION]...\n"
           "Plays tr-003: Lindoria from any moment, frame for frame as demo-capture renders it\n"
           "(60 fps), with the music in step; rebuilds and reloads when a source changes.\n"
           "\n"
           "  --at TIME          start there (default 0): 12.5s, 12.5, 1500ms or 1:02.5\n"
           "  --loop A:B         loop from A to B (B after A)\n"
           "  --paused           start paused\n"
           "  --fullscreen       start in full screen\n"
           "  --data DIR         the data directory (default ../data)\n"
           "  --shots DIR        where S writes its screenshots (default .)\n"
           "  --checkpoints N    a checkpoint every N frames (default 20, about 2 MB each):\n"
           "                     fewer cost less memory and make seeks longer\n"
           "  --keep TIME        keep the checkpoints this long after quitting, for the next\n"
           "                     start of the same build with the same data (default 10:00;\n"
           "                     0: end them with the tool)\n"
           "  --no-watch         do not rebuild and reload when a source changes\n"
           "  --watch DIR        watch DIR instead of the scenes', pictures' and music's sources\n"
           "                     (may be repeated)\n"
           "  --build-command C  build with the shell command C instead of the project's CMake build\n"
           "  --script           keys from standard input, one name a line (space, left, right,\n"
           "                     pageup, pagedown, up, down, home, end, [, ], ,, ., i, o, l, s, t,\n"
           "                     f, esc; reload; goto TIME); a status line after each\n"
           "  --help             this text\n"
           "\n"
           "Keys:\n"
           "  Space              pause / play\n"
           "  Left / Right       1 s back / on\n"
           "  PgUp / PgDn        10 s back / on\n"
           "  Up / Down          1 frame on / back (pausing)\n"
           "  Home / End         the start / 5 s before the end\n"
           "  [ / ]              the start of the scene / the next scene\n"
           "  , / .              the start of the bar / the next bar of the music\n"
           "  I / O / L          loop in / loop out / loop on or off\n"
           "  S                  a screenshot, the same bytes as demo-capture --at\n"
           "  T                  overlay on or off\n"
           "  F                  full screen\n"
           "  Esc                quit\n";
}

const char* keyHelpLine()
{
    return "Spc play  <> 1s  PgUp/Dn 10s  Up/Dn frame  Home/End  [] scene  ,. bar  I O L loop  S shot  T  F  Esc";
}

}  // namespace tool
