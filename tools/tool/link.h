// The link between the tool's window process and its renderer processes.
// Every renderer process (the checkpoints that wait at a frame, the one
// runner that renders forward, and the fillers that make the checkpoints
// nobody has passed yet) has a stream socket of its own to the window
// process, made by connecting to the window process's listening socket, and
// nothing else: a renderer blocks on its socket whenever it has nothing to
// do, so it ends as soon as the window process closes its end (or ends).
// Messages are one fixed-size record each; a frame record is followed by the
// frame's pixels.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tool {

enum class Kind : int32_t {
    Hello = 1,  // renderer -> window: a new process, with its role and frame
    Frame,      // runner -> window: the frame at `frame`, pixels follow
    Go,         // window -> runner: render on to `frame` (never backwards) and send it
    Spawn,      // window -> checkpoint: fork a runner that renders on to `frame`
    Fill,       // window -> checkpoint: fork a filler that renders on to `frame`
                // without sending anything, leaving every checkpoint on its way
    Detach,     // window -> checkpoint: write nothing more to the window's output
                // (it is handed to a keeper and outlives the window)
};

enum class Role : int32_t { Checkpoint = 1, Runner, Filler };

struct Message {
    Kind kind;
    Role role;
    int64_t frame;       // the frame the process holds (Hello, Frame) or is to reach (Go, Spawn)
    int64_t token;       // Spawn: names the runner, which says it again in its Hello;
                         // Fill: the frame of the checkpoint it starts from
    int64_t generation;  // Hello: the renderer build the process belongs to
    int32_t scene;       // Frame: the scene that drew it and the scene time it got
    int32_t sceneTime;
};

// An abstract socket address (a leading zero byte, then the name, cut to
// fit); its length.
socklen_t makeAddress(const std::string& name, sockaddr_un* out);

// Writes or reads exactly size bytes; false when the other end has gone (or
// on an error). Interrupted calls are resumed.
bool sendAll(int fd, const void* data, size_t size);
bool receiveAll(int fd, void* data, size_t size);

// A listening socket of the abstract name space, named after this process,
// non-blocking; its name in *address. -1 when it cannot be made.
int listenForRenderers(std::string* address);
// The same at a given name (the address of a build taken over from a
// keeper), or -1.
int listenAt(const std::string& address);
// A socket connected to the listening socket at address, or -1.
int connectToWindow(const std::string& address);

}  // namespace tool
