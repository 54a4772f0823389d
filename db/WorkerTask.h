#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

// A long job that writes to the worker's file, handed to the worker by a layer above it (an
// import, say): it runs on the worker's connection with Stop, and tells how far it has come
// through its report, which answers false once the job is to stop.
struct WorkerTask
{
    struct Progress
    {
        qint64 done = 0;   // bytes, say
        qint64 total = 0;  // of `done`; 0: not known
        qint64 count = 0;  // rows, say
        int phase = 0;     // the task's own: what it is doing now
    };
    struct Outcome
    {
        int code = 0;  // SQLite's result code; SQLITE_INTERRUPT when stopped
        QString message;
        qint64 count = 0;
        QStringList notes;  // what the user should hear besides (rows left out, say)
        bool ok() const { return code == 0; }
    };
    using Report = std::function<bool(const Progress& progress)>;
    using Run = std::function<Outcome(sqlite3* connection, const Report& report)>;
};

Q_DECLARE_METATYPE(WorkerTask::Progress)
Q_DECLARE_METATYPE(WorkerTask::Outcome)
