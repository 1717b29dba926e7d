/*
 * Drives order import from the command line, with the verb choosing one of two modes. The file
 * mode checks the path and the layout, has TImportaOrdini read the orders and shorten over-long
 * fields, and prints the rows and the shortened cells through ImportaOrdiniModel. It stores the
 * orders only with --yes. The ftp mode is limited to one customer code and runs
 * CvlServiceFtpOrvalis, with a ProgressoTesto reporting each phase and file on stderr. Both modes
 * open a session first and turn failures into the printFailure result.
 */
#include "cli/importcommands.h"

#include "cli/clisession.h"
#include "import/cvlserviceftporvalis.h"
#include "import/importaordini.h"
#include "import/progresso.h"
#include "session/sessionlib.h"

#include <QFileInfo>

namespace {

// Progress of the FTP feed as lines on stderr.
class ProgressoTesto final : public ProgressoImportazione {
public:
    explicit ProgressoTesto(FILE* err) : m_err(err) {}
    void fase(const QString& descrizione, int totaleFile) override
    {
        // The phase's file count is kept so that file() can print a 1-based position against it,
        // e.g. index 0 of 3 prints as "[1/3] name".
        m_totale = totaleFile;
        printText(m_err, descrizione + QStringLiteral(": %1 file\n").arg(totaleFile));
    }
    void file(int indice, const QString& nome, qint64) override
    {
        printText(m_err, QStringLiteral("  [%1/%2] %3\n").arg(indice + 1).arg(m_totale).arg(nome));
    }
    // Byte progress is not shown. A run can never be cancelled from here, since annullato always
    // answers false.
    void byte(qint64, qint64) override {}
    bool annullato() override { return false; }

private:
    FILE* m_err;
    int m_totale = 0;
};

// Prints a tab-separated table: a heading row starting with "Riga", then one row per model row
// numbered from 1, then one line per shortened cell.
void stampaOrdini(FILE* out, const TImportaOrdini& importazione, const ImportaOrdiniModel& modello)
{
    const int colonne[] = {ImportaOrdiniModel::ColRifOrdine,  ImportaOrdiniModel::ColRifSpedizione,
                           ImportaOrdiniModel::ColDestNome,   ImportaOrdiniModel::ColDestIndirizzo1,
                           ImportaOrdiniModel::ColDestCap,    ImportaOrdiniModel::ColDestCitta,
                           ImportaOrdiniModel::ColDestProvincia, ImportaOrdiniModel::ColNumeroColli,
                           ImportaOrdiniModel::ColPeso,       ImportaOrdiniModel::ColServizi};
    QStringList intestazioni;
    for (int c : colonne)
        intestazioni << ImportaOrdiniModel::intestazione(c);
    printText(out, QStringLiteral("Riga\t") + intestazioni.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (int r = 0; r < modello.rowCount(); ++r) {
        QStringList valori;
        for (int c : colonne)
            valori << modello.testo(r, c).trimmed();
        printText(out, QString::number(r + 1) + QLatin1Char('\t') + valori.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    // The highlighted rows and header names are parallel lists read at the same index, so they
    // must have the same length. Entries with an empty header are skipped. The header name is
    // turned back into a model column by comparing the column headings in order.
    for (qsizetype k = 0; k < importazione.listNumeroRigaEvidenziata.size(); ++k) {
        const QString header = importazione.listNomeHeaderColonnaEvidenziata[k];
        if (header.isEmpty())
            continue;
        const int riga = importazione.listNumeroRigaEvidenziata[k];
        int colonna = 0;
        while (colonna < ImportaOrdiniModel::ColumnCount && ImportaOrdiniModel::intestazione(colonna) != header)
            ++colonna;
        printText(out, QStringLiteral("Troncato: riga %1, %2: %3\n").arg(riga + 1).arg(header, modello.testo(riga, colonna)));
    }
}

int importaFile(const QString& percorso, bool si, const QString& layout, FILE* out, FILE* err)
{
    // A path that is not an existing regular file is refused before anything is read.
    if (!QFileInfo(percorso).isFile())
        return printFailure(err, QStringLiteral("Errore: file non trovato: ") + percorso);
    // Both an absent --layout and "standard" give the standard layout, while "cliente" gives the
    // custom one. Any other value is an error that lists the two accepted names.
    TTracciatoOrdini tracciato = TTracciatoOrdini::Standard;
    if (layout == QLatin1String("cliente"))
        tracciato = TTracciatoOrdini::Personalizzato;
    else if (!layout.isEmpty() && layout != QLatin1String("standard"))
        return printFailure(err, QStringLiteral("Errore: tracciato non valido: ") + layout + QStringLiteral(" (standard, cliente)"));

    TImportaOrdini importazione;
    const TMxEsito lettura = TImportaOrdini::LeggiOrdiniDaFile(percorso, tracciato, importazione.listBeanSpedizione);
    if (!lettura.isOk)
        return printFailure(err, lettura.ResError);
    // Shortening runs before the model is built, so the printed cells already hold the shortened
    // values. The notice on stderr follows the table.
    const bool troncato = importazione.TroncaCampiTroppoLunghi();
    ImportaOrdiniModel modello(importazione);
    stampaOrdini(out, importazione, modello);
    if (troncato)
        printText(err, TImportaOrdini::messaggioTroncamenti() + QLatin1Char('\n'));
    if (importazione.listBeanSpedizione.empty()) {
        printText(out, QStringLiteral("Nessun ordine nel file\n"));
        return 0;
    }
    // Without --yes the run is only a preview: the orders are printed and counted, and the exit
    // code is still 0.
    if (!si) {
        printText(out, QStringLiteral("%1 ordini letti; usare --yes per caricarli\n").arg(importazione.listBeanSpedizione.size()));
        return 0;
    }
    const TMxEsito conferma = importazione.ConfermaCaricamento();
    if (!conferma.isOk)
        return printFailure(err, conferma.ResError);
    printText(out, QStringLiteral("%1 ordini caricati\n").arg(importazione.listBeanSpedizione.size()));
    return 0;
}

} // namespace

int runImportCommand(const QString& verbo, const QStringList& args, FILE* out, FILE* err)
{
    // Any verb other than file is handled as ftp.
    const bool file = verbo == QLatin1String("file");
    CommandLine riga = file ? rigaVerbo(QStringLiteral("import file"), QStringLiteral("PERCORSO"),
                                        QStringLiteral("Legge gli ordini di un file e stampa le righe e le celle accorciate;\n"
                                                       "con --yes li carica fra gli ordini nuovi."))
                            : rigaVerbo(QStringLiteral("import ftp"), QString(),
                                        QStringLiteral("Importa gli ordini dall'FTP del cliente ORVALIS, con l'avanzamento su stderr."));
    aggiungiOpzioniServer(riga);
    if (file) {
        riga.addValue({QStringLiteral("layout")}, QStringLiteral("TRACCIATO"),
                      QStringLiteral("standard (predefinito) o cliente, il tracciato del file"));
        riga.addFlag({QStringLiteral("yes")}, QStringLiteral("carica gli ordini letti"));
    }
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    // The file verb takes exactly one path and ftp takes none, e.g. ftp followed by an extra word
    // reports that word as unexpected.
    if (options.rest.size() != (file ? 1 : 0))
        return erroreUso(riga, err, file ? QStringLiteral("Errore: indicare un file") : QStringLiteral("Errore: argomento inatteso ") + options.rest.value(0));
    // Both modes open the session first, and the FTP customer check below reads the customer code
    // from it.
    CollectingNotifier notifier;
    if (const auto fine = apriSessioneOErrore(options, notifier, err))
        return *fine;
    if (verbo == QLatin1String("file"))
        return importaFile(options.rest.first(), riga.isSet(QStringLiteral("yes")), riga.value(QStringLiteral("layout")), out, err);

    // The FTP import is allowed only when the session's customer code equals kCodiceCliente.
    if (SessionLib()->getCodiceCliente() != QLatin1String(CvlServiceFtpOrvalis::kCodiceCliente))
        return printFailure(err, QStringLiteral("Errore: l'importazione da FTP è disponibile solo per il cliente ")
                                     + QLatin1String(CvlServiceFtpOrvalis::kCodiceCliente));
    ProgressoTesto progresso(err);
    const TMxEsito esito = CvlServiceFtpOrvalis::ImportaOrdiniDaFtpOrvalis(&progresso);
    // Files left for the next run are named whatever the outcome.
    if (!esito.ResWarning.isEmpty())
        printText(err, esito.ResWarning.trimmed() + QLatin1Char('\n'));
    if (!esito.isOk)
        return printFailure(err, esito.ResError.trimmed());
    printText(out, QStringLiteral("Importazione completata.\n"));
    return 0;
}
