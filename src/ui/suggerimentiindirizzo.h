#pragma once

#include "ordini/suggerimentiindirizzo.h"

#include <QObject>

class ComboEditCliente;

// The four suggestion boxes of one side of an order form share what the
// postcode and city boxes last offered: suggestion i stands for locality i.
struct LatoSuggerimenti {
    const SuggerimentiIndirizzo::Catalogo* catalogo = nullptr;
    const QStringList* province = nullptr;
    const QStringList* nazioni = nullptr;
    SuggerimentiIndirizzo::Localita offerte;
    ComboEditCliente* cap = nullptr;
    ComboEditCliente* citta = nullptr;
    ComboEditCliente* provincia = nullptr;
    ComboEditCliente* nazione = nullptr;
};

// One address box with its suggestions: postcode, city, province or
// country. Typing, a click or opening the list fills the suggestions;
// choosing one (or Enter while there is exactly one) applies it.
class TSuggerimentiIndirizzo final : public QObject {
    Q_OBJECT

public:
    enum class Tipo { Cap, Citta, Provincia, Nazione };

    TSuggerimentiIndirizzo(Tipo tipo, ComboEditCliente* box, LatoSuggerimenti& lato, QObject* parent);

    // Fill ("MostraOpzioni<box><side>"); opens the list when there is something to offer.
    void MostraOpzioni(bool apriLista = true);
    // Apply ("SelezionaOpzioni<box><side>").
    void SelezionaOpzioni(int itemIndex);
    ComboEditCliente* box() const { return m_box; }

private:
    void Typing();
    void KeyDown();

    Tipo m_tipo;
    ComboEditCliente* m_box;
    LatoSuggerimenti& m_lato;
};
