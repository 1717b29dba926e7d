#pragma once

#include <QStringList>

#include <cstdio>

// Order import from the command line, the same operations as the windows:
//   corvane import file PERCORSO [--layout standard|cliente] [--yes]
//     the server reads the file; the orders and the shortened cells are
//     printed; --yes stores them (insertspedizioni).
//   corvane import ftp
//     the customer ORVALIS's FTP feed, with progress on stderr.
// `verb` is file or ftp.
int runImportCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
