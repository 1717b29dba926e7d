// The print step of 200 ZPL labels (50 orders of four parcels) to a CUPS
// queue, end to end: the labels made, every barcode read back, the batch
// handed to `lp` as one job. The `lp` here is a stand-in on PATH that keeps
// the job and writes down its call. Measured twice: the step alone, and as
// the window runs it, on a thread of its own beside the progress window, with
// the log written to its file by the window's thread. Target: under 3 s.

#include "grigliaoffscreen.h"

#include "documents/sdautil.h"
#include "foundation/comando.h"
#include "foundation/cvllogger.h"
#include "ordini/stampaetichette.h"
#include "support/ordiniprova.h"
#include "ui/operatorefinestra.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrdini = 50;
constexpr int kColli = 4;

class OperatoreBench final : public Operatore {
public:
    bool chiediConferma(const QString&) override { return false; }
};

void stampa200Etichette(benchmark::State& state, Operatore& operatore, bool conLog)
{
    qputenv("CORVANE_TEMPLATES_DIR", CORVANE_TEMPLATES_SOURCE_DIR);
    QTemporaryDir cartella;
    const QString registro = cartella.filePath(QStringLiteral("lp.log"));
    const QString lavoro = cartella.filePath(QStringLiteral("lavoro.zpl"));
    {
        QFile lp(cartella.filePath(QStringLiteral("lp")));
        lp.open(QIODevice::WriteOnly);
        lp.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + registro.toUtf8() + "'\nfor f; do :; done\ncp \"$f\" '"
                 + lavoro.toUtf8() + "'\n");
        lp.close();
        lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(cartella.path()) + ':' + path);
    if (conLog)
        CvlLogger::LogStart(QStringLiteral("VISTARO"), cartella.filePath(QStringLiteral("CorvaneClient.log")),
                            QString());

    CvBeanList<TBeanSpedizione> lista = ordiniDelGiorno(kOrdini, kColli);
    const std::vector<TBeanSpedizione*> vista = puntatoriOrdini(lista);
    ImpostazioniDocumenti impostazioni;
    impostazioni.formato = TFormatoStampaEtichetta::ZPL_10x15;
    impostazioni.cartellaEtichette = cartella.filePath(QStringLiteral("etichette"));
    impostazioni.stampanteZpl = QStringLiteral("cups:Zebra_ZD421");
    impostazioni.verificaEtichette = true;
    int chiamate = 0;
    for (auto _ : state) {
        const StampaLotto lotto = stampaLotto(vista, impostazioni, operatore);
        if (!lotto.esito.isOk || lotto.colliStampati.size() != kOrdini * kColli) {
            state.SkipWithError(("stampa non riuscita: " + lotto.esito.ResError).toStdString().c_str());
            break;
        }
        ++chiamate;
    }
    if (conLog)
        CvlLogger::LogStart(QString(), QString(), QString());
    qputenv("PATH", path);
    QFile log(registro);
    log.open(QIODevice::ReadOnly);
    const auto lavori = log.readAll().count('\n');
    state.counters["lavori_lp_per_stampa"] = chiamate ? double(lavori) / chiamate : 0;
    state.counters["etichette"] = kOrdini * kColli;
}

void BM_Stampa200EtichetteZplSuCodaCups(benchmark::State& state)
{
    OperatoreBench operatore;
    stampa200Etichette(state, operatore, false);
}
BENCHMARK(BM_Stampa200EtichetteZplSuCodaCups)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Stampa200EtichetteZplDallaFinestra(benchmark::State& state)
{
    OperatoreFinestra operatore;
    stampa200Etichette(state, operatore, true);
}
BENCHMARK(BM_Stampa200EtichetteZplDallaFinestra)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return eseguiBenchmarkOffscreen(argc, argv);
}
