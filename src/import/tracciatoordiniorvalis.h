#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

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

// One file of the layout: ";" separated, double quotes, the first kept line
// a header. Lines with fewer than 15 fields are skipped.
class TTrFileOrdiniOrvalis {
public:
    std::vector<std::unique_ptr<TTrRigaOrdiniOrvalis>> righeList;
    QString nomeFileImportato;

    // Raises CvlIoError when the file cannot be opened; true when a line was kept.
    bool LoadFromFile(const QString& nomeFile);
    bool LoadFromBytes(const QByteArray& contenuto, const QString& nomeFile);

private:
    template <class Parser> bool leggi(Parser& parser);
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

    // Appends one order per order line; on a failure the orders already
    // appended stay and the result says "Errore: " + why.
    TMxEsito ParseFileCsvOrdiniOrvalis(const QString& nomeFileCsv, CvBeanList<TBeanSpedizione>& listBeanSpedizione) const;
    TMxEsito ParseBytesCsvOrdiniOrvalis(const QByteArray& contenuto, CvBeanList<TBeanSpedizione>& listBeanSpedizione) const;

    // Fixed positions: yyyy?mm?dd?hh?nn?ss; raises CvlDataNonValida.
    static QDateTime ParseDataConFormatoTracciato(const QString& dateString);

private:
    TMxEsito converti(const TTrFileOrdiniOrvalis& file, CvBeanList<TBeanSpedizione>& list) const;
    void riempi(const TTrRigaOrdiniOrvalis& riga, TBeanSpedizione& ordine) const;

    MittenteOrvalis m_mittente;
};
