#pragma once

// What the grid benchmarks share: the new-orders grid shown at 1280x720 on the
// offscreen platform, and a main that runs the benchmarks in a styled
// QApplication (offscreen unless QT_QPA_PLATFORM says otherwise).

#include "ui/ordinigridview.h"
#include "ui/stile.h"

#include <benchmark/benchmark.h>

#include <QApplication>

// Built and shown before the timed loop, so that no iteration pays for the first show.
struct GrigliaOffscreen {
    GrigliaOffscreen() : view(&model)
    {
        view.resize(1280, 720);
        view.show();
        QApplication::processEvents();
    }
    OrdiniGridModel model{OrdiniGridModel::Tab::NuoviOrdini};
    OrdiniGridView view;
};

inline int eseguiBenchmarkOffscreen(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Stile::applicaStileApplicazione(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
