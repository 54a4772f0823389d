#pragma once

#include "transfer/ImportOptions.h"
#include "transfer/TypePass.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QThread;

// Asks how to import a file (`importDialog`): its separator (`separatorBox`, guessed from the
// first lines), quote character, whether the first row names the columns (`headerCheckBox`,
// guessed), encoding, a text that means NULL, what to do with rows of the wrong length, and
// where the rows go: a new table (`tableNameField`, named after the file) or an existing
// one, its columns matched by name or by position. The preview (`importPreview`) shows the
// first rows under their columns with the type each will take, which the user may change:
// those of the first rows at once, those of the whole file once a pass over it, on a thread
// of its own, has read it. Accepting asks for nothing more; options() says what was chosen.
class ImportDialog final : public QDialog
{
    Q_OBJECT

public:
    // How many rows the preview shows.
    static constexpr int kPreviewRows = 100;

    ImportDialog(const QString& path, ImportOptions::Format format, const QStringList& tables, QWidget* parent = nullptr);
    ~ImportDialog() override;

    ImportOptions options() const;
    // True once the pass over the whole file has found the columns' types.
    bool typesFromWholeFile() const;
    // A name for the new table, after the file and unlike the tables listed.
    static QString tableNameFor(const QString& path, const QStringList& tables);

signals:
    // The pass over the whole file has ended (its types show in the preview).
    void wholeFileRead();

private:
    void buildForm(const QStringList& tables);
    void buildCsvFields(QFormLayout* form);
    void guessFormat();
    // The options as the fields give them, the types left to be found.
    ImportOptions readingOptions() const;
    // Shows the first rows, and starts the pass over the whole file again.
    void refresh();
    void showPreview(const TypePass::Result& firstRows);
    void setColumnType(int column, ImportOptions::ColumnType type);
    void startWholeFilePass();
    void stopWholeFilePass();
    void onWholeFileRead(quint64 generation, const TypePass::Result& result);
    void onPassProgress(quint64 generation, qint64 bytes, qint64 total);
    void updateTarget();
    void updateOkButton();

    QString m_path;
    ImportOptions::Format m_format;
    QComboBox* m_separatorBox = nullptr;
    QLineEdit* m_otherSeparator = nullptr;
    QComboBox* m_quoteBox = nullptr;
    QCheckBox* m_headerCheckBox = nullptr;
    QComboBox* m_encodingBox;
    QCheckBox* m_nullCheckBox;
    QLineEdit* m_nullTextField;
    QComboBox* m_badRowsBox;
    QComboBox* m_targetBox;
    QLineEdit* m_tableNameField;
    QComboBox* m_existingTableBox;
    QTableWidget* m_preview;
    QLabel* m_statusLabel;
    QDialogButtonBox* m_buttons;

    QStringList m_columns;  // of the whole file once read, of the first rows until then
    QList<ImportOptions::ColumnType> m_detected;  // by column, as the values read allow
    QList<ImportOptions::ColumnType> m_chosen;    // by column: Detect unless the user chose
    bool m_wholeFileRead = false;
    QString m_previewError;

    // The pass over the whole file: a stop flag it looks at, and a number that tells the
    // results of a pass begun before the options last changed from the latest.
    std::unique_ptr<QThread> m_pass;
    std::shared_ptr<std::atomic<bool>> m_passStop;
    quint64 m_generation = 0;
};
