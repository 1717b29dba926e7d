/*
 * Turns the session's locality, province and country lists into suggestions for an order form's
 * address boxes, and turns a chosen suggestion back into field values. Catalogo walks the shared
 * locality list on every call. perCap and perCitta fill a Localita whose voci and localita stay
 * index-aligned, so scelta can read both by one index.
 */
#include "ordini/suggerimentiindirizzo.h"

#include <QUrl>

namespace SuggerimentiIndirizzo {

void Catalogo::prepara() const
{
    // The list is held by reference and may change, so a cached name count that no longer matches
    // its size forces a rebuild.
    if (m_pronto && m_nomiMaiuscoli.size() == m_lista.size())
        return;
    m_nomiMaiuscoli.clear();
    m_nomiMaiuscoli.reserve(m_lista.size());
    for (const auto& l : m_lista)
        m_nomiMaiuscoli.push_back(l->cvDblocalita.toUpper());
    m_pronto = true;
}

Localita Catalogo::perCap(const QString& testo) const
{
    Localita r;
    if (testo.isEmpty())
        return r;
    for (const auto& p : m_lista) {
        const TCvDbBeanlocalita* l = p.get();
        if (l->cvDbcap.startsWith(testo)) {
            r.voci << l->cvDbcap + QStringLiteral(" - ") + l->cvDblocalita;
            r.localita.push_back(l);
        }
        // The limit is checked after each match, so the walk stops at 51 entries, one past
        // kSogliaVoci.
        if (r.voci.size() > kSogliaVoci)
            break;
    }
    return r;
}

Localita Catalogo::perCitta(const QString& testo) const
{
    Localita r;
    if (testo.isEmpty())
        return r;
    prepara();
    const QString cercato = testo.toUpper();
    auto aggiungi = [&](size_t i) {
        const TCvDbBeanlocalita* l = m_lista[i].get();
        r.voci << l->cvDblocalita + QStringLiteral(" - ") + l->cvDbcap;
        r.localita.push_back(l);
    };
    for (size_t i = 0; i < m_nomiMaiuscoli.size(); ++i) {
        if (m_nomiMaiuscoli[i].startsWith(cercato))
            aggiungi(i);
        if (r.voci.size() > kSogliaVoci)
            break;
    }
    // The second pass runs even when the first one reached the limit, so it
    // may add one more: those that begin with the text always come first.
    for (size_t i = 0; i < m_nomiMaiuscoli.size(); ++i) {
        const QString& nome = m_nomiMaiuscoli[i];
        // Position 0 is skipped because the first pass already took the names that begin with the
        // text, so no locality appears twice.
        if (nome.indexOf(cercato) > 0)
            aggiungi(i);
        if (r.voci.size() > kSogliaVoci)
            break;
    }
    return r;
}

QStringList perSigla(const QStringList& siglaDenominazione, const QString& testo)
{
    QStringList voci;
    if (testo.isEmpty())
        return voci;
    const QString cercato = testo.toUpper();
    for (const QString& voce : siglaDenominazione) {
        const QStringList pezzi = voce.split(QLatin1Char('-'));
        // value() gives an empty string for a missing part, so an entry with no '-' is matched by
        // its code alone.
        const QString codice = pezzi.value(0).trimmed().toUpper();
        const QString nome = pezzi.value(1).trimmed().toUpper();
        if (codice.startsWith(cercato) || nome.startsWith(cercato))
            voci << voce;
    }
    return voci;
}

QString codiceDaVoce(const QString& voce)
{
    // An entry begins with its code: "MI - Milano" gives "MI".
    return voce.left(2);
}

std::optional<Indirizzo> scelta(const Localita& offerte, int indice, bool daCitta)
{
    // Both lists are bounded, so lists of unequal length are never read past their end.
    if (indice < 0 || indice >= offerte.voci.size() || size_t(indice) >= offerte.localita.size())
        return std::nullopt;
    const TCvDbBeanlocalita* l = offerte.localita[size_t(indice)];
    Indirizzo r{l->cvDbcap, l->cvDblocalita, l->cvDbprovincia, l->cvDbnazione};
    if (daCitta)
        r.citta = taglia(r.citta, kLimiteCitta);
    return r;
}

QString taglia(const QString& testo, int limite)
{
    return testo.size() > limite ? testo.left(limite) : testo;
}

QString testoMappa(const QString& indirizzo1, const QString& indirizzo2, const QString& cap, const QString& citta,
                   const QString& provincia)
{
    QString testo = indirizzo1 + QLatin1Char(' ') + indirizzo2 + QLatin1Char(' ') + cap + QLatin1Char(' ') + citta;
    if (!provincia.isEmpty())
        testo += QStringLiteral(" (") + provincia + QLatin1Char(')');
    return testo;
}

QString urlMappa(const QString& testo)
{
    // toPercentEncoding returns only ASCII, so reading it as Latin-1 loses nothing.
    return QStringLiteral("https://www.google.com/maps?q=") + QString::fromLatin1(QUrl::toPercentEncoding(testo));
}

} // namespace SuggerimentiIndirizzo
