#pragma once

#include "foundation/mxesito.h"
#include "ordini/moduloordine.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

// The customer's two address books on the server, senders and recipients.
// They behave alike; the twin decides the actions, filter and texts.
enum class TipoRubrica { Mittenti, Destinatari };

// One entry: its id and its eleven fields.
struct VoceRubrica {
    int32_t id = 0;
    LatoIndirizzo campi;
};

// The texts and names that differ between the twins.
struct TestiRubrica {
    const char* titoloRubrica;      // "Address book mittenti"
    const char* nomeClasse;         // "TAddressBookMittentiForm", for the log
    const char* apertura;           // "MostraAddressBookMittenti"
    const char* domandaElimina;     // "Eliminare i mittenti selezionati?"
    const char* nomeClasseScheda;   // "TAnagraficaMittenteForm"
    const char* titoloScheda;       // "Mittente"
    const char* titoloNuovo;        // "Nuovo mittente"
    const char* titoloModifica;     // "Modifica mittente"
    const char* suffisso;           // "Mittente"
    const char* suffissoPlurale;    // "Mittenti"
};
const TestiRubrica& testiRubrica(TipoRubrica tipo);

// listanagrafica*: the entries of the customer whose name matches the
// pattern (a LIKE pattern). A failed call or refusal gives its message and no entries.
TMxEsito LoadAnagrafiche(TipoRubrica tipo, const QString& filtroCerca, int32_t idCliente, std::vector<VoceRubrica>& voci);
// deleteanagrafica*: chiamataRiuscita tells whether the server answered.
TMxEsito EliminaAnagrafiche(TipoRubrica tipo, const std::vector<int32_t>& ids, bool& chiamataRiuscita);

// The address form's save: the entry is built from the boxes (creation:
// every field; modification: only the fields whose box differs from the
// entry the form was opened with), names and addresses trimmed, the contact
// person, telephone and note as typed; then inserted or updated. On success
// `inviata` is the entry sent (unchanged fields of a modification empty).
TMxEsito SalvaAnagrafica(TipoRubrica tipo, const VoceRubrica& aperta, const LatoIndirizzo& caselle, bool esistente,
                         int32_t idCliente, VoceRubrica& inviata);
// At least one box holds more than blanks.
bool AlmenoUnCampoValorizzato(const LatoIndirizzo& caselle);

// The book's grid: a check column and the eleven fields. The checks belong
// to entries: a new load keeps the entries that are still listed checked,
// wherever they now sit.
class RubricaModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Colonna { ColSelezione = 0, ColNome, ColIndirizzo1, ColIndirizzo2, ColCap, ColCitta, ColProvincia,
                   ColNazione, ColPersona, ColEmail, ColTelefono, ColNote, NumeroColonne };

    explicit RubricaModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString intestazione(int colonna);
    static QString testo(const VoceRubrica& voce, int colonna);

    void setVoci(std::vector<VoceRubrica> voci);
    const std::vector<VoceRubrica>& voci() const { return m_voci; }

    // Checked entries, in the order they were checked.
    std::vector<int32_t> idSelezionati() const { return m_selezionati; }
    std::vector<int> righeSelezionate() const;
    bool isSelezionata(int riga) const;
    void toggleSelezione(int riga);
    // A click on a field: the row becomes the only checked one, or none when it already was.
    void selezionaSolo(int riga);
    void clearSelezione();

signals:
    void selezioneCambiata();

private:
    std::vector<VoceRubrica> m_voci;
    std::vector<int32_t> m_selezionati;
};
