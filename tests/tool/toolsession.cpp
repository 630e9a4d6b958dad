/*
 * Runs demo-tool as a child process and talks to it over two pipes, one line per command and one
 * line per answer. The constructor builds the command line, forks and keeps the parent's ends of
 * the pipes. Reading goes through readLine, which cuts the byte stream into lines; nextStatus and
 * waitFor loop over it and drop the lines they pass, so a test must wait for things in the order
 * the tool prints them. finish ends the session and gives the exit status, while the destructor
 * cleans up after a test that stopped early.
 */
#include "toolsession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "testsupport.h"

namespace toolsession {

std::string binDir()
{
    return testsupport::binaryDir() + "/bin";
}

std::string program()
{
    return binDir() + "/demo-tool";
}

bool parseStatus(const std::string& line, Status* out)
{
    std::istringstream in(line);
    std::string word;
    // Filled here and copied to out only once the whole line has parsed, so a false return leaves
    // the caller's status untouched.
    Status s;
    if (!(in >> word) || word != "Frame" || !(in >> s.frame >> word) || word != "at" || !(in >> word)) return false;
    s.us = std::atoll(word.c_str());
    // The scene's name may hold spaces; the scene time ends in "ms".
    std::vector<std::string> name;
    // Words belong to the name until one is digits followed by "ms": in "Rolling cube 1500ms" the
    // first non-digit of the last word is at 4, which is its length 6 minus 2.
    while (in >> word && !(word.size() > 2 && word.compare(word.size() - 2, 2, "ms") == 0 &&
                           word.find_first_not_of("0123456789") == word.size() - 2))
        name.push_back(word);
    for (size_t i = 0; i < name.size(); ++i) s.scene += (i ? " " : "") + name[i];
    s.sceneMs = std::atol(word.c_str());
    char colon;
    std::string paused, loop, on;
    if (!(in >> word) || word != "bar" || !(in >> s.bar >> colon >> s.beat >> word) || word != "row") return false;
    if (!(in >> s.row >> word) || word != "music" || !(in >> s.music >> paused >> loop)) return false;
    if (!(in >> s.loopIn >> colon >> s.loopOut >> on >> word) || word != "digest" || !(in >> s.digest)) return false;
    if (!(in >> word) || word != "build" || !(in >> s.build)) return false;
    if (!(in >> word) || word != "checkpoints" || !(in >> s.checkpoints >> word) || word != "fillers" ||
        !(in >> s.fillers))
        return false;
    s.paused = paused == "paused";
    s.loopOn = on == "on";
    *out = s;
    return true;
}

Tool::Tool(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<std::string> argv = {program(), "--script"};
    bool watch = false;
    for (const std::string& a : args) watch = watch || a == "--watch";
    if (!watch) argv.push_back("--no-watch");
    // Several test programs run at once: fewer checkpoints keep their
    // memory small (what a checkpoint holds does not depend on how many
    // there are).
    argv.insert(argv.end(), {"--checkpoints", "120"});
    // And none is kept after the end, unless a test asks.
    argv.insert(argv.end(), {"--keep", "0"});
    argv.insert(argv.end(), args.begin(), args.end());
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the original descriptors out of the started program; if it held the
    // write end of its own input, it would never see that input end. The dup2 copies on 0 and 1
    // lose the flag and stay open.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    std::vector<std::string> variables = env;
    pid = fork();
    if (pid == 0) {
        for (std::string& v : variables) putenv(&v[0]);
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        if (chdir(binDir().c_str()) != 0) _exit(126);
        std::vector<char*> v;
        for (std::string& a : argv) v.push_back(&a[0]);
        v.push_back(nullptr);
        execv(v[0], v.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
    // A write to a tool that has ended then fails in send instead of killing the test program. Set
    // after the fork, since an ignored signal stays ignored across exec.
    signal(SIGPIPE, SIG_IGN);
}

Tool::~Tool()
{
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool Tool::readLine(std::string* line, double timeoutSeconds)
{
    // One deadline for the whole line, so output arriving in pieces does not extend the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        const size_t nl = buffered.find('\n');
        if (nl != std::string::npos) {
            *line = buffered.substr(0, nl);
            buffered.erase(0, nl + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{out, POLLIN, 0};
        // Timeout or interruption: the loop goes round and the deadline decides.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(out, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffered.append(chunk, static_cast<size_t>(n));
    }
}

bool Tool::nextStatus(Status* status, double timeoutSeconds)
{
    std::string line, others;
    // The timeout starts afresh for each line read.
    while (readLine(&line, timeoutSeconds)) {
        if (parseStatus(line, status)) return true;
        others += line + "\n";
    }
    ADD_FAILURE() << "no status line; the tool wrote:\n" << others;
    return false;
}

bool Tool::waitFor(const std::string& prefix, std::string* found, double timeoutSeconds)
{
    std::string line;
    while (readLine(&line, timeoutSeconds))
        if (line.compare(0, prefix.size(), prefix) == 0) {
            if (found) *found = line;
            return true;
        }
    return false;
}

void Tool::send(const std::string& line)
{
    const std::string l = line + "\n";
    if (write(in, l.data(), l.size()) != static_cast<ssize_t>(l.size())) ADD_FAILURE() << "cannot send " << line;
}

Status Tool::press(const std::string& key)
{
    send(key);
    Status s;
    EXPECT_TRUE(nextStatus(&s)) << "no status line after " << key;
    return s;
}

int Tool::finish()
{
    close(in);
    in = -1;
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    // A tool ended by a signal gives 128 plus its number, so SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace toolsession
