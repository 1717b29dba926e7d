/*
 * Converts between an order and the fields of the order form, and calls the server to insert or
 * update an order and to load the default sender. datiDaOrdine fills the fields from an order.
 * ordineNuovoDaDati builds a new order from the fields, and ordineModificatoDaDati builds an
 * update that marks as assigned only the values that differ from the order shown. Both add the
 * ticked service boxes through aggiungiServizi, which maps each box to its service ids through the
 * caselleServizi table. Dates are stored as day counts from 30 December 1899, converted by giorni
 * and daGiorni.
 */
#include "ordini/moduloordine.h"

#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"
#include "ordini/verificaspedizione.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

using S = TIdServizioSupplemento;

double giorni(const QDate& d)
{
    // An invalid date gives 0, which is the epoch itself. Example: 1 January 1900 gives 2.
    return d.isValid() ? double(QDate(1899, 12, 30).daysTo(d)) : 0.0;
}

QDate daGiorni(double g)
{
    // floor drops a time-of-day fraction, and negative values round down: 2.75 gives 1 January
    // 1900, and -0.5 gives 29 December 1899.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(g)));
}

// The side's columns, named once for both sides of the shipment.
#define CV_LATO_CAMPI(X)                                                                                      \
    X(nome, nome) X(indirizzo1, indirizzo1) X(indirizzo2, indirizzo2) X(cap, cap) X(citta, citta)             \
    X(provincia, provincia) X(nazione, nazione) X(personaRiferimento, persona_riferimento) X(email, email)    \
    X(telefono, telefono)

} // namespace

const std::array<CasellaServizio, kNumeroCaselleServizi>& caselleServizi()
{
    // The position of a box is its index everywhere. Boxes 0 to 3 are the registered-mail boxes,
    // two of them paired with ADR, and datiDaOrdine sets them by position. From 4 on, each box
    // holds one service that datiDaOrdine reads with front(), so reordering or merging entries
    // changes both datiDaOrdine and indiceCasella.
    static const std::array<CasellaServizio, kNumeroCaselleServizi> caselle = {{
        {"Raccomandata", {int(S::RAC)}},
        {"Raccomandata Uno", {int(S::RAC1)}},
        {"Raccomandata ADR", {int(S::RAC), int(S::ADR)}},
        {"Raccomandata Uno ADR", {int(S::RAC1), int(S::ADR)}},
        {"Consegna entro le 9", {int(S::CONS9)}},
        {"Consegna entro le 10", {int(S::CONS10)}},
        {"Consegna entro le 12", {int(S::CONS12)}},
        {"Consegna al sabato", {int(S::CONSSAB)}},
        {"Consegna di sera", {int(S::CONSSERA)}},
        {"Consegna al piano", {int(S::CONSPIA)}},
        {"Consegna su appuntamento", {int(S::APPUNT)}},
        {"Consegna programmata", {int(S::CONSPROG)}},
        {"Consegna a giorno stabilito", {int(S::GIORNSTAB)}},
    }};
    return caselle;
}

int indiceCasella(TIdServizioSupplemento servizio)
{
    const auto& c = caselleServizi();
    // Only a box holding exactly that one service matches: RAC gives 0, while ADR, which appears
    // only paired, gives -1.
    for (int i = 0; i < kNumeroCaselleServizi; ++i)
        if (c[size_t(i)].servizi == std::vector<int>{int(servizio)})
            return i;
    return -1;
}

std::vector<int> GetListServiziSupplementoAttivati(const SpunteServizi& spunte, int corriere)
{
    std::vector<int> attivi;
    // Services exist only for courier 1; any other courier gets an empty list.
    if (corriere != 1)
        return attivi;
    const auto& c = caselleServizi();
    for (size_t i = 0; i < c.size(); ++i)
        if (spunte[i])
            attivi.insert(attivi.end(), c[i].servizi.begin(), c[i].servizi.end());
    return attivi;
}

SpunteServizi caselleAbilitate(const SpunteServizi& spunte, int corriereRegola, int corriereSelezionato)
{
    const std::vector<int> attivi = GetListServiziSupplementoAttivati(spunte, corriereSelezionato);
    SpunteServizi abilitate{};
    const auto& c = caselleServizi();
    for (size_t i = 0; i < c.size(); ++i) {
        // A box stays enabled when it is ticked, so it can be unticked, or when its services added
        // to the ticked ones still pass serviziCompatibili for the rule courier. When the selected
        // courier is not 1, the ticked list is empty and each box is tested alone.
        std::vector<int> prova = attivi;
        prova.insert(prova.end(), c[i].servizi.begin(), c[i].servizi.end());
        abilitate[i] = spunte[i] || serviziCompatibili(corriereRegola, prova);
    }
    return abilitate;
}

const CampiDecimaliOrdine& campiDecimaliOrdine()
{
    static const CampiDecimaliOrdine campi = {
        {QStringLiteral("Peso (kg)"), 0, 1000, 3},
        {QStringLiteral("Volume (mc)"), 0, 10, 3},
        {QStringLiteral("Importo contr."), 0, 100000, 2},
        {QStringLiteral("Assicurazione"), 0, 2582.28, 2},
    };
    return campi;
}

QDate regolaGiornoStabilito(const QDate& data, const QDate& oggi)
{
    QDate d = data;
    // The earliest day is two days after `oggi`. With oggi the 10th, a requested 11th or an
    // invalid date becomes the 12th, and that serial then goes through primoGiornoLavorativo.
    const QDate minimo = oggi.addDays(2);
    if (!d.isValid() || d < minimo)
        d = minimo;
    return daGiorni(primoGiornoLavorativo(giorni(d)));
}

QString ConvertMultiLineToSingleLine(const QString& testo)
{
    QString r = testo;
    // CR and LF each become a space, so "a\r\nb" gives "a  b" with two spaces.
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return r;
}

LatoIndirizzo latoDaOrdine(const TCvDbBeanspedizione& s, LatoOrdine lato)
{
    const bool ritiro = lato == LatoOrdine::Ritiro;
    LatoIndirizzo l;
// One field list fills both sides: Ritiro reads the mitt_ columns and Consegna the dest_ ones. The
// note is not in the list, so it is copied separately.
#define CV_DA_ORDINE(campo, col) l.campo = ritiro ? s.cvDbmitt_##col : s.cvDbdest_##col;
    CV_LATO_CAMPI(CV_DA_ORDINE)
    CV_DA_ORDINE(note, note)
#undef CV_DA_ORDINE
    return l;
}

LatoIndirizzo latoPerRubrica(const LatoIndirizzo& lato)
{
    LatoIndirizzo r;
#define CV_TRIM(campo, col) r.campo = lato.campo.trimmed();
    // Every listed field is trimmed, but the note is kept as it is.
    CV_LATO_CAMPI(CV_TRIM)
#undef CV_TRIM
    r.note = lato.note;
    return r;
}

DatiModuloOrdine datiDaOrdine(const TBeanSpedizione& ordine)
{
    const auto& s = ordine.cvDbBeanSpedizione;
    DatiModuloOrdine d;
    d.ritiro = latoDaOrdine(s, LatoOrdine::Ritiro);
    d.consegna = latoDaOrdine(s, LatoOrdine::Consegna);
    // The notes are flattened to one line.
    d.ritiro.note = ConvertMultiLineToSingleLine(d.ritiro.note);
    d.consegna.note = ConvertMultiLineToSingleLine(d.consegna.note);
    d.rifOrdine = s.cvDbrif_ordine_cliente;
    d.rifSpedizione = s.cvDbrif_cliente;
    d.colli = s.cvDbn_colli;
    d.peso = s.cvDbpeso;
    d.volume = s.cvDbvolume;
    d.contrassegno = s.cvDbcontrassegno;
    d.importoContrassegno = s.cvDbimporto_contrassegno;
    d.importoAssicurazione = s.cvDbimporto_assicurazione;
    d.sda = true; // the list has one entry, SDA, whatever the order's courier
    if (s.cvDbid_corriere == 1) {
        const bool adr = ordine.hasServizioSupplemento(int(S::ADR));
        const bool rac = ordine.hasServizioSupplemento(int(S::RAC));
        // Boxes 0 to 3 are rebuilt from the combination of services: an order with RAC and ADR
        // ticks box 2 only. ADR without RAC or RAC1 ticks none of them.
        const bool rac1 = ordine.hasServizioSupplemento(int(S::RAC1));
        d.servizi[0] = rac && !adr;
        d.servizi[1] = rac1 && !adr;
        d.servizi[2] = rac && adr;
        d.servizi[3] = rac1 && adr;
        for (size_t i = 4; i < size_t(kNumeroCaselleServizi); ++i)
            d.servizi[i] = ordine.hasServizioSupplemento(caselleServizi()[i].servizi.front());
        if (const auto* g = ordine.getServizioSupplemento(int(S::GIORNSTAB))) {
            // A parameter of "P" gives 1 and anything else gives 0. The day comes from the order's
            // requested delivery date.
            d.mattinaPomeriggio = g->cvDbparametro == QLatin1String("P") ? 1 : 0;
            d.giornoStabilito = daGiorni(s.cvDbdata_richiesta_consegna);
        }
    }
    return d;
}

namespace {

// The services of the form as new entries of the order, through their setters.
void aggiungiServizi(TBeanSpedizione& o, const DatiModuloOrdine& d, const TSessionLib& session, int32_t idSpedizione,
                     bool conIdSpedizione)
{
    for (int id : GetListServiziSupplementoAttivati(d.servizi, d.corriere())) {
        auto servizio = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
        // A new order leaves the shipment id unset, since the server has not assigned one yet.
        if (conIdSpedizione)
            servizio->setCvDbid_spedizione(idSpedizione);
        servizio->setCvDbid_servizio_supplemento(id);
        if (id == int(S::CONSPROG))
            servizio->setCvDbparametro(parametroConsegnaProgrammata(session));
        // This box also writes the order's requested delivery date, so the day and the M/P
        // parameter always come from the same fields.
        if (id == int(S::GIORNSTAB)) {
            servizio->setCvDbparametro(d.mattinaPomeriggio == 1 ? QStringLiteral("P") : QStringLiteral("M"));
            o.cvDbBeanSpedizione.setCvDbdata_richiesta_consegna(giorni(d.giornoStabilito));
        }
        o.listServiziSupplementi.push_back(std::move(servizio));
    }
}

} // namespace

std::unique_ptr<TBeanSpedizione> ordineNuovoDaDati(const DatiModuloOrdine& d, const TSessionLib& session,
                                                   QString& errore)
{
    Log(QStringLiteral("TCreazioneNuovoOrdineForm.FormToBean - begin"));
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    // Without a customer id above 0, no order is built: errore is set, the end line is still
    // logged, and null is returned.
    if (session.getIdCliente() <= 0) {
        errore = QStringLiteral("Cliente non definito");
        Log(QStringLiteral("TCreazioneNuovoOrdineForm.FormToBean - end"));
        return nullptr;
    }
    s.setCvDbid_cliente(session.getIdCliente());
#define CV_NUOVO(campo, col)                                                                                  \
    s.setCvDbmitt_##col(d.ritiro.campo.trimmed());                                                            \
    s.setCvDbdest_##col(d.consegna.campo.trimmed());
    // Each side field is trimmed before it is stored; the notes are stored untrimmed.
    CV_LATO_CAMPI(CV_NUOVO)
#undef CV_NUOVO
    s.setCvDbmitt_note(d.ritiro.note);
    s.setCvDbdest_note(d.consegna.note);
    s.setCvDbrif_ordine_cliente(d.rifOrdine);
    s.setCvDbrif_cliente(d.rifSpedizione);
    s.setCvDbn_colli(d.colli);
    s.setCvDbpeso(d.peso);
    s.setCvDbvolume(d.volume);
    s.setCvDbcontrassegno(d.contrassegno);
    s.setCvDbimporto_contrassegno(d.importoContrassegno);
    s.setCvDbimporto_assicurazione(d.importoAssicurazione);
    s.setCvDbid_corriere(d.corriere());
    aggiungiServizi(*o, d, session, 0, false);
    // A new order is dated today and starts as Nuovo. The courier account is taken from the
    // session's customer, when there is one.
    s.setCvDbdata_ordine(giorni(QDate::currentDate()));
    s.setCvDbid_spedizione_stato(int(TSpedizioneStato::Nuovo));
    if (const TCvDbBeancliente* c = session.getCliente())
        s.setCvDbid_account_corriere(c->cvDbid_account_corriere);
    Log(QStringLiteral("TCreazioneNuovoOrdineForm.FormToBean - end"));
    return o;
}

std::unique_ptr<TBeanSpedizione> ordineModificatoDaDati(const DatiModuloOrdine& d, const TBeanSpedizione& mostrato,
                                                        const TSessionLib& session)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    const auto& m = mostrato.cvDbBeanSpedizione;
    // Only the id and state come from the order shown; every other field goes through poni. The
    // services are added again from the form whether they changed or not.
    s.cvDbid_spedizione = m.cvDbid_spedizione;
    s.cvDbid_spedizione_stato = m.cvDbid_spedizione_stato;
    // A changed value goes through the setter, which marks it as assigned;
    // an unchanged one is stored as a plain value.
    auto poni = [](auto& valore, bool& assegnato, const auto& nuovo, bool cambiato) {
        valore = nuovo;
        if (cambiato)
            assegnato = true;
    };
#define CV_TESTO(col, testo)                                                                                  \
    poni(s.cvDb##col, s.assigned##col, (testo).trimmed(), (testo) != m.cvDb##col);
#define CV_LATI(campo, col) CV_TESTO(mitt_##col, d.ritiro.campo) CV_TESTO(dest_##col, d.consegna.campo)
    CV_LATO_CAMPI(CV_LATI)
#undef CV_LATI
#undef CV_TESTO
#define CV_VALORE(col, valore) poni(s.cvDb##col, s.assigned##col, valore, (valore) != m.cvDb##col);
    CV_VALORE(mitt_note, d.ritiro.note)
    CV_VALORE(dest_note, d.consegna.note)
    CV_VALORE(rif_ordine_cliente, d.rifOrdine)
    CV_VALORE(rif_cliente, d.rifSpedizione)
    CV_VALORE(n_colli, d.colli)
    CV_VALORE(peso, d.peso)
    CV_VALORE(volume, d.volume)
    CV_VALORE(importo_contrassegno, d.importoContrassegno)
    CV_VALORE(importo_assicurazione, d.importoAssicurazione)
    CV_VALORE(contrassegno, d.contrassegno)
    CV_VALORE(id_corriere, d.corriere())
#undef CV_VALORE
    aggiungiServizi(*o, d, session, m.cvDbid_spedizione, true);
    return o;
}

TMxEsito CreaNuovoOrdine(TBeanSpedizione& ordine)
{
    TMxEsito esito;
    try {
        TActionInsertSpedizioneResponse response;
        // A failed call is returned as it is; a server error carries the server's message.
        const TMxEsito chiamata = TActionInsertSpedizioneClient().eseguiChiamata(ordine, response);
        if (!chiamata.isOk)
            return chiamata;
        if (response.beanMeta.codErrore != 0) {
            esito.ResError = response.beanMeta.messaggioErrore();
            return esito;
        }
        esito.isOk = true;
        // On success ResInteger holds the id the server gave the new shipment.
        esito.ResInteger = response.idBeanSpedizione;
    } catch (const std::exception& e) {
        esito.isOk = false;
        // Exceptions from the call become a failed outcome with the text "Errore: " and the
        // exception's message.
        esito.ResError = QStringLiteral("Errore: ") + QString::fromUtf8(e.what());
    }
    return esito;
}

TMxEsito SalvaOrdine(TBeanSpedizione& ordine)
{
    Log(QStringLiteral("Salva ordine"));
    TActionUpdateSpedizioneResponse response;
    // Unlike CreaNuovoOrdine, nothing here catches exceptions, so whatever the call throws reaches
    // the caller.
    const TMxEsito chiamata = TActionUpdateSpedizioneClient().eseguiChiamata(ordine, response);
    if (!chiamata.isOk)
        return chiamata;
    TMxEsito esito;
    if (response.beanMeta.codErrore != 0) {
        esito.ResError = response.beanMeta.messaggioErrore();
        return esito;
    }
    esito.isOk = true;
    return esito;
}

TMxEsito CaricaAnagraficaMittenteDiDefault(const TSessionLib& session, std::optional<LatoIndirizzo>& mittente)
{
    Log(QStringLiteral("TCreazioneNuovoOrdineForm.CaricaAnagraficaMittenteDiDefault - begin"));
    TMxEsito esito;
    esito.isOk = true;
    // The sender is cleared first, so any failure or empty answer leaves no sender. With no
    // parameter set, the outcome is still OK.
    mittente.reset();
    const QString valore =
        session.GetParametroCliente(QStringLiteral("anagrafica"), QStringLiteral("mittente_default")).cvDbvalore;
    if (!valore.isEmpty()) {
        TCvDbBeanFiltroanagrafica_mittente filtro;
        // The parameter holds the sender's id as text; text that is not a number becomes 0.
        filtro.setCvDbid_anagrafica_mittente(valore.toInt());
        TActionListAnagraficaMittentiResponse response;
        const TMxEsito chiamata = TActionListAnagraficaMittentiClient().eseguiChiamata(filtro, response);
        if (!chiamata.isOk) {
            esito = chiamata;
        } else if (response.beanMeta.codErrore != 0) {
            esito.isOk = false;
            esito.ResError = response.beanMeta.messaggioErrore();
        } else if (!response.listCvDbBeanAnagrafica_mittente->empty()) {
            // The first sender in the answer is used; an empty list leaves none, and the outcome
            // is still OK.
            const auto& a = *response.listCvDbBeanAnagrafica_mittente->front();
            mittente = LatoIndirizzo{a.cvDbnome,      a.cvDbindirizzo1, a.cvDbindirizzo2,
                                     a.cvDbcap,       a.cvDbcitta,      a.cvDbprovincia,
                                     a.cvDbnazione,   a.cvDbpersona_riferimento,
                                     a.cvDbemail,     a.cvDbtelefono,   a.cvDbnote};
        }
    }
    Log(QStringLiteral("TCreazioneNuovoOrdineForm.CaricaAnagraficaMittenteDiDefault - end"));
    return esito;
}
