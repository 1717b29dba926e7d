/*
 * Builds a read-only dialog that summarises one order. It shows order data, packages and cash on
 * delivery, then sender and recipient side by side, each value in a read-only line edit made by
 * campo. unisci merges address parts and drops empty pieces. MostraRiepilogoOrdine shows the
 * dialog modally and returns when it is closed.
 */
#include "ui/riepilogoordine.h"

#include "ordini/ordinigridmodel.h"
#include "ordini/verificaspedizione.h"
#include "ui/stile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each value becomes a read-only, styled line edit that shows the start of its text, with the full
// text also in the tooltip.
QLineEdit* campo(const QString& testo, QWidget* parent)
{
    auto* e = new QLineEdit(testo, parent);
    e->setReadOnly(true);
    e->setCursorPosition(0);
    Stile::applicaStile(e, Stile::kEditReadOnly);
    // Wide enough for the whole value (up to a long address line); the
    // frame and padding of the style come on top of the text.
    const QFontMetrics fm(e->font());
    // Example: a text 300 pixels wide with an 'M' of 10 pixels asks for 324. A text wider than 640
    // pixels is held to 640 plus 24, and the rest scrolls inside. The width is never below the
    // style's own minimum.
    const int testoLargo = std::min(fm.horizontalAdvance(testo), fm.horizontalAdvance(QLatin1Char('M')) * 64);
    e->setMinimumWidth(std::max(e->minimumSizeHint().width(), testoLargo + 24));
    e->setToolTip(testo);
    return e;
}

// Each part is trimmed and blank parts are skipped before joining, so missing pieces leave no
// stray separators: {"Via Roma 1", " "} with ", " gives "Via Roma 1".
QString unisci(std::initializer_list<QString> parti, const QString& sep)
{
    QStringList l;
    for (const QString& p : parti)
        if (!p.trimmed().isEmpty())
            l << p.trimmed();
    return l.join(sep);
}

} // namespace

TRiepilogoOrdineForm::TRiepilogoOrdineForm(const TBeanSpedizione& ordine, QWidget* parent) : QDialog(parent)
{
    const auto& s = ordine.cvDbBeanSpedizione;
    // The title carries the value also shown as "Rif. Spedizione".
    setWindowTitle(QStringLiteral("Ordine ") + s.cvDbrif_cliente);
    auto* layout = new QVBoxLayout(this);

    auto* dati = new QGroupBox(QStringLiteral("Ordine"), this);
    auto* fd = new QFormLayout(dati);
    fd->addRow(QStringLiteral("Rif. Ordine:"), campo(s.cvDbrif_ordine_cliente, dati));
    fd->addRow(QStringLiteral("Rif. Spedizione:"), campo(s.cvDbrif_cliente, dati));
    fd->addRow(QStringLiteral("Data Ordine:"), campo(OrdiniGridModel::formattaDataOra(s.cvDbdata_ordine), dati));
    fd->addRow(QStringLiteral("Lettera di vettura:"), campo(s.cvDbrif_corriere, dati));
    fd->addRow(QStringLiteral("Corriere:"), campo(ordine.cvDbBeancorriere.cvDbdesc_corriere, dati));

    auto indirizzo = [&](const QString& titolo, const QString& nome, const QString& ind1, const QString& ind2,
                         const QString& cap, const QString& citta, const QString& prov, const QString& naz,
                         const QString& tel, const QString& email) {
        auto* g = new QGroupBox(titolo, this);
        auto* f = new QFormLayout(g);
        f->addRow(QStringLiteral("Nome:"), campo(nome, g));
        f->addRow(QStringLiteral("Indirizzo:"), campo(unisci({ind1, ind2}, QStringLiteral(", ")), g));
        // Example: postcode "47121", town "Forlì", province "FC" and an empty nation give "47121
        // Forlì (FC)"; the parentheses appear only when the province is not empty.
        f->addRow(QStringLiteral("Località:"),
                  campo(unisci({cap, citta, prov.isEmpty() ? QString() : QStringLiteral("(") + prov + QStringLiteral(")"),
                                naz},
                               QStringLiteral(" ")),
                        g));
        f->addRow(QStringLiteral("Contatti:"), campo(unisci({tel, email}, QStringLiteral(" - ")), g));
        return g;
    };
    auto* indirizzi = new QGridLayout;
    indirizzi->addWidget(indirizzo(QStringLiteral("Mittente"), s.cvDbmitt_nome, s.cvDbmitt_indirizzo1,
                                   s.cvDbmitt_indirizzo2, s.cvDbmitt_cap, s.cvDbmitt_citta, s.cvDbmitt_provincia,
                                   s.cvDbmitt_nazione, s.cvDbmitt_telefono, s.cvDbmitt_email),
                         0, 0);
    indirizzi->addWidget(indirizzo(QStringLiteral("Destinatario"), s.cvDbdest_nome, s.cvDbdest_indirizzo1,
                                   s.cvDbdest_indirizzo2, s.cvDbdest_cap, s.cvDbdest_citta, s.cvDbdest_provincia,
                                   s.cvDbdest_nazione, s.cvDbdest_telefono, s.cvDbdest_email),
                         0, 1);

    auto* colli = new QGroupBox(QStringLiteral("Colli e contrassegno"), this);
    auto* fc = new QFormLayout(colli);
    fc->addRow(QStringLiteral("N. Colli:"), campo(QString::number(s.cvDbn_colli), colli));
    fc->addRow(QStringLiteral("Peso:"), campo(OrdiniGridModel::formattaNumero(s.cvDbpeso), colli));
    fc->addRow(QStringLiteral("Volume:"), campo(OrdiniGridModel::formattaNumero(s.cvDbvolume), colli));
    fc->addRow(QStringLiteral("Contrassegno:"), campo(descrizioneTipoContrassegno(s.cvDbcontrassegno), colli));
    fc->addRow(QStringLiteral("Importo Contr.:"), campo(OrdiniGridModel::formattaNumero(s.cvDbimporto_contrassegno), colli));

    auto* sopra = new QGridLayout;
    sopra->addWidget(dati, 0, 0);
    sopra->addWidget(colli, 0, 1);
    layout->addLayout(sopra);
    layout->addLayout(indirizzi);
    auto* pulsanti = new QDialogButtonBox(this);
    // The only button has the reject role, so both Chiudi and Esc end in reject; it is also the
    // default button for Enter.
    QPushButton* chiudi = pulsanti->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
    chiudi->setDefault(true);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(pulsanti);
    // The dialog is at least 52 'M' widths of its font wide; wider fields can still make it grow.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 52);
}

void MostraRiepilogoOrdine(QWidget* parent, const TBeanSpedizione& ordine)
{
    // The dialog lives on the stack and is destroyed when exec returns; its result code is not
    // used.
    TRiepilogoOrdineForm form(ordine, parent);
    form.exec();
}
