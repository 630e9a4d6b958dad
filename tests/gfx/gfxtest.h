// Shared by the effect tests: one device manager (no sound, no window) and
// small surfaces filled with a colour no effect writes by chance.
#pragma once

#include "testsupport.h"
#include "tio/manager.h"

namespace gfxtest {

constexpr uint32_t kBackground = 0x00123456u;

inline tio::Manager* manager()
{
    static tio::Manager m(64, 48, 32, false, false, "gfx test", false, 22050, 128);
    return &m;
}

}  // namespace gfxtest
