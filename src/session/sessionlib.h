#pragma once

#include "foundation/cvlcostanti.h"
#include "model/dbbeans.h"
#include "protocol/beanautenticazione.h"
#include "protocol/beanutente.h"
#include "protocol/callcontext.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>

// The process-wide state of the client: server address, credentials, the
// logged-in user and the current customer, print settings, the server's
// parameters and the lookup tables from the login. It owns all it holds, and
// is the context of the remote calls while it is the process-wide session.
class TSessionLib final : public CallContext {
public:
    TSessionLib() = default;
    ~TSessionLib() override;
    TSessionLib(const TSessionLib&) = delete;
    TSessionLib& operator=(const TSessionLib&) = delete;

    bool isAmbienteProduzione = true;
    QString CvUrl;
    int32_t CvConnectTimeout = 0;
    // A PEM file of extra authorities trusted for a private server; empty for none.
    QString CvCaFile;
    TBeanAutenticazione BeanAutenticazione;
    std::unique_ptr<TBeanUtente> beanUtente;
    int32_t indiceClienteCorrente = -1;
    QString codClienteDefault;
    QString pathLdv;
    QString pathManifest;
    int32_t versioneDocuments = 0;
    QString urlStampanteZpl;
    QString formatoStampaEtichetta;
    QString formatoStampaManifest;
    // Every label's barcodes read back before it is shown or printed ([Stampa] verifica_etichette).
    bool verificaEtichette = true;
    // The A4 sheet a failing thermal printer falls back to ([Stampa]
    // formato_a4_riserva: A4_4 or A4_1x3; A4_4 when missing or other).
    QString formatoA4Riserva;
    CvBeanList<TCvDbBeanparametro> listDbBeanParametro;
    CvBeanList<TCvDbBeanparametro_cliente> listDbBeanParametroCliente;
    CvBeanList<TCvDbBeanlocalita> listDbBeanlocalita;
    CvBeanList<TCvDbBeanprovincia> listDbBeanprovincia;
    CvBeanList<TCvDbBeannazione> listDbBeannazione;
    QStringList listSiglaDenominazioneProvincia;
    QStringList listSiglaDenominazioneNazione;

    // Null when there is no current customer; the session keeps ownership.
    TCvDbBeancliente* getCliente() const;
    // Exact, case-sensitive match on cod_cliente; no match leaves no customer.
    int setCliente(const QString& codiceCliente);
    QString getCodiceCliente() const;
    QString getDescrizioneCliente() const;
    int32_t getIdCliente() const;
    TCvDbBeanftp_list* getFtpList(const QString& codiceCliente, int32_t idTipoFile) const;

    // A missing parameter gives an empty one (logged for the global ones),
    // kept by the session so that the reference stays valid.
    const TCvDbBeanparametro& GetParametro(const QString& sezione, const QString& nomeParametro) const;
    const TCvDbBeanparametro_cliente& GetParametroCliente(const QString& sezione, const QString& nomeParametro) const;

    TFormatoStampaEtichetta getFormatoStampaEtichetta() const;
    // A4_1x3 when formatoA4Riserva says so, otherwise A4_4.
    TFormatoStampaEtichetta getFormatoA4Riserva() const;
    TFormatoStampaManifest getFormatoStampaManifest() const;

    // Takes the login's user and lookup tables, rebuilding the two sorted lists.
    void impostaDatiLogin(std::unique_ptr<TBeanUtente> utente, CvBeanList<TCvDbBeanlocalita> localita,
                          CvBeanList<TCvDbBeanprovincia> province, CvBeanList<TCvDbBeannazione> nazioni);

    // Inserts keeping ascending order; an entry already present is ignored.
    static void inserisciOrdinato(QStringList& list, const QString& entry);

    QString serverUrl() const override { return CvUrl; }
    int32_t connectTimeoutMs() const override { return CvConnectTimeout; }
    QString caFile() const override { return CvCaFile; }
    TBeanAutenticazione credentials() const override { return BeanAutenticazione; }
    int32_t accessLevel() const override { return beanUtente ? beanUtente->cvDbBeanutente.cvDbid_livello_accesso : 0; }

private:
    mutable std::map<std::pair<QString, QString>, std::unique_ptr<TCvDbBeanparametro>> m_parametriMancanti;
    mutable std::map<std::pair<QString, QString>, std::unique_ptr<TCvDbBeanparametro_cliente>>
        m_parametriClienteMancanti;
};

// The process-wide session, also installed as the call context; null until a
// login is first prepared.
TSessionLib* SessionLib();
void SetSessionLib(std::unique_ptr<TSessionLib> session);
