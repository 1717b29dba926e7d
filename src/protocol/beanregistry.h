#pragma once

#include "protocol/beanserializable.h"

#include <QString>
#include <QStringList>

#include <memory>

// Every class that can travel by name: the requests and responses of the
// actions, and the beans they carry. A plain bean (DB bean, filter, composite)
// is wrapped so that its payload is its own binary form, or its JSON object.
std::unique_ptr<TBeanSerializable> creaBeanPerNome(const QString& className);
QStringList nomiClassiBean();
