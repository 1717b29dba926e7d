#pragma once

#include <QStringList>

#include <cstdio>

// `corvane payload decode|encode|classes`: the protocol inspector for support
// work. Returns the process exit code.
// `verb` is decode, encode or classes; the payload is read from stdin.
int runPayloadCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
