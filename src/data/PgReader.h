#pragma once

#include "Database.h"

typedef struct pg_conn PGconn;

// The libpq connection under an open PostgreSQL connection of Qt SQL, or
// nullptr (another engine, closed, or a driver that does not hand it out).
PGconn *PostgresHandle(TDatabase &db);

// Runs a SELECT on PostgreSQL through libpq and fills the data set's columns
// row by row, with the same field types, Null handling and bound parameters
// as the other readers. The connection is Qt's: it is left idle, with nothing
// pending, whatever happens. On an error the set is left closed and
// EDatabaseError carries the server's message and the statement.
void FillFromPostgres(PGconn *conn, const SqlDialect &dialect, const QString &sql, const TDBParameters &params,
                      TDataSet &ds);
