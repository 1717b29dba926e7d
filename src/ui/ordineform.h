#pragma once

#include "ordini/moduloordine.h"
#include "ordini/rubrica.h"
#include "ui/suggerimentiindirizzo.h"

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

// One side of an order form, pickup ("Ritiro") or delivery ("Consegna"): ten
// fields, the four suggestion boxes and the buttons of the address book, the
// map and "save to the address book". The object names carry the side.
class TPannelloIndirizzo final : public QGroupBox {
    Q_OBJECT

public:
    TPannelloIndirizzo(const QString& titolo, const QString& lato, const QString& didascaliaNome,
                       const SuggerimentiIndirizzo::Catalogo& catalogo, QWidget* parent);

    LatoIndirizzo valori() const;
    void imposta(const LatoIndirizzo& valori);
    void setSolaLettura(bool solaLettura);
    // SDA field sizes: name 40, address line 1 50, line 2 disabled, note 80, telephone 20.
    void configuraSda();
    // Marks the fields whose text is longer than the field takes (a value
    // that came from an order or an address book is shown whole, never cut).
    void segnalaLunghezze();
    // The first field longer than its limit, with its message; null when none.
    QWidget* campoTroppoLungo(QString& messaggio) const;

    QLineEdit* EditRagioneSociale;
    QLineEdit* EditIndirizzo1;
    QLineEdit* EditIndirizzo2;
    ComboEditCliente* ComboEditCap;
    ComboEditCliente* ComboEditCitta;
    ComboEditCliente* ComboEditProvincia;
    ComboEditCliente* ComboEditNazione;
    QLineEdit* EditPersonaRiferimento;
    QLineEdit* EditEmail;
    QLineEdit* EditTelefono;
    QLineEdit* EditNote;
    QToolButton* BtnApriAddressBook;
    QToolButton* BtnAggiornaMappa;
    QToolButton* BtnSalvaAnagrafica;
    std::array<TSuggerimentiIndirizzo*, 4> suggerimenti{};

signals:
    void invioRagioneSociale();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LatoSuggerimenti m_lato;
};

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

// "Crea nuovo ordine": an empty order, or one filled from an order to copy or
// to return; "Salva" inserts it, "Salva e stampa" also prints its labels.
class TCreazioneNuovoOrdineForm final : public TOrdineForm {
    Q_OBJECT

public:
    explicit TCreazioneNuovoOrdineForm(QWidget* parent = nullptr);

    void prepara(const TBeanSpedizione* base);
    void CaricaAnagraficaMittenteDiDefault();
    std::unique_ptr<TBeanSpedizione> FormToBean(QString& errore) const;

protected:
    void salva(bool stampa) override;

private:
    QString m_avvisoGiorno;
};

// One existing order, editable in "Nuovi ordini" and "Stampa", read-only
// elsewhere; "Salva" sends only what the operator changed.
class TDettaglioOrdineForm final : public TOrdineForm {
    Q_OBJECT

public:
    TDettaglioOrdineForm(const TBeanSpedizione& ordine, bool isReadOnly, QWidget* parent = nullptr);

    void AggiornaDettaglioOrdine();
    void AggiornaInterfacciaUtente();
    std::unique_ptr<TBeanSpedizione> FormToBean() const;
    bool isReadOnly() const { return m_isReadOnly; }

    QLineEdit* EditSpedizioneNumero;
    QLineEdit* EditRiferimentoSpedizioneTravio;
    QLineEdit* DateEditDataOrdine;
    QLineEdit* EditRifCorriere;

protected:
    int corriereRegolaServizi() const override;
    void ComboBoxCorriereChange() override;
    void servizioCambiato(int casella) override;
    void ComboBoxContrassegnoChange() override;
    bool rubricaDisponibile() const override;
    bool applicaDaPulsanteRubrica() const override { return !m_isReadOnly; }
    bool isSolaLettura() const override { return m_isReadOnly; }
    void salva(bool stampa) override;

private:
    void BeanToForm();

    const TBeanSpedizione& m_ordine;
    bool m_isReadOnly;
};

void MostraCreazioneNuovoOrdine(QWidget* parent, const TBeanSpedizione* base);
void MostraDettaglioOrdine(QWidget* parent, const TBeanSpedizione& ordine, bool isReadOnly);
