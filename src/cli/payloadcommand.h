#pragma once

#include <QStringList>

#include <cstdio>

// `corvane payload decode|encode|classes`: the protocol inspector for support
// work. Returns the process exit code.
int runPayloadCommand(const QStringList& args, FILE* in, FILE* out, FILE* err);
