// A4 label sheets: 1,000 labels of the four-a-page template written and saved
// (250 pages). Target: under one second; the labels/s counter is the figure
// to report.
#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds label i's fields as key=value strings; only the id, the references and the barcodes
// depend on i, e.g. i=7 gives codice_collo_corrispondente=SDA100000007IT.
QStringList valoriEtichetta(int i)
{
    const QString n = QString::number(i);
    return {
        "IdSpedizione=" + n, "RifCliente=ORD-2024-" + n, "DepDate=05/03/2024",
        "servizio=Invio Extralarge Contr. RACC.TA CTRA", "SenderCmpy=Corvane Spedizioni S.r.l.",
        "SenderAddr=Via Emilia Levante 120", "SenderCap=40139", "SenderCity=Bologna", "SenderProvince=(BO)",
        "SenderTel=051 1234567", "InvConsigneeCmpy=Perché è così S.n.c. di Rossi Mario",
        "InvConsigneeAddr1=Corso della Repubblica 44 scala B", "InvConsigneeAddr2=", "InvConsigneeCity=Forlì",
        "InvConsigneeProvince=(FC)", "InvConsigneeNation=IT", "InvConsigneeCap=47121",
        "dest_contatto=333 1234567", "codice_collo_mittente=" + n,
        "codice_collo_corrispondente=SDA" + QString::number(100000000 + i) + "IT",
        "InvConsigneeNote1=Consegnare al portiere, secondo piano ", "InvConsigneeNote2=citofono Rossi",
        "note_linea_1=APPUNTAMENTO AL PIANO ", "note_linea_2=", "note_linea_3=Importo Contrassegno: 125,00 €",
        "note_linea_4=Pagamento: CONTANTI", "note_linea_5=", "TelServizio=Tel: 333 1234567",
        "CodiceServizio=PAP", "NumTaxableUnit=1/1", "Weight=12,5", "Weigth=12,5",
        "barcode2dbig=SDA" + QString::number(100000000 + i) + "IT|" + n +
            "||Perché è così S.n.c.||Corso della Repubblica 44 scala B|47121|47121|Forlì||ITA|1|Corvane "
            "Spedizioni S.r.l.||Via Emilia Levante 120|40139|Bologna|BO|IT||||||333 1234567||PAP|12,5|",
        "BarcodeServizioConsegnaGiornoDefinito=",
    };
}

void BM_EtichetteA4_4(benchmark::State& state)
{
    // Set before any manager exists so that the relative template path below is looked up under
    // the source tree's templates.
    qputenv("CORVANE_TEMPLATES_DIR", CORVANE_TEMPLATES_SOURCE_DIR);
    // Removed with its PDF when the benchmark function returns.
    QTemporaryDir dir;
    const int etichette = static_cast<int>(state.range(0));
    std::vector<QStringList> valori;
    // Field lists are built before the timed loop, so only writing and saving are measured.
    for (int i = 0; i < etichette; ++i)
        valori.push_back(valoriEtichetta(i));
    // When CORVANE_BENCH_PDF is set, the PDF is written there and kept, for checking by eye.
    const QString keep = qEnvironmentVariable("CORVANE_BENCH_PDF");
    for (auto _ : state) {
        // A new PDF object and manager in every iteration, so each run starts from an empty
        // document.
        auto qp = TMxPdf::CreateAndLoadDLL();
        TMxManagerPdf manager(qp.get(), 0, 0, 0, 0);
        manager.setModello("..\\documents\\templates\\A4_4\\TemplatePdf_LabelSda.txt");
        qp->SetPageSize("A4 Landscape");
        manager.writeHeaderPagina({});
        for (const QStringList& v : valori)
            manager.writeBody(v);
        const QString file = keep.isEmpty() ? dir.filePath("etichette.pdf") : keep;
        if (!qp->SaveToFile(file))
            state.SkipWithError("salvataggio fallito");
        // Overwritten every iteration; with 1000 labels at four a page it should read 250.
        state.counters["pagine"] = qp->PageCount();
    }
    // kIsRate divides by elapsed time: 1000 labels in 0.8 s report 1250 labels/s.
    state.counters["etichette/s"] =
        benchmark::Counter(static_cast<double>(etichette) * state.iterations(), benchmark::Counter::kIsRate);
}
// Arg(1000) is read as state.range(0), the label count.
BENCHMARK(BM_EtichetteA4_4)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
