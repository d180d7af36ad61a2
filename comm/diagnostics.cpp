/*
 * Writes text to standard error as UTF-8 and flushes after every call.
 */
#include "diagnostics.h"

#include <cstdio>

void writeDiagnostic(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
