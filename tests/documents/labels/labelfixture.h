#pragma once

#include "support/ordiniprova.h"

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
        return impostazioniEtichette(path(QStringLiteral("etichette")), formato, path(QStringLiteral("stampante.zpl")));
    }

private:
    QTemporaryDir m_dir;
};

inline void aggiungiServizio(TBeanSpedizione& o, TIdServizioSupplemento id, const QString& parametro = {})
{
    o.listServiziSupplementi.push_back(std::make_unique<TCvDbBeanspedizione_servizio_supplemento>());
    o.listServiziSupplementi.back()->setCvDbid_servizio_supplemento(int(id));
    o.listServiziSupplementi.back()->setCvDbparametro(parametro);
}
