/*
 * Holds the process-wide session and the lookups it offers over the logged-in user's data.
 * SetSessionLib stores the session and installs it as the remote-call context, and the destructor
 * uninstalls a session only while it is the installed one. The current customer is an index into
 * the user's customer list, reset by every login and set again by setCliente; getCliente and the
 * getters built on it check that index. Parameter lookups never fail: a miss yields a placeholder
 * kept in a mutable map, so the returned reference stays valid for the session's lifetime.
 */
#include "session/sessionlib.h"

#include "foundation/cvllogger.h"

#include <algorithm>

namespace {

std::unique_ptr<TSessionLib>& globalSession()
{
    static std::unique_ptr<TSessionLib> session;
    return session;
}

} // namespace

TSessionLib* SessionLib()
{
    return globalSession().get();
}

void SetSessionLib(std::unique_ptr<TSessionLib> session)
{
    // Installing first matters: the assignment then destroys the previous session, which no longer
    // sees itself as the context and leaves the new one in place. In the other order, it would
    // clear the context after the new session was installed.
    installCallContext(session.get());
    globalSession() = std::move(session);
}

TSessionLib::~TSessionLib()
{
    // Destroying a session that is not the installed context leaves the active context untouched.
    if (callContext() == this)
        installCallContext(nullptr);
}

TCvDbBeancliente* TSessionLib::getCliente() const
{
    // An index of -1, or one outside the current customer list, means no current customer.
    if (!beanUtente || indiceClienteCorrente < 0
        || indiceClienteCorrente >= static_cast<int32_t>(beanUtente->listClienti.size()))
        return nullptr;
    return beanUtente->listClienti[size_t(indiceClienteCorrente)].get();
}

int TSessionLib::setCliente(const QString& codiceCliente)
{
    // Reset first, so no user, a blank code or no match all leave no customer; the return is 0 in
    // every case.
    indiceClienteCorrente = -1;
    if (!beanUtente)
        return 0;
    const QString cercato = codiceCliente.trimmed();
    if (cercato.isEmpty())
        return 0;
    const auto& clienti = beanUtente->listClienti;
    // The search compares trimmed codes without regard to case, and the first match wins.
    for (size_t i = 0; i < clienti.size(); ++i) {
        // Typed at login or pasted: surrounding blanks and the case of the
        // letters do not make another customer.
        if (clienti[i]->cvDbcod_cliente.trimmed().compare(cercato, Qt::CaseInsensitive) == 0) {
            indiceClienteCorrente = static_cast<int32_t>(i);
            break;
        }
    }
    return 0;
}

QString TSessionLib::getCodiceCliente() const
{
    const TCvDbBeancliente* cliente = getCliente();
    return cliente ? cliente->cvDbcod_cliente : QString();
}

QString TSessionLib::getDescrizioneCliente() const
{
    const TCvDbBeancliente* cliente = getCliente();
    return cliente ? cliente->cvDbdesc_cliente : QString();
}

int32_t TSessionLib::getIdCliente() const
{
    const TCvDbBeancliente* cliente = getCliente();
    return cliente ? cliente->cvDbid_cliente : 0;
}

TCvDbBeanftp_list* TSessionLib::getFtpList(const QString& codiceCliente, int32_t idTipoFile) const
{
    if (!beanUtente)
        return nullptr;
    for (const auto& cliente : beanUtente->listClienti) {
        // Unlike setCliente, this compares codes exactly, with case and blanks; it gives the first
        // entry of the given file type among the customers with that code.
        if (cliente->cvDbcod_cliente != codiceCliente)
            continue;
        for (const auto& ftp : cliente->listftp_list) {
            if (ftp->cvDbid_tipo_file == idTipoFile)
                return ftp.get();
        }
    }
    return nullptr;
}

const TCvDbBeanparametro& TSessionLib::GetParametro(const QString& sezione, const QString& nomeParametro) const
{
    for (const auto& p : listDbBeanParametro) {
        // Section and name are both matched without regard to case, and the first match in list
        // order is returned.
        if (p->cvDbsezione.compare(sezione, Qt::CaseInsensitive) == 0
            && p->cvDbnome_parametro.compare(nomeParametro, Qt::CaseInsensitive) == 0)
            return *p;
    }
    Log(QStringLiteral("Parametro '") + sezione + QLatin1Char(':') + nomeParametro + QStringLiteral("' non configurato"));
    // Placeholders are keyed by the exact text passed, so "Stampa" and "stampa" get separate ones.
    // Each miss is logged again, but the placeholder is created once and reused, and its address
    // stays stable because the map holds it through a unique_ptr.
    auto& slot = m_parametriMancanti[{sezione, nomeParametro}];
    if (!slot) {
        slot = std::make_unique<TCvDbBeanparametro>();
        slot->cvDbsezione = sezione;
        slot->cvDbnome_parametro = nomeParametro;
    }
    return *slot;
}

const TCvDbBeanparametro_cliente& TSessionLib::GetParametroCliente(const QString& sezione,
                                                                   const QString& nomeParametro) const
{
    if (const TCvDbBeancliente* cliente = getCliente()) {
        for (const auto& p : listDbBeanParametroCliente) {
            // Customer parameters count only for the current customer's id and are matched
            // exactly, with case. With no current customer, the result is always a placeholder,
            // and no miss is logged.
            if (p->cvDbid_cliente == cliente->cvDbid_cliente && p->cvDbsezione == sezione
                && p->cvDbnome_parametro == nomeParametro)
                return *p;
        }
    }
    auto& slot = m_parametriClienteMancanti[{sezione, nomeParametro}];
    if (!slot) {
        slot = std::make_unique<TCvDbBeanparametro_cliente>();
        slot->cvDbsezione = sezione;
        slot->cvDbnome_parametro = nomeParametro;
    }
    return *slot;
}

TFormatoStampaEtichetta TSessionLib::getFormatoStampaEtichetta() const
{
    const QString& formato = formatoStampaEtichetta;
    if (formato == QLatin1String("A4_4"))
        return TFormatoStampaEtichetta::A4_4;
    if (formato == QLatin1String("A4_1x3"))
        return TFormatoStampaEtichetta::A4_1x3;
    // Three names give the 10x15 thermal label; names are compared exactly, so "zpl" falls through
    // to A4_4.
    if (formato == QLatin1String("ZPL_10x15") || formato == QLatin1String("ZPL") || formato == QLatin1String("ZPL_11x12"))
        return TFormatoStampaEtichetta::ZPL_10x15;
    // 10x10 is honoured only when the current customer's parameter is exactly "S"; otherwise, as
    // for an empty or unknown name, the result is A4_4.
    if (formato == QLatin1String("ZPL_10x10")
        && GetParametroCliente(QStringLiteral("etichetta"), QStringLiteral("formato_sda_zpl_10x10")).cvDbvalore
            == QLatin1String("S"))
        return TFormatoStampaEtichetta::ZPL_10x10;
    return TFormatoStampaEtichetta::A4_4;
}

TFormatoStampaEtichetta TSessionLib::getFormatoA4Riserva() const
{
    return formatoA4Riserva == QLatin1String("A4_1x3") ? TFormatoStampaEtichetta::A4_1x3
                                                       : TFormatoStampaEtichetta::A4_4;
}

TFormatoStampaManifest TSessionLib::getFormatoStampaManifest() const
{
    // Only the exact text "per_collo" gives one manifest per parcel; empty or anything else gives
    // one per shipment.
    return formatoStampaManifest == QLatin1String("per_collo") ? TFormatoStampaManifest::PerCollo
                                                              : TFormatoStampaManifest::PerSpedizione;
}

void TSessionLib::inserisciOrdinato(QStringList& list, const QString& entry)
{
    // The list must already be ascending, since this is a binary search using QString's
    // case-sensitive ordering. Inserting "B" into ["A", "C"] puts it at index 1, and inserting "A"
    // again changes nothing.
    const auto at = std::lower_bound(list.begin(), list.end(), entry);
    if (at != list.end() && *at == entry)
        return;
    list.insert(at, entry);
}

void TSessionLib::impostaDatiLogin(std::unique_ptr<TBeanUtente> utente, CvBeanList<TCvDbBeanlocalita> localita,
                                   CvBeanList<TCvDbBeanprovincia> province, CvBeanList<TCvDbBeannazione> nazioni)
{
    beanUtente = std::move(utente);
    // A new user's customer list makes the old index meaningless, so the caller must call
    // setCliente afterwards.
    indiceClienteCorrente = -1;
    listDbBeanlocalita = std::move(localita);
    listDbBeanprovincia = std::move(province);
    listDbBeannazione = std::move(nazioni);
    listSiglaDenominazioneProvincia.clear();
    // Each list is rebuilt from "sigla - denominazione", sorted, with repeated entries kept once.
    for (const auto& p : listDbBeanprovincia)
        inserisciOrdinato(listSiglaDenominazioneProvincia, p->cvDbsigla + QStringLiteral(" - ") + p->cvDbdenominazione);
    listSiglaDenominazioneNazione.clear();
    for (const auto& n : listDbBeannazione)
        inserisciOrdinato(listSiglaDenominazioneNazione, n->cvDbsigla + QStringLiteral(" - ") + n->cvDbdenominazione);
}
