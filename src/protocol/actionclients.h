#pragma once

// TAction<Name>Client for each of the 24 remote actions. eseguiChiamata takes
// the request's members as arguments (beans, filters and lists are lent to the
// request for the call only; the caller keeps them) and fills the caller's
// response; eseguiChiamataRequest sends a ready request.

#include "foundation/cvllogger.h"
#include "protocol/actionclient.h"
#include "protocol/actions.h"

#include <QScopeGuard>

#include <string_view>

namespace cvaction {

// The credentials of the call context at this moment, and the logged-in
// user's access level (0 before a login).
TBeanAutenticazione credenzialiSessione();
int32_t livelloAccessoSessione();

// Serialises, posts and decodes; unexpected errors are appended to ResError.
TMxEsito eseguiRichiesta(TActionClient& client, const TBeanSerializable& request, TBeanSerializable& response,
                         const char* actionName, TCodifica codifica);


} // namespace cvaction

// The login travels as plain JSON; every other action as compressed binary.
template <class Request, class Response> class TActionClientFor : public TActionClient {
public:
    using RequestType = Request;
    using ResponseType = Response;
    static constexpr TCodifica kCodifica = std::string_view(Request::kActionName) == std::string_view("login")
        ? TCodifica::JSON
        : TCodifica::Binary_Zlib_Base64;

    TMxEsito eseguiChiamataRequest(const Request& request, Response& response)
    {
        return cvaction::eseguiRichiesta(*this, request, response, Request::kActionName, kCodifica);
    }
};

#define CV_AC_ARG(kind, Type, name) CV_AC_ARG_##kind(Type, name)
#define CV_AC_ARG_STR(Type, name) const QString& name,
#define CV_AC_ARG_INT(Type, name)
#define CV_AC_ARG_TRACCIATO(Type, name) TTracciatoOrdini name,
#define CV_AC_ARG_BEAN(Type, name) Type& name,
#define CV_AC_ARG_LIST(Type, name) CvBeanList<Type>& name,
#define CV_AC_ARG_INTLIST(Type, name) std::vector<int32_t>& name,

// The only integer request member is the access level of the two order lists,
// which the session supplies.
#define CV_AC_PUT(kind, Type, name) CV_AC_PUT_##kind(name)
#define CV_AC_PUT_STR(name) request.name = name;
#define CV_AC_PUT_INT(name) request.name = cvaction::livelloAccessoSessione();
#define CV_AC_PUT_TRACCIATO(name) request.name = name;
#define CV_AC_PUT_BEAN(name) request.name.lend(name);
#define CV_AC_PUT_LIST(name) request.name.lend(name);
#define CV_AC_PUT_INTLIST(name) request.name.lend(name);

#define CV_AC_RECLAIM(kind, Type, name) CV_AC_RECLAIM_##kind(name)
#define CV_AC_RECLAIM_STR(name)
#define CV_AC_RECLAIM_INT(name)
#define CV_AC_RECLAIM_TRACCIATO(name)
#define CV_AC_RECLAIM_BEAN(name) request.name.reclaim();
#define CV_AC_RECLAIM_LIST(name) request.name.reclaim();
#define CV_AC_RECLAIM_INTLIST(name) request.name.reclaim();

#define CV_DEFINE_ACTION_CLIENT(Name, wire)                                                                   \
    class TAction##Name##Client final                                                                        \
        : public TActionClientFor<TAction##Name##Request, TAction##Name##Response> {                          \
    public:                                                                                                   \
        static constexpr const char* kNomeAzione = #Name;                                                     \
        TMxEsito eseguiChiamata(CV_REQ_##Name(CV_AC_ARG) TAction##Name##Response& response)                   \
        {                                                                                                     \
            Log(QStringLiteral("Esecuzione " #Name));                                                         \
            TAction##Name##Request request;                                                                   \
            request.beanAutenticazione = cvaction::credenzialiSessione();                                     \
            /* borrowed members go back to their owners however the call ends */                             \
            const auto giveBack = qScopeGuard([&] { CV_REQ_##Name(CV_AC_RECLAIM) });                         \
            CV_REQ_##Name(CV_AC_PUT) return eseguiChiamataRequest(request, response);                         \
        }                                                                                                     \
    };

CV_ACTIONS(CV_DEFINE_ACTION_CLIENT)
#undef CV_DEFINE_ACTION_CLIENT
