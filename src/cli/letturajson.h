#pragma once

#include "ordini/moduloordine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The JSON files of "orders new" and "addresses add": an order's fields as
// the new-order form takes them, an address book entry as its form does, with
// the forms' limits. Each reader fills its result or gives the Italian error.

// The object of a JSON text (a file's first MiB).
bool leggiOggettoJson(const QByteArray& testo, QJsonObject& oggetto, QString& errore);
bool leggiJson(const QString& file, QJsonObject& oggetto, QString& errore);

// The address fields named `prefisso` + column ("mitt_nome", or "nome" for an entry).
bool lato(const QJsonObject& o, const QString& prefisso, LatoIndirizzo& l, QString& errore);
QJsonObject latoJson(const LatoIndirizzo& l, const QString& prefisso);
// The JSON of an order as "orders new" reads it and "orders show" writes it.
bool datiDaJson(const QJsonObject& o, DatiModuloOrdine& d, QString& errore);
