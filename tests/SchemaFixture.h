#pragma once

#include "db/SchemaSnapshot.h"

#include <QString>

// A schema with a bit of everything the structure panel shows: tables with single and
// composite primary keys, NOT NULL, foreign keys to a primary key and to a named column, a
// generated column, a WITHOUT ROWID table, an FTS table (whose shadow tables are SQLite's),
// AUTOINCREMENT (sqlite_sequence), a view, an index, a trigger, and names with spaces,
// quotes, keywords and non-ASCII letters.
QString schemaFixtureSql();

// Makes the fixture's database at the path; returns the path.
QString makeSchemaFixture(const QString& path);

// Reads the file's schema on a connection of its own; fails the test when it cannot.
SchemaSnapshot readSchemaOf(const QString& path);
