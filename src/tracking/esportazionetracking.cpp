#include "tracking/esportazionetracking.h"

#include "foundation/cvllogger.h"
#include "tracking/trackinggridmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace {

const QString kPrefissoErrore = QStringLiteral("Errore nell'esportazione dei dati: ");

TMxEsito fallita(const QString& causa)
{
    TMxEsito esito;
    esito.ResError = kPrefissoErrore + causa;
    Log(esito.ResError, true);
    return esito;
}

TMxEsito riuscita(const QString& file)
{
    TMxEsito esito;
    esito.isOk = true;
    esito.ResInfo = file;
    return esito;
}

struct ChiudiWorkbook {
    // Frees without writing: a workbook is saved only by workbook_close.
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using Workbook = std::unique_ptr<lxw_workbook, ChiudiWorkbook>;

QString erroreXlsx(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

RigaEsportazioneTracking RigaEsportazioneTracking::da(const TBeanSpedizione& spedizione)
{
    FormatoDataOra formato;
    return da(spedizione, formato);
}

RigaEsportazioneTracking RigaEsportazioneTracking::da(const TBeanSpedizione& spedizione, FormatoDataOra& formato)
{
    const auto& s = spedizione.cvDbBeanSpedizione;
    RigaEsportazioneTracking r;
    r.id = s.cvDbid_spedizione;
    r.dataOrdine = formato.testo(s.cvDbdata_ordine);
    r.rifOrdine = s.cvDbrif_ordine_cliente;
    r.rifSpedizione = s.cvDbrif_cliente;
    r.trackingNumber = s.cvDbrif_corriere;
    r.destinatario = s.cvDbdest_nome;
    r.colli = s.cvDbn_colli;
    r.dataEvento = s.cvDbdata_ora_ultimo_evento > 0 ? formato.testo(s.cvDbdata_ora_ultimo_evento) : QString();
    r.stato = TrackingGridModel::descrizioneStato(spedizione);
    return r;
}

QStringList intestazioniEsportazioneTracking()
{
    QStringList t;
    for (int c = 0; c < TrackingGridModel::ColLink; ++c)
        t << TrackingGridModel::intestazione(c);
    return t;
}

bool numeroSemplice(const QString& campo)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    return numero.match(campo).hasMatch();
}

QString campoCsvTracking(const QString& campo)
{
    QString testo = campo;
    // A spreadsheet reads a cell that begins with one of these as a formula
    // (or a command): the apostrophe keeps it text. Plain numbers stay as they are.
    static const QString kInizioFormula = QStringLiteral("=+-@\t\r");
    if (!testo.isEmpty() && kInizioFormula.contains(testo.front()) && !numeroSemplice(testo))
        testo.prepend(QLatin1Char('\''));
    if (!testo.contains(QLatin1Char(';')) && !testo.contains(QLatin1Char('\n')) && !testo.contains(QLatin1Char('\r')))
        return testo;
    testo.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + testo + QLatin1Char('"');
}

QString nomeFileEsportazioneTracking(const QDateTime& quando)
{
    return QStringLiteral("Tracking_Corvane_") + quando.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

TMxEsito EsportaTrackingDataInCsv(const std::vector<TBeanSpedizione*>& spedizioni, const QString& csvFileName)
{
    Log(QStringLiteral("TFrameTracking.EsportaTrackingDataInCsv - begin"));
    QString testo = intestazioniEsportazioneTracking().join(QLatin1Char(';')) + QStringLiteral("\r\n");
    testo.reserve(qsizetype(spedizioni.size()) * 160 + testo.size());
    FormatoDataOra formato;
    for (const TBeanSpedizione* s : spedizioni) {
        const RigaEsportazioneTracking r = RigaEsportazioneTracking::da(*s, formato);
        const QString campi[] = {QString::number(r.id), r.dataOrdine,      r.rifOrdine,
                                 r.rifSpedizione,       r.trackingNumber,  r.destinatario,
                                 QString::number(r.colli), r.dataEvento,   r.stato};
        for (size_t i = 0; i < std::size(campi); ++i) {
            if (i > 0)
                testo += QLatin1Char(';');
            testo += campoCsvTracking(campi[i]);
        }
        testo += QStringLiteral("\r\n");
    }
    // Unbuffered and in a loop: a write the system cuts short (disk full, file
    // size limit) is tried again, so that its error is seen and the file is
    // not committed half written.
    QSaveFile file(csvFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fallita(file.errorString());
    // UTF-8 with a byte-order mark: the spreadsheets of Italian offices (Excel
    // and LibreOffice Calc) open it as UTF-8, and every name keeps its letters,
    // which the Windows code page would turn into "?" outside Western Europe.
    const QByteArray dati = QByteArrayLiteral("\xEF\xBB\xBF") + testo.toUtf8();
    qsizetype scritti = 0;
    while (scritti < dati.size()) {
        const qint64 n = file.write(dati.constData() + scritti, dati.size() - scritti);
        if (n <= 0)
            break;
        scritti += qsizetype(n);
    }
    if (scritti != dati.size() || !file.commit())
        return fallita(file.errorString());
    Log(QStringLiteral("TFrameTracking.EsportaTrackingDataInCsv - end"));
    return riuscita(csvFileName);
}

TMxEsito EsportaTrackingDataInExcel(const std::vector<TBeanSpedizione*>& spedizioni, const QString& xlsFileName)
{
    Log(QStringLiteral("TFrameTracking.EsportaTrackingDataInExcel - begin"));
    // The workbook is written next to the target and renamed over it only when
    // complete, so that a failed export never leaves half a file.
    const QFileInfo destinazione(xlsFileName);
    if (!destinazione.absoluteDir().exists())
        return fallita(QStringLiteral("la cartella %1 non esiste").arg(QDir::toNativeSeparators(destinazione.absolutePath())));
    QTemporaryFile temporaneo(destinazione.absoluteDir().filePath(QStringLiteral(".corvane-XXXXXX.xlsx")));
    if (!temporaneo.open())
        return fallita(temporaneo.errorString());
    temporaneo.close();
    const QByteArray percorso = QFile::encodeName(temporaneo.fileName());

    // Rows go out in order: constant-memory mode streams them with inline
    // strings instead of building a shared-string table.
    lxw_workbook_options opzioni{};
    opzioni.constant_memory = LXW_TRUE;
    Workbook wb(workbook_new_opt(percorso.constData(), &opzioni));
    if (!wb)
        return fallita(QStringLiteral("impossibile creare la cartella di lavoro"));
    lxw_worksheet* foglio = workbook_add_worksheet(wb.get(), "Tracciamento spedizioni");
    lxw_format* intestazione = workbook_add_format(wb.get());
    format_set_bold(intestazione);
    format_set_italic(intestazione);
    format_set_pattern(intestazione, LXW_PATTERN_SOLID);
    format_set_bg_color(intestazione, 0xD3D3D3);
    format_set_top(intestazione, LXW_BORDER_MEDIUM);
    lxw_format* testo = workbook_add_format(wb.get());
    format_set_num_format(testo, "@");
    if (!foglio || !intestazione || !testo)
        return fallita(QStringLiteral("memoria insufficiente"));

    constexpr int kColonne = TrackingGridModel::ColLink;
    std::array<qsizetype, kColonne> larghezze{};
    const QStringList titoli = intestazioniEsportazioneTracking();
    for (int c = 0; c < kColonne; ++c) {
        larghezze[size_t(c)] = titoli[c].size();
        if (lxw_error e = worksheet_write_string(foglio, 0, lxw_col_t(c), titoli[c].toUtf8().constData(), intestazione))
            return fallita(erroreXlsx(e));
    }
    lxw_row_t riga = 1;
    FormatoDataOra formato;
    for (const TBeanSpedizione* s : spedizioni) {
        const RigaEsportazioneTracking r = RigaEsportazioneTracking::da(*s, formato);
        const QString testi[kColonne] = {QString::number(r.id), r.dataOrdine, r.rifOrdine,
                                         r.rifSpedizione,        r.trackingNumber, r.destinatario,
                                         QString::number(r.colli), r.dataEvento, r.stato};
        for (int c = 0; c < kColonne; ++c) {
            larghezze[size_t(c)] = std::max(larghezze[size_t(c)], testi[c].size());
            lxw_error e = LXW_NO_ERROR;
            if (c == 0 || c == 6)
                e = worksheet_write_number(foglio, riga, lxw_col_t(c), c == 0 ? r.id : r.colli, nullptr);
            else if (testi[c].isEmpty())
                e = worksheet_write_blank(foglio, riga, lxw_col_t(c), testo);
            else
                e = worksheet_write_string(foglio, riga, lxw_col_t(c), testi[c].toUtf8().constData(), testo);
            if (e != LXW_NO_ERROR)
                return fallita(erroreXlsx(e));
        }
        ++riga;
    }
    // libxlsxwriter 1.1 has no autofit: the widest text in characters, plus
    // room for the bold header, is the column's width (Excel's limit is 255).
    for (int c = 0; c < kColonne; ++c)
        worksheet_set_column(foglio, lxw_col_t(c), lxw_col_t(c), std::min(255.0, double(larghezze[size_t(c)]) + 2),
                             nullptr);
    if (lxw_error e = workbook_close(wb.release()))
        return fallita(erroreXlsx(e));
    std::error_code errore;
    std::filesystem::rename(percorso.constData(), QFile::encodeName(xlsFileName).constData(), errore);
    if (errore)
        return fallita(QString::fromLocal8Bit(errore.message()));
    temporaneo.setAutoRemove(false);
    QFile::setPermissions(xlsFileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    Log(QStringLiteral("TFrameTracking.EsportaTrackingDataInExcel - end"));
    return riuscita(xlsFileName);
}
