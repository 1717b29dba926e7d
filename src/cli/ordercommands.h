#pragma once

#include <QStringList>

#include <cstdio>

// The order workflow from the command line, running the same operations as
// the windows, validation included:
//   corvane orders confirm|delete|send ID...
//   corvane labels print ID... [--format A4_4|A4_1x3|ZPL_10x15|ZPL_10x10] [--fallback-a4]
//   corvane labels reprint ID... [--fallback-a4]
//   corvane manifest ID... [--per-collo]
// Each prints the files it wrote; a question of the checks is answered Yes by
// --yes and refused otherwise. Returns the process exit code.
// `verb` is confirm, delete or send (orders), print or reprint (labels), or
// empty (manifest).
int runOrderWorkflowCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
