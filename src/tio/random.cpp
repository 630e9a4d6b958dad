/*
 * Scales the C library's global generator to a float, both ends included.
 */
#include "tio/random.h"

#include <cstdlib>

namespace tio {

Random::Random()
{
    std::srand(0);
}

float Random::get()
{
    return float(std::rand()) / float(RAND_MAX);
}

}  // namespace tio
