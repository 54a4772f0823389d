#include "db/WorkerEvents.h"

WorkerEvents::WorkerEvents(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<RowPage>();
    qRegisterMetaType<RunOutcome>();
    qRegisterMetaType<ChangeOutcome>();
}

WorkerEvents::~WorkerEvents() = default;
