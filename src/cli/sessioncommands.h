#pragma once

#include <QStringList>

#include <cstdio>

// `corvane login`, `corvane orders list [--state N]` and `corvane params`:
// the server's view of an account from the command line. Each returns the
// process exit code (1 after printing the error on `err`).
// The verb is the one the command was called with (empty for login and params).
int runLoginCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
int runOrdersCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
int runParamsCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err);
