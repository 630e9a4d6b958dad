// Splitting a surface operation by rows. The compositing (blit) and the fills
// hand their rows to the splitter a driver has set, which may run parts of
// them on other threads; without one (the demo programs) every row runs on
// the calling thread. The rows of one operation are independent of each
// other, so any split gives the same pixels.
#pragma once

namespace tio {

// body(context, from, to) handles the rows [from, to).
using RowBody = void (*)(void* context, int from, int to);

class RowSplitter {
public:
    virtual ~RowSplitter() = default;
    // Runs body over the rows [0, rows) in parts and returns when all of
    // them are done.
    virtual void run(int rows, RowBody body, void* context) = 0;
};

// Sets the splitter (nullptr: none, the default). It must outlive its use.
void setRowSplitter(RowSplitter* splitter);

// Runs body over [0, rows): through the splitter when one is set and the
// operation has at least kSplitPixels pixels, else on this thread.
constexpr long kSplitPixels = 32 * 1024;
void forRows(int rows, long pixels, RowBody body, void* context);

}  // namespace tio
