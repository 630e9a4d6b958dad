// The instruction sets blit's row kernels are written for. blit uses the
// widest one that both this build and the processor offer; tests and
// benchmarks choose each in turn to hold them all to the same results.
#pragma once

namespace tio::kernels {

enum class Level { Plain, Sse2, Avx2 };

// The widest level of this build and processor.
Level best();
// The level blit uses now: best() unless use() said otherwise.
Level current();
// Makes blit use level, which must not be wider than best().
void use(Level level);

}  // namespace tio::kernels
