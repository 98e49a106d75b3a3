#pragma once
// The SQL console's work without a window: one statement at a time, checked by SQLite before it
// runs (reading under "执行", writing under "BitBtn4"), the recalculation of one goods in one room,
// and the stock repair.

#include <QSqlQuery>
#include <QString>
#include <functional>

// What a statement does, as SQLite sees it when it prepares it.
struct TSqlStatementInfo {
  bool empty = false;        // no statement at all (blank text or comments)
  bool readsOnly = false;    // changes nothing in the database
  bool returnsRows = false;  // has result columns
  QString sql;               // the statement alone, without the blanks and comments after it
};

// Prepares the text without running it. Raises VarloError "一次只能执行一条SQL语句!" for a text of
// more than one statement, and DbError with SQLite's own text for one it refuses.
TSqlStatementInfo InspectStatement(const QString& sql);

// "执行": runs a statement that only reads and returns rows; the query is positioned before its
// first row. One that would change anything is refused before it runs ("该语句会修改数据,请用BitBtn4执行。").
// Raises as InspectStatement, and DbError when it fails to run. An empty text gives an inactive query.
QSqlQuery OpenConsoleQuery(const QString& sql);

// "BitBtn4": runs one statement in a transaction of its own and announces a stock change. Returns
// the number of rows it changed. Raises as InspectStatement; a failure changes nothing.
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
