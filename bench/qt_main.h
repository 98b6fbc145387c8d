// The main of a benchmark whose code needs a QApplication: windows drawn offscreen, so it runs headless.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#define POS_BENCHMARK_QT_MAIN()                                   \
    int main(int argc, char** argv) {                             \
        qputenv("QT_QPA_PLATFORM", "offscreen");                  \
        QApplication app(argc, argv);                             \
        benchmark::Initialize(&argc, argv);                       \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) { \
            return 1;                                             \
        }                                                         \
        benchmark::RunSpecifiedBenchmarks();                      \
        benchmark::Shutdown();                                    \
        return 0;                                                 \
    }
