#include "db/WorkerEvents.h"

#include <QMetaType>

namespace {

template <typename Id>
void registerNumberConversion()
{
    if (!QMetaType::hasRegisteredConverterFunction<Id, qulonglong>())
        QMetaType::registerConverter<Id, qulonglong>(&Id::value);
}

}  // namespace

WorkerEvents::WorkerEvents(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<RowPage>();
    qRegisterMetaType<RunOutcome>();
    qRegisterMetaType<QueryResult>();
    qRegisterMetaType<QList<QueryResult>>();
    qRegisterMetaType<ChangeOutcome>();
    qRegisterMetaType<TableInfo::ColumnDefinition>();
    qRegisterMetaType<SchemaSnapshot>();
    qRegisterMetaType<SchemaChange::Context>();
    qRegisterMetaType<SchemaRun::Outcome>();
    // A report's number reads as a plain number from a QVariant too (in a QSignalSpy, say).
    registerNumberConversion<ReadTicket>();
    registerNumberConversion<ExecutionId>();
    registerNumberConversion<TransferId>();
}

WorkerEvents::~WorkerEvents() = default;
