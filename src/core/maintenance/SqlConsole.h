#pragma once
// The SQL console's work without a window: one statement at a time, checked by SQLite before it
// runs (reading under "执行", writing under "BitBtn4"), the recalculation of one goods in one room,
// and the stock repair.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "core/base/CommandGuard.h"

// What a statement does, as SQLite sees it when it prepares it.
struct TSqlStatementInfo {
  bool empty = false;        // no statement at all (blank text or comments)
  bool readsOnly = false;    // changes nothing in the database
  bool returnsRows = false;  // has result columns
  QString sql;               // the statement alone, without the blanks and comments after it
};

// The console never prepares a text on the program's own connection before it is checked:
// SQLite applies most pragmas while it prepares them. The check and the reading run on a
// connection of the console's own, opened read-only on the same file for each statement and
// closed after it. Pragmas are refused on both buttons except those that only report
// (table_info, index_list, quick_check, user_version read, ...).

// Prepares the text without running it. Raises VarloError "一次只能执行一条SQL语句!" for a text of
// more than one statement, VarloError for a pragma that is not only read, and DbError with
// SQLite's own text for a statement it refuses.
TSqlStatementInfo InspectStatement(const QString& sql);

// The most rows "执行" reads into the grid; what lies beyond is not read.
inline constexpr int ConsoleRowLimit = 20000;

struct TConsoleRows {
  QStringList columns;
  QList<QVariantList> rows;
  bool truncated = false;  // the statement had more rows than the limit
};

// "停止" ended the statement.
class ConsoleStopped : public VarloError {
 public:
  ConsoleStopped() : VarloError(QStringLiteral("已停止执行。")) {}
};

// "执行": runs a statement that only reads and returns rows, and reads its rows, up to the limit,
// before it returns, so no statement stays open to hold other programs' saves back. One that
// would change anything is refused before it runs ("该语句会修改数据,请用BitBtn4执行。").
// `keepGoing` is called every few dozen milliseconds while the statement runs; when it answers
// false the statement is interrupted and ConsoleStopped raised. Raises as InspectStatement, and
// DbError when it fails to run. An empty text gives no columns and no rows.
TConsoleRows RunConsoleQuery(const QString& sql, const std::function<bool()>& keepGoing = {},
                             int rowLimit = ConsoleRowLimit);

// "BitBtn4": runs one statement on the program's connection in a transaction of its own
// (BEGIN IMMEDIATE ... COMMIT) and announces a stock change. Returns the number of rows it
// changed. Raises as InspectStatement; a failure changes nothing.
int ExecConsoleCommand(const QString& sql);

// "计算": the stock row and the lots of one goods in one room, rebuilt from the documents. The ids
// are typed texts; anything but whole numbers raises VarloError "商品ID和仓库ID必须是整数!" and
// runs nothing.
void RecalcConsolePair(const QString& goodsIdText, const QString& storageIdText);

// "BitBtn5", in one transaction: lots without goods go, stock rows, stock-in lines and lots without
// a room (NULL or 0) get the room with the lowest StorageID, then every goods and room that has
// lots is rebuilt. `pump` is called between groups of goods. Raises on failure, and then nothing
// is changed.
void RepairStock(const std::function<void()>& pump = {});
