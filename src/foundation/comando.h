#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What an operator command (print, send, save an order, import from the shop,
// record a tracking event...) hands back to the window or to `corvane`: how it
// went, the one text to show and how, and which lists of orders are to be
// loaded again. The commands show nothing themselves.
struct EsitoComando {
    enum class Tipo { Info, Avviso, Errore };
    // The lists to load again, as flags.
    enum Lista : unsigned {
        NessunaLista = 0,
        OrdiniInCorso = 1u << 0,      // every order but the cancelled and the completed
        OrdiniAnnullati = 1u << 1,    // the cancelled orders
        TrackingCompletati = 1u << 2, // the completed orders with their tracking data
    };

    bool riuscito = false;
    QString messaggio; // what to show; empty: nothing
    Tipo tipo = Tipo::Errore;
    unsigned ricarica = NessunaLista;
    // The failure as the step below gave it, when the window frames it in a
    // text of its own (`messaggio`) and the command line prints it bare.
    QString causa;
    // The order's fields did not pass the checks: `messaggio` names the
    // fields, and the form moves the focus to the first one.
    bool datiNonValidi = false;
    QString documento;    // the file written (a label PDF), when there is one
    int32_t idOrdine = 0; // the order the command created

    bool daRicaricare(Lista lista) const { return (ricarica & lista) != 0; }
    // The text for the command line.
    QString testoCli() const { return causa.isEmpty() ? messaggio : causa; }
};

// What a long job sees of the operator while it runs away from the window:
// it says how far it got and asks, before each step, whether to stop.
class AvanzamentoLavoro {
public:
    virtual ~AvanzamentoLavoro() = default;
    // `fatti` steps of `totale` done (any thread).
    virtual void avanza(int fatti, int totale) = 0;
    // The operator asked to stop (any thread).
    virtual bool annullato() const = 0;
};

// The operator as a command meets them: Yes/No questions and the wait while
// the server works. The windows answer with message boxes and the busy
// cursor, `corvane` with its --yes option.
class Operatore {
public:
    virtual ~Operatore() = default;
    // A Yes/No question (Yes the default); true for Yes.
    virtual bool chiediConferma(const QString& domanda) = 0;
    // The server is being called (true) or has answered (false).
    virtual void attesa(bool inCorso) { (void)inCorso; }
    // A long job in steps (the parcels of a print batch). The windows run it
    // on a thread of its own and show "n di N" with "Annulla" while they keep
    // painting, their other input held; the job touches nothing the window
    // uses. Returns when the job has ended. By default it runs here and is
    // never stopped.
    virtual void lavoroInPassi(const QString& titolo, const std::function<void(AvanzamentoLavoro&)>& lavoro)
    {
        (void)titolo;
        struct Inline final : AvanzamentoLavoro {
            void avanza(int, int) override {}
            bool annullato() const override { return false; }
        } avanzamento;
        lavoro(avanzamento);
    }
    // Before the last step of a command whose reload would drop the grid
    // edits not yet applied: they are applied or dropped, or the command is
    // given up (false).
    virtual bool risolviModifichePendenti() { return true; }
    // Before labels go on an A4 sheet: how many of the sheet's first slots an
    // earlier print used, `proposta` (the remembered one) offered. `foglio`
    // is the sheet and `posti` its slots in print order, in millimetres.
    // Nothing gives the print up; without a question none are used.
    virtual std::optional<int> chiediSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta)
    {
        (void)foglio;
        (void)posti;
        (void)proposta;
        return 0;
    }
};

// The operator's wait for the lifetime of the object.
class AttesaOperatore {
public:
    explicit AttesaOperatore(Operatore& operatore) : m_operatore(operatore) { m_operatore.attesa(true); }
    ~AttesaOperatore() { m_operatore.attesa(false); }
    AttesaOperatore(const AttesaOperatore&) = delete;
    AttesaOperatore& operator=(const AttesaOperatore&) = delete;

private:
    Operatore& m_operatore;
};
