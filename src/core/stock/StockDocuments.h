#pragma once
// Stock counts, transfers between rooms and initial stock: their lines, their lists and pickers, and
// the operations that post them into stock, as the bill service is for bills.
//
// Every posting and taking back is one transaction: the document's state is checked inside it, the
// stock engine writes the lots, the state column is set, the goods and rooms it touched are rebuilt
// (RecalcStockOfPairs), then the change is announced. All of it is stored or none. What fails is
// raised again under the action's heading ("更新库存失败!", ...) and shown by the command's
// RunGuarded. A command over several records runs one transaction per record.
//
// A document as an editor holds it (header, lines, save, post, take back) is a TStockDocument
// (core/stock/StockDocument.h); the lists call these postings by key through DM_Main->StockDocuments().

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "core/base/SqlCondition.h"
#include "core/controls/EditRecord.h"

class GridDataModel;
class MemoryGridModel;
class TStockEngine;

// ---- The kinds of document ----

enum class TStockDocumentType { Count, Transfer, InitialStock };

class TStockDocuments;

// A column the save refuses to leave empty (nothing, or only spaces), with its refusal.
struct TRequiredColumn {
  QString column;
  QString refusal;
};

// What one kind of document is, stated once: its tables, what a new one holds, what its save checks
// and refuses once posted, and the postings its list runs. The model (TStockDocument), the
// service's Post/TakeBack/Delete and the windows read every difference from here.
struct TStockDocumentKind {
  TStockDocumentType type{};
  EditTable header{};     // StockCheck / GoodsMove / StockInit with the columns an editor writes
  QString stateColumn{};  // IsUpdate / IsExec / IsImport: 1 once posted
  // A new document is dated today by the signed-in user; a numbered one also carries its number,
  // is added today and starts unposted.
  QString dateColumn{};  // CheckDate / MoveDate / InitDate
  QString codeColumn{};  // CheckCode / MoveCode; empty: no number
  // The lines; a document without lines has no line table.
  QString lineTable{};        // StockCheckDetail / GoodsMoveDetail
  QString lineKey{};          // CheckDetailID / MoveDetailID
  QStringList lineColumns{};  // the stored line columns an editor writes (the header key first)
  QString quantityColumn{};   // CheckAmount / MoveAmount: the quantity typed on a line
  // A line keeps its lot's stock-in bill, receipt date and cost (StockBillID, StockDate, StockPrice).
  bool lineOrigin = false;
  // The header column holding the lines' gain or loss (a line's Balance); empty: none.
  QString balanceColumn{};
  // The save's checks in this order: the required columns, the two columns that must differ
  // (when named), lines on a document that has lines.
  QVector<TRequiredColumn> required{};
  QStringList differentColumns{};
  QString differentRefusal{};
  QString noLinesRefusal{};
  // The refusal of a change to a posted document; a save that changes nothing is one too unless
  // an unchanged save is let through (storing nothing).
  QString postedText{};
  bool unchangedSaveOfPosted = false;
  // The list's commands: the posting, its take-back (none for a count) and the delete.
  void (TStockDocuments::*post)(qint64) = nullptr;
  void (TStockDocuments::*takeBack)(qint64) = nullptr;
  void (TStockDocuments::*remove)(qint64) = nullptr;

  bool HasLines() const { return !lineTable.isEmpty(); }
  bool Numbered() const { return !codeColumn.isEmpty(); }
};
const TStockDocumentKind& StockCheckKind();
const TStockDocumentKind& GoodsMoveKind();
const TStockDocumentKind& StockInitKind();
const TStockDocumentKind& StockDocumentKindOf(TStockDocumentType type);

// Whether the stored document is posted (its state column 1). Raises VarloError when it is gone.
bool StockDocumentPosted(const TStockDocumentKind& kind, qint64 id);

// ---- Lists and pickers (values bound) ----

// The count list (by CheckID) and the lines of one count.
QString StockCheckListSql();
SqlStatement StockCheckLinesStatement(qint64 checkId);
// The transfer list (newest first) and the lines of one transfer (总价 = MoveAmount x Price).
QString GoodsMoveListSql();
SqlStatement GoodsMoveLinesStatement(qint64 moveId);
// The initial-stock list: a room (0 all), words in the name and in the code.
SqlStatement StockInitListStatement(qint64 storageId, const QString& name, const QString& code);

// The count's lot picker: every lot of the room (0 all rooms), also at 0 or below, with a name
// and a code to be contained, leaving out the lots the count already names.
SqlStatement StockCheckLotStatement(qint64 storageId, const QString& name, const QString& code,
                                    const QVector<qint64>& excludedLots);
// The transfer's lot picker: the lots of the source room with something left, whose name or code
// contains the text.
SqlStatement GoodsMoveLotStatement(qint64 storageId, const QString& text);
// The fields of both statements (the tick IsSel first, 0); a picker's memory model has them.
QStringList LotPickerFields();
// Runs a picker statement into the picker's model.
void LoadPickerLots(const SqlStatement& statement, MemoryGridModel& lots);
// The ticked rows (IsSel 1), in the model's present order.
QList<int> PickedLotRows(const GridDataModel& lots);

// ---- The single-goods picker ----
// The valid goods of exactly one type, and the valid goods whose name, 规格 or code contains the
// key (every valid goods for an empty key), with their unit's name.
SqlStatement SingleGoodsTypeStatement(int goodsTypeId);
SqlStatement SingleGoodsSearchStatement(const QString& key);

// ---- Postings ----

class TStockDocuments {
 public:
  explicit TStockDocuments(TStockEngine& engine) : engine_(engine) {}

  // Applies a saved count: the counted lots take the counted quantities, IsUpdate 1, the goods and
  // rooms of its lines are rebuilt. Refused once applied ("更新库存失败!").
  void ApplyStockCheck(qint64 checkId);
  // Deletes a count not applied, lines then header ("删除失败!").
  void DeleteStockCheck(qint64 checkId);

  // Executes a saved transfer: PostGoodsMove, IsExec 1, the lines' goods rebuilt in both rooms
  // ("执行失败!").
  void ExecuteGoodsMove(qint64 moveId);
  // Takes an executed transfer back (user 1 only): its lots go, IsExec 0, and the lines' goods in
  // every room with lots and the rooms of the lots deleted are rebuilt ("取消执行失败!").
  void CancelGoodsMove(qint64 moveId);
  void DeleteGoodsMove(qint64 moveId);

  // Posts an initial-stock record not posted yet: the stock row and the lot (PostInitToStock),
  // then IsImport 1 ("更新失败!").
  void PostStockInit(qint64 initId);
  // Takes a posting back (user 1 only): refused while a transfer moved part of its lot; otherwise
  // the record's lots go, IsImport 0, and their goods and rooms are rebuilt ("取消更新失败!").
  void CancelStockInit(qint64 initId);
  // Deletes a record not posted.
  void DeleteStockInit(qint64 initId);

  // The posting (applying a count, executing a transfer, posting a record), its take-back (not of a
  // count) and the delete of a document of the type, as its list runs them.
  void Post(TStockDocumentType type, qint64 id);
  void TakeBack(TStockDocumentType type, qint64 id);
  void Delete(TStockDocumentType type, qint64 id);

 private:
  // The action in one transaction; what fails is raised under the title.
  void Run(const QString& title, const std::function<void()>& action);

  TStockEngine& engine_;
};

// Writes the stock of one initial-stock record inside the caller's transaction: the GoodsStock row
// of the pair (Amount := the room's stock on hand after the lot, AvePrice the average over the
// received quantities of its lots and the record; a new row takes the record's price) and the lot
// (StockBillID -initId, dated today).
void PostInitToStock(qint64 goodsId, qint64 storageId, qint64 initId, double amount, double price);
