#pragma once

#include "ordini/moduloordine.h"
#include "ordini/rubrica.h"
#include "ui/pannelloindirizzo.h"

#include <QDialog>
#include <QGroupBox>

#include <array>
#include <memory>

class ComboEditCliente;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QBoxLayout;
class QScrollArea;
class TCampoDecimale;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// What the new-order form and the detail form share: the two sides, the
// shipment details, the courier and its services with the compatibility
// rule, the fixed-day date rule, the payment-type rule, the address books,
// the map, and the two save buttons. Each form adds its own filling and save.
class TOrdineForm : public QDialog {
    Q_OBJECT

public:
    ~TOrdineForm() override;

    // The controls as values, and back (BeanToForm without the references).
    DatiModuloOrdine datiForm() const;
    void impostaDati(const DatiModuloOrdine& dati);

    // The service boxes' rule for the given courier; logs begin and end.
    void GestisciCompatibilitaServiziSupplemento(int idCorriere);
    void ConfiguraInterfacciaPerCorriereSDA();

    TPannelloIndirizzo* pannelloRitiro;
    TPannelloIndirizzo* pannelloConsegna;
    QLineEdit* EditRiferimentoOrdineCliente;
    QLineEdit* EditRiferimentoSpedizioneCliente;
    QSpinBox* NumberBoxColli;
    TCampoDecimale* NumberBoxPeso;
    TCampoDecimale* NumberBoxVolume;
    QComboBox* ComboBoxContrassegno;
    TCampoDecimale* NumberBoxImportoContrassegno;
    TCampoDecimale* NumberBoxImportoAssicurazione;
    QComboBox* ComboBoxCorriere;
    QStackedWidget* PagineServizi;
    std::array<QCheckBox*, kNumeroCaselleServizi> CheckServizi{};
    QLabel* LabelConsegnaProgrammata;
    QDateEdit* DateEditGiornoStabilitoConsegna;
    QComboBox* ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio;
    QPushButton* BtnSalva;
    QPushButton* BtnSalvaEStampa;

    QCheckBox* casella(TIdServizioSupplemento servizio) const;
    bool isSalvataggioInCorso() const { return m_salvataggioInCorso; }
    // The values as the form opened (or last saved): Escape asks only when they differ.
    bool isModificato() const;

    // Escape and the close box: with changes, the operator confirms first.
    void reject() override;

protected:
    TOrdineForm(const QString& nomeClasse, const QString& didascaliaNome, QWidget* parent);

    // The strip above the panels (the detail form's references).
    void aggiungiStriscia(QWidget* striscia);
    void inizializzaComboBoxContrassegno();
    void regolaContrassegno(bool solaLettura);
    void DateEditGiornoStabilitoConsegnaChange();
    // The date rule on the fixed day: when the operator leaves the box, picks
    // a day in the calendar, or saves; never on each keystroke.
    void applicaRegolaData();
    void impostaRegolaData(bool attiva) { m_regolaData = attiva; }
    // Before a save: the decimal boxes read and the field lengths checked. On
    // a fault the operator reads the message and the focus goes to the field.
    bool controllaCampi();
    // After a refused check: the focus on the field the first message names.
    void focusSuErrore(const QString& messaggi);
    void memorizzaValori();
    void resizeEvent(QResizeEvent* event) override;

    virtual bool isSolaLettura() const { return false; }
    // The courier id the compatibility rule runs with after a service box change.
    virtual int corriereRegolaServizi() const;
    virtual void ComboBoxCorriereChange();
    virtual void servizioCambiato(int casella);
    virtual void ComboBoxContrassegnoChange();
    // Enter in "Ragione sociale" and the book button of a side.
    virtual bool rubricaDisponibile() const { return true; }
    virtual bool applicaDaPulsanteRubrica() const { return true; }
    virtual void salva(bool stampa) = 0;

    // Both save buttons stay disabled while one runs, so a double click cannot save twice.
    void eseguiSalvataggio(bool stampa);
    // Reloads the main window's working lists and shows one of its tabs.
    static void aggiornaFinestraPrincipale(int tab);
    static void mostraErrore(const TMxEsito& esito);

    QString m_nomeClasse;

private:
    void apriRubrica(TPannelloIndirizzo* pannello, TipoRubrica tipo, const QString& testo, bool applica);
    void salvaInRubrica(TPannelloIndirizzo* pannello, TipoRubrica tipo);
    void apriMappa(const TPannelloIndirizzo* pannello);
    void collegaPannello(TPannelloIndirizzo* pannello, TipoRubrica tipo, const QString& lato);

    void dimensionaPerSchermo();
    void disponi();
    void portaFocus(QWidget* campo);

    std::unique_ptr<SuggerimentiIndirizzo::Catalogo> m_catalogo;
    class QVBoxLayout* m_layout = nullptr;
    QScrollArea* m_scorrimento = nullptr;
    QBoxLayout* m_lati = nullptr;
    QBoxLayout* m_sotto = nullptr;
    DatiModuloOrdine m_valoriIniziali;
    bool m_regolaData = true;
    bool m_salvataggioInCorso = false;
};

