#include "browser/ImportDialog.h"

#include "transfer/FormatGuess.h"
#include "util/Localizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

using ColumnType = ImportOptions::ColumnType;

// The separators offered, in the order of separatorBox; "other" comes last.
const char kSeparators[] = {',', ';', '\t', '|'};
constexpr int kOtherSeparator = 4;
// The quote characters offered, in the order of the quote box; the last is none.
const char kQuotes[] = {'"', '\'', 0};
// How often, at most, the pass over the whole file says how far it has come.
constexpr int kPassReportMs = 200;
// The types a column can be given, in the order of its box.
const ColumnType kTypes[] = {ColumnType::Integer, ColumnType::Real, ColumnType::Text};

int typeIndex(ColumnType type)
{
    return type == ColumnType::Integer ? 0 : type == ColumnType::Real ? 1 : 2;
}

}  // namespace

ImportDialog::ImportDialog(const QString& path, ImportOptions::Format format, const QStringList& tables, QWidget* parent)
    : QDialog(parent), m_path(path), m_format(format)
{
    setObjectName(QStringLiteral("importDialog"));
    setWindowTitle(Localizer::text("ImportDialogTitle"));
    buildForm(tables);
    guessFormat();
    refresh();
}

ImportDialog::~ImportDialog()
{
    stopWholeFilePass();
}

QString ImportDialog::tableNameFor(const QString& path, const QStringList& tables)
{
    const QString base = QFileInfo(path).completeBaseName();
    QString name = base.isEmpty() ? QStringLiteral("imported") : base;
    for (int suffix = 2; tables.contains(name, Qt::CaseInsensitive); ++suffix)
        name = QStringLiteral("%1_%2").arg(base).arg(suffix);
    return name;
}

void ImportDialog::buildCsvFields(QFormLayout* form)
{
    QWidget* fields = this;
    m_separatorBox = new QComboBox(fields);
    m_separatorBox->setObjectName(QStringLiteral("separatorBox"));
    m_separatorBox->addItems({Localizer::text("SeparatorComma"), Localizer::text("SeparatorSemicolon"),
                              Localizer::text("SeparatorTab"), Localizer::text("SeparatorPipe"), Localizer::text("SeparatorOther")});
    m_otherSeparator = new QLineEdit(fields);
    m_otherSeparator->setObjectName(QStringLiteral("otherSeparatorField"));
    m_otherSeparator->setMaxLength(1);
    // Fields are split on a byte: a separator of its own is one ASCII character.
    m_otherSeparator->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ -~]")), m_otherSeparator));
    m_otherSeparator->setMaximumWidth(40);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(m_separatorBox);
    separatorRow->addWidget(m_otherSeparator);
    separatorRow->addStretch();
    form->addRow(Localizer::text("ImportSeparator"), separatorRow);
    m_quoteBox = new QComboBox(fields);
    m_quoteBox->setObjectName(QStringLiteral("quoteBox"));
    m_quoteBox->addItems({QStringLiteral("\""), QStringLiteral("'"), Localizer::text("QuoteNone")});
    m_quoteBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* quoteRow = new QHBoxLayout;
    quoteRow->addWidget(m_quoteBox);
    quoteRow->addStretch();
    form->addRow(Localizer::text("ImportQuote"), quoteRow);
    m_headerCheckBox = new QCheckBox(Localizer::text("ImportHeader"), fields);
    m_headerCheckBox->setObjectName(QStringLiteral("headerCheckBox"));
    form->addRow(QString(), m_headerCheckBox);

    connect(m_separatorBox, &QComboBox::currentIndexChanged, this, [this] {
        m_otherSeparator->setEnabled(m_separatorBox->currentIndex() == kOtherSeparator);
        refresh();
    });
    connect(m_otherSeparator, &QLineEdit::textChanged, this, &ImportDialog::refresh);
    connect(m_quoteBox, &QComboBox::currentIndexChanged, this, &ImportDialog::refresh);
    connect(m_headerCheckBox, &QCheckBox::toggled, this, &ImportDialog::refresh);
}

void ImportDialog::buildForm(const QStringList& tables)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* fileLabel = new QLabel(QDir::toNativeSeparators(m_path), this);
    fileLabel->setObjectName(QStringLiteral("importFileLabel"));
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(Localizer::text("ImportFile"), fileLabel);
    layout->addLayout(form);
    if (m_format == ImportOptions::Format::Csv)
        buildCsvFields(form);

    QFormLayout* more = form;
    m_encodingBox = new QComboBox(this);
    m_encodingBox->setObjectName(QStringLiteral("encodingBox"));
    m_encodingBox->addItems({QStringLiteral("UTF-8"), QStringLiteral("UTF-16"), QStringLiteral("Latin-1 (ISO 8859-1)")});
    more->addRow(Localizer::text("ImportEncoding"), m_encodingBox);
    m_nullCheckBox = new QCheckBox(Localizer::text("ImportNullText"), this);
    m_nullCheckBox->setObjectName(QStringLiteral("nullCheckBox"));
    m_nullTextField = new QLineEdit(this);
    m_nullTextField->setObjectName(QStringLiteral("nullTextField"));
    m_nullTextField->setPlaceholderText(Localizer::text("ImportNullPlaceholder"));
    m_nullTextField->setEnabled(false);
    auto* nullRow = new QHBoxLayout;
    nullRow->addWidget(m_nullCheckBox);
    nullRow->addWidget(m_nullTextField);
    more->addRow(QString(), nullRow);
    m_badRowsBox = new QComboBox(this);
    m_badRowsBox->setObjectName(QStringLiteral("badRowsBox"));
    m_badRowsBox->addItems({Localizer::text("BadRowsStop"), Localizer::text("BadRowsSkip"), Localizer::text("BadRowsFit")});
    m_badRowsBox->setVisible(m_format == ImportOptions::Format::Csv);
    if (m_format == ImportOptions::Format::Csv)
        more->addRow(Localizer::text("ImportBadRows"), m_badRowsBox);
    m_targetBox = new QComboBox(this);
    m_targetBox->setObjectName(QStringLiteral("targetBox"));
    m_targetBox->addItem(Localizer::text("TargetNewTable"));
    if (!tables.isEmpty())
        m_targetBox->addItems({Localizer::text("TargetByName"), Localizer::text("TargetByPosition")});
    more->addRow(Localizer::text("ImportInto"), m_targetBox);
    m_tableNameField = new QLineEdit(tableNameFor(m_path, tables), this);
    m_tableNameField->setObjectName(QStringLiteral("tableNameField"));
    m_existingTableBox = new QComboBox(this);
    m_existingTableBox->setObjectName(QStringLiteral("existingTableBox"));
    m_existingTableBox->addItems(tables);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(m_tableNameField);
    tableRow->addWidget(m_existingTableBox);
    more->addRow(Localizer::text("ImportTable"), tableRow);

    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("importPreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 8);
    layout->addWidget(m_preview, 1);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("importStatusLabel"));
    m_statusLabel->setWordWrap(true);
    layout->addWidget(m_statusLabel);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(Localizer::text("ImportButton"));
    layout->addWidget(m_buttons);
    resize(760, 620);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_encodingBox, &QComboBox::currentIndexChanged, this, &ImportDialog::refresh);
    connect(m_nullCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        m_nullTextField->setEnabled(on);
        refresh();
    });
    connect(m_nullTextField, &QLineEdit::textChanged, this, &ImportDialog::refresh);
    connect(m_badRowsBox, &QComboBox::currentIndexChanged, this, &ImportDialog::refresh);
    connect(m_targetBox, &QComboBox::currentIndexChanged, this, &ImportDialog::updateTarget);
    connect(m_tableNameField, &QLineEdit::textChanged, this, &ImportDialog::updateOkButton);
    updateTarget();
}

void ImportDialog::guessFormat()
{
    const QByteArray first = FormatGuess::firstBytes(m_path);
    const QSignalBlocker encodingQuiet(m_encodingBox);
    const Utf8Stream::Encoding encoding = Utf8Stream::guess(first);
    m_encodingBox->setCurrentIndex(encoding == Utf8Stream::Encoding::Utf16 ? 1 : encoding == Utf8Stream::Encoding::Latin1 ? 2 : 0);
    if (m_format != ImportOptions::Format::Csv)
        return;
    const QSignalBlocker separatorQuiet(m_separatorBox);
    const QSignalBlocker headerQuiet(m_headerCheckBox);
    const char separator = FormatGuess::separator(first);
    m_separatorBox->setCurrentIndex(int(std::find(std::begin(kSeparators), std::end(kSeparators), separator) - std::begin(kSeparators)));
    m_otherSeparator->setEnabled(false);
    ImportOptions raw = readingOptions();
    raw.header = false;
    m_headerCheckBox->setChecked(FormatGuess::hasHeader(TypePass::run(raw, 20, 20).sample));
}

ImportOptions ImportDialog::readingOptions() const
{
    ImportOptions options;
    options.path = m_path;
    options.format = m_format;
    if (m_format == ImportOptions::Format::Csv) {
        const int separator = m_separatorBox->currentIndex();
        const QByteArray other = m_otherSeparator->text().toUtf8();
        options.separator = separator < kOtherSeparator ? kSeparators[separator] : other.isEmpty() ? ',' : other[0];
        options.quote = kQuotes[std::clamp(m_quoteBox->currentIndex(), 0, 2)];
        options.header = m_headerCheckBox->isChecked();
    }
    static const Utf8Stream::Encoding encodings[] = {Utf8Stream::Encoding::Utf8, Utf8Stream::Encoding::Utf16,
                                                     Utf8Stream::Encoding::Latin1};
    options.encoding = encodings[std::clamp(m_encodingBox->currentIndex(), 0, 2)];
    if (m_nullCheckBox->isChecked())
        options.nullText = m_nullTextField->text().toUtf8();
    static const ImportOptions::BadRows badRows[] = {ImportOptions::BadRows::Stop, ImportOptions::BadRows::Skip,
                                                     ImportOptions::BadRows::Fit};
    options.badRows = badRows[std::clamp(m_badRowsBox->currentIndex(), 0, 2)];
    return options;
}

ImportOptions ImportDialog::options() const
{
    ImportOptions options = readingOptions();
    static const ImportOptions::Target targets[] = {ImportOptions::Target::NewTable, ImportOptions::Target::ExistingByName,
                                                    ImportOptions::Target::ExistingByPosition};
    options.target = targets[std::clamp(m_targetBox->currentIndex(), 0, 2)];
    options.table = options.target == ImportOptions::Target::NewTable ? m_tableNameField->text().trimmed()
                                                                      : m_existingTableBox->currentText();
    for (qsizetype column = 0; column < m_columns.size(); ++column) {
        const ColumnType chosen = m_chosen.value(column, ColumnType::Detect);
        options.types.append(chosen != ColumnType::Detect ? chosen : m_wholeFileRead ? m_detected.value(column) : ColumnType::Detect);
    }
    if (m_wholeFileRead)
        options.columns = m_columns;
    return options;
}

bool ImportDialog::typesFromWholeFile() const
{
    return m_wholeFileRead;
}

void ImportDialog::refresh()
{
    stopWholeFilePass();
    const TypePass::Result firstRows = TypePass::run(readingOptions(), kPreviewRows, kPreviewRows);
    m_previewError = firstRows.error;
    m_wholeFileRead = false;
    m_columns = firstRows.names;
    m_detected = firstRows.types;
    m_chosen = QList<ColumnType>(m_columns.size(), ColumnType::Detect);
    showPreview(firstRows);
    if (m_previewError.isEmpty())
        startWholeFilePass();
    updateOkButton();
}

void ImportDialog::showPreview(const TypePass::Result& firstRows)
{
    m_preview->clear();
    m_preview->setColumnCount(int(m_columns.size()));
    m_preview->setRowCount(int(firstRows.sample.size()) + 1);
    m_preview->setHorizontalHeaderLabels(m_columns);
    QStringList rowNames(Localizer::text("ImportTypeRow"));
    for (qsizetype row = 0; row < firstRows.sample.size(); ++row)
        rowNames.append(QString::number(row + 1));
    m_preview->setVerticalHeaderLabels(rowNames);
    for (int column = 0; column < m_columns.size(); ++column) {
        auto* typeBox = new QComboBox(m_preview);
        typeBox->setObjectName(QStringLiteral("typeBox%1").arg(column));
        for (const ColumnType type : kTypes)
            typeBox->addItem(ImportOptions::typeName(type));
        const ColumnType chosen = m_chosen.value(column, ColumnType::Detect);
        typeBox->setCurrentIndex(typeIndex(chosen != ColumnType::Detect ? chosen : m_detected.value(column)));
        connect(typeBox, &QComboBox::activated, this, [this, column](int index) { m_chosen[column] = kTypes[index]; });
        m_preview->setCellWidget(0, column, typeBox);
        for (int row = 0; row < firstRows.sample.size(); ++row) {
            const QString value = firstRows.sample[row].value(column);
            auto* item = new QTableWidgetItem(value.isNull() ? QStringLiteral("NULL") : value.left(200));
            if (value.isNull())
                item->setForeground(palette().color(QPalette::PlaceholderText));
            m_preview->setItem(row + 1, column, item);
        }
    }
    m_preview->resizeColumnsToContents();
    if (!m_previewError.isEmpty())
        m_statusLabel->setText(QStringLiteral("<span style=\"color:#c0392b\">%1</span>").arg(m_previewError.toHtmlEscaped()));
}

void ImportDialog::setColumnType(int column, ColumnType type)
{
    if (auto* box = qobject_cast<QComboBox*>(m_preview->cellWidget(0, column)); box && m_chosen.value(column) == ColumnType::Detect)
        box->setCurrentIndex(typeIndex(type));
}

void ImportDialog::startWholeFilePass()
{
    const quint64 generation = ++m_generation;
    const ImportOptions options = readingOptions();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_passStop = stop;
    m_statusLabel->setText(Localizer::text("ImportReadingTypes").arg(0));
    m_pass.reset(QThread::create([this, generation, options, stop] {
        QElapsedTimer sinceReport;
        sinceReport.start();
        const TypePass::Result result = TypePass::run(options, 0, -1, [&](qint64 bytes, qint64 total, qint64) {
            if (sinceReport.elapsed() >= kPassReportMs) {
                sinceReport.restart();
                QMetaObject::invokeMethod(this, [this, generation, bytes, total] { onPassProgress(generation, bytes, total); },
                                          Qt::QueuedConnection);
            }
            return !stop->load();
        });
        if (!result.stopped)
            QMetaObject::invokeMethod(this, [this, generation, result] { onWholeFileRead(generation, result); }, Qt::QueuedConnection);
    }));
    m_pass->start();
}

void ImportDialog::stopWholeFilePass()
{
    if (!m_pass)
        return;
    // The pass looks at the flag every few thousand rows: it ends at once.
    m_passStop->store(true);
    m_pass->wait();
    m_pass.reset();
}

void ImportDialog::onPassProgress(quint64 generation, qint64 bytes, qint64 total)
{
    if (generation == m_generation && !m_wholeFileRead && total > 0)
        m_statusLabel->setText(Localizer::text("ImportReadingTypes").arg(bytes * 100 / total));
}

void ImportDialog::onWholeFileRead(quint64 generation, const TypePass::Result& result)
{
    if (generation != m_generation)
        return;
    if (!result.ok()) {
        m_statusLabel->setText(QStringLiteral("<span style=\"color:#c0392b\">%1</span>").arg(result.error.toHtmlEscaped()));
        return;
    }
    // JSON keys first seen past the first rows add columns.
    if (result.names.size() != m_columns.size()) {
        m_columns = result.names;
        m_chosen.resize(m_columns.size(), ColumnType::Detect);
        TypePass::Result firstRows = TypePass::run(readingOptions(), kPreviewRows, kPreviewRows);
        m_detected = result.types;
        showPreview(firstRows);
    }
    m_detected = result.types;
    m_wholeFileRead = true;
    for (int column = 0; column < m_columns.size(); ++column)
        setColumnType(column, m_detected.value(column));
    m_statusLabel->setText(Localizer::text("ImportTypesRead").arg(QLocale().toString(result.rows)));
    emit wholeFileRead();
}

void ImportDialog::updateTarget()
{
    const bool newTable = m_targetBox->currentIndex() == 0;
    m_tableNameField->setVisible(newTable);
    m_existingTableBox->setVisible(!newTable);
    updateOkButton();
}

void ImportDialog::updateOkButton()
{
    const bool named = m_targetBox->currentIndex() != 0 || !m_tableNameField->text().trimmed().isEmpty();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(named && !m_columns.isEmpty());
}
