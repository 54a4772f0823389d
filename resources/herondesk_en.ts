<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="AlreadyOpenedAlert">
        <source>This database is already in the list.</source>
        <translation>This database is already in the list.</translation>
    </message>
    <message id="AlreadyOpenedInfo">
        <source>A file with the same name is listed already. Close that entry first to open this file instead.</source>
        <translation>A file with the same name is listed already. Close that entry first to open this file instead.</translation>
    </message>
    <message id="NoSelectAlert">
        <source>No database is selected.</source>
        <translation>No database is selected.</translation>
    </message>
    <message id="NeedSelectInfo">
        <source>Select the database you want to close in the list on the left.</source>
        <translation>Select the database you want to close in the list on the left.</translation>
    </message>
    <message id="CloseConfirm">
        <source>Close the selected database?</source>
        <translation>Close the selected database?</translation>
    </message>
    <message id="CloseInfo">
        <source>The entry is removed from the list. The file itself stays where it is.</source>
        <translation>The entry is removed from the list. The file itself stays where it is.</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="Cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="User">
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message id="Password">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="OpenDialogTitle">
        <source>Open Database</source>
        <translation>Open Database</translation>
    </message>
    <message id="TabSql">
        <source>SQL</source>
        <translation>SQL</translation>
    </message>
    <message id="LabelTable">
        <source>Table:</source>
        <translation>Table:</translation>
    </message>
    <message id="ButtonClear">
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message id="ButtonRun">
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message id="ButtonRunTip">
        <source>Run the statement (Ctrl+Return)</source>
        <translation>Run the statement (Ctrl+Return)</translation>
    </message>
    <message id="ConsolePlaceholder">
        <source>Type an SQL statement and press Run</source>
        <translation>Type an SQL statement and press Run</translation>
    </message>
    <message id="FoldedLine">
        <source>%2 (a line of %1 characters, folded)</source>
        <translation>%2 (a line of %1 characters, folded)</translation>
    </message>
    <message id="WorkspaceNotSaved">
        <source>The workspace could not be saved to %1 (%2); what was saved before is kept.</source>
        <translation>The workspace could not be saved to %1 (%2); what was saved before is kept.</translation>
    </message>
    <message id="WorkspaceDamaged">
        <source>The saved workspace could not be read; it was put aside as %1.</source>
        <translation>The saved workspace could not be read; it was put aside as %1.</translation>
    </message>
    <message id="WorkspaceOfItsOwn">
        <source>Another Herondesk window keeps the workspace; this window keeps one of its own (workspace %1).</source>
        <translation>Another Herondesk window keeps the workspace; this window keeps one of its own (workspace %1).</translation>
    </message>
    <message id="ActionNewTab">
        <source>New Tab</source>
        <translation>New Tab</translation>
    </message>
    <message id="ActionCloseTab">
        <source>Close Tab</source>
        <translation>Close Tab</translation>
    </message>
    <message id="ActionReopenTab">
        <source>Reopen Closed Tab</source>
        <translation>Reopen Closed Tab</translation>
    </message>
    <message id="ActionNextTab">
        <source>Next Tab</source>
        <translation>Next Tab</translation>
    </message>
    <message id="ActionPreviousTab">
        <source>Previous Tab</source>
        <translation>Previous Tab</translation>
    </message>
    <message id="SqlTabTitle">
        <source>SQL %1</source>
        <translation>SQL %1</translation>
    </message>
    <message id="RenameTabTitle">
        <source>Rename Tab</source>
        <translation>Rename Tab</translation>
    </message>
    <message id="RenameTabLabel">
        <source>Name of the tab:</source>
        <translation>Name of the tab:</translation>
    </message>
    <message id="MenuSql">
        <source>SQL</source>
        <translation>SQL</translation>
    </message>
    <message id="ActionRunCurrent">
        <source>Run Statement at Cursor</source>
        <translation>Run Statement at Cursor</translation>
    </message>
    <message id="ParametersTitle">
        <source>Parameters</source>
        <translation>Parameters</translation>
    </message>
    <message id="ParameterNull">
        <source>NULL</source>
        <translation>NULL</translation>
    </message>
    <message id="ParametersRun">
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message id="ActionOpenSql">
        <source>Open SQL...</source>
        <translation>Open SQL...</translation>
    </message>
    <message id="ActionSaveSql">
        <source>Save SQL</source>
        <translation>Save SQL</translation>
    </message>
    <message id="ActionSaveSqlAs">
        <source>Save SQL As...</source>
        <translation>Save SQL As...</translation>
    </message>
    <message id="SqlTabChanged">
        <source>%1 *</source>
        <translation>%1 *</translation>
    </message>
    <message id="SqlFileNotRead">
        <source>The SQL file %1 could not be read.</source>
        <translation>The SQL file %1 could not be read.</translation>
    </message>
    <message id="SqlFileNotSaved">
        <source>The SQL file %1 could not be saved; the tab keeps its text.</source>
        <translation>The SQL file %1 could not be saved; the tab keeps its text.</translation>
    </message>
    <message id="OpenSqlTitle">
        <source>Open SQL File</source>
        <translation>Open SQL File</translation>
    </message>
    <message id="SaveSqlTitle">
        <source>Save SQL File</source>
        <translation>Save SQL File</translation>
    </message>
    <message id="SqlFilter">
        <source>SQL files (*.sql);;All files (*)</source>
        <translation>SQL files (*.sql);;All files (*)</translation>
    </message>
    <message id="StatementChanged">
        <source>Statement %1: %2</source>
        <translation>Statement %1: %2</translation>
    </message>
    <message id="RowChanged">
        <source>1 row changed</source>
        <translation>1 row changed</translation>
    </message>
    <message id="RowsChanged">
        <source>%1 rows changed</source>
        <translation>%1 rows changed</translation>
    </message>
    <message id="FolderNotWritable">
        <source>the folder cannot be written</source>
        <translation>the folder cannot be written</translation>
    </message>
    <message id="ResultTableTitle">
        <source>Table</source>
        <translation>Table</translation>
    </message>
    <message id="ResultPinned">
        <source>%1 (pinned)</source>
        <translation>%1 (pinned)</translation>
    </message>
    <message id="ActionPinResult">
        <source>Pin This Result</source>
        <translation>Pin This Result</translation>
    </message>
    <message id="ActionShowBeside">
        <source>Show Beside</source>
        <translation>Show Beside</translation>
    </message>
    <message id="ActionCloseBeside">
        <source>Close the result beside</source>
        <translation>Close the result beside</translation>
    </message>
    <message id="HistoryLongText">
        <source>-- Not kept in the history: a text of %1 characters (digest %2) that began: %3</source>
        <translation>-- Not kept in the history: a text of %1 characters (digest %2) that began: %3</translation>
    </message>
    <message id="MenuFile">
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message id="MenuAccount">
        <source>&amp;Account</source>
        <translation>&amp;Account</translation>
    </message>
    <message id="MenuView">
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message id="ActionValuePanel">
        <source>Value Panel</source>
        <translation>Value Panel</translation>
    </message>
    <message id="MenuHelp">
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="ToolbarTitle">
        <source>Toolbar</source>
        <translation>Toolbar</translation>
    </message>
    <message id="ActionOpen">
        <source>&amp;Open...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message id="ActionOpenTip">
        <source>Add a database file to the list</source>
        <translation>Add a database file to the list</translation>
    </message>
    <message id="ActionClose">
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <message id="ActionCloseTip">
        <source>Remove the selected database from the list</source>
        <translation>Remove the selected database from the list</translation>
    </message>
    <message id="ActionQuit">
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message id="ActionLogIn">
        <source>&amp;Log In...</source>
        <translation>&amp;Log In...</translation>
    </message>
    <message id="ActionEmail">
        <source>Send an &amp;E-mail</source>
        <translation>Send an &amp;E-mail</translation>
    </message>
    <message id="ActionTwitter">
        <source>Herondesk on &amp;Twitter</source>
        <translation>Herondesk on &amp;Twitter</translation>
    </message>
    <message id="ActionFacebook">
        <source>Herondesk on &amp;Facebook</source>
        <translation>Herondesk on &amp;Facebook</translation>
    </message>
    <message id="ActionGooglePlus">
        <source>Herondesk on &amp;Google+</source>
        <translation>Herondesk on &amp;Google+</translation>
    </message>
    <message id="ActionRun">
        <source>Run Statement</source>
        <translation>Run Statement</translation>
    </message>
    <message id="LoginTitle">
        <source>Log In</source>
        <translation>Log In</translation>
    </message>
    <message id="LoginPrompt">
        <source>Log in to Herondesk with your account.</source>
        <translation>Log in to Herondesk with your account.</translation>
    </message>
    <message id="ButtonLogIn">
        <source>Log In</source>
        <translation>Log In</translation>
    </message>
    <message id="LoginIncomplete">
        <source>Enter an account name and a password.</source>
        <translation>Enter an account name and a password.</translation>
    </message>
    <message id="LoginRefused">
        <source>The account name or password is wrong.</source>
        <translation>The account name or password is wrong.</translation>
    </message>
    <message id="ButtonStop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="ButtonStopTip">
        <source>Stop the running statement (Esc)</source>
        <translation>Stop the running statement (Esc)</translation>
    </message>
    <message id="ActionStop">
        <source>Stop Statement</source>
        <translation>Stop Statement</translation>
    </message>
    <message id="StatusRunning">
        <source>Running… %1</source>
        <translation>Running… %1</translation>
    </message>
    <message id="StatusStopped">
        <source>Stopped after %1</source>
        <translation>Stopped after %1</translation>
    </message>
    <message id="MessageSeparator">
        <source> — </source>
        <translation> — </translation>
    </message>
    <message id="RowCountOne">
        <source>1 row</source>
        <translation>1 row</translation>
    </message>
    <message id="RowCountMany">
        <source>%1 rows</source>
        <translation>%1 rows</translation>
    </message>
    <message id="RowCountSoFar">
        <source>%1 rows so far, counting…</source>
        <translation>%1 rows so far, counting…</translation>
    </message>
    <message id="RowCountSoFarOne">
        <source>%1 row so far, counting…</source>
        <translation>%1 row so far, counting…</translation>
    </message>
    <message id="RowCountStopped">
        <source>At least %1 rows (counting stopped)</source>
        <translation>At least %1 rows (counting stopped)</translation>
    </message>
    <message id="RowCountStoppedOne">
        <source>At least %1 row (counting stopped)</source>
        <translation>At least %1 row (counting stopped)</translation>
    </message>
    <message id="RowCountFailed">
        <source>%1 rows read, then: %2</source>
        <translation>%1 rows read, then: %2</translation>
    </message>
    <message id="RowCountFailedOne">
        <source>%1 row read, then: %2</source>
        <translation>%1 row read, then: %2</translation>
    </message>
    <message id="PageReadFailed">
        <source>Some rows could not be read: %1</source>
        <translation>Some rows could not be read: %1</translation>
    </message>
    <message id="StatementFailed">
        <source>Statement %1: %2</source>
        <translation>Statement %1: %2</translation>
    </message>
    <message id="RunDone">
        <source>Done in %1</source>
        <translation>Done in %1</translation>
    </message>
    <message id="InTime">
        <source>in %1</source>
        <translation>in %1</translation>
    </message>
    <message id="FirstRowsIn">
        <source>First rows in %1; counting the rest…</source>
        <translation>First rows in %1; counting the rest…</translation>
    </message>
    <message id="TransactionOpen">
        <source>A transaction is open: COMMIT or ROLLBACK ends it.</source>
        <translation>A transaction is open: COMMIT or ROLLBACK ends it.</translation>
    </message>
    <message id="ReadFailed">
        <source>Reading stopped after %1 rows: %2</source>
        <translation>Reading stopped after %1 rows: %2</translation>
    </message>
    <message id="ReadFailedOne">
        <source>Reading stopped after %1 row: %2</source>
        <translation>Reading stopped after %1 row: %2</translation>
    </message>
    <message id="RowsChangedOne">
        <source>1 row changed in %1</source>
        <translation>1 row changed in %1</translation>
    </message>
    <message id="RowsChangedMany">
        <source>%1 rows changed in %2</source>
        <translation>%1 rows changed in %2</translation>
    </message>
    <message id="TransactionQuestion">
        <source>The console left a transaction open.</source>
        <translation>The console left a transaction open.</translation>
    </message>
    <message id="TransactionQuestionInfo">
        <source>Commit its changes to the file, or roll them back? Cancel stays with this database.</source>
        <translation>Commit its changes to the file, or roll them back? Cancel stays with this database.</translation>
    </message>
    <message id="Commit">
        <source>Commit</source>
        <translation>Commit</translation>
    </message>
    <message id="RollBack">
        <source>Roll Back</source>
        <translation>Roll Back</translation>
    </message>
    <message id="CommitFailed">
        <source>The transaction could not be committed; it is still open: %1</source>
        <translation>The transaction could not be committed; it is still open: %1</translation>
    </message>
    <message id="StoredRowsCut">
        <source>(the first %1 of %2 rows it returned: a statement that changes data is not run again to be read)</source>
        <translation>(the first %1 of %2 rows it returned: a statement that changes data is not run again to be read)</translation>
    </message>
    <message id="FirstRowsCountStopped">
        <source>First rows in %1; counting stopped.</source>
        <translation>First rows in %1; counting stopped.</translation>
    </message>
    <message id="TabSchema">
        <source>Schema</source>
        <translation>Schema</translation>
    </message>
    <message id="CannotSort">
        <source>This result cannot be sorted: it was read once and kept, or SQLite cannot sort it.</source>
        <translation>This result cannot be sorted: it was read once and kept, or SQLite cannot sort it.</translation>
    </message>
    <message id="ReachingRow">
        <source>Reaching row %1… %2%</source>
        <translation>Reaching row %1… %2%</translation>
    </message>
    <message id="JumpStopped">
        <source>Jump stopped: the rows shown before it are back</source>
        <translation>Jump stopped: the rows shown before it are back</translation>
    </message>
    <message id="SortingStopped">
        <source>Sorting stopped</source>
        <translation>Sorting stopped</translation>
    </message>
    <message id="FilteringStopped">
        <source>Filtering stopped</source>
        <translation>Filtering stopped</translation>
    </message>
    <message id="SortedIn">
        <source>Sorted by %1 in %2</source>
        <translation>Sorted by %1 in %2</translation>
    </message>
    <message id="UnsortedIn">
        <source>In its own order again in %1</source>
        <translation>In its own order again in %1</translation>
    </message>
    <message id="ActionCopy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="ActionCopyWithHeaders">
        <source>Copy with Headers</source>
        <translation>Copy with Headers</translation>
    </message>
    <message id="ActionSelectAll">
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
    <message id="CopyManyRows">
        <source>Copy %1 rows?</source>
        <translation>Copy %1 rows?</translation>
    </message>
    <message id="CopyManyBytes">
        <source>Copy %1 rows, about %2?</source>
        <translation>Copy %1 rows, about %2?</translation>
    </message>
    <message id="CopyManyRowsInfo">
        <source>They are read from the file and held in memory until pasted.</source>
        <translation>They are read from the file and held in memory until pasted.</translation>
    </message>
    <message id="Copy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="Copying">
        <source>Copying %1 rows…</source>
        <translation>Copying %1 rows…</translation>
    </message>
    <message id="CopyingOne">
        <source>Copying %1 row…</source>
        <translation>Copying %1 row…</translation>
    </message>
    <message id="CopiedOne">
        <source>1 row copied</source>
        <translation>1 row copied</translation>
    </message>
    <message id="CopiedMany">
        <source>%1 rows copied</source>
        <translation>%1 rows copied</translation>
    </message>
    <message id="CopyStopped">
        <source>Copy stopped</source>
        <translation>Copy stopped</translation>
    </message>
    <message id="CopyFailed">
        <source>Copying failed: %1</source>
        <translation>Copying failed: %1</translation>
    </message>
    <message id="ExportCsvComma">
        <source>CSV, comma separated (*.csv)</source>
        <translation>CSV, comma separated (*.csv)</translation>
    </message>
    <message id="ExportCsvSemicolon">
        <source>CSV, semicolon separated (*.csv)</source>
        <translation>CSV, semicolon separated (*.csv)</translation>
    </message>
    <message id="ExportTsv">
        <source>Tab separated (*.tsv *.txt)</source>
        <translation>Tab separated (*.tsv *.txt)</translation>
    </message>
    <message id="ExportSql">
        <source>SQL statements (*.sql)</source>
        <translation>SQL statements (*.sql)</translation>
    </message>
    <message id="ExportDialogTitle">
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message id="Exporting">
        <source>Exporting… %1 rows written</source>
        <translation>Exporting… %1 rows written</translation>
    </message>
    <message id="ExportingOne">
        <source>Exporting… %1 row written</source>
        <translation>Exporting… %1 row written</translation>
    </message>
    <message id="Exported">
        <source>%1 rows exported</source>
        <translation>%1 rows exported</translation>
    </message>
    <message id="ExportedOne">
        <source>%1 row exported</source>
        <translation>%1 row exported</translation>
    </message>
    <message id="ExportStopped">
        <source>Export stopped; no file was written</source>
        <translation>Export stopped; no file was written</translation>
    </message>
    <message id="ExportFailed">
        <source>Export failed, no file was written: %1</source>
        <translation>Export failed, no file was written: %1</translation>
    </message>
    <message id="ExportInternalTableAsSql">
        <source>%1 is SQLite's own table, which an SQL file cannot make again; export it as CSV</source>
        <translation>%1 is SQLite's own table, which an SQL file cannot make again; export it as CSV</translation>
    </message>
    <message id="ActionExportCsv">
        <source>Export as &amp;CSV...</source>
        <translation>Export as &amp;CSV...</translation>
    </message>
    <message id="ActionExportSql">
        <source>Export as &amp;SQL...</source>
        <translation>Export as &amp;SQL...</translation>
    </message>
    <message id="ValueBlobSize">
        <source>BLOB, %1 bytes</source>
        <translation>BLOB, %1 bytes</translation>
    </message>
    <message id="ValueBlobKind">
        <source>BLOB, %1 bytes, %2</source>
        <translation>BLOB, %1 bytes, %2</translation>
    </message>
    <message id="ValuePage">
        <source>Page %1 of %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message id="ValueSaveFailed">
        <source>The value could not be saved.</source>
        <translation>The value could not be saved.</translation>
    </message>
    <message id="ValueSaveTitle">
        <source>Save the Value</source>
        <translation>Save the Value</translation>
    </message>
    <message id="DockValue">
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message id="ButtonPrevious">
        <source>Previous</source>
        <translation>Previous</translation>
    </message>
    <message id="ButtonNext">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="ButtonCopy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="ButtonSave">
        <source>Save to File...</source>
        <translation>Save to File...</translation>
    </message>
    <message id="FileNotOpened">
        <source>The file was not opened: %1</source>
        <translation>The file was not opened: %1</translation>
    </message>
    <message id="FileLocked">
        <source>the file is locked by another program (%1).</source>
        <translation>the file is locked by another program (%1).</translation>
    </message>
    <message id="NotADatabase">
        <source>the file is not a SQLite database, or it is encrypted.</source>
        <translation>the file is not a SQLite database, or it is encrypted.</translation>
    </message>
    <message id="FileReadOnly">
        <source>the file cannot be written (%1): it is read-only, or its folder is.</source>
        <translation>the file cannot be written (%1): it is read-only, or its folder is.</translation>
    </message>
    <message id="FileGone">
        <source>The file %1 is gone: it was deleted or moved. The rows shown were read before.</source>
        <translation>The file %1 is gone: it was deleted or moved. The rows shown were read before.</translation>
    </message>
    <message id="FileChangedOutside">
        <source>Another program changed the file: its tables and rows are shown afresh.</source>
        <translation>Another program changed the file: its tables and rows are shown afresh.</translation>
    </message>
    <message id="EntryMissing">
        <source>The file is missing: it was deleted or moved.</source>
        <translation>The file is missing: it was deleted or moved.</translation>
    </message>
    <message id="EntryNotAFile">
        <source>This is a folder or a special file, not a database file.</source>
        <translation>This is a folder or a special file, not a database file.</translation>
    </message>
    <message id="EntryUnreadable">
        <source>The file cannot be read: you have no permission to read it.</source>
        <translation>The file cannot be read: you have no permission to read it.</translation>
    </message>
    <message id="EntryNotADatabase">
        <source>The file is not a SQLite database, or it is encrypted.</source>
        <translation>The file is not a SQLite database, or it is encrypted.</translation>
    </message>
    <message id="SqliteDatabasesFilter">
        <source>SQLite databases</source>
        <translation>SQLite databases</translation>
    </message>
    <message id="AllFilesFilter">
        <source>All files</source>
        <translation>All files</translation>
    </message>
    <message id="NewDatabaseTitle">
        <source>New Database</source>
        <translation>New Database</translation>
    </message>
    <message id="FilesNotOpened">
        <source>Some files were not opened.</source>
        <translation>Some files were not opened.</translation>
    </message>
    <message id="NoSuchFile">
        <source>%1: there is no such file.</source>
        <translation>%1: there is no such file.</translation>
    </message>
    <message id="NameAlreadyListed">
        <source>%1: a file of that name is listed already.</source>
        <translation>%1: a file of that name is listed already.</translation>
    </message>
    <message id="NewDatabaseFailed">
        <source>The database was not made.</source>
        <translation>The database was not made.</translation>
    </message>
    <message id="ActionNewDatabase">
        <source>New Database...</source>
        <translation>New Database...</translation>
    </message>
    <message id="ActionReload">
        <source>Show Afresh</source>
        <translation>Show Afresh</translation>
    </message>
    <message id="ActionAbout">
        <source>About Herondesk</source>
        <translation>About Herondesk</translation>
    </message>
    <message id="AboutText">
        <source>&lt;h3&gt;Herondesk %1&lt;/h3&gt;&lt;p&gt;A desktop client for SQLite database files.&lt;/p&gt;&lt;p&gt;Running with SQLite %2 and Qt %3.&lt;/p&gt;&lt;p&gt;Released under the MIT License. Copyright © 2026 the Herondesk developers.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Herondesk %1&lt;/h3&gt;&lt;p&gt;A desktop client for SQLite database files.&lt;/p&gt;&lt;p&gt;Running with SQLite %2 and Qt %3.&lt;/p&gt;&lt;p&gt;Released under the MIT License. Copyright © 2026 the Herondesk developers.&lt;/p&gt;</translation>
    </message>
    <message id="AppTitle">
        <source>Herondesk</source>
        <translation>Herondesk</translation>
    </message>
    <message id="AppTitleWithFile">
        <source>%1 — Herondesk</source>
        <translation>%1 — Herondesk</translation>
    </message>
    <message id="StatusOpening">
        <source>Opening the file… %1</source>
        <translation>Opening the file… %1</translation>
    </message>
    <message id="FileLockedAtOpen">
        <source>Another program holds the file (%1). It is tried again every few seconds; F5 tries at once.</source>
        <translation>Another program holds the file (%1). It is tried again every few seconds; F5 tries at once.</translation>
    </message>
    <message id="StatusCommitting">
        <source>Committing…</source>
        <translation>Committing…</translation>
    </message>
    <message id="FileReplaced">
        <source>Another file was put in the place of %1 (moved or copied over it). The rows shown are those of the file opened before: press F5 to open the new one.</source>
        <translation>Another file was put in the place of %1 (moved or copied over it). The rows shown are those of the file opened before: press F5 to open the new one.</translation>
    </message>
    <message id="FileMovedUnderConnection">
        <source>the file was moved or replaced after it was opened, so SQLite will not write to it. Press F5 to open the file now at its place.</source>
        <translation>the file was moved or replaced after it was opened, so SQLite will not write to it. Press F5 to open the file now at its place.</translation>
    </message>
    <message id="PathIsFolder">
        <source>%1: this is a folder, not a database file.</source>
        <translation>%1: this is a folder, not a database file.</translation>
    </message>
    <message id="PathIsPipe">
        <source>%1: this is a named pipe (FIFO), not a database file.</source>
        <translation>%1: this is a named pipe (FIFO), not a database file.</translation>
    </message>
    <message id="PathIsSymlinkLoop">
        <source>%1: this is a loop of symbolic links that leads to no file.</source>
        <translation>%1: this is a loop of symbolic links that leads to no file.</translation>
    </message>
    <message id="PathIsSpecial">
        <source>%1: this is a device or a socket, not a database file.</source>
        <translation>%1: this is a device or a socket, not a database file.</translation>
    </message>
    <message id="ActionSetNull">
        <source>Set to NULL</source>
        <translation>Set to NULL</translation>
    </message>
    <message id="ActionInsertRow">
        <source>Insert Row</source>
        <translation>Insert Row</translation>
    </message>
    <message id="ActionDeleteRows">
        <source>Delete Rows...</source>
        <translation>Delete Rows...</translation>
    </message>
    <message id="ActionUndoChange">
        <source>Undo Change</source>
        <translation>Undo Change</translation>
    </message>
    <message id="ValueChanged">
        <source>Value changed. Ctrl+Z takes it back.</source>
        <translation>Value changed. Ctrl+Z takes it back.</translation>
    </message>
    <message id="ValueSetNull">
        <source>Value set to NULL. Ctrl+Z takes it back.</source>
        <translation>Value set to NULL. Ctrl+Z takes it back.</translation>
    </message>
    <message id="RowInserted">
        <source>Row inserted. Ctrl+Z takes it out again.</source>
        <translation>Row inserted. Ctrl+Z takes it out again.</translation>
    </message>
    <message id="RowsDeletedOne">
        <source>1 row deleted. Ctrl+Z puts it back.</source>
        <translation>1 row deleted. Ctrl+Z puts it back.</translation>
    </message>
    <message id="RowsDeletedMany">
        <source>%1 rows deleted. Ctrl+Z puts them back.</source>
        <translation>%1 rows deleted. Ctrl+Z puts them back.</translation>
    </message>
    <message id="ChangeUndone">
        <source>Change undone.</source>
        <translation>Change undone.</translation>
    </message>
    <message id="NothingToUndo">
        <source>Nothing to undo.</source>
        <translation>Nothing to undo.</translation>
    </message>
    <message id="ValuesSetNull">
        <source>%1 values set to NULL. Ctrl+Z takes them back.</source>
        <translation>%1 values set to NULL. Ctrl+Z takes them back.</translation>
    </message>
    <message id="UndoRowChangedSince">
        <source>The row was changed since; nothing was undone.</source>
        <translation>The row was changed since; nothing was undone.</translation>
    </message>
    <message id="SideEffectsNotUndone">
        <source>Other rows changed too (a trigger, a foreign key action or ON CONFLICT REPLACE): Undo cannot take those back.</source>
        <translation>Other rows changed too (a trigger, a foreign key action or ON CONFLICT REPLACE): Undo cannot take those back.</translation>
    </message>
    <message id="UndoTooLarge">
        <source>Change made. What it replaced takes more than %1 MB and was not kept: Ctrl+Z cannot take it back.</source>
        <translation>Change made. What it replaced takes more than %1 MB and was not kept: Ctrl+Z cannot take it back.</translation>
    </message>
    <message id="UndoEmptied">
        <source>Undo Change was emptied: this run rolled back or changed the rows it would take back.</source>
        <translation>Undo Change was emptied: this run rolled back or changed the rows it would take back.</translation>
    </message>
    <message id="ActionSelectRows">
        <source>Select Rows</source>
        <translation>Select Rows</translation>
    </message>
    <message id="ActionSetFromFile">
        <source>Set from File…</source>
        <translation>Set from File…</translation>
    </message>
    <message id="ActionSaveToFile">
        <source>Save to File…</source>
        <translation>Save to File…</translation>
    </message>
    <message id="NewRowHint">
        <source>Type the new row's values: Enter adds it, Escape drops it.</source>
        <translation>Type the new row's values: Enter adds it, Escape drops it.</translation>
    </message>
    <message id="NewRowMissingOne">
        <source>Not added yet: %1 needs a value.</source>
        <translation>Not added yet: %1 needs a value.</translation>
    </message>
    <message id="NewRowMissingMany">
        <source>Not added yet: %1 need values.</source>
        <translation>Not added yet: %1 need values.</translation>
    </message>
    <message id="NewRowRequired">
        <source>required</source>
        <translation>required</translation>
    </message>
    <message id="NewRowNextKey">
        <source>(next rowid)</source>
        <translation>(next rowid)</translation>
    </message>
    <message id="NewRowGenerated">
        <source>(generated)</source>
        <translation>(generated)</translation>
    </message>
    <message id="ValueSourceTitle">
        <source>Set the Value from a File</source>
        <translation>Set the Value from a File</translation>
    </message>
    <message id="FileNotReadable">
        <source>“%1” is not a file that can be read.</source>
        <translation>“%1” is not a file that can be read.</translation>
    </message>
    <message id="FileTooLargeForCell">
        <source>The file is %1; a cell takes at most %2.</source>
        <translation>The file is %1; a cell takes at most %2.</translation>
    </message>
    <message id="ValueNotSaved">
        <source>The value could not be read, so it was not saved.</source>
        <translation>The value could not be read, so it was not saved.</translation>
    </message>
    <message id="ValueSaveFailedAt">
        <source>“%1” could not be written: %2</source>
        <translation>“%1” could not be written: %2</translation>
    </message>
    <message id="ValueSaved">
        <source>%1 saved to “%2”.</source>
        <translation>%1 saved to “%2”.</translation>
    </message>
    <message id="ChangeFailed">
        <source>Not changed: %1</source>
        <translation>Not changed: %1</translation>
    </message>
    <message id="UndoFailed">
        <source>Could not undo: %1</source>
        <translation>Could not undo: %1</translation>
    </message>
    <message id="DeleteRowsQuestion">
        <source>Delete %1 rows from %2?</source>
        <translation>Delete %1 rows from %2?</translation>
    </message>
    <message id="DeleteRowQuestion">
        <source>Delete 1 row from %1?</source>
        <translation>Delete 1 row from %1?</translation>
    </message>
    <message id="DeleteRowsInfo">
        <source>Undo Change (Ctrl+Z) puts back what is deleted, as long as the file stays open.</source>
        <translation>Undo Change (Ctrl+Z) puts back what is deleted, as long as the file stays open.</translation>
    </message>
    <message id="Delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="TooManyRowsToDelete">
        <source>Select at most %1 rows to delete here; a DELETE statement in the console deletes more.</source>
        <translation>Select at most %1 rows to delete here; a DELETE statement in the console deletes more.</translation>
    </message>
    <message id="RowsNotReadYet">
        <source>Some of the selected rows are still being read; try again in a moment.</source>
        <translation>Some of the selected rows are still being read; try again in a moment.</translation>
    </message>
    <message id="ReadOnlyRows">
        <source>Only the rows of a table can be changed; query results and views are read-only.</source>
        <translation>Only the rows of a table can be changed; query results and views are read-only.</translation>
    </message>
    <message id="CellNotEditable">
        <source>This value is edited in the console (an UPDATE statement): it is a BLOB, a text that is not UTF-8, or too long to edit in a cell.</source>
        <translation>This value is edited in the console (an UPDATE statement): it is a BLOB, a text that is not UTF-8, or too long to edit in a cell.</translation>
    </message>
    <message id="NotUtf8TextOfSize">
        <source>TEXT, %1, not UTF-8</source>
        <translation>TEXT, %1, not UTF-8</translation>
    </message>
    <message id="NotUtf8Text">
        <source>TEXT, not UTF-8</source>
        <translation>TEXT, not UTF-8</translation>
    </message>
    <message id="ClusterUnreachable">
        <source>Could not connect to the cluster's node %1: %2.</source>
        <translation>Could not connect to the cluster's node %1: %2.</translation>
    </message>
    <message id="ClusterConnectionLost">
        <source>The connection to the cluster's node %1 was lost (%2).</source>
        <translation>The connection to the cluster's node %1 was lost (%2).</translation>
    </message>
    <message id="ClusterTimedOut">
        <source>The cluster's node %1 did not answer within %2 seconds.</source>
        <translation>The cluster's node %1 did not answer within %2 seconds.</translation>
    </message>
    <message id="ClusterProtocolFault">
        <source>The cluster's node %1 sent a reply that does not follow dqlite's protocol (%2); the connection was closed.</source>
        <translation>The cluster's node %1 sent a reply that does not follow dqlite's protocol (%2); the connection was closed.</translation>
    </message>
    <message id="ClusterNotLeader">
        <source>The cluster's node %1 is no longer its leader.</source>
        <translation>The cluster's node %1 is no longer its leader.</translation>
    </message>
    <message id="ClusterLeadershipLost">
        <source>The cluster's node %1 lost its leadership while running the request.</source>
        <translation>The cluster's node %1 lost its leadership while running the request.</translation>
    </message>
    <message id="ClusterFailedWithCode">
        <source>The cluster reported error %1.</source>
        <translation>The cluster reported error %1.</translation>
    </message>
    <message id="ClusterStopped">
        <source>Stopped.</source>
        <translation>Stopped.</translation>
    </message>
    <message id="ClusterNoLeader">
        <source>No node of the cluster leads it now (tried %1).</source>
        <translation>No node of the cluster leads it now (tried %1).</translation>
    </message>
    <message id="ClusterLeaderChanged">
        <source>The cluster's leader changed: now %1.</source>
        <translation>The cluster's leader changed: now %1.</translation>
    </message>
    <message id="ClusterWriteUncertain">
        <source>The cluster did not confirm the change: it may or may not have been committed. %1</source>
        <translation>The cluster did not confirm the change: it may or may not have been committed. %1</translation>
    </message>
    <message id="RemoteSchemeUnknown">
        <source>No client for the address %1 is built in.</source>
        <translation>No client for the address %1 is built in.</translation>
    </message>
    <message id="ClusterAddressInvalid">
        <source>%1 is not a cluster's address: dqlite://host:port[,host:port...]/name.</source>
        <translation>%1 is not a cluster's address: dqlite://host:port[,host:port...]/name.</translation>
    </message>
    <message id="RemoteTableWithoutRowid">
        <source>The table's columns hide every name of its rowid (rowid, _rowid_, oid): its rows cannot be read by key.</source>
        <translation>The table's columns hide every name of its rowid (rowid, _rowid_, oid): its rows cannot be read by key.</translation>
    </message>
    <message id="ClusterOneQueryStatement">
        <source>A query sent to the cluster runs one statement: send the statements one at a time.</source>
        <translation>A query sent to the cluster runs one statement: send the statements one at a time.</translation>
    </message>
    <message id="ClusterTooManyParameters">
        <source>The cluster takes at most %1 parameters a statement.</source>
        <translation>The cluster takes at most %1 parameters a statement.</translation>
    </message>
    <message id="ClusterDialogTitle">
        <source>Connect to dqlite Cluster</source>
        <translation>Connect to dqlite Cluster</translation>
    </message>
    <message id="ClusterServersLabel">
        <source>Servers (host:port, comma-separated):</source>
        <translation>Servers (host:port, comma-separated):</translation>
    </message>
    <message id="ClusterDatabaseLabel">
        <source>Database:</source>
        <translation>Database:</translation>
    </message>
    <message id="ClusterConnect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="ClusterTransactionLost">
        <source>The connection to the cluster was lost while a transaction was open: the cluster rolled the transaction back and nothing it changed was committed. This request was not run.</source>
        <translation>The connection to the cluster was lost while a transaction was open: the cluster rolled the transaction back and nothing it changed was committed. This request was not run.</translation>
    </message>
    <message id="RemoteRowGone">
        <source>The row is no longer there: another client deleted it or changed its key. Nothing was changed.</source>
        <translation>The row is no longer there: another client deleted it or changed its key. Nothing was changed.</translation>
    </message>
    <message id="ClusterServerInvalid">
        <source>“%1” is not a server's address: host:port, with a port from 1 to 65535.</source>
        <translation>“%1” is not a server's address: host:port, with a port from 1 to 65535.</translation>
    </message>
    <message id="ClusterNoServer">
        <source>Name at least one server of the cluster (host:port).</source>
        <translation>Name at least one server of the cluster (host:port).</translation>
    </message>
    <message id="ClusterNoDatabase">
        <source>Name the cluster's database.</source>
        <translation>Name the cluster's database.</translation>
    </message>
</context>
</TS>
