// The print step of 200 ZPL labels (50 orders of four parcels) to a CUPS
// queue, end to end: the labels made, every barcode read back, the batch
// handed to `lp` as one job. The `lp` here is a stand-in on PATH that keeps
// the job and writes down its call. Target: under 3 s.

#include "documents/sdautil.h"
#include "foundation/comando.h"
#include "ordini/stampaetichette.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrdini = 50;
constexpr int kColli = 4;

CvBeanList<TBeanSpedizione> ordini()
{
    CvBeanList<TBeanSpedizione> lista;
    for (int i = 0; i < kOrdini; ++i) {
        auto o = std::make_unique<TBeanSpedizione>();
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_spedizione(1000 + i);
        s.setCvDbrif_cliente(QStringLiteral("SP-1-%1").arg(i, 4, 10, QLatin1Char('0')));
        s.setCvDbrif_corriere(QStringLiteral("6000000%1").arg(i));
        s.setCvDbmitt_nome(QStringLiteral("Bottega Artigiana Ceràmiche Faënza S.r.l"));
        s.setCvDbmitt_indirizzo1(QStringLiteral("Piazza Camillo Benso Conte di Cavour 21"));
        s.setCvDbmitt_cap(QStringLiteral("42121"));
        s.setCvDbmitt_citta(QStringLiteral("Reggio nell'Emilia"));
        s.setCvDbmitt_provincia(QStringLiteral("RE"));
        s.setCvDbmitt_nazione(QStringLiteral("IT"));
        s.setCvDbdest_nome(QStringLiteral("Antica Trattoria da Nicolò e Figli %1").arg(i));
        s.setCvDbdest_indirizzo1(QStringLiteral("Via Vittorio Emanuele II di Savoia Carignano %1").arg(i));
        s.setCvDbdest_cap(QStringLiteral("65020"));
        s.setCvDbdest_citta(QStringLiteral("San Valentino in Abruzzo Citeriore"));
        s.setCvDbdest_provincia(QStringLiteral("PE"));
        s.setCvDbdest_nazione(QStringLiteral("IT"));
        s.setCvDbdest_telefono(QStringLiteral("+39 085 1234567 8901"));
        s.setCvDbdest_note(QStringLiteral("Consegnare in portineria, citofono %1, dopo le 14").arg(i));
        s.setCvDbn_colli(kColli);
        s.setCvDbpeso(8.5);
        s.setCvDbimporto_contrassegno(123456.78);
        s.setCvDbdata_ordine(46370);
        for (int k = 0; k < kColli; ++k) {
            auto c = std::make_unique<TCvDbBeancollo>();
            c->setCvDbid_collo(i * kColli + k);
            c->setCvDbtracking_number(
                QStringLiteral("6000000%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(k, 3, 10, QLatin1Char('0')));
            c->setCvDbpeso(2.125);
            s.listcollo.push_back(std::move(c));
        }
        lista.push_back(std::move(o));
    }
    return lista;
}

class OperatoreBench final : public Operatore {
public:
    bool chiediConferma(const QString&) override { return false; }
};

void BM_Stampa200EtichetteZplSuCodaCups(benchmark::State& state)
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

    CvBeanList<TBeanSpedizione> lista = ordini();
    const std::vector<TBeanSpedizione*> vista = puntatoriOrdini(lista);
    ImpostazioniDocumenti impostazioni;
    impostazioni.formato = TFormatoStampaEtichetta::ZPL_10x15;
    impostazioni.cartellaEtichette = cartella.filePath(QStringLiteral("etichette"));
    impostazioni.stampanteZpl = QStringLiteral("cups:Zebra_ZD421");
    impostazioni.verificaEtichette = true;
    OperatoreBench operatore;
    int chiamate = 0;
    for (auto _ : state) {
        const StampaLotto lotto = stampaLotto(vista, impostazioni, operatore);
        if (!lotto.esito.isOk || lotto.colliStampati.size() != kOrdini * kColli) {
            state.SkipWithError(("stampa non riuscita: " + lotto.esito.ResError).toStdString().c_str());
            break;
        }
        ++chiamate;
    }
    qputenv("PATH", path);
    QFile log(registro);
    log.open(QIODevice::ReadOnly);
    const auto lavori = log.readAll().count('\n');
    state.counters["lavori_lp_per_stampa"] = chiamate ? double(lavori) / chiamate : 0;
    state.counters["etichette"] = kOrdini * kColli;
}
BENCHMARK(BM_Stampa200EtichetteZplSuCodaCups)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
