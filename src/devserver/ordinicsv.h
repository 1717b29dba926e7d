#pragma once

#include "model/beanspedizione.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Reader of order files for "readordini": the standard layout (UTF-8 text,
// ";" separated, a header line naming the columns, one order per line) and the
// customer layouts, which are the same columns in a configured order without
// a header line. docs/ordini-csv.md describes the layout.
class TOrdiniCsv {
public:
    struct Esito {
        CvBeanList<TBeanSpedizione> ordini;
        // Empty when the file was read; otherwise "Riga N: reason".
        QString errore;
    };

    // Every column the layout knows, in the order of the documented header.
    static const QStringList& colonneStandard();

    // colonne empty: the first line is the header. `servizi` maps service codes
    // ("CONSPIA") to catalogue ids.
    static Esito leggi(const QByteArray& bytes, const QStringList& colonne, const QHash<QString, int>& servizi);

    // Splits one line at ";" outside double quotes; "" inside quotes is a quote.
    static QStringList dividiRiga(const QString& riga, bool& ok);
};
