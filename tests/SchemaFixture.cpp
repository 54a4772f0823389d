#include "SchemaFixture.h"

#include "TestHome.h"

#include "db/SchemaRead.h"
#include "db/SqliteConnection.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

QString schemaFixtureSql()
{
    return QStringLiteral(
        "CREATE TABLE artist(id INTEGER PRIMARY KEY, name TEXT NOT NULL);\n"
        "CREATE TABLE \"album \"\"best\"\" of\"(album_id INTEGER NOT NULL, artist INTEGER REFERENCES artist, "
        "\"select\" TEXT, title TEXT NOT NULL UNIQUE, PRIMARY KEY(album_id, \"select\"));\n"
        "CREATE TABLE \"ünïcødé 表\"(k TEXT PRIMARY KEY, owner INTEGER references artist(id) ON DELETE CASCADE, "
        "doubled INTEGER GENERATED ALWAYS AS (owner * 2) VIRTUAL, plain) WITHOUT ROWID;\n"
        "CREATE TABLE seq(id INTEGER PRIMARY KEY AUTOINCREMENT, x);\n"
        "CREATE INDEX \"by name\" ON artist(name);\n"
        "CREATE UNIQUE INDEX \"lower title\" ON \"album \"\"best\"\" of\"(lower(title), album_id);\n"
        "CREATE VIEW \"select\" AS SELECT name AS artist_name, title FROM artist JOIN \"album \"\"best\"\" of\" "
        "ON artist.id = artist;\n"
        "CREATE TRIGGER artist_gone AFTER DELETE ON artist BEGIN "
        "DELETE FROM \"album \"\"best\"\" of\" WHERE artist = old.id; END;\n"
        "CREATE VIRTUAL TABLE docs USING fts5(body);\n");
}

QString makeSchemaFixture(const QString& path)
{
    return makeDatabase(path, schemaFixtureSql());
}

SchemaSnapshot readSchemaOf(const QString& path)
{
    SqliteConnection connection;
    EXPECT_EQ(connection.open(path), SQLITE_OK) << qPrintable(path);
    SchemaSnapshot snapshot;
    QString message;
    EXPECT_EQ(SchemaRead::read(connection.handle(), snapshot, message), SQLITE_OK) << qPrintable(message);
    return snapshot;
}
