/*
 * Reads the customer's ";"-separated order file through TMxCsvParser with automatic decoding, one
 * record at a time in TLettoreOrdiniOrvalis::prossima, which checks the header once and then each
 * order line, yielding either a filled row or a RigaNonLetta with its line and reason.
 * TTrFileOrdiniOrvalis gathers every result of a reader in memory.
 * TTracciatoOrdiniOrvalis::converti turns each kept row into a shipment bean through riempi and
 * reports the unread lines in the result and the log. The two Parse entry points wrap loading and
 * conversion so that any std::exception becomes a failed TMxEsito.
 */
#include "import/tracciatoordiniorvalis.h"

#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "import/mxcsv.h"
#include "session/sessionlib.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Declared here so that prossima can validate dates; defined lower down in the same unnamed
// namespace.
std::pair<QDate, QTime> partiData(const QString& s);

const int kCampiLayout = TTrRigaOrdiniOrvalis::kNumeroCampi;

} // namespace

// The parser opens the file here, so a file that cannot be opened raises CvlIoError out of this
// constructor.
TLettoreOrdiniOrvalis::TLettoreOrdiniOrvalis(const QString& nomeFile)
    : m_parser(std::make_unique<TMxCsvParser>(QStringLiteral(";"), nomeFile, QStringLiteral("\""),
                                              TMxCsvParser::Codifica::Automatica))
{
}

TLettoreOrdiniOrvalis::TLettoreOrdiniOrvalis(const QByteArray& contenuto)
    : m_parser(std::make_unique<TMxCsvParser>(QStringLiteral(";"), contenuto, QStringLiteral("\""),
                                              TMxCsvParser::Codifica::Automatica))
{
}

TLettoreOrdiniOrvalis::~TLettoreOrdiniOrvalis() = default;

qint64 TLettoreOrdiniOrvalis::rigaCorrente() const
{
    return m_parser->RigaInizio();
}

qint64 TLettoreOrdiniOrvalis::posizione() const
{
    return m_parser->Posizione();
}

bool TLettoreOrdiniOrvalis::utf8() const
{
    return m_parser->codifica() == TMxCsvParser::Codifica::Utf8;
}

// Records whose fields are all blank are skipped without a report; the first other record is the
// header, and every later one is either an order or a NonLetta, so the loop ends only on a
// returned row, a returned error or the parser's end.
TLettoreOrdiniOrvalis::Esito TLettoreOrdiniOrvalis::prossima(TTrRigaOrdiniOrvalis& r, RigaNonLetta& errore)
{
    TMxCsvParser& p = *m_parser;
    while (p.Next()) {
        const QStringList& v = p.Values;
        // Nothing on the line: nothing to lose.
        if (std::all_of(v.cbegin(), v.cend(), [](const QString& campo) { return campo.trimmed().isEmpty(); }))
            continue;
        // Filled before any check, so every NonLetta return names the record's first line; the
        // reason stays empty until nonLetta sets it.
        errore = {p.RigaInizio(), QString()};
        auto nonLetta = [&](const QString& motivo) {
            errore.motivo = motivo;
            return Esito::NonLetta;
        };
        // What the reader itself could not take apart.
        QString difetto;
        // Only the first defect found is reported, in this order of precedence.
        if (p.VirgoletteNonChiuse())
            difetto = QStringLiteral("virgolette aperte e mai chiuse fino alla fine del file");
        else if (p.RecordTroppoLungo())
            difetto = QStringLiteral("riga troppo lunga (oltre %1 caratteri)").arg(TMxCsvParser::kMaxCaratteriRecord);
        else if (p.ErroreCodifica())
            difetto = QStringLiteral("caratteri non validi nella codifica UTF-8 del file");
        else if (p.TestoDopoVirgolette())
            difetto = QStringLiteral("testo dopo le virgolette di chiusura di un campo (le colonne successive "
                                     "sarebbero spostate)");
        // The expected count is fixed before the header is checked, so even a rejected header is
        // not read again: the next record is treated as an order. A header of 17 fields expects
        // 17; one of 12 expects max(15, 12) = 15 and is itself reported.
        if (m_campiAttesi == 0) {
            // The header: at least the 15 columns of the layout, and not an order.
            m_campiAttesi = std::max<int>(kCampiLayout, int(v.size()));
            if (!difetto.isEmpty())
                return nonLetta(QStringLiteral("intestazione: ") + difetto);
            if (v.size() < kCampiLayout)
                return nonLetta(QStringLiteral("intestazione di %1 campi invece di %2").arg(v.size()).arg(kCampiLayout));
            // A header whose second field parses as a date is taken to be an order, reported as a
            // missing header, and not kept as an order.
            bool data = true;
            try {
                partiData(v[1]);
            } catch (const CvlDataNonValida&) {
                data = false;
            }
            if (data)
                return nonLetta(QStringLiteral("manca la riga di intestazione: la prima riga è un ordine"));
            // A valid header yields nothing; the loop goes on to the first order.
            continue;
        }
        if (!difetto.isEmpty())
            return nonLetta(difetto);
        // Every order must match the header's count exactly, extra columns included.
        if (v.size() != m_campiAttesi)
            return nonLetta(QStringLiteral("%1 campi invece di %2").arg(v.size()).arg(m_campiAttesi));
        // An order number of only blanks counts as missing.
        if (v[0].trimmed().isEmpty())
            return nonLetta(QStringLiteral("numero d'ordine (OrderNo) mancante"));
        try {
            // The date is checked here so that riempi can rely on partiData not raising for a row
            // returned as an order.
            partiData(v[1]);
        } catch (const CvlDataNonValida& e) {
            return nonLetta(QStringLiteral("data dell'ordine ") + QString::fromStdString(e.what()));
        }
        // Only the 15 layout fields are copied; columns past them are counted but not kept.
        r.c000_OrderNo = v[0];
        r.c001_DateAdded = v[1];
        r.c002_DeliveryCompanyName = v[2];
        r.c003_DeliveryFirstname = v[3];
        r.c004_DeliveryLastname = v[4];
        r.c005_DeliveryAddressLine1 = v[5];
        r.c006_DeliveryAddressLine2 = v[6];
        r.c007_DeliveryPostcode = v[7];
        r.c008_DeliveryCity = v[8];
        r.c009_DeliveryState = v[9];
        r.c010_DeliveryCountry = v[10];
        r.c011_DeliveryPhone = v[11];
        r.c012_DeliveryPhoneMobile = v[12];
        r.c013_CustomerEmail = v[13];
        r.c014_Message = v[14];
        return Esito::Ordine;
    }
    // Reached when the parser returns no more records, which per the parser also covers a read
    // error.
    return Esito::Fine;
}

bool TTrFileOrdiniOrvalis::leggi(TLettoreOrdiniOrvalis& lettore)
{
    for (;;) {
        // A fresh row each pass; on NonLetta it is simply released.
        auto r = std::make_unique<TTrRigaOrdiniOrvalis>();
        RigaNonLetta errore;
        const auto esito = lettore.prossima(*r, errore);
        if (esito == TLettoreOrdiniOrvalis::Esito::Fine)
            break;
        if (esito == TLettoreOrdiniOrvalis::Esito::NonLetta)
            righeNonLette.push_back(std::move(errore));
        else
            righeList.push_back(std::move(r));
    }
    // True as soon as one order was kept, even when other lines were not read.
    return !righeList.empty();
}

bool TTrFileOrdiniOrvalis::LoadFromFile(const QString& nomeFile)
{
    // The name is set before the reader opens the file, and the lists are emptied so that a second
    // load replaces rather than adds.
    nomeFileImportato = nomeFile;
    righeList.clear();
    righeNonLette.clear();
    TLettoreOrdiniOrvalis lettore(nomeFile);
    return leggi(lettore);
}

bool TTrFileOrdiniOrvalis::LoadFromBytes(const QByteArray& contenuto, const QString& nomeFile)
{
    nomeFileImportato = nomeFile;
    righeList.clear();
    righeNonLette.clear();
    // The name is only used in log messages by converti.
    TLettoreOrdiniOrvalis lettore(contenuto);
    return leggi(lettore);
}

MittenteOrvalis MittenteOrvalis::daSessione(const TSessionLib& session)
{
    auto valore = [&](const char* nome) {
        // Each value is the parameter of that name in the "mittente_ftp" section.
        return session.GetParametroCliente(QStringLiteral("mittente_ftp"), QLatin1String(nome)).cvDbvalore;
    };
    return {valore("indirizzo"), valore("cap"), valore("citta"), valore("provincia"), valore("email"),
            valore("telefono")};
}

namespace {

// The date and time of a DateAdded text, validated; raises CvlDataNonValida.
std::pair<QDate, QTime> partiData(const QString& s)
{
    // Reads `lunghezza` characters from the 1-based position `da` as a base-10 number; a text too
    // short, not numeric or signed raises, since toInt would accept "+1" or "-1".
    auto parte = [&](int da, int lunghezza) {
        bool ok = false;
        const QString testo = s.mid(da - 1, lunghezza);
        const int n = testo.size() == lunghezza ? testo.toInt(&ok, 10) : 0;
        if (!ok || testo.startsWith(QLatin1Char('+')) || testo.startsWith(QLatin1Char('-')))
            throw CvlDataNonValida("'" + s.toStdString() + "' non è una data nel formato AAAA-MM-GG HH:MM:SS");
        return n;
    };
    // Year at positions 1-4, month 6-7, day 9-10, hour 12-13, minute 15-16, second 18-19; the
    // separators at 5, 8, 11, 14 and 17 and any text after position 19 are not checked.
    const QDate data(parte(1, 4), parte(6, 2), parte(9, 2));
    const QTime ora(parte(12, 2), parte(15, 2), parte(18, 2));
    // Range errors surface here: a month 13, day 30 of month 2 or hour 24 give an invalid QDate or
    // QTime.
    if (!data.isValid() || !ora.isValid())
        throw CvlDataNonValida("'" + s.toStdString() + "' non è una data valida");
    return {data, ora};
}

} // namespace

QDateTime TTracciatoOrdiniOrvalis::ParseDataConFormatoTracciato(const QString& s)
{
    const auto [data, ora] = partiData(s);
    // Built without a time spec, so the result is in local time, unlike the UTC used in riempi.
    return QDateTime(data, ora);
}

void TTracciatoOrdiniOrvalis::riempi(const TTrRigaOrdiniOrvalis& r, TBeanSpedizione& ordine) const
{
    // Removes every "Payment accepted", with or without a final period, anywhere in the message.
    static const QRegularExpression pagamento(QStringLiteral("Payment accepted\\.?"));
    auto& s = ordine.cvDbBeanSpedizione;
    s.setCvDbrif_cliente(r.c000_OrderNo);
    // As wall-clock time: no time zone is looked up for each line.
    const auto [data, ora] = partiData(r.c001_DateAdded);
    s.setCvDbdata_ordine(CvlFormato::aGiorni(QDateTime(data, ora, Qt::UTC)));
    s.setCvDbmitt_nome(QStringLiteral("Orvalis s.r.l."));
    s.setCvDbmitt_indirizzo1(m_mittente.indirizzo);
    s.setCvDbmitt_indirizzo2(QString());
    s.setCvDbmitt_cap(m_mittente.cap);
    s.setCvDbmitt_citta(m_mittente.citta);
    s.setCvDbmitt_provincia(m_mittente.provincia);
    s.setCvDbmitt_nazione(QStringLiteral("IT"));
    s.setCvDbmitt_persona_riferimento(QString());
    s.setCvDbmitt_email(m_mittente.email);
    s.setCvDbmitt_telefono(m_mittente.telefono);
    s.setCvDbmitt_note(QString());
    // Every order gets carrier 1 and one parcel whatever the file says.
    s.setCvDbid_corriere(1);
    // The recipient is first and last name joined by one space, so a missing first name leaves a
    // leading space.
    s.setCvDbdest_nome(r.c003_DeliveryFirstname + QLatin1Char(' ') + r.c004_DeliveryLastname);
    s.setCvDbdest_indirizzo1(r.c005_DeliveryAddressLine1);
    s.setCvDbdest_indirizzo2(r.c006_DeliveryAddressLine2);
    s.setCvDbdest_cap(r.c007_DeliveryPostcode);
    s.setCvDbdest_citta(r.c008_DeliveryCity);
    s.setCvDbdest_provincia(siglaProvinciaDaNome(r.c009_DeliveryState));
    // The first two characters, upper-cased: "Italia" and "it" both give "IT".
    s.setCvDbdest_nazione(r.c010_DeliveryCountry.left(2).toUpper());
    s.setCvDbdest_persona_riferimento(QString());
    s.setCvDbdest_email(r.c013_CustomerEmail);
    // The mobile wins; the landline is used only when the mobile field is empty, and a field of
    // spaces counts as not empty.
    s.setCvDbdest_telefono(r.c012_DeliveryPhoneMobile.isEmpty() ? r.c011_DeliveryPhone : r.c012_DeliveryPhoneMobile);
    s.setCvDbdest_note(QString(r.c014_Message).remove(pagamento));
    s.setCvDbn_colli(1);
    s.setCvDbid_spedizione_stato(int(TSpedizioneStato::Nuovo));
}

TMxEsito TTracciatoOrdiniOrvalis::converti(const TTrFileOrdiniOrvalis& file, CvBeanList<TBeanSpedizione>& list) const
{
    TMxEsito esito;
    esito.isOk = true;
    // Every kept row is appended before the errors are looked at, so a failed result still leaves
    // those orders in the list.
    for (const auto& riga : file.righeList) {
        auto ordine = std::make_unique<TBeanSpedizione>();
        riempi(*riga, *ordine);
        list.push_back(std::move(ordine));
    }
    if (!file.righeNonLette.empty()) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore: ")
            + descriviRigheNonLette(file.righeNonLette, qint64(file.righeNonLette.size()));
        for (const auto& r : file.righeNonLette)
            Log(QStringLiteral("File %1, riga %2 non letta come ordine: %3")
                    .arg(QFileInfo(file.nomeFileImportato).fileName())
                    .arg(r.riga)
                    .arg(r.motivo),
                true);
    }
    return esito;
}

QString TTracciatoOrdiniOrvalis::descriviRigheNonLette(const std::vector<RigaNonLetta>& righe, qint64 totale, int massimo)
{
    QStringList parti;
    // Names at most `massimo` lines; `totale` may exceed the entries given.
    for (size_t i = 0; i < righe.size() && int(i) < massimo; ++i)
        parti << QStringLiteral("riga %1: %2").arg(righe[i].riga).arg(righe[i].motivo);
    QString testo = (totale == 1 ? QStringLiteral("una riga non è leggibile come ordine: ")
                                 : QStringLiteral("%1 righe non sono leggibili come ordini: ").arg(totale))
        + parti.join(QStringLiteral("; "));
    // With 25 lines and massimo 20, 20 are named and "; e altre 5" is added.
    if (totale > qint64(parti.size()))
        testo += QStringLiteral("; e altre %1").arg(totale - qint64(parti.size()));
    return testo;
}

namespace {

// Any std::exception from loading or converting, such as CvlIoError or CvlDataNonValida, becomes a
// failed result with "Errore: " and its text, also logged; orders appended before it stay in the
// list.
template <class Carica> TMxEsito conErrori(Carica&& carica)
{
    try {
        return carica();
    } catch (const std::exception& e) {
        TMxEsito esito;
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore: ") + QString::fromStdString(e.what());
        Log(esito.ResError, true);
        return esito;
    }
}

} // namespace

TMxEsito TTracciatoOrdiniOrvalis::ParseFileCsvOrdiniOrvalis(const QString& nomeFileCsv,
                                                            CvBeanList<TBeanSpedizione>& list) const
{
    return conErrori([&] {
        TTrFileOrdiniOrvalis file;
        // The load's result is ignored: a file with no orders and no unread lines gives an ok
        // result and appends nothing.
        file.LoadFromFile(nomeFileCsv);
        return converti(file, list);
    });
}

TMxEsito TTracciatoOrdiniOrvalis::ParseBytesCsvOrdiniOrvalis(const QByteArray& contenuto,
                                                             CvBeanList<TBeanSpedizione>& list) const
{
    return conErrori([&] {
        TTrFileOrdiniOrvalis file;
        file.LoadFromBytes(contenuto, QString());
        return converti(file, list);
    });
}
