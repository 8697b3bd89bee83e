// The benchmarks of the sanitizer tree, linked into one program only to keep them building (each
// benchmark's main is compiled under a name of its own). It runs none of them: benchmarks are
// measured from their own programs in a Release or RelWithDebInfo tree (bench/README.md).
#include <cstdio>

#define KV_BENCH(aName) int KvBenchMain_##aName(int argc, char** argv);
#include "kvBenchList.inc"
#undef KV_BENCH

int main()
{
  int count = 0;
#define KV_BENCH(aName) count += KvBenchMain_##aName != nullptr;
#include "kvBenchList.inc"
#undef KV_BENCH
  std::printf("%d benchmarks build; run them from a Release tree (bench/README.md)\n", count);
  return 0;
}
