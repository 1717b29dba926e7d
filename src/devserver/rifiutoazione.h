#pragma once

#include "protocol/beanserializable.h"

#include <QString>

// A refusal carried to the action's boundary, where it becomes the status block.
struct TActionError {
    int code;
    QString info;
};

[[noreturn]] inline void rifiuto(const QString& info, int code = int(TCodiciErrore::BAD_REQUEST))
{
    throw TActionError{code, info};
}
