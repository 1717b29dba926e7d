#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

class TMxCsvParser;
class TSessionLib;

// One line of the customer's order file, its 15 fields in file order.
struct TTrRigaOrdiniOrvalis {
    QString c000_OrderNo;
    QString c001_DateAdded;
    QString c002_DeliveryCompanyName;
    QString c003_DeliveryFirstname;
    QString c004_DeliveryLastname;
    QString c005_DeliveryAddressLine1;
    QString c006_DeliveryAddressLine2;
    QString c007_DeliveryPostcode;
    QString c008_DeliveryCity;
    QString c009_DeliveryState;
    QString c010_DeliveryCountry;
    QString c011_DeliveryPhone;
    QString c012_DeliveryPhoneMobile;
    QString c013_CustomerEmail;
    QString c014_Message;

    static constexpr int kNumeroCampi = 15;
};

// A line of the file that cannot be read as an order, and why.
struct RigaNonLetta {
    qint64 riga = 0; // in the file, from 1
    QString motivo;
};

// Reads the customer's file one order line at a time, so that memory stays
// the same whatever the file's size. The layout: ";" separated, double
// quotes (a quoted field may hold line breaks), Windows-1252 unless the file
// is UTF-8 (a byte-order mark, or valid UTF-8 with non-ASCII bytes), the
// first line a header of at least 15 fields, then one order per line with as
// many fields as the header (the 15 of the layout first). Empty lines are
// skipped; every other line that is not an order is reported, never dropped.
class TLettoreOrdiniOrvalis {
public:
    // Raise CvlIoError when the file cannot be opened.
    explicit TLettoreOrdiniOrvalis(const QString& nomeFile);
    explicit TLettoreOrdiniOrvalis(const QByteArray& contenuto);
    ~TLettoreOrdiniOrvalis();

    enum class Esito { Ordine, NonLetta, Fine };
    // The next order line into `riga`, or the next line that is not one into `errore`.
    Esito prossima(TTrRigaOrdiniOrvalis& riga, RigaNonLetta& errore);

    // The first line of the record just read, from 1.
    qint64 rigaCorrente() const;
    // Bytes of the file read up to the end of the record just read.
    qint64 posizione() const;
    bool utf8() const;

private:
    std::unique_ptr<TMxCsvParser> m_parser;
    int m_campiAttesi = 0; // 0 until the header is read
};

// One file of the layout, read whole (small files and tests): its order
// lines and the lines that are not orders.
class TTrFileOrdiniOrvalis {
public:
    std::vector<std::unique_ptr<TTrRigaOrdiniOrvalis>> righeList;
    std::vector<RigaNonLetta> righeNonLette;
    QString nomeFileImportato;

    // Raises CvlIoError when the file cannot be opened; true when an order line was kept.
    bool LoadFromFile(const QString& nomeFile);
    bool LoadFromBytes(const QByteArray& contenuto, const QString& nomeFile);

private:
    bool leggi(TLettoreOrdiniOrvalis& lettore);
};

// The customer's warehouse, the sender of every order of the file. It is the
// customer's own data, kept among its server parameters (section
// "mittente_ftp": indirizzo, cap, citta, provincia, email, telefono).
struct MittenteOrvalis {
    QString indirizzo;
    QString cap;
    QString citta;
    QString provincia;
    QString email;
    QString telefono;

    static MittenteOrvalis daSessione(const TSessionLib& session);
};

// A date of the layout that cannot be read.
class CvlDataNonValida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns the customer's order lines into orders ready to insert.
class TTracciatoOrdiniOrvalis {
public:
    explicit TTracciatoOrdiniOrvalis(MittenteOrvalis mittente = {}) : m_mittente(std::move(mittente)) {}

    // Appends one order per order line; when a line is not an order (or the
    // file cannot be read) the result fails with "Errore: " + why, naming
    // each such line, and the orders of the other lines stay appended.
    TMxEsito ParseFileCsvOrdiniOrvalis(const QString& nomeFileCsv, CvBeanList<TBeanSpedizione>& listBeanSpedizione) const;
    TMxEsito ParseBytesCsvOrdiniOrvalis(const QByteArray& contenuto, CvBeanList<TBeanSpedizione>& listBeanSpedizione) const;

    // Fixed positions: yyyy?mm?dd?hh?nn?ss; raises CvlDataNonValida.
    static QDateTime ParseDataConFormatoTracciato(const QString& dateString);

    // The order of one line read by TLettoreOrdiniOrvalis (its date already checked).
    void riempi(const TTrRigaOrdiniOrvalis& riga, TBeanSpedizione& ordine) const;

    // "riga 3: 14 campi invece di 15; riga 9: ..." for a message, the first
    // `massimo` named and the others counted.
    static QString descriviRigheNonLette(const std::vector<RigaNonLetta>& righe, qint64 totale, int massimo = 20);

private:
    TMxEsito converti(const TTrFileOrdiniOrvalis& file, CvBeanList<TBeanSpedizione>& list) const;

    MittenteOrvalis m_mittente;
};
