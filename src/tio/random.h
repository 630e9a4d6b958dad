// Pseudo-random numbers from the C library, reseeded with 0 on every
// construction so that every run gives the same sequence.
#pragma once

namespace tio {

class Random {
public:
    Random();
    float get();  // 0 to 1
};

}  // namespace tio
