#pragma once

#include <QString>

// Writes a developer diagnostics line to standard error, as UTF-8, at once.
void writeDiagnostic(const QString &text);
