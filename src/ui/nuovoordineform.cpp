#include "ui/nuovoordineform.h"

#include "foundation/cvllogger.h"
#include "ordini/comandiordini.h"
#include "session/sessionlib.h"
#include "ui/campodecimale.h"
#include "ui/campiordine.h"
#include "ui/interazione.h"
#include "ui/operatorefinestra.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace CampiOrdine;

TCreazioneNuovoOrdineForm::TCreazioneNuovoOrdineForm(ContestoOrdini& contesto, QWidget* parent)
    : TOrdineForm(QStringLiteral("TCreazioneNuovoOrdineForm"), QStringLiteral("Ragione Sociale"), &contesto, parent)
{
    setWindowTitle(QStringLiteral("Crea nuovo ordine"));
    NumberBoxColli->setValue(1);
    NumberBoxPeso->setValore(DatiModuloOrdine{}.peso);
    BtnSalva->setObjectName(QStringLiteral("BtnSalvaNuovoOrdine"));
    BtnSalvaEStampa->setObjectName(QStringLiteral("BtnSalvaEStampa"));
}

void TCreazioneNuovoOrdineForm::prepara(const DatiModuloOrdine* dati, const QString& avviso)
{
    if (dati) {
        impostaDati(*dati);
    } else {
        const QSignalBlocker blocca(ComboBoxCorriere);
        ComboBoxCorriere->setCurrentIndex(ComboBoxCorriere->findText(QStringLiteral("SDA")));
        CaricaAnagraficaMittenteDiDefault();
    }
    GestisciCompatibilitaServiziSupplemento(corriereRegolaServizi());
    ConfiguraInterfacciaPerCorriereSDA();
    regolaContrassegno(false);
    memorizzaValori();
    if (!avviso.isEmpty())
        interazione().showMessage(avviso);
}

void TCreazioneNuovoOrdineForm::CaricaAnagraficaMittenteDiDefault()
{
    const TSessionLib* s = SessionLib();
    if (!s)
        return;
    std::optional<LatoIndirizzo> mittente;
    const TMxEsito esito = ::CaricaAnagraficaMittenteDiDefault(*s, mittente);
    if (!esito.isOk)
        mostraErrore(esito);
    else if (mittente)
        pannelloRitiro->imposta(*mittente);
}

std::unique_ptr<TBeanSpedizione> TCreazioneNuovoOrdineForm::FormToBean(QString& errore) const
{
    const TSessionLib* s = SessionLib();
    if (!s) {
        errore = QStringLiteral("Cliente non definito");
        return nullptr;
    }
    return ordineNuovoDaDati(datiForm(), *s, errore);
}

void TCreazioneNuovoOrdineForm::salva(bool stampa)
{
    if (!controllaCampi())
        return;
    // Without a session the order cannot be built: the command says so.
    static const TSessionLib vuota;
    const TSessionLib* s = SessionLib();
    OperatoreFinestra operatore([this] { return !m_contesto || m_contesto->RisolviModifichePendenti(); });
    const EsitoComando esito = comandi::salvaNuovoOrdine(datiForm(), stampa, s ? *s : vuota, operatore);
    mostraEsitoComando(esito);
    if (esito.datiNonValidi)
        focusSuErrore(esito.messaggio);
    if (!esito.daRicaricare(EsitoComando::OrdiniInCorso))
        return;
    aggiornaFinestraPrincipale(stampa ? Scheda::Invia : Scheda::NuoviOrdini);
    accept();
}

void MostraCreazioneNuovoOrdine(QWidget* parent, ContestoOrdini& contesto, const DatiModuloOrdine* dati,
                                const QString& avviso)
{
    TCreazioneNuovoOrdineForm form(contesto, parent);
    form.prepara(dati, avviso);
    form.exec();
}
