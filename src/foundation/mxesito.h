#pragma once

#include <QString>
#include <cstdint>

// The result record that nearly every operation returns instead of raising.
struct TMxEsito {
    bool isOk = false;
    int32_t codErrore = 0;
    QString ResInfo;
    QString ResError;
    QString ResWarning;
    int32_t ResInteger = 0;
};

// Appends an error text; texts already there are separated by LF CR.
void AddResError(TMxEsito& esito, const QString& text);
