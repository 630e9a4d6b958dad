/*
 * Passes multi-row operations of at least kSplitPixels to the installed splitter and runs the rest
 * as one direct call over all rows.
 */
#include "tio/rows.h"

namespace tio {

namespace {

RowSplitter* installed = nullptr;

}  // namespace

void setRowSplitter(RowSplitter* splitter)
{
    installed = splitter;
}

void forRows(int rows, long pixels, RowBody body, void* context)
{
    if (rows <= 0) return;
    if (installed && rows > 1 && pixels >= kSplitPixels)
        installed->run(rows, body, context);
    else
        body(context, 0, rows);
}

}  // namespace tio
