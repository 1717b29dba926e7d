/*
 * Joins error texts onto a result record and skips empty ones.
 */
#include "foundation/mxesito.h"

void AddResError(TMxEsito& esito, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!esito.ResError.isEmpty())
        esito.ResError += QStringLiteral("\n\r");
    esito.ResError += text;
}
