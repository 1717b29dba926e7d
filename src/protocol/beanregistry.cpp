/*
 * Builds a table from class name to a factory once per process, then answers lookups and the list
 * of names from it. Each factory makes a fresh default instance. Plain beans are wrapped in
 * BeanPayload, which forwards its visits to the wrapped bean and takes the bean's class name. The
 * request and response classes of each action go in as they are. The table is built on the first
 * call of either public function.
 */
#include "protocol/beanregistry.h"

#include "protocol/actions.h"

#include <functional>
#include <map>

namespace {

template <class B> class BeanPayload final : public TBeanSerializableImpl<BeanPayload<B>> {
public:
    // The payload's className() returns this, so a wrapped bean travels under the bean's own name.
    static constexpr const char* kClassName = B::className;
    B bean;
    template <class V> void visit(V& v) { bean.visit(v); }
    template <class V> void visitWire(V& v) { cvbean::visitWire(bean, v); }
};

using Factory = std::function<std::unique_ptr<TBeanSerializable>()>;

const std::map<QString, Factory>& registry()
{
    // This is a function-local static, so C++ initialises it once, even when several threads reach
    // it first at the same time.
    static const std::map<QString, Factory> map = [] {
        std::map<QString, Factory> m;
        auto addBean = [&m]<class B>(std::type_identity<B>) {
            // emplace keeps the first entry for a name, so a later class registered under the same
            // name is not added.
            m.emplace(QLatin1String(B::className), [] { return std::make_unique<BeanPayload<B>>(); });
        };
        auto addPayload = [&m]<class B>(std::type_identity<B>) {
            m.emplace(QLatin1String(B::kClassName), [] { return std::make_unique<B>(); });
        };
#define CV_REG_DBBEAN(t) addBean(std::type_identity<TCvDbBean##t>{});
        // CV_DB_TABLES expands the macro once for each table name t, registering the class
        // TCvDbBean followed by that name.
        CV_DB_TABLES(CV_REG_DBBEAN)
#undef CV_REG_DBBEAN
        addBean(std::type_identity<TCvDbBeanFiltrospedizione>{});
        addBean(std::type_identity<TCvDbBeanFiltroanagrafica_mittente>{});
        addBean(std::type_identity<TCvDbBeanFiltroanagrafica_destinatario>{});
        addBean(std::type_identity<TBeanSpedizione>{});
        addBean(std::type_identity<TBeanUtente>{});
        addBean(std::type_identity<TBeanAutenticazione>{});
        addBean(std::type_identity<TBeanClientComputerInfo>{});
#define CV_REG_ACTION(Name, wire)                                                                             \
    addPayload(std::type_identity<TAction##Name##Request>{});                                                 \
    addPayload(std::type_identity<TAction##Name##Response>{});
        CV_ACTIONS(CV_REG_ACTION)
#undef CV_REG_ACTION
        return m;
    }();
    return map;
}

} // namespace

std::unique_ptr<TBeanSerializable> creaBeanPerNome(const QString& className)
{
    const auto& m = registry();
    const auto it = m.find(className);
    // An unknown name gives null, and each known name gives a new object on every call.
    return it == m.end() ? nullptr : it->second();
}

QStringList nomiClassiBean()
{
    QStringList names;
    // std::map iterates in key order, so the names come out sorted as QString compares them.
    for (const auto& [name, factory] : registry())
        names.append(name);
    return names;
}
