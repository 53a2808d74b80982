// Which vector instructions the kernels use (Base64, quoted-printable, the
// text bodies' line starts): the widest this processor has, found once at
// start-up. The scalar loops are the reference that the vector ones must
// match byte for byte.
#pragma once

// Each path has the instructions of those before it. On kAvx512Vbmi (AVX-512
// with VBMI and VBMI2) the encoder's lines take its byte permutes and the
// quoted-printable decoder its byte compress; the other kernels take their
// AVX2 loops there.
enum class SimdPath { kScalar, kSsse3, kAvx2, kAvx512Vbmi };

// The path the kernels take: the best one, unless UseSimdPath chose another.
SimdPath CurrentSimdPath();
// The widest path this processor can run.
SimdPath BestSimdPath();
// Makes the kernels take `path` (tests run every path this way); a path the
// processor cannot run gives way to the best it can. Gives the path taken.
SimdPath UseSimdPath(SimdPath path);
