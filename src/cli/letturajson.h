#pragma once

#include "ordini/moduloordine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The JSON files of "orders new" and "addresses add": an order's fields as
// the new-order form takes them, an address book entry as its form does, with
// the forms' limits. Each reader fills its result or gives the Italian error.

// The address fields of an order side or an address book entry:
// the sides' fields by their column names, in column order.
struct Campo {
    const char* nome;
    QString LatoIndirizzo::*membro;
};
inline constexpr Campo kCampi[] = {
    {"nome", &LatoIndirizzo::nome},
    {"indirizzo1", &LatoIndirizzo::indirizzo1},
    {"indirizzo2", &LatoIndirizzo::indirizzo2},
    {"cap", &LatoIndirizzo::cap},
    {"citta", &LatoIndirizzo::citta},
    {"provincia", &LatoIndirizzo::provincia},
    {"nazione", &LatoIndirizzo::nazione},
    {"persona_riferimento", &LatoIndirizzo::personaRiferimento},
    {"email", &LatoIndirizzo::email},
    {"telefono", &LatoIndirizzo::telefono},
    {"note", &LatoIndirizzo::note},
};

// The object of a JSON text (a file's first MiB).
bool leggiOggettoJson(const QByteArray& testo, QJsonObject& oggetto, QString& errore);
bool leggiJson(const QString& file, QJsonObject& oggetto, QString& errore);

// The address fields named `prefisso` + column ("mitt_nome", or "nome" for an entry).
bool lato(const QJsonObject& o, const QString& prefisso, LatoIndirizzo& l, QString& errore);
QJsonObject latoJson(const LatoIndirizzo& l, const QString& prefisso);
// The JSON of an order as "orders new" reads it and "orders show" writes it.
bool datiDaJson(const QJsonObject& o, DatiModuloOrdine& d, QString& errore);
