/*
 * Describes the exchanged tables as X-macros. CV_DB_TABLES calls X once per table name. Each
 * CV_TABLE_<name>(C, P, L) expands to C(kind, column) entries and then P(table) and L(table)
 * entries, so a generator decides what each entry becomes by the macros it passes in. Every name
 * in CV_DB_TABLES has its CV_TABLE_ macro below, and generators reach it by pasting CV_TABLE_ onto
 * the name. The filters, for example, pass CV_FCOL_* for C and CV_NOTHING for P and L. Because C
 * entries are in wire order, inserting, removing or moving one shifts every later field of that
 * table's binary form.
 */
#pragma once

// The one description of the server's tables that the client exchanges. Each
// table lists its columns in wire order (C), then its parent rows (P), then
// its child lists (L). Column kinds: Int (32-bit), Dbl (double), Dt (date-time
// as a day count since 1899-12-30), Str (text). Everything about a DB bean
// (members, setters, flags, binary layout, JSON, the dev server's schema) is
// generated from these lines.

#define CV_DB_TABLES(X)                                                                                       \
    X(tracking_stato) X(tracking_stato_spedizione) X(tracking_origine_dato) X(corriere)                        \
    X(tracking_stato_corriere) X(spedizione) X(collo) X(spedizione_servizio_supplemento)                       \
    X(tracking_avanzamento) X(cliente) X(cliente_connettore) X(connettore) X(account_corriere) X(ftp_list)    \
    X(servizio_supplemento) X(anagrafica_mittente) X(anagrafica_destinatario) X(parametro)                    \
    X(parametro_cliente) X(localita) X(provincia) X(nazione) X(utente) X(ruolo) X(funzionalita)

// The id_ columns here (id_cliente, id_corriere, id_connettore and others) are plain Int columns;
// the only parent entry is tracking_stato_spedizione, which its filter matches with the
// jointracking_stato_spedizione flag. Sender and receiver fields are written out as mitt_* and
// dest_* rather than taken from CV_ANAGRAFICA_COLUMNS, and each of its many Dt columns yields five
// filter conditions.
#define CV_TABLE_spedizione(C, P, L)                                                                          \
    C(Int, id_spedizione) C(Str, rif_azienda) C(Int, id_cliente) C(Str, rif_cliente) C(Int, id_corriere)      \
    C(Str, rif_corriere) C(Int, id_account_corriere) C(Str, mitt_nome) C(Str, mitt_indirizzo1)                 \
    C(Str, mitt_indirizzo2) C(Str, mitt_cap) C(Str, mitt_citta) C(Str, mitt_provincia) C(Str, mitt_nazione)    \
    C(Str, mitt_persona_riferimento) C(Str, mitt_email) C(Str, mitt_telefono) C(Str, mitt_note)               \
    C(Str, dest_nome) C(Str, dest_indirizzo1) C(Str, dest_indirizzo2) C(Str, dest_cap) C(Str, dest_citta)      \
    C(Str, dest_provincia) C(Str, dest_nazione) C(Str, dest_persona_riferimento) C(Str, dest_email)           \
    C(Str, dest_telefono) C(Str, dest_note) C(Int, n_colli) C(Dbl, peso) C(Dbl, volume) C(Dt, data_ordine)    \
    C(Dt, data_richiesta_ritiro) C(Dt, data_richiesta_consegna) C(Dt, data_prevista_ritiro)                  \
    C(Dt, data_prevista_consegna) C(Dt, data_ritiro) C(Dt, data_consegna) C(Dt, dcre) C(Str, ucre)            \
    C(Dt, dmod) C(Str, umod) C(Dbl, peso_dichiarato) C(Dbl, volume_dichiarato) C(Dbl, peso_rilevato)          \
    C(Dbl, volume_rilevato) C(Int, contrassegno) C(Dbl, importo_contrassegno) C(Int, id_spedizione_stato)     \
    C(Dbl, importo_assicurazione) C(Str, flag_sync) C(Dt, data_sync) C(Int, id_tracking_stato_spedizione)     \
    C(Dt, data_ora_ultimo_evento) C(Str, rif_ordine_cliente) C(Int, id_connettore)                            \
    C(Int, id_ordine_connettore)                                                                              \
    P(tracking_stato_spedizione)                                                                              \
    L(collo)

// Child of spedizione and parent list of tracking_avanzamento, so it sits in the middle of that
// chain; declared and measured sizes are separate Dbl groups (_dichiarato, _rilevato) of weight,
// volume and the three dimensions.
#define CV_TABLE_collo(C, P, L)                                                                               \
    C(Int, id_collo) C(Int, id_spedizione) C(Str, tracking_number) C(Dbl, peso) C(Dbl, volume)                \
    C(Dbl, peso_dichiarato) C(Dbl, volume_dichiarato) C(Dbl, dim_x_dichiarato) C(Dbl, dim_y_dichiarato)       \
    C(Dbl, dim_z_dichiarato) C(Dbl, peso_rilevato) C(Dbl, volume_rilevato) C(Dbl, dim_x_rilevato)             \
    C(Dbl, dim_y_rilevato) C(Dbl, dim_z_rilevato) C(Int, id_tracking_stato_corriere)                         \
    C(Dt, data_ora_ultimo_evento_collo)                                                                       \
    P(spedizione) P(tracking_stato_corriere)                                                                  \
    L(tracking_avanzamento)

// Has no P or L entries even though it carries id_spedizione and id_servizio_supplemento, so
// generators see only its four columns; spedizione has no L entry for it either.
#define CV_TABLE_spedizione_servizio_supplemento(C, P, L)                                                     \
    C(Int, id_spedizione_servizio_supplemento) C(Int, id_spedizione) C(Int, id_servizio_supplemento)          \
    C(Str, parametro)

// Four parent entries, the most of any table here, and no child list; flag_errato,
// flag_cancellazione and flag_invio are Str columns and sync is a Dt.
#define CV_TABLE_tracking_avanzamento(C, P, L)                                                                \
    C(Int, id_tracking_avanzamento) C(Int, id_collo) C(Int, id_tracking_stato_corriere) C(Dt, data_ora)       \
    C(Str, firma) C(Str, hub) C(Dt, sync) C(Dt, dcre) C(Str, ucre) C(Dt, dmod) C(Str, umod)                   \
    C(Str, flag_errato) C(Str, flag_cancellazione) C(Int, id_corriere) C(Int, id_tracking_origine_dato)       \
    C(Str, flag_invio)                                                                                        \
    P(collo) P(corriere) P(tracking_origine_dato) P(tracking_stato_corriere)

// Only a child list, no parents: the other side of tracking_avanzamento's
// P(tracking_origine_dato).
#define CV_TABLE_tracking_origine_dato(C, P, L)                                                               \
    C(Int, id_tracking_origine_dato) C(Str, cod_tracking_origine_dato) C(Str, desc_tracking_origine_dato)     \
    L(tracking_avanzamento)

// Columns only, although tracking_stato_corriere lists this table as a parent; ritardo and
// visibilita are Str.
#define CV_TABLE_tracking_stato(C, P, L)                                                                      \
    C(Int, id_tracking_stato) C(Str, desc_tracking_stato) C(Str, tipo) C(Str, ritardo) C(Str, visibilita)

// Parent of both collo and tracking_avanzamento, each of which lists it back with
// P(tracking_stato_corriere); ordine is an Int column.
#define CV_TABLE_tracking_stato_corriere(C, P, L)                                                             \
    C(Int, id_tracking_stato_corriere) C(Str, cod_tracking_stato_corriere) C(Int, id_corriere)                \
    C(Str, cod_stato_corriere) C(Str, desc_stato_corriere) C(Int, id_tracking_stato) C(Int, ordine)           \
    P(corriere) P(tracking_stato)                                                                             \
    L(collo) L(tracking_avanzamento)

// stato_terminale is Str; there is no child list, although spedizione names this table as its
// parent.
#define CV_TABLE_tracking_stato_spedizione(C, P, L)                                                           \
    C(Int, id_tracking_stato_spedizione) C(Str, desc_tracking_stato_spedizione) C(Str, stato_terminale)

// Child lists of tracking_avanzamento and tracking_stato_corriere, both of which name corriere as
// a parent.
#define CV_TABLE_corriere(C, P, L)                                                                            \
    C(Int, id_corriere) C(Str, cod_corriere) C(Str, desc_corriere)                                            \
    L(tracking_avanzamento) L(tracking_stato_corriere)

// dcre, ucre, dmod and umod follow the same Dt/Str pattern as in spedizione and
// tracking_avanzamento.
#define CV_TABLE_cliente(C, P, L)                                                                             \
    C(Int, id_cliente) C(Str, cod_cliente) C(Str, desc_cliente) C(Dt, dcre) C(Str, ucre) C(Dt, dmod)          \
    C(Str, umod) C(Int, id_account_corriere)                                                                  \
    L(cliente_connettore) L(ftp_list)

// Links cliente and connettore: both name it in an L entry, and it names both in P entries.
#define CV_TABLE_cliente_connettore(C, P, L)                                                                  \
    C(Int, id_cliente_connettore) C(Int, id_cliente) C(Int, id_connettore) C(Str, abilitato)                  \
    C(Str, base_url) C(Str, access_key)                                                                       \
    P(cliente) P(connettore)

// Two columns and one child list, the connettore side of cliente_connettore.
#define CV_TABLE_connettore(C, P, L)                                                                          \
    C(Int, id_connettore) C(Str, desc_connettore)                                                             \
    L(cliente_connettore)

// id_ftp_list_out and id_ftp_list_in are plain Int columns; the only ftp_list entry is
// L(ftp_list).
#define CV_TABLE_account_corriere(C, P, L)                                                                    \
    C(Int, id_account_corriere) C(Str, cod_account_corriere) C(Int, id_tipo_account_corriere)                 \
    C(Int, id_corriere) C(Str, cod_cliente) C(Str, cod_indirizzo_mittente) C(Str, cod_filiale_competente)     \
    C(Str, cod_cliente2) C(Str, tipo_account2) C(Int, id_ftp_list_out) C(Int, id_ftp_list_in)                 \
    L(ftp_list)

// port is a Str column, so filter macros would give it = and LIKE rather than ranges; both
// parents, account_corriere and cliente, list ftp_list back.
#define CV_TABLE_ftp_list(C, P, L)                                                                            \
    C(Int, id_ftp_list) C(Str, cod_ftp_list) C(Str, desc_ftp_list) C(Str, tipo_ftp) C(Str, host)              \
    C(Str, port) C(Str, username) C(Str, password) C(Str, path) C(Str, prefisso) C(Int, id_entita)            \
    C(Str, tipo_entita) C(Int, id_tipo_file)                                                                  \
    P(account_corriere) P(cliente)

// servizio and ordine are Int; there is no P entry, although it carries id_corriere.
#define CV_TABLE_servizio_supplemento(C, P, L)                                                                \
    C(Int, id_servizio_supplemento) C(Int, id_corriere) C(Str, cod_servizio_supplemento)                      \
    C(Str, desc_servizio_supplemento) C(Str, parametro) C(Int, servizio) C(Int, ordine)

// Takes only C, so the shared block can add columns but never parent or child-list entries; a
// change here changes both anagrafica tables' layout at once.
#define CV_ANAGRAFICA_COLUMNS(C)                                                                              \
    C(Int, id_cliente) C(Str, nome) C(Str, indirizzo1) C(Str, indirizzo2) C(Str, cap) C(Str, citta)           \
    C(Str, provincia) C(Str, nazione) C(Str, persona_riferimento) C(Str, email) C(Str, telefono) C(Str, note)

// Wire layout: the table's own id, then the twelve shared columns, starting with id_cliente.
#define CV_TABLE_anagrafica_mittente(C, P, L) C(Int, id_anagrafica_mittente) CV_ANAGRAFICA_COLUMNS(C)
// Identical to anagrafica_mittente except for the first column's name; filtri.h generates a filter
// for each.
#define CV_TABLE_anagrafica_destinatario(C, P, L) C(Int, id_anagrafica_destinatario) CV_ANAGRAFICA_COLUMNS(C)

// Every column except the id is Str, including valore and tipo.
#define CV_TABLE_parametro(C, P, L)                                                                           \
    C(Int, id_parametro) C(Str, nome_parametro) C(Str, sezione) C(Str, valore) C(Str, tipo)

// The columns of parametro with id_cliente inserted after the id, so every later field sits one
// position further on than in parametro.
#define CV_TABLE_parametro_cliente(C, P, L)                                                                   \
    C(Int, id_parametro_cliente) C(Int, id_cliente) C(Str, nome_parametro) C(Str, sezione) C(Str, valore)     \
    C(Str, tipo)

// The validity bounds are Dt day counts; codice_istat_comune is Int while cap is Str.
#define CV_TABLE_localita(C, P, L)                                                                            \
    C(Int, id_localita) C(Str, localita) C(Str, provincia) C(Str, cap) C(Int, codice_istat_comune)            \
    C(Dt, data_inizio_validita) C(Dt, data_fine_validita) C(Str, nazione)

// Both codice_istat_ columns are Int; the validity bounds are Dt, as in localita.
#define CV_TABLE_provincia(C, P, L)                                                                           \
    C(Int, id_provincia) C(Int, codice_istat_provincia) C(Int, codice_istat_regione) C(Str, sigla)            \
    C(Str, denominazione) C(Dt, data_inizio_validita) C(Dt, data_fine_validita)

// Three columns; sigla and denominazione share their names with columns of provincia.
#define CV_TABLE_nazione(C, P, L) C(Int, id_nazione) C(Str, sigla) C(Str, denominazione)

// id_livello_accesso is an Int column with no parent entry; nothing here links utente to ruolo or
// funzionalita.
#define CV_TABLE_utente(C, P, L) C(Int, id_utente) C(Str, username) C(Str, password) C(Int, id_livello_accesso)
// One id and one description, with no entries besides columns.
#define CV_TABLE_ruolo(C, P, L) C(Int, id_ruolo) C(Str, desc_ruolo)
// Same shape as ruolo: an id and a description.
#define CV_TABLE_funzionalita(C, P, L) C(Int, id_funzionalita) C(Str, desc_funzionalita)
