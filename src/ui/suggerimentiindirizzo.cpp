/*
 * Ties one ComboEditCliente to the suggestion sources of its side. Typing, a mouse press and the
 * opening of the list refill it through MostraOpzioni; choosing an entry, or Enter with a single
 * entry, applies it through SelezionaOpzioni. Postcode and city boxes keep the localities they
 * offered in the shared LatoSuggerimenti, so that a choice in either fills all four boxes of the
 * side; province and country boxes only rewrite their own text.
 */
#include "ui/suggerimentiindirizzo.h"

#include "ui/comboeditcliente.h"

#include <QLineEdit>
#include <QSignalBlocker>

using namespace SuggerimentiIndirizzo;

TSuggerimentiIndirizzo::TSuggerimentiIndirizzo(Tipo tipo, ComboEditCliente* box, LatoSuggerimenti& lato,
                                               QObject* parent)
    : QObject(parent), m_tipo(tipo), m_box(box), m_lato(lato)
{
    connect(box, &ComboEditCliente::digitazione, this, &TSuggerimentiIndirizzo::Typing);
    // A press also opens the list; the box opening its own list only refills it.
    connect(box, &ComboEditCliente::pressioneMouse, this, [this] { MostraOpzioni(true); });
    connect(box, &ComboEditCliente::aperturaLista, this, [this] { MostraOpzioni(false); });
    connect(box, &ComboEditCliente::voceScelta, this, &TSuggerimentiIndirizzo::SelezionaOpzioni);
    connect(box, &ComboEditCliente::invio, this, &TSuggerimentiIndirizzo::KeyDown);
}

void TSuggerimentiIndirizzo::Typing()
{
    const int limite = m_tipo == Tipo::Cap ? kLimiteCap : m_tipo == Tipo::Citta ? kLimiteCitta : 0;
    QLineEdit* le = m_box->lineEdit();
    // Only postcode and city are truncated; signals are blocked so the shortening emits nothing
    // from the box.
    if (limite > 0 && le->text().size() > limite) {
        const QSignalBlocker blocca(m_box);
        le->setText(le->text().left(limite));
    }
    MostraOpzioni(true);
}

void TSuggerimentiIndirizzo::KeyDown()
{
    // Enter applies a suggestion only when there is exactly one.
    if (m_box->voci().size() == 1)
        SelezionaOpzioni(0);
}

void TSuggerimentiIndirizzo::MostraOpzioni(bool apriLista)
{
    const QString testo = m_box->lineEdit()->text();
    QStringList voci;
    switch (m_tipo) {
    case Tipo::Cap:
    case Tipo::Citta:
        // Cleared first so that, without a catalogue, localities from an earlier search cannot be
        // matched to the new list's indexes.
        m_lato.offerte.clear();
        if (m_lato.catalogo)
            m_lato.offerte = m_tipo == Tipo::Cap ? m_lato.catalogo->perCap(testo) : m_lato.catalogo->perCitta(testo);
        voci = m_lato.offerte.voci;
        break;
    case Tipo::Provincia:
        voci = m_lato.province ? perSigla(*m_lato.province, testo) : QStringList();
        break;
    case Tipo::Nazione:
        voci = m_lato.nazioni ? perSigla(*m_lato.nazioni, testo) : QStringList();
        break;
    }
    // An empty list closes what is open before the items are replaced; a non-empty one opens only
    // on request and only if not already open.
    if (voci.isEmpty())
        m_box->chiudiListe();
    m_box->impostaVoci(voci);
    if (apriLista && !voci.isEmpty() && !m_box->isListaAperta())
        m_box->apriSuggerimenti();
}

void TSuggerimentiIndirizzo::SelezionaOpzioni(int itemIndex)
{
    // Province and country: the box gets codiceDaVoce of the chosen entry, and no other box
    // changes.
    if (m_tipo == Tipo::Provincia || m_tipo == Tipo::Nazione) {
        const QStringList voci = m_box->voci();
        if (itemIndex < 0 || itemIndex >= voci.size())
            return;
        {
            const QSignalBlocker blocca(m_box);
            m_box->lineEdit()->setText(codiceDaVoce(voci[itemIndex]));
        }
        m_box->chiudiListe();
        return;
    }
    // The index is checked against the list shown; scelta maps it into the shared localities, told
    // whether the choice came from the city box.
    if (itemIndex >= m_box->voci().size())
        return;
    const auto scelto = scelta(m_lato.offerte, itemIndex, m_tipo == Tipo::Citta);
    if (!scelto)
        return;
    // All four boxes of the side are filled, absent ones skipped, with signals blocked so the new
    // text triggers no refill; the cursor goes to the end.
    ComboEditCliente* boxes[] = {m_lato.cap, m_lato.citta, m_lato.provincia, m_lato.nazione};
    const QString valori[] = {scelto->cap, scelto->citta, scelto->provincia, scelto->nazione};
    for (int i = 0; i < 4; ++i) {
        if (!boxes[i])
            continue;
        const QSignalBlocker blocca(boxes[i]);
        boxes[i]->lineEdit()->setText(valori[i]);
        boxes[i]->lineEdit()->setCursorPosition(int(valori[i].size()));
    }
    m_box->chiudiListe();
}
