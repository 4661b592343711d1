#pragma once

#include <benchmark/benchmark.h>

// Runs the benchmarks the command line picks (after the program's own set-up).
inline void runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
