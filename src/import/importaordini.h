#pragma once

#include "foundation/cvlcostanti.h"
#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TSessionLib;

// The import dialog without its widgets: the orders read from files by the
// server, the shortened cells, the confirmation. The dialog owns one.
class TImportaOrdini {
public:
    TImportaOrdini() = default;
    TImportaOrdini(const TImportaOrdini&) = delete;
    TImportaOrdini& operator=(const TImportaOrdini&) = delete;

    CvBeanList<TBeanSpedizione> listBeanSpedizione;
    // Entry k of both lists names one highlighted cell.
    QStringList listNomeHeaderColonnaEvidenziata;
    QList<int> listNumeroRigaEvidenziata;
    int idCorriereSelezionato = 1;

    // Whether the customer has a layout of its own, so the operator is asked.
    static bool chiediTracciato(const TSessionLib& session);
    // "Formato <customer>", "Formato standard": option 1 is the customer's layout.
    static QStringList opzioniTracciato(const TSessionLib& session);

    // Sends the file, unread, to readordini and appends the orders received
    // (after CorreggiOrdini) to `list`. A file that is not there: not ok, no text.
    static TMxEsito LeggiOrdiniDaFile(const QString& nomeFile, TTracciatoOrdini tracciato,
                                      CvBeanList<TBeanSpedizione>& list);
    // The same on a worker thread. Called on the application's thread, a
    // local event loop runs until it ends: the windows repaint and a click on
    // a progress dialog's "Annulla" is seen (callers keep other input away).
    // The orders reach `list` on the calling thread, once the file is read.
    static TMxEsito LeggiOrdiniDaFileSenzaBloccare(const QString& nomeFile, TTracciatoOrdini tracciato,
                                                   CvBeanList<TBeanSpedizione>& list);
    // For the customer VISTARO: an invalid recipient province is taken from the postcode.
    static void CorreggiOrdini(CvBeanList<TBeanSpedizione>& ordini, const TSessionLib& session);
    // Shortens every order to the database and, for SDA, the courier's sizes;
    // true when some cell changed.
    bool TroncaCampiTroppoLunghi();

    static QString GetNomeHeaderColonna(const QString& nomeCampo);
    bool IsCellGridEvidenziata(int cellRow, const QString& columnHeader) const;
    static QString GetCodiceServizioSupplemento(int idServizioSupplemento);

    // Stores every order for the current customer with insertspedizioni; on
    // any failure the orders stay.
    TMxEsito ConfermaCaricamento();

    static QString messaggioTroncamenti();

private:
    QSet<QPair<int, QString>> m_evidenziate;
};

// The 33 columns of the import grid; raw text only, the view paints.
class ImportaOrdiniModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        ColCodiceCliente,
        ColRifOrdine,
        ColRifSpedizione,
        ColDataOrdine,
        ColMittNome,
        ColMittIndirizzo1,
        ColMittIndirizzo2,
        ColMittCap,
        ColMittCitta,
        ColMittProvincia,
        ColMittNazione,
        ColMittPersona,
        ColMittEmail,
        ColMittTelefono,
        ColMittNote,
        ColDestNome,
        ColDestIndirizzo1,
        ColDestIndirizzo2,
        ColDestCap,
        ColDestCitta,
        ColDestProvincia,
        ColDestNazione,
        ColDestPersona,
        ColDestEmail,
        ColDestTelefono,
        ColDestNote,
        ColNumeroColli,
        ColPeso,
        ColVolume,
        ColContrassegno,
        ColImportoContrassegno,
        ColServizi,
        ColImportoAssicurata,
        ColumnCount
    };
    // True on a cell that TroncaCampiTroppoLunghi shortened.
    static constexpr int EvidenziataRole = Qt::UserRole + 1;

    explicit ImportaOrdiniModel(TImportaOrdini& importazione, QObject* parent = nullptr);

    static QString intestazione(int colonna);
    QString testo(int riga, int colonna) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // After the orders or the highlights changed.
    void aggiorna();

private:
    TImportaOrdini& m_importazione;
    QString m_codiceCliente;
};
