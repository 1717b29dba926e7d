/*
 * Generates the request and response classes of the remote actions from X-macro tables. Each
 * CV_REQ_<Name> and CV_RESP_<Name> applies a macro M to its members in wire order. CV_AM_DECL
 * turns each entry into a member declaration and CV_AM_VISIT turns it into a visitor call.
 * CV_DEFINE_ACTION_BEANS wraps both into a pair of TBeanSerializableImpl classes, and CV_ACTIONS
 * instantiates that pair once per action. The same tables feed the client classes, so adding an
 * entry changes the class, its encoding and the matching eseguiChiamata arguments together.
 */
#pragma once

// The 24 remote actions: for each, TAction<Name>Request (credentials first,
// then its members) and TAction<Name>Response (status block first, then its
// members), in wire order. Members that a caller lends to a request (beans,
// filters, lists) are CvLendable: owned when decoded, borrowed when sent.

#include "model/beanspedizione.h"
#include "model/filtri.h"
#include "protocol/beanautenticazione.h"
#include "protocol/beanserializable.h"
#include "protocol/beanutente.h"

// M(kind, Type, name): kinds STR, INT, TRACCIATO (one byte), BEAN, LIST (of
// beans) and INTLIST.
#define CV_REQ_Login(M) M(BEAN, TBeanClientComputerInfo, beanClientComputerInfo)
// Response members follow beanMeta in this order. Reordering entries changes the order the visitor
// walks them, and so the wire layout.
#define CV_RESP_Login(M)                                                                                      \
    M(BEAN, TBeanUtente, beanUtente) M(LIST, TCvDbBeanlocalita, listDbBeanlocalita)                           \
    M(LIST, TCvDbBeanprovincia, listDbBeanprovincia) M(LIST, TCvDbBeannazione, listDbBeannazione)
// An empty table: the request carries only beanAutenticazione, and the client's eseguiChiamata
// takes just the response.
#define CV_REQ_ListParametri(M)
#define CV_RESP_ListParametri(M)                                                                              \
    M(LIST, TCvDbBeanparametro, listDbBeanparametro) M(LIST, TCvDbBeanparametro_cliente, listDbBeanParametroCliente)
#define CV_REQ_UpdateParametri(M) M(LIST, TCvDbBeanparametro, listDbBeanParametro)
// An empty response table leaves the response with beanMeta alone.
#define CV_RESP_UpdateParametri(M)
#define CV_REQ_UpdateUtente(M) M(BEAN, TBeanUtente, beanUtente)
#define CV_RESP_UpdateUtente(M) M(BEAN, TBeanUtente, beanUtente)
#define CV_REQ_ListServiziSupplemento(M)
#define CV_RESP_ListServiziSupplemento(M) M(LIST, TCvDbBeanservizio_supplemento, listDbBeanservizio_supplemento)
// idLivelloAccesso is an INT entry, so the clients fill it from the session's access level instead
// of taking it as an argument. The filter bean is lent by the caller.
#define CV_REQ_ListSpedizioni(M)                                                                              \
    M(INT, int32_t, idLivelloAccesso) M(BEAN, TCvDbBeanFiltrospedizione, cvDbBeanFiltrospedizione)
#define CV_RESP_ListSpedizioni(M) M(LIST, TBeanSpedizione, listBeanSpedizione)
// The tracking list reuses ListSpedizioni's tables, so any change there changes both actions.
#define CV_REQ_ListSpedizioniTracking(M) CV_REQ_ListSpedizioni(M)
#define CV_RESP_ListSpedizioniTracking(M) CV_RESP_ListSpedizioni(M)
#define CV_REQ_DownloadSpedizioni(M) M(BEAN, TCvDbBeanFiltrospedizione, cvDbBeanFiltrospedizione)
#define CV_RESP_DownloadSpedizioni(M)
#define CV_REQ_InsertSpedizione(M) M(BEAN, TBeanSpedizione, beanSpedizione)
// The only INT response member: declared int32_t and left at 0 until it is decoded.
#define CV_RESP_InsertSpedizione(M) M(INT, int32_t, idBeanSpedizione)
#define CV_REQ_InsertSpedizioni(M) M(LIST, TBeanSpedizione, listBeanSpedizione)
#define CV_RESP_InsertSpedizioni(M)
#define CV_REQ_UpdateSpedizione(M) M(BEAN, TBeanSpedizione, beanSpedizione)
#define CV_RESP_UpdateSpedizione(M) M(BEAN, TBeanSpedizione, beanSpedizione)
#define CV_REQ_UpdateSpedizioni(M) M(LIST, TBeanSpedizione, listBeanSpedizione)
#define CV_RESP_UpdateSpedizioni(M)
// INTLIST entries become CvLendable<std::vector<int32_t>>, holding ids lent by the caller for the
// call.
#define CV_REQ_AssegnaCodiciCollo(M) M(INTLIST, int32_t, listIdSpedizione)
#define CV_RESP_AssegnaCodiciCollo(M) M(LIST, TBeanSpedizione, listBeanSpedizione)
#define CV_REQ_InviaSpedizioni(M) M(INTLIST, int32_t, listIdSpedizione)
#define CV_RESP_InviaSpedizioni(M)
// STR entries are always declared QString, whatever Type says. The TRACCIATO entry starts at
// TTracciatoOrdini::Standard.
#define CV_REQ_ReadOrdini(M)                                                                                  \
    M(STR, QString, codiceCliente) M(STR, QString, nomeFileOrdini) M(STR, QString, bytesFileOrdiniInBase64)   \
    M(TRACCIATO, TTracciatoOrdini, tracciatoOrdini)
// A response may mix lists and plain text: descErroreLettura is visited after the list.
#define CV_RESP_ReadOrdini(M) M(LIST, TBeanSpedizione, listBeanSpedizione) M(STR, QString, descErroreLettura)
#define CV_REQ_InsertTrackingAvanzamento(M) M(LIST, TCvDbBeantracking_avanzamento, listBeantracking_avanzamento)
#define CV_RESP_InsertTrackingAvanzamento(M)
#define CV_REQ_ListAnagraficaMittenti(M)                                                                      \
    M(BEAN, TCvDbBeanFiltroanagrafica_mittente, cvDbBeanFiltroanagrafica_mittente)
#define CV_RESP_ListAnagraficaMittenti(M)                                                                     \
    M(LIST, TCvDbBeananagrafica_mittente, listCvDbBeanAnagrafica_mittente)
#define CV_REQ_InsertAnagraficaMittente(M) M(BEAN, TCvDbBeananagrafica_mittente, cvDbBeanAnagrafica_mittente)
#define CV_RESP_InsertAnagraficaMittente(M)
// This member name differs in case from the Insert request's. The name is the visitor's key, so
// each must be kept exactly as written; listDbBeanParametro and listDbBeanparametro are likewise
// distinct.
#define CV_REQ_UpdateAnagraficaMittente(M) M(BEAN, TCvDbBeananagrafica_mittente, cvDbBeananagrafica_mittente)
#define CV_RESP_UpdateAnagraficaMittente(M)
#define CV_REQ_DeleteAnagraficaMittenti(M) M(INTLIST, int32_t, listIdAnagraficaMittente)
#define CV_RESP_DeleteAnagraficaMittenti(M)
#define CV_REQ_ListAnagraficaDestinatari(M)                                                                   \
    M(BEAN, TCvDbBeanFiltroanagrafica_destinatario, cvDbBeanFiltroanagrafica_destinatario)
#define CV_RESP_ListAnagraficaDestinatari(M)                                                                  \
    M(LIST, TCvDbBeananagrafica_destinatario, listCvDbBeanAnagrafica_destinatario)
#define CV_REQ_InsertAnagraficaDestinatario(M)                                                                \
    M(BEAN, TCvDbBeananagrafica_destinatario, cvDbBeanAnagrafica_destinatario)
#define CV_RESP_InsertAnagraficaDestinatario(M)
#define CV_REQ_UpdateAnagraficaDestinatario(M)                                                                \
    M(BEAN, TCvDbBeananagrafica_destinatario, cvDbBeananagrafica_destinatario)
#define CV_RESP_UpdateAnagraficaDestinatario(M)
#define CV_REQ_DeleteAnagraficaDestinatari(M) M(INTLIST, int32_t, listIdAnagraficaDestinatario)
#define CV_RESP_DeleteAnagraficaDestinatari(M)

// (Name in class and log, wire name)
#define CV_ACTIONS(X)                                                                                         \
    X(Login, "login") X(ListParametri, "listparametri") X(UpdateParametri, "updateparametri")                 \
    X(UpdateUtente, "updateutente") X(ListServiziSupplemento, "listservizisupplemento")                       \
    X(ListSpedizioni, "listspedizioni") X(ListSpedizioniTracking, "listspedizionitracking")                   \
    X(DownloadSpedizioni, "downloadspedizioni") X(InsertSpedizione, "insertspedizione")                       \
    X(InsertSpedizioni, "insertspedizioni") X(UpdateSpedizione, "updatespedizione")                           \
    X(UpdateSpedizioni, "updatespedizioni") X(AssegnaCodiciCollo, "assegnacodicicollo")                       \
    X(InviaSpedizioni, "inviaspedizioni") X(ReadOrdini, "readordini")                                         \
    X(InsertTrackingAvanzamento, "inserttrackingavanzamento")                                                 \
    X(ListAnagraficaMittenti, "listanagraficamittenti") X(InsertAnagraficaMittente, "insertanagraficamittente") \
    X(UpdateAnagraficaMittente, "updateanagraficamittente")                                                   \
    X(DeleteAnagraficaMittenti, "deleteanagraficamittenti")                                                   \
    X(ListAnagraficaDestinatari, "listanagraficadestinatari")                                                 \
    X(InsertAnagraficaDestinatario, "insertanagraficadestinatario")                                           \
    X(UpdateAnagraficaDestinatario, "updateanagraficadestinatario")                                           \
    X(DeleteAnagraficaDestinatari, "deleteanagraficadestinatari")

// The declaration an entry expands to depends only on its kind, and STR, INT and TRACCIATO ignore
// Type. For example, M(BEAN, TBeanUtente, beanUtente) becomes CvLendable<TBeanUtente> beanUtente;.
#define CV_AM_DECL(kind, Type, name) CV_AM_DECL_##kind(Type, name)
#define CV_AM_DECL_STR(Type, name) QString name;
#define CV_AM_DECL_INT(Type, name) int32_t name = 0;
#define CV_AM_DECL_TRACCIATO(Type, name) TTracciatoOrdini name = TTracciatoOrdini::Standard;
#define CV_AM_DECL_BEAN(Type, name) CvLendable<Type> name;
#define CV_AM_DECL_LIST(Type, name) CvLendable<CvBeanList<Type>> name;
#define CV_AM_DECL_INTLIST(Type, name) CvLendable<std::vector<int32_t>> name;

// Each member reaches the visitor under its own name as a string (#name), for example
// v.field("codiceCliente", codiceCliente). Renaming a member therefore changes the key the visitor
// gets.
#define CV_AM_VISIT(kind, Type, name) CV_AM_VISIT_##kind(name)
#define CV_AM_VISIT_STR(name) v.field(#name, name);
#define CV_AM_VISIT_INT(name) v.field(#name, name);
#define CV_AM_VISIT_TRACCIATO(name) v.field(#name, name);
// Beans, bean lists and id lists go to separate visitor entry points (bean, list, intList), while
// STR, INT and TRACCIATO all share field.
#define CV_AM_VISIT_BEAN(name) v.bean(#name, name);
#define CV_AM_VISIT_LIST(name) v.list(#name, name);
#define CV_AM_VISIT_INTLIST(name) v.intList(#name, name);

// Expands to two final classes. kActionName is the wire string and kClassName the generated class
// name, and the fixed first members (beanAutenticazione, beanMeta) are visited before the table
// entries. For Login, TActionLoginRequest holds beanAutenticazione then beanClientComputerInfo,
// and TActionLoginResponse holds beanMeta, beanUtente and three lists.
#define CV_DEFINE_ACTION_BEANS(Name, wire)                                                                    \
    class TAction##Name##Request final : public TBeanSerializableImpl<TAction##Name##Request> {                \
    public:                                                                                                   \
        static constexpr const char* kClassName = "TAction" #Name "Request";                                  \
        static constexpr const char* kActionName = wire;                                                      \
        TBeanAutenticazione beanAutenticazione;                                                               \
        CV_REQ_##Name(CV_AM_DECL)                                                                             \
        template <class V> void visit(V& v)                                                                   \
        {                                                                                                     \
            v.bean("beanAutenticazione", beanAutenticazione);                                                 \
            CV_REQ_##Name(CV_AM_VISIT)                                                                        \
        }                                                                                                     \
    };                                                                                                        \
    class TAction##Name##Response final : public TBeanSerializableImpl<TAction##Name##Response> {              \
    public:                                                                                                   \
        static constexpr const char* kClassName = "TAction" #Name "Response";                                 \
        static constexpr const char* kActionName = wire;                                                      \
        TBeanMeta beanMeta;                                                                                   \
        CV_RESP_##Name(CV_AM_DECL)                                                                            \
        template <class V> void visit(V& v)                                                                   \
        {                                                                                                     \
            v.bean("beanMeta", beanMeta);                                                                     \
            CV_RESP_##Name(CV_AM_VISIT)                                                                       \
        }                                                                                                     \
    };

// Defines all 24 pairs, 48 classes in all. TActionClientFor compares the wire name, not the class
// name, with "login" to choose plain JSON, so that string must stay as it is for the login to keep
// that encoding.
CV_ACTIONS(CV_DEFINE_ACTION_BEANS)
#undef CV_DEFINE_ACTION_BEANS
