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
        <source>Commit its changes to the database, or roll them back? Cancel stays with this database.</source>
        <translation>Commit its changes to the database, or roll them back? Cancel stays with this database.</translation>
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
    <message id="MenuExport">
        <source>&amp;Export</source>
        <translation>&amp;Export</translation>
    </message>
    <message id="ExportMenuCsv">
        <source>&amp;CSV...</source>
        <translation>&amp;CSV...</translation>
    </message>
    <message id="ExportMenuSql">
        <source>&amp;SQL...</source>
        <translation>&amp;SQL...</translation>
    </message>
    <message id="ExportMenuJson">
        <source>&amp;JSON...</source>
        <translation>&amp;JSON...</translation>
    </message>
    <message id="ExportMenuJsonLines">
        <source>JSON &amp;Lines...</source>
        <translation>JSON &amp;Lines...</translation>
    </message>
    <message id="ExportMenuMarkdown">
        <source>&amp;Markdown Table...</source>
        <translation>&amp;Markdown Table...</translation>
    </message>
    <message id="ExportMenuXlsx">
        <source>&amp;Excel Workbook...</source>
        <translation>&amp;Excel Workbook...</translation>
    </message>
    <message id="ExportMenuDatabaseSql">
        <source>&amp;Database as SQL...</source>
        <translation>&amp;Database as SQL...</translation>
    </message>
    <message id="ExportJsonFilter">
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message id="ExportJsonLinesFilter">
        <source>JSON Lines (*.jsonl)</source>
        <translation>JSON Lines (*.jsonl)</translation>
    </message>
    <message id="ExportMarkdownFilter">
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message id="ExportXlsxFilter">
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel workbook (*.xlsx)</translation>
    </message>
    <message id="ExportXlsxTooLong">
        <source>row %1, column %2 holds more than the 32,767 characters an Excel cell can hold</source>
        <translation>row %1, column %2 holds more than the 32,767 characters an Excel cell can hold</translation>
    </message>
    <message id="ExportXlsxTooManyColumns">
        <source>%1 columns are more than the 16,384 an Excel sheet can hold</source>
        <translation>%1 columns are more than the 16,384 an Excel sheet can hold</translation>
    </message>
    <message id="ExportXlsxCannotStart">
        <source>the workbook could not be started</source>
        <translation>the workbook could not be started</translation>
    </message>
    <message id="ActionPaste">
        <source>&amp;Paste</source>
        <translation>&amp;Paste</translation>
    </message>
    <message id="NothingToPaste">
        <source>The clipboard holds no text to paste.</source>
        <translation>The clipboard holds no text to paste.</translation>
    </message>
    <message id="PastePastEnd">
        <source>The rows pasted reach past the last row; nothing was pasted. To add rows, paste into the new row's line (Insert Row).</source>
        <translation>The rows pasted reach past the last row; nothing was pasted. To add rows, paste into the new row's line (Insert Row).</translation>
    </message>
    <message id="PasteTooWide">
        <source>A row pasted has %1 values, but only %2 columns take them from there; nothing was pasted.</source>
        <translation>A row pasted has %1 values, but only %2 columns take them from there; nothing was pasted.</translation>
    </message>
    <message id="PastedCellOne">
        <source>%1 value pasted</source>
        <translation>%1 value pasted</translation>
    </message>
    <message id="PastedCells">
        <source>%1 values pasted</source>
        <translation>%1 values pasted</translation>
    </message>
    <message id="PastedRowOne">
        <source>%1 row pasted</source>
        <translation>%1 row pasted</translation>
    </message>
    <message id="PastedRows">
        <source>%1 rows pasted</source>
        <translation>%1 rows pasted</translation>
    </message>
    <message id="PasteIntoAllRows">
        <source>One value is not pasted into every row; nothing was pasted. An UPDATE in the console sets a column of every row.</source>
        <translation>One value is not pasted into every row; nothing was pasted. An UPDATE in the console sets a column of every row.</translation>
    </message>
    <message id="DockStructure">
        <source>Structure</source>
        <translation>Structure</translation>
    </message>
    <message id="ActionStructurePanel">
        <source>Structure Panel</source>
        <translation>Structure Panel</translation>
    </message>
    <message id="StructureTables">
        <source>Tables (%1)</source>
        <translation>Tables (%1)</translation>
    </message>
    <message id="StructureViews">
        <source>Views (%1)</source>
        <translation>Views (%1)</translation>
    </message>
    <message id="StructureIndexes">
        <source>Indexes (%1)</source>
        <translation>Indexes (%1)</translation>
    </message>
    <message id="StructureTriggers">
        <source>Triggers (%1)</source>
        <translation>Triggers (%1)</translation>
    </message>
    <message id="StructureHeaderName">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="StructureHeaderDetail">
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message id="StructureOneColumn">
        <source>1 column</source>
        <translation>1 column</translation>
    </message>
    <message id="StructureColumns">
        <source>%1 columns</source>
        <translation>%1 columns</translation>
    </message>
    <message id="StructureColumnsUnread">
        <source>columns unknown to SQLite</source>
        <translation>columns unknown to SQLite</translation>
    </message>
    <message id="StructureOnTable">
        <source>on %1</source>
        <translation>on %1</translation>
    </message>
    <message id="StructureMarkPrimaryKey">
        <source>PK</source>
        <translation>PK</translation>
    </message>
    <message id="StructureMarkNotNull">
        <source>NOT NULL</source>
        <translation>NOT NULL</translation>
    </message>
    <message id="StructureMarkForeignKey">
        <source>→ %1</source>
        <translation>→ %1</translation>
    </message>
    <message id="StructureMarkGenerated">
        <source>GENERATED</source>
        <translation>GENERATED</translation>
    </message>
    <message id="StructureMarkHidden">
        <source>HIDDEN</source>
        <translation>HIDDEN</translation>
    </message>
    <message id="StructureTipPrimaryKey">
        <source>Primary key</source>
        <translation>Primary key</translation>
    </message>
    <message id="StructureTipForeignKey">
        <source>References %1</source>
        <translation>References %1</translation>
    </message>
    <message id="StructureTipGenerated">
        <source>Generated from other columns</source>
        <translation>Generated from other columns</translation>
    </message>
    <message id="StructureBrowse">
        <source>Browse</source>
        <translation>Browse</translation>
    </message>
    <message id="StructureCreateTable">
        <source>Create Table...</source>
        <translation>Create Table...</translation>
    </message>
    <message id="StructureModifyTable">
        <source>Modify Table...</source>
        <translation>Modify Table...</translation>
    </message>
    <message id="StructureCreateIndex">
        <source>Create Index...</source>
        <translation>Create Index...</translation>
    </message>
    <message id="StructureRename">
        <source>Rename...</source>
        <translation>Rename...</translation>
    </message>
    <message id="StructureDrop">
        <source>Drop...</source>
        <translation>Drop...</translation>
    </message>
    <message id="StructureIndexExpression">
        <source>expression</source>
        <translation>expression</translation>
    </message>
    <message id="StructureCopyCreate">
        <source>Copy Create Statement</source>
        <translation>Copy Create Statement</translation>
    </message>
    <message id="ImportQuoteNeverCloses">
        <source>Line %1: a quoted field never closes</source>
        <translation>Line %1: a quoted field never closes</translation>
    </message>
    <message id="ImportWrongFieldCount">
        <source>Line %1: %2 fields where %3 were expected</source>
        <translation>Line %1: %2 fields where %3 were expected</translation>
    </message>
    <message id="ImportJsonMalformed">
        <source>Line %1: this is not valid JSON</source>
        <translation>Line %1: this is not valid JSON</translation>
    </message>
    <message id="ImportJsonNotObject">
        <source>Line %1: expected an object (JSON records are objects, in an array or one after the other)</source>
        <translation>Line %1: expected an object (JSON records are objects, in an array or one after the other)</translation>
    </message>
    <message id="ImportJsonNeverCloses">
        <source>Line %1: an object that never closes</source>
        <translation>Line %1: an object that never closes</translation>
    </message>
    <message id="ImportInTransaction">
        <source>A transaction is open: commit it or roll it back before importing.</source>
        <translation>A transaction is open: commit it or roll it back before importing.</translation>
    </message>
    <message id="ImportNoSuchTable">
        <source>No table named %1</source>
        <translation>No table named %1</translation>
    </message>
    <message id="ImportTooManyColumns">
        <source>The file has %1 columns; table %2 has only %3</source>
        <translation>The file has %1 columns; table %2 has only %3</translation>
    </message>
    <message id="ImportColumnNotInTable">
        <source>Column %1 of the file is not in table %2</source>
        <translation>Column %1 of the file is not in table %2</translation>
    </message>
    <message id="ImportLineFailed">
        <source>Line %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message id="ImportSkippedRows">
        <source>%1 rows of the wrong length were skipped (lines %2)</source>
        <translation>%1 rows of the wrong length were skipped (lines %2)</translation>
    </message>
    <message id="ImportFirstRowsTooLong">
        <source>The first rows do not end within the first %1 MB of the file: is the quote character right?</source>
        <translation>The first rows do not end within the first %1 MB of the file: is the quote character right?</translation>
    </message>
    <message id="ImportDialogTitle">
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message id="DelimitedFilesFilter">
        <source>CSV and TSV files (*.csv *.tsv *.txt)</source>
        <translation>CSV and TSV files (*.csv *.tsv *.txt)</translation>
    </message>
    <message id="JsonFilesFilter">
        <source>JSON files (*.json *.jsonl)</source>
        <translation>JSON files (*.json *.jsonl)</translation>
    </message>
    <message id="MenuImport">
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message id="ActionImportCsv">
        <source>Import CSV or TSV...</source>
        <translation>Import CSV or TSV...</translation>
    </message>
    <message id="ActionImportJson">
        <source>Import JSON...</source>
        <translation>Import JSON...</translation>
    </message>
    <message id="SeparatorComma">
        <source>Comma</source>
        <translation>Comma</translation>
    </message>
    <message id="SeparatorSemicolon">
        <source>Semicolon</source>
        <translation>Semicolon</translation>
    </message>
    <message id="SeparatorTab">
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message id="SeparatorPipe">
        <source>Pipe</source>
        <translation>Pipe</translation>
    </message>
    <message id="SeparatorOther">
        <source>Other:</source>
        <translation>Other:</translation>
    </message>
    <message id="ImportSeparator">
        <source>Separator:</source>
        <translation>Separator:</translation>
    </message>
    <message id="ImportQuote">
        <source>Quote character:</source>
        <translation>Quote character:</translation>
    </message>
    <message id="QuoteNone">
        <source>None</source>
        <translation>None</translation>
    </message>
    <message id="ImportHeader">
        <source>The first row holds the column names</source>
        <translation>The first row holds the column names</translation>
    </message>
    <message id="ImportFile">
        <source>File:</source>
        <translation>File:</translation>
    </message>
    <message id="ImportEncoding">
        <source>Encoding:</source>
        <translation>Encoding:</translation>
    </message>
    <message id="ImportNullText">
        <source>This text means NULL:</source>
        <translation>This text means NULL:</translation>
    </message>
    <message id="ImportNullPlaceholder">
        <source>(empty: empty fields are NULL)</source>
        <translation>(empty: empty fields are NULL)</translation>
    </message>
    <message id="ImportBadRows">
        <source>Rows of the wrong length:</source>
        <translation>Rows of the wrong length:</translation>
    </message>
    <message id="BadRowsStop">
        <source>Stop at the first, naming its line</source>
        <translation>Stop at the first, naming its line</translation>
    </message>
    <message id="BadRowsSkip">
        <source>Skip them and list their lines</source>
        <translation>Skip them and list their lines</translation>
    </message>
    <message id="BadRowsFit">
        <source>Pad them with NULL or cut them</source>
        <translation>Pad them with NULL or cut them</translation>
    </message>
    <message id="ImportInto">
        <source>Into:</source>
        <translation>Into:</translation>
    </message>
    <message id="TargetNewTable">
        <source>A new table</source>
        <translation>A new table</translation>
    </message>
    <message id="TargetByName">
        <source>An existing table, columns matched by name</source>
        <translation>An existing table, columns matched by name</translation>
    </message>
    <message id="TargetByPosition">
        <source>An existing table, columns matched by position</source>
        <translation>An existing table, columns matched by position</translation>
    </message>
    <message id="ImportTable">
        <source>Table:</source>
        <translation>Table:</translation>
    </message>
    <message id="ImportTypeRow">
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message id="ImportButton">
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message id="ImportReadingTypes">
        <source>Reading the whole file for the columns' types… %1%</source>
        <translation>Reading the whole file for the columns' types… %1%</translation>
    </message>
    <message id="ImportTypesRead">
        <source>Types from the whole file (%1 rows)</source>
        <translation>Types from the whole file (%1 rows)</translation>
    </message>
    <message id="ImportBusy">
        <source>An import is under way already.</source>
        <translation>An import is under way already.</translation>
    </message>
    <message id="ImportScanning">
        <source>Importing: reading the file for its columns' types…</source>
        <translation>Importing: reading the file for its columns' types…</translation>
    </message>
    <message id="ImportStarting">
        <source>Importing…</source>
        <translation>Importing…</translation>
    </message>
    <message id="ImportBytesOf">
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message id="ImportScanningProgress">
        <source>Importing: reading the file for its columns' types, %1…</source>
        <translation>Importing: reading the file for its columns' types, %1…</translation>
    </message>
    <message id="ImportTimeLeft">
        <source>about %1 left</source>
        <translation>about %1 left</translation>
    </message>
    <message id="ImportProgress">
        <source>Importing: %1, %2, %3 rows/s, %4</source>
        <translation>Importing: %1, %2, %3 rows/s, %4</translation>
    </message>
    <message id="Imported">
        <source>Imported %1 into %2 in %3</source>
        <translation>Imported %1 into %2 in %3</translation>
    </message>
    <message id="ImportStopped">
        <source>Import stopped; nothing was imported</source>
        <translation>Import stopped; nothing was imported</translation>
    </message>
    <message id="ImportFailed">
        <source>Import failed, nothing was imported: %1</source>
        <translation>Import failed, nothing was imported: %1</translation>
    </message>
    <message id="ImportRecordTooLong">
        <source>Line %1: a row longer than %2 MB (is the quote character right?)</source>
        <translation>Line %1: a row longer than %2 MB (is the quote character right?)</translation>
    </message>
    <message id="TableNeedsName">
        <source>The table needs a name.</source>
        <translation>The table needs a name.</translation>
    </message>
    <message id="TableNeedsColumn">
        <source>The table needs at least one column.</source>
        <translation>The table needs at least one column.</translation>
    </message>
    <message id="ColumnNeedsName">
        <source>Every column needs a name.</source>
        <translation>Every column needs a name.</translation>
    </message>
    <message id="ColumnNameTwice">
        <source>Two columns are named %1.</source>
        <translation>Two columns are named %1.</translation>
    </message>
    <message id="StrictTypeNotAllowed">
        <source>Column %1: a STRICT table allows only these types: %2.</source>
        <translation>Column %1: a STRICT table allows only these types: %2.</translation>
    </message>
    <message id="StrictNeedsType">
        <source>Column %1: a STRICT table needs a type for every column.</source>
        <translation>Column %1: a STRICT table needs a type for every column.</translation>
    </message>
    <message id="AutoincrementNeedsIntegerKey">
        <source>Column %1: AUTOINCREMENT is only allowed on the table's INTEGER PRIMARY KEY.</source>
        <translation>Column %1: AUTOINCREMENT is only allowed on the table's INTEGER PRIMARY KEY.</translation>
    </message>
    <message id="WithoutRowidNeedsKey">
        <source>A WITHOUT ROWID table needs a primary key.</source>
        <translation>A WITHOUT ROWID table needs a primary key.</translation>
    </message>
    <message id="SchemaNameTaken">
        <source>The file already has an object named %1.</source>
        <translation>The file already has an object named %1.</translation>
    </message>
    <message id="TableNotRead">
        <source>The table's definition could not be read.</source>
        <translation>The table's definition could not be read.</translation>
    </message>
    <message id="DependentsBlockChange">
        <source>Other tables depend on what this change removes: %1. Change them first.</source>
        <translation>Other tables depend on what this change removes: %1. Change them first.</translation>
    </message>
    <message id="RenameAndAddClash">
        <source>Column %1 would be there twice: rename it and add the new one in two steps.</source>
        <translation>Column %1 would be there twice: rename it and add the new one in two steps.</translation>
    </message>
    <message id="RenameOntoColumn">
        <source>Column %1 cannot be renamed to %2 while a column of that name is there: do it in two steps.</source>
        <translation>Column %1 cannot be renamed to %2 while a column of that name is there: do it in two steps.</translation>
    </message>
    <message id="IndexNeedsName">
        <source>The index needs a name.</source>
        <translation>The index needs a name.</translation>
    </message>
    <message id="IndexNeedsColumn">
        <source>The index needs at least one column.</source>
        <translation>The index needs at least one column.</translation>
    </message>
    <message id="ViewNeedsName">
        <source>The view needs a name.</source>
        <translation>The view needs a name.</translation>
    </message>
    <message id="ViewNeedsQuery">
        <source>The view needs a query: type one in the console first.</source>
        <translation>The view needs a query: type one in the console first.</translation>
    </message>
    <message id="NoSuchSchemaObject">
        <source>The file has no object named %1.</source>
        <translation>The file has no object named %1.</translation>
    </message>
    <message id="RenameNeedsNewName">
        <source>Give a new name.</source>
        <translation>Give a new name.</translation>
    </message>
    <message id="SchemaChangeInTransaction">
        <source>A transaction is open in the console: commit or roll it back first. Foreign keys can only be switched off outside a transaction, and the change needs them off.</source>
        <translation>A transaction is open in the console: commit or roll it back first. Foreign keys can only be switched off outside a transaction, and the change needs them off.</translation>
    </message>
    <message id="SchemaChangedSince">
        <source>The file's schema or its foreign key setting changed since the change was prepared: nothing was changed. Open it again.</source>
        <translation>The file's schema or its foreign key setting changed since the change was prepared: nothing was changed. Open it again.</translation>
    </message>
    <message id="ChangeViolatesKeys">
        <source>The change would leave foreign keys violated (table, row, parent): %1. Nothing was changed.</source>
        <translation>The change would leave foreign keys violated (table, row, parent): %1. Nothing was changed.</translation>
    </message>
    <message id="MenuDatabase">
        <source>&amp;Database</source>
        <translation>&amp;Database</translation>
    </message>
    <message id="ActionCreateTable">
        <source>Create Table...</source>
        <translation>Create Table...</translation>
    </message>
    <message id="ActionModifyTable">
        <source>Modify Table...</source>
        <translation>Modify Table...</translation>
    </message>
    <message id="ActionCreateIndex">
        <source>Create Index...</source>
        <translation>Create Index...</translation>
    </message>
    <message id="ActionCreateView">
        <source>Create View from Query...</source>
        <translation>Create View from Query...</translation>
    </message>
    <message id="ActionRenameObject">
        <source>Rename...</source>
        <translation>Rename...</translation>
    </message>
    <message id="ActionDropObject">
        <source>Drop...</source>
        <translation>Drop...</translation>
    </message>
    <message id="CreateTableTitle">
        <source>Create Table</source>
        <translation>Create Table</translation>
    </message>
    <message id="ModifyTableTitle">
        <source>Modify Table</source>
        <translation>Modify Table</translation>
    </message>
    <message id="NewTableName">
        <source>new_table</source>
        <translation>new_table</translation>
    </message>
    <message id="NewColumnName">
        <source>column%1</source>
        <translation>column%1</translation>
    </message>
    <message id="ColumnHeaderName">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="ColumnHeaderType">
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message id="ColumnHeaderNotNull">
        <source>Not Null</source>
        <translation>Not Null</translation>
    </message>
    <message id="ColumnHeaderPrimaryKey">
        <source>Primary Key</source>
        <translation>Primary Key</translation>
    </message>
    <message id="ColumnHeaderAutoincrement">
        <source>Autoincrement</source>
        <translation>Autoincrement</translation>
    </message>
    <message id="ColumnHeaderUnique">
        <source>Unique</source>
        <translation>Unique</translation>
    </message>
    <message id="ColumnHeaderDefault">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="ColumnHeaderCheck">
        <source>Check</source>
        <translation>Check</translation>
    </message>
    <message id="ColumnHeaderCollate">
        <source>Collate</source>
        <translation>Collate</translation>
    </message>
    <message id="ColumnHeaderForeignKey">
        <source>Foreign Key</source>
        <translation>Foreign Key</translation>
    </message>
    <message id="AddColumn">
        <source>Add Column</source>
        <translation>Add Column</translation>
    </message>
    <message id="RemoveColumn">
        <source>Remove Column</source>
        <translation>Remove Column</translation>
    </message>
    <message id="MoveColumnUp">
        <source>Move Up</source>
        <translation>Move Up</translation>
    </message>
    <message id="MoveColumnDown">
        <source>Move Down</source>
        <translation>Move Down</translation>
    </message>
    <message id="TableNameLabel">
        <source>Table name:</source>
        <translation>Table name:</translation>
    </message>
    <message id="SqlPreviewLabel">
        <source>The statements that will run:</source>
        <translation>The statements that will run:</translation>
    </message>
    <message id="DropDependents">
        <source>Drop them with the change</source>
        <translation>Drop them with the change</translation>
    </message>
    <message id="ChangeDropsDependents">
        <source>This change also drops what uses the columns removed: %1.</source>
        <translation>This change also drops what uses the columns removed: %1.</translation>
    </message>
    <message id="NothingToChange">
        <source>Nothing to change yet.</source>
        <translation>Nothing to change yet.</translation>
    </message>
    <message id="CreateIndexTitle">
        <source>Create Index</source>
        <translation>Create Index</translation>
    </message>
    <message id="IndexHeaderDescending">
        <source>Descending</source>
        <translation>Descending</translation>
    </message>
    <message id="IndexNameLabel">
        <source>Index name:</source>
        <translation>Index name:</translation>
    </message>
    <message id="IndexTableLabel">
        <source>On table:</source>
        <translation>On table:</translation>
    </message>
    <message id="IndexWhereLabel">
        <source>Only rows where (partial index):</source>
        <translation>Only rows where (partial index):</translation>
    </message>
    <message id="CreateViewTitle">
        <source>Create View from Query</source>
        <translation>Create View from Query</translation>
    </message>
    <message id="CreateViewLabel">
        <source>Name of the new view:</source>
        <translation>Name of the new view:</translation>
    </message>
    <message id="RenameTitle">
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message id="RenameLabel">
        <source>New name of %1 %2:</source>
        <translation>New name of %1 %2:</translation>
    </message>
    <message id="RenameBreaksDependents">
        <source>These use the old name and will no longer work: %1. Rename anyway?</source>
        <translation>These use the old name and will no longer work: %1. Rename anyway?</translation>
    </message>
    <message id="RenameAnyway">
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message id="DropQuestion">
        <source>Drop %1 %2? This cannot be undone.</source>
        <translation>Drop %1 %2? This cannot be undone.</translation>
    </message>
    <message id="DropQuestionWithDependents">
        <source>Drop %1 %2? This cannot be undone. It takes with it, or leaves without what they use: %3.</source>
        <translation>Drop %1 %2? This cannot be undone. It takes with it, or leaves without what they use: %3.</translation>
    </message>
    <message id="Drop">
        <source>Drop</source>
        <translation>Drop</translation>
    </message>
    <message id="Stop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="SchemaChangeRunning">
        <source>Changing the schema…</source>
        <translation>Changing the schema…</translation>
    </message>
    <message id="SchemaChanged">
        <source>The schema was changed.</source>
        <translation>The schema was changed.</translation>
    </message>
    <message id="SchemaChangeStopped">
        <source>Stopped: nothing was changed.</source>
        <translation>Stopped: nothing was changed.</translation>
    </message>
    <message id="SchemaChangeFailed">
        <source>The change failed and nothing was changed: %1</source>
        <translation>The change failed and nothing was changed: %1</translation>
    </message>
    <message id="SchemaChangeStep">
        <source>Step %1 of %2: %3</source>
        <translation>Step %1 of %2: %3</translation>
    </message>
    <message id="SchemaChangeStillRunning">
        <source>Another change to the schema is still running: wait for it, or stop it.</source>
        <translation>Another change to the schema is still running: wait for it, or stop it.</translation>
    </message>
    <message id="ActionOpenReadOnly">
        <source>Open Read-Only...</source>
        <translation>Open Read-Only...</translation>
    </message>
    <message id="ActionReopenForWriting">
        <source>Reopen for Writing</source>
        <translation>Reopen for Writing</translation>
    </message>
    <message id="FileOpenReadOnly">
        <source>The file is open read-only.</source>
        <translation>The file is open read-only.</translation>
    </message>
    <message id="OpenedReadOnly">
        <source>Open read-only.</source>
        <translation>Open read-only.</translation>
    </message>
    <message id="OpenedReadOnlyFile">
        <source>Open read-only: you cannot write to this file.</source>
        <translation>Open read-only: you cannot write to this file.</translation>
    </message>
    <message id="OpenedReadOnlyFolder">
        <source>Open read-only: you cannot write to its folder.</source>
        <translation>Open read-only: you cannot write to its folder.</translation>
    </message>
    <message id="ReadOnlySnapshot">
        <source>A snapshot: later changes by other programs do not show.</source>
        <translation>A snapshot: later changes by other programs do not show.</translation>
    </message>
    <message id="EntryReadOnly">
        <source>Open read-only.</source>
        <translation>Open read-only.</translation>
    </message>
    <message id="EntryReadOnlyFile">
        <source>Open read-only: you cannot write to this file.</source>
        <translation>Open read-only: you cannot write to this file.</translation>
    </message>
    <message id="EntryReadOnlyFolder">
        <source>Open read-only: you cannot write to its folder.</source>
        <translation>Open read-only: you cannot write to its folder.</translation>
    </message>
    <message id="ReadOnlyNeedsShm">
        <source>%1 has a write-ahead log (-wal) but no index of it (-shm): SQLite cannot read it without creating that file beside it. Copy the database and its -wal to another folder and open the copy, or reopen it for writing.</source>
        <translation>%1 has a write-ahead log (-wal) but no index of it (-shm): SQLite cannot read it without creating that file beside it. Copy the database and its -wal to another folder and open the copy, or reopen it for writing.</translation>
    </message>
    <message id="ActionIntegrityCheck">
        <source>Integrity Check</source>
        <translation>Integrity Check</translation>
    </message>
    <message id="ActionQuickCheck">
        <source>Quick Check</source>
        <translation>Quick Check</translation>
    </message>
    <message id="ActionForeignKeyCheck">
        <source>Foreign Key Check</source>
        <translation>Foreign Key Check</translation>
    </message>
    <message id="ActionOptimize">
        <source>Optimize</source>
        <translation>Optimize</translation>
    </message>
    <message id="ActionVacuum">
        <source>Vacuum</source>
        <translation>Vacuum</translation>
    </message>
    <message id="ActionVacuumInto">
        <source>Vacuum Into...</source>
        <translation>Vacuum Into...</translation>
    </message>
    <message id="ActionWalCheckpoint">
        <source>WAL Checkpoint (Truncate)</source>
        <translation>WAL Checkpoint (Truncate)</translation>
    </message>
    <message id="ActionDatabaseInfo">
        <source>Database Info</source>
        <translation>Database Info</translation>
    </message>
    <message id="ActionAttach">
        <source>Attach Database...</source>
        <translation>Attach Database...</translation>
    </message>
    <message id="ActionDetach">
        <source>Detach “%1”</source>
        <translation>Detach “%1”</translation>
    </message>
    <message id="AttachTitle">
        <source>Attach Database</source>
        <translation>Attach Database</translation>
    </message>
    <message id="AttachSchemaLabel">
        <source>Its tables are known under this name, as name.table:</source>
        <translation>Its tables are known under this name, as name.table:</translation>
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
    <message id="RemoteChangeUnavailable">
        <source>On a dqlite cluster, cells can be changed and rows deleted; adding rows and Undo are not available there. Nothing was changed.</source>
        <translation>On a dqlite cluster, cells can be changed and rows deleted; adding rows and Undo are not available there. Nothing was changed.</translation>
    </message>
    <message id="RemoteUnavailable">
        <source>Not available for a dqlite cluster: it works on a file's own connection.</source>
        <translation>Not available for a dqlite cluster: it works on a file's own connection.</translation>
    </message>
    <message id="ActionConnectCluster">
        <source>Connect to dqlite Cluster...</source>
        <translation>Connect to dqlite Cluster...</translation>
    </message>
    <message id="ClusterEntryServers">
        <source>Servers: %1</source>
        <translation>Servers: %1</translation>
    </message>
    <message id="RemoteNotOpened">
        <source>The database was not opened: %1</source>
        <translation>The database was not opened: %1</translation>
    </message>
    <message id="ClusterNeedsFile">
        <source>Not available for a dqlite cluster: this works on a database file.</source>
        <translation>Not available for a dqlite cluster: this works on a database file.</translation>
    </message>
    <message id="ClusterNoSchemaTools">
        <source>Not available for a dqlite cluster: change its schema with statements in the console.</source>
        <translation>Not available for a dqlite cluster: change its schema with statements in the console.</translation>
    </message>
    <message id="ClusterNoStructure">
        <source>The structure panel reads a file's schema; not available for a dqlite cluster.</source>
        <translation>The structure panel reads a file's schema; not available for a dqlite cluster.</translation>
    </message>
    <message id="ClusterNoImport">
        <source>A dqlite cluster's database takes no import: open or make a database file to import into.</source>
        <translation>A dqlite cluster's database takes no import: open or make a database file to import into.</translation>
    </message>
    <message id="RowsDeletedNoUndoOne">
        <source>1 row deleted. This change cannot be undone here.</source>
        <translation>1 row deleted. This change cannot be undone here.</translation>
    </message>
    <message id="RowsDeletedNoUndoMany">
        <source>%1 rows deleted. This change cannot be undone here.</source>
        <translation>%1 rows deleted. This change cannot be undone here.</translation>
    </message>
    <message id="RowsChangedNoUndoOne">
        <source>1 row changed. This change cannot be undone here.</source>
        <translation>1 row changed. This change cannot be undone here.</translation>
    </message>
    <message id="RowsChangedNoUndoMany">
        <source>%1 rows changed. This change cannot be undone here.</source>
        <translation>%1 rows changed. This change cannot be undone here.</translation>
    </message>
    <message id="ClusterTextWithNul">
        <source>A text holding a NUL character cannot be sent to a dqlite server (its texts end at the first NUL): nothing was sent. Store it as a BLOB instead.</source>
        <translation>A text holding a NUL character cannot be sent to a dqlite server (its texts end at the first NUL): nothing was sent. Store it as a BLOB instead.</translation>
    </message>
</context>
</TS>
