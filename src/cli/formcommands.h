#pragma once

#include <QStringList>

#include <cstdio>

// Orders and address books typed from the command line, through the same
// rules as the order forms and address books of the windows:
//   corvane orders new --json FILE [--yes]      the new-order checks, then insertspedizione; prints the new id
//   corvane orders show ID [--json]             one order of any state (the JSON is what "new" reads)
//   corvane addresses list --senders|--recipients [--search TEXT] [--json]
//   corvane addresses add --senders|--recipients --json FILE
//   corvane addresses edit --senders|--recipients ID --json FILE
//   corvane addresses delete --senders|--recipients ID... [--yes]
// `verb` is new or show, and list, add, edit or delete.
int runOrderFormCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
int runAddressesCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
