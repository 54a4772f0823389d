#include "workspace/SqlTabs.h"

#include "util/FileSaver.h"
#include "util/Localizer.h"
#include "util/Prompter.h"
#include "views/SqlConsole.h"
#include "workspace/SessionStore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Only the current tab's editor carries the form's name, so that the name finds the editor
// that Run and Clear act on.
const QString kCurrentEditorName = QStringLiteral("textView");
const QString kOtherEditorName = QStringLiteral("sqlTabEditor");
constexpr int kLinesLoadedFirst = 160;  // past the first line shown: more than a tall screen holds
constexpr int kLinesLoadedFirstAtLeast = 40;

}  // namespace

SqlTabs::SqlTabs(SessionStore& store, QTabWidget* tabs, SqlConsole* firstEditor, Prompter& prompter, QObject* parent)
    : QObject(parent), m_store(store), m_tabs(tabs), m_firstEditor(firstEditor), m_prompter(prompter),
      m_shelf(new QWidget(tabs))
{
    m_shelf->hide();
    if (firstEditor)
        m_editorLook = {firstEditor->minimumSize(), firstEditor->tabChangesFocus(), firstEditor->placeholderText(), firstEditor->font()};
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &SqlTabs::saveNow);
    // One close button, on the current tab: a session of many tabs makes no button for each.
    m_tabs->setTabsClosable(false);
    m_closeButton = new QToolButton(m_tabs);
    m_closeButton->setObjectName(QStringLiteral("sqlTabCloseButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(m_tabs->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setToolTip(Localizer::text("ActionCloseTab"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &QToolButton::clicked, this, [this] { closeTab(m_tabs->currentIndex()); });
    m_tabs->setMovable(true);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->installEventFilter(this);
    // The form's page is where the first tab's editor lives; it is shelved until a tab takes it.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->setParent(m_shelf);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, &SqlTabs::onCurrentChanged);
    connect(m_tabs, &QTabWidget::tabBarDoubleClicked, this, &SqlTabs::renameTab);
    connect(m_tabs->tabBar(), &QTabBar::tabMoved, this, [this](int from, int to) {
        TabList& list = m_files[m_file];
        if (from >= 0 && to >= 0 && from < list.size() && to < list.size())
            list.move(from, to);
        emit sessionChanged();
    });
    // While the window is being made, the text of the tab shown is read once it is made: the
    // tabs of no file, shown first, are passed over when a file is opened at once.
    QMetaObject::invokeMethod(this, [this] {
        m_loadingLater = false;
        if (const std::shared_ptr<Tab> tab = tabAt(m_tabs->currentIndex()))
            ensureLoaded(*tab);
    }, Qt::QueuedConnection);
    addAction(QStringLiteral("actionNewTab"), QStringLiteral("ActionNewTab"), {QKeySequence(Qt::CTRL | Qt::Key_T)},
              [this] { newTab(); });
    addAction(QStringLiteral("actionCloseTab"), QStringLiteral("ActionCloseTab"), {QKeySequence(Qt::CTRL | Qt::Key_F4)},
              [this] { closeTab(m_tabs->currentIndex()); });
    addAction(QStringLiteral("actionReopenTab"), QStringLiteral("ActionReopenTab"),
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}, [this] { reopenTab(); });
    addAction(QStringLiteral("actionNextTab"), QStringLiteral("ActionNextTab"),
              {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, [this] { nextTab(); });
    addAction(QStringLiteral("actionPreviousTab"), QStringLiteral("ActionPreviousTab"),
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
              [this] { previousTab(); });
    addAction(QStringLiteral("actionOpenSql"), QStringLiteral("ActionOpenSql"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
              [this] { openSqlFile(); });
    addAction(QStringLiteral("actionSaveSql"), QStringLiteral("ActionSaveSql"), {QKeySequence(Qt::CTRL | Qt::Key_S)},
              [this] { saveSql(); });
    addAction(QStringLiteral("actionSaveSqlAs"), QStringLiteral("ActionSaveSqlAs"), {}, [this] { saveSqlAs(); });
}

SqlTabs::~SqlTabs() = default;

void SqlTabs::addAction(const QString& name, const QString& textKey, const QList<QKeySequence>& keys,
                        const std::function<void()>& run)
{
    auto* action = new QAction(Localizer::text(textKey), m_tabs);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, run);
    m_actions.append(action);
}

QList<QAction*> SqlTabs::actions() const
{
    return m_actions;
}

SqlConsole* SqlTabs::currentEditor() const
{
    const std::shared_ptr<Tab> tab = tabAt(m_tabs->currentIndex());
    return tab ? tab->editor.data() : nullptr;
}

QString SqlTabs::currentTabId() const
{
    const std::shared_ptr<Tab> tab = tabAt(m_tabs->currentIndex());
    return tab ? tab->state.id : QString();
}

QString SqlTabs::currentFile() const
{
    return m_file;
}

void SqlTabs::restore(const QList<FileTabs>& files, const QList<TabState>& closedTabs)
{
    for (const FileTabs& file : files) {
        if (file.tabs.isEmpty() || m_files.contains(file.file))
            continue;
        TabList& list = m_files[file.file];
        for (const TabState& state : file.tabs)
            list.append(std::make_shared<Tab>(Tab{state, {}, {}, false, false}));
        m_currentOf.insert(file.file, std::clamp(file.current, 0, int(list.size()) - 1));
    }
    for (const TabState& state : closedTabs)
        m_closed.append(std::make_shared<Tab>(Tab{state, {}, {}, false, false}));
    while (m_closed.size() > kKeptClosedTabs)
        forget(m_closed.takeFirst());
}

void SqlTabs::forget(const std::shared_ptr<Tab>& tab)
{
    m_store.forgetTabText(tab->state.id);
    if (tab->page)
        tab->page->deleteLater();
}

QList<FileTabs> SqlTabs::fileTabs() const
{
    QList<FileTabs> files;
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        FileTabs file;
        file.file = it.key();
        for (const std::shared_ptr<Tab>& tab : it.value())
            file.tabs.append(tab->state);
        file.current = it.key() == m_file ? m_tabs->currentIndex() : m_currentOf.value(it.key());
        if (!file.tabs.isEmpty())
            files.append(file);
    }
    return files;
}

QList<TabState> SqlTabs::closedTabs() const
{
    QList<TabState> closed;
    for (const std::shared_ptr<Tab>& tab : m_closed)
        closed.append(tab->state);
    return closed;
}

void SqlTabs::showTabsOf(const QString& file)
{
    if (file == m_file && m_tabs->count() > 0)
        return;
    saveNow();
    m_switching = true;
    if (m_tabs->count() > 0)
        m_currentOf.insert(m_file, m_tabs->currentIndex());
    for (const std::shared_ptr<Tab>& tab : std::as_const(m_files[m_file]))
        shelve(tab);
    m_file = file;
    TabList& list = m_files[m_file];
    if (list.isEmpty()) {
        TabState state;
        state.id = m_store.newTabId();
        state.title = nextTitle();
        list.append(std::make_shared<Tab>(Tab{state, {}, {}, true, false}));
    }
    for (int index = 0; index < list.size(); ++index)
        showTab(list[index], index);
    m_switching = false;
    const int current = std::clamp(m_currentOf.value(m_file), 0, int(list.size()) - 1);
    if (m_tabs->currentIndex() == current)
        onCurrentChanged(current);
    else
        m_tabs->setCurrentIndex(current);
    emit sessionChanged();
}

void SqlTabs::shelve(const std::shared_ptr<Tab>& tab)
{
    noteCursor(*tab);
    if (tab->editor)
        tab->editor->setObjectName(kOtherEditorName);
    const int index = m_tabs->indexOf(tab->page);
    if (index >= 0) {
        // The bar deletes the buttons of a tab it removes: the close button is taken off first.
        if (m_tabs->tabBar()->tabButton(index, QTabBar::RightSide) == m_closeButton)
            m_tabs->tabBar()->setTabButton(index, QTabBar::RightSide, nullptr);
        m_tabs->removeTab(index);
    }
    if (tab->page)
        tab->page->setParent(m_shelf);
}

void SqlTabs::showTab(const std::shared_ptr<Tab>& tab, int index)
{
    // The editor is made when the tab is first shown: a session of many tabs starts at once.
    if (!tab->page)
        tab->page = new QWidget(m_shelf);
    m_tabs->insertTab(index, tab->page, tab->state.title);
    m_tabs->setTabToolTip(index, QDir::toNativeSeparators(tab->state.sqlFile));
    updateTitle(*tab);
}

void SqlTabs::updateTitle(const Tab& tab)
{
    const int index = m_tabs->indexOf(tab.page);
    if (index < 0)
        return;
    const bool differs = !tab.state.sqlFile.isEmpty() && tab.editor && tab.editor->document()->isModified();
    m_tabs->setTabText(index, differs ? Localizer::text("SqlTabChanged").arg(tab.state.title) : tab.state.title);
}

void SqlTabs::ensureEditor(Tab& tab)
{
    if (tab.editor || !tab.page)
        return;
    // A page gets its layout with its editor: the pages of a session's many tabs cost little.
    auto* layout = new QVBoxLayout(tab.page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The form's own editor serves the first tab shown.
    if (m_firstEditor && !m_firstEditorTaken) {
        m_firstEditorTaken = true;
        tab.editor = m_firstEditor;
        tab.page->layout()->addWidget(m_firstEditor);
    } else {
        tab.editor = makeEditor(tab.page);
    }
    tab.editor->setObjectName(kOtherEditorName);
    Tab* raw = &tab;
    connect(tab.editor->document(), &QTextDocument::contentsChanged, this, [this, raw] { onTextChanged(*raw); });
    connect(tab.editor->document(), &QTextDocument::modificationChanged, this, [this, raw] { updateTitle(*raw); });
    connect(tab.editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_saveTimer.isActive())
            m_saveTimer.start();
    });
}

SqlConsole* SqlTabs::makeEditor(QWidget* page) const
{
    auto* editor = new SqlConsole(page);
    page->layout()->addWidget(editor);
    editor->setMinimumSize(m_editorLook.minimumSize);
    editor->setTabChangesFocus(m_editorLook.tabChangesFocus);
    editor->setPlaceholderText(m_editorLook.placeholder);
    editor->setFont(m_editorLook.font);
    editor->setFoldLabel(Localizer::text("FoldedLine"));
    return editor;
}

// Where the first part of a text to load ends: past the lines the window shows first when
// they are near the beginning; the first screen otherwise, the view moving there once the
// whole text is in.
qsizetype SqlTabs::firstPartOf(const QString& text, const TabState& state, const QPlainTextEdit& editor)
{
    // Twice the lines the editor shows as it is laid out now, in case it grows at once.
    const int shown = 2 * editor.viewport()->height() / std::max(1, editor.fontMetrics().lineSpacing());
    const int first = std::clamp(shown, kLinesLoadedFirstAtLeast, kLinesLoadedFirst);
    const int lines = state.scroll < first ? state.scroll + first : first;
    qsizetype end = -1;
    for (int line = 0; line < lines; ++line) {
        end = text.indexOf(u'\n', end + 1);
        if (end < 0)
            return text.size();
    }
    return end + 1;
}

void SqlTabs::ensureLoaded(Tab& tab)
{
    if (tab.loaded || tab.loading || !tab.editor)
        return;
    tab.loading = true;
    // A long text comes in by parts, the lines shown first at once; its cursor is placed
    // once the whole text is in, and nothing is saved before (the editor is read-only).
    const QString text = m_store.tabText(tab.state.id);
    Tab* raw = &tab;
    connect(tab.editor, &SqlConsole::textLoaded, this, [this, raw] { onTextLoaded(*raw); },
            Qt::SingleShotConnection);
    tab.editor->loadText(text, firstPartOf(text, tab.state, *tab.editor));
    const int scroll = tab.state.scroll;
    QScrollBar* bar = tab.editor->verticalScrollBar();
    QTimer::singleShot(0, bar, [bar, scroll] { bar->setValue(scroll); });  // once laid out
}

void SqlTabs::onTextLoaded(Tab& tab)
{
    tab.loading = false;
    tab.loaded = true;
    QTextDocument* document = tab.editor->document();
    document->clearUndoRedoStacks();
    if (!tab.state.sqlFile.isEmpty()) {
        QFile file(tab.state.sqlFile);
        const bool same = file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == SqlConsole::textOf(*tab.editor);
        document->setModified(!same);
        updateTitle(tab);
    }
    QTextCursor cursor(document);
    const int last = document->characterCount() - 1;
    cursor.setPosition(std::clamp(tab.state.anchor, 0, last));
    cursor.setPosition(std::clamp(tab.state.cursor, 0, last), QTextCursor::KeepAnchor);
    tab.editor->setTextCursor(cursor);
    tab.editor->verticalScrollBar()->setValue(tab.state.scroll);
}

void SqlTabs::noteCursor(Tab& tab)
{
    if (!tab.editor || !tab.loaded)
        return;
    const QTextCursor cursor = tab.editor->textCursor();
    tab.state.cursor = cursor.position();
    tab.state.anchor = cursor.anchor();
    tab.state.scroll = tab.editor->verticalScrollBar()->value();
}

void SqlTabs::onCurrentChanged(int index)
{
    if (m_switching)
        return;
    // Not while the bar is inserting a tab, which is when it may say that the current one changed.
    QMetaObject::invokeMethod(this, [this] { placeCloseButton(m_tabs->currentIndex()); }, Qt::QueuedConnection);
    const std::shared_ptr<Tab> current = tabAt(index);
    for (const std::shared_ptr<Tab>& tab : std::as_const(m_files[m_file])) {
        if (tab->editor && tab != current)
            tab->editor->setObjectName(kOtherEditorName);
    }
    if (!current)
        return;
    ensureEditor(*current);
    current->editor->setObjectName(kCurrentEditorName);
    // Made the console's first, so that its text is coloured as it comes in.
    emit currentEditorChanged(current->editor);
    if (!m_loadingLater)
        ensureLoaded(*current);
    emit sessionChanged();
}

void SqlTabs::onTextChanged(Tab& tab)
{
    if (!tab.loaded)
        return;
    tab.changed = true;
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void SqlTabs::placeCloseButton(int index)
{
    QTabBar* bar = m_tabs->tabBar();
    for (int tab = 0; tab < bar->count(); ++tab) {
        if (tab != index && bar->tabButton(tab, QTabBar::RightSide) == m_closeButton)
            bar->setTabButton(tab, QTabBar::RightSide, nullptr);
    }
    if (index >= 0 && bar->tabButton(index, QTabBar::RightSide) != m_closeButton) {
        bar->setTabButton(index, QTabBar::RightSide, m_closeButton);
        m_closeButton->show();
    }
}

std::shared_ptr<SqlTabs::Tab> SqlTabs::tabAt(int index) const
{
    const auto list = m_files.constFind(m_file);
    if (index < 0 || index >= m_tabs->count() || list == m_files.constEnd())
        return nullptr;
    QWidget* page = m_tabs->widget(index);
    for (const std::shared_ptr<Tab>& tab : *list) {
        if (tab->page == page)
            return tab;
    }
    return nullptr;
}

QString SqlTabs::nextTitle() const
{
    static const QRegularExpression numbered(QStringLiteral("^SQL (\\d+)$"));
    int largest = 0;
    for (const std::shared_ptr<Tab>& tab : m_files.value(m_file)) {
        const QRegularExpressionMatch match = numbered.match(tab->state.title);
        if (match.hasMatch())
            largest = std::max(largest, match.captured(1).toInt());
    }
    return Localizer::text("SqlTabTitle").arg(largest + 1);
}

void SqlTabs::newTab()
{
    TabState state;
    state.id = m_store.newTabId();
    state.title = nextTitle();
    auto tab = std::make_shared<Tab>(Tab{state, {}, {}, true, false});
    const int index = m_tabs->currentIndex() + 1;
    m_files[m_file].insert(index, tab);
    showTab(tab, index);
    m_tabs->setCurrentIndex(index);
    if (tab->editor)
        tab->editor->setFocus();
    emit sessionChanged();
}

void SqlTabs::closeTab(int index)
{
    const std::shared_ptr<Tab> tab = tabAt(index);
    if (!tab)
        return;
    saveNow();  // its text is on disk before it goes, so that it comes back after a restart too
    m_files[m_file].removeOne(tab);
    shelve(tab);  // its editor, with its Undo, is kept for Reopen
    m_closed.append(tab);
    while (m_closed.size() > kKeptClosedTabs)
        forget(m_closed.takeFirst());
    if (m_tabs->count() == 0)
        newTab();
    emit sessionChanged();
}

void SqlTabs::reopenTab()
{
    if (m_closed.isEmpty())
        return;
    const std::shared_ptr<Tab> tab = m_closed.takeLast();
    const int index = m_tabs->currentIndex() + 1;
    m_files[m_file].insert(index, tab);
    showTab(tab, index);
    m_tabs->setCurrentIndex(index);
    emit sessionChanged();
}

void SqlTabs::nextTab()
{
    if (m_tabs->count() > 1)
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count());
}

void SqlTabs::previousTab()
{
    if (m_tabs->count() > 1)
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + m_tabs->count() - 1) % m_tabs->count());
}

void SqlTabs::renameTab(int index)
{
    const std::shared_ptr<Tab> tab = tabAt(index);
    if (!tab)
        return;
    const std::optional<QString> name =
        m_prompter.askText(m_tabs->window(), Localizer::text("RenameTabTitle"), Localizer::text("RenameTabLabel"), tab->state.title);
    if (!name || name->trimmed().isEmpty())
        return;
    tab->state.title = name->trimmed();
    tab->state.named = true;
    m_tabs->setTabText(m_tabs->indexOf(tab->page), tab->state.title);
    emit sessionChanged();
}

void SqlTabs::saveNow()
{
    m_saveTimer.stop();
    for (const TabList& list : std::as_const(m_files)) {
        for (const std::shared_ptr<Tab>& tab : list) {
            noteCursor(*tab);
            if (!tab->changed || !tab->editor)
                continue;
            tab->changed = false;
            m_store.saveTabText(tab->state.id, SqlConsole::textOf(*tab->editor));
        }
    }
    emit sessionChanged();
}

bool SqlTabs::eventFilter(QObject* watched, QEvent* event)
{
    // A middle click on a tab closes it, as in browsers.
    if (watched == m_tabs->tabBar() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            const int index = m_tabs->tabBar()->tabAt(mouse->position().toPoint());
            if (index >= 0) {
                closeTab(index);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void SqlTabs::openSqlFile()
{
    const std::optional<QString> path = m_prompter.chooseSqlFile(m_tabs->window());
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.inform(m_tabs->window(), Localizer::text("SqlFileNotRead").arg(QDir::toNativeSeparators(*path)), file.errorString());
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    newTab();
    const std::shared_ptr<Tab> tab = tabAt(m_tabs->currentIndex());
    if (!tab || !tab->editor)
        return;
    QTextCursor cursor(tab->editor->document());
    SqlConsole::insertText(*tab->editor, cursor, text);
    tab->editor->document()->clearUndoRedoStacks();
    tab->editor->moveCursor(QTextCursor::Start);
    tab->state.sqlFile = QFileInfo(*path).absoluteFilePath();
    tab->state.title = QFileInfo(*path).fileName();
    tab->state.named = true;
    tab->editor->document()->setModified(false);
    m_tabs->setTabToolTip(m_tabs->currentIndex(), QDir::toNativeSeparators(tab->state.sqlFile));
    updateTitle(*tab);
    emit sessionChanged();
}

void SqlTabs::saveSql()
{
    const std::shared_ptr<Tab> tab = tabAt(m_tabs->currentIndex());
    if (!tab)
        return;
    if (tab->state.sqlFile.isEmpty())
        saveSqlAs();
    else
        writeSqlFile(*tab, tab->state.sqlFile);
}

void SqlTabs::saveSqlAs()
{
    const std::shared_ptr<Tab> tab = tabAt(m_tabs->currentIndex());
    if (!tab)
        return;
    const std::optional<QString> path = m_prompter.chooseSqlSaveFile(m_tabs->window(), tab->state.sqlFile);
    if (!path || !writeSqlFile(*tab, *path))
        return;
    tab->state.sqlFile = QFileInfo(*path).absoluteFilePath();
    tab->state.title = QFileInfo(*path).fileName();
    tab->state.named = true;
    m_tabs->setTabToolTip(m_tabs->indexOf(tab->page), QDir::toNativeSeparators(tab->state.sqlFile));
    updateTitle(*tab);
    emit sessionChanged();
}

bool SqlTabs::writeSqlFile(Tab& tab, const QString& path)
{
    if (!tab.editor)
        return false;
    QString reason;
    if (!FileSaver::write(path, SqlConsole::textOf(*tab.editor).toUtf8(), reason)) {
        m_prompter.inform(m_tabs->window(), Localizer::text("SqlFileNotSaved").arg(QDir::toNativeSeparators(path)), reason);
        return false;
    }
    tab.editor->document()->setModified(false);
    updateTitle(tab);
    return true;
}
