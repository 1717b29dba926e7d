#pragma once

#include "documents/impostazionidocumenti.h"
#include "model/beanspedizione.h"

#include <QTemporaryDir>

#include <memory>

// A temporary folder for the labels, the manifests and a printer that is a
// plain file, with the templates of the source tree.
class LabelFixture {
public:
    LabelFixture() { qputenv("CORVANE_TEMPLATES_DIR", CORVANE_TEMPLATES_SOURCE_DIR); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The settings the labels are printed with: the folder "etichette", the
    // printer "stampante.zpl", the templates named by CORVANE_TEMPLATES_DIR now.
    ImpostazioniDocumenti impostazioni(TFormatoStampaEtichetta formato = TFormatoStampaEtichetta::A4_4) const
    {
        ImpostazioniDocumenti i;
        i.formato = formato;
        i.cartellaEtichette = path(QStringLiteral("etichette"));
        i.stampanteZpl = path(QStringLiteral("stampante.zpl"));
        return i;
    }

private:
    QTemporaryDir m_dir;
};

// An order from Bologna to Milan with `colli` parcels SDA0000<id><k>.
inline std::unique_ptr<TBeanSpedizione> ordineDiProva(int id, int colli)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(id);
    s.setCvDbrif_cliente(QStringLiteral("ORD-%1").arg(id));
    s.setCvDbrif_corriere(QStringLiteral("LDV%1").arg(id));
    s.setCvDbmitt_nome(QStringLiteral("Bottega Rossi"));
    s.setCvDbmitt_indirizzo1(QStringLiteral("Via dei Mille 12"));
    s.setCvDbmitt_cap(QStringLiteral("40121"));
    s.setCvDbmitt_citta(QStringLiteral("Bologna"));
    s.setCvDbmitt_provincia(QStringLiteral("BO"));
    s.setCvDbmitt_nazione(QStringLiteral("IT"));
    s.setCvDbdest_nome(QStringLiteral("Caffe Verdi"));
    s.setCvDbdest_indirizzo1(QStringLiteral("Corso Como 5"));
    s.setCvDbdest_cap(QStringLiteral("20154"));
    s.setCvDbdest_citta(QStringLiteral("Milano"));
    s.setCvDbdest_provincia(QStringLiteral("MI"));
    s.setCvDbdest_nazione(QStringLiteral("IT"));
    s.setCvDbdest_telefono(QStringLiteral(" 02 1234567 "));
    s.setCvDbn_colli(colli);
    s.setCvDbpeso(3.5);
    s.setCvDbvolume(0.02);
    s.setCvDbdata_ordine(46370); // 14/12/2026
    for (int k = 1; k <= colli; ++k) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->setCvDbid_collo(id * 10 + k);
        c->setCvDbtracking_number(QStringLiteral("SDA0000%1%2").arg(id).arg(k));
        c->setCvDbpeso(1.75);
        s.listcollo.push_back(std::move(c));
    }
    return o;
}

inline void aggiungiServizio(TBeanSpedizione& o, TIdServizioSupplemento id, const QString& parametro = {})
{
    o.listServiziSupplementi.push_back(std::make_unique<TCvDbBeanspedizione_servizio_supplemento>());
    o.listServiziSupplementi.back()->setCvDbid_servizio_supplemento(int(id));
    o.listServiziSupplementi.back()->setCvDbparametro(parametro);
}
