#pragma once

// The hottest maths of a frame (world positions and rotations up a transform's chain, points in
// and out of a transform, look rotations, the particles' ageing and motion) is built twice: for the
// plain x86-64 instruction set, and for machines with AVX2, whose three-operand instructions need
// no register copies between steps. The loader picks the one the machine runs. Mark a function's
// definition with DRIFTHOLM_WIDE_CLONES where its float work outweighs the extra jump of a call. Both do the
// very same single-precision operations in the same order (AVX2 alone brings no fused multiply-add), so their
// results are the same to the last bit.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define DRIFTHOLM_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DRIFTHOLM_WIDE_CLONES
#endif
