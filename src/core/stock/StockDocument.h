#pragma once
// A count, a transfer or an initial-stock record as its editor holds it, without the window: the
// header, the typed lines, save, post and take back. For these documents what TBillEditor
// (core/bills/BillEditor.h) is for bills; the postings by key are TStockDocuments
// (core/stock/StockDocuments.h), reached from the data module as DM_Main->StockDocuments(), which
// the lists call and Post and TakeBack go through.
//
// A new count or transfer keeps its lines here until the first save, which writes the header and
// every line in one transaction. From then on a line picked, changed or deleted is written at once,
// one transaction each, and refused on a posted document; a count's gain or loss (the header's
// Balance) is written with it, other header edits wait for the next save. Keys, lines and the
// header change only after a commit, so a refusal or a failure leaves the document as it was.
// Every operation raises (VarloError with the refusal or the failure, DbError) and shows nothing:
// the window's command shows it.
//
//   TStockDocument count(TStockDocumentType::Count, DM_Main->StockDocuments());
//   count.StartNew(NewStockCheckCode());         // dated today, the signed-in user, not applied
//   count.Header().SetValue("Title", "月末盘点");
//   count.AppendLots(picker, pickedRows);        // lines from the lot picker's ticked rows
//   count.UpdateLine(0, 2, line.remark);         // counted 2
//   count.Save();                                // header and lines
//   count.Post();                                // applied to stock; read-only from then on
//
// An initial-stock record is a header without lines (StockInit: goods, room, quantity, price).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/controls/EditRecord.h"
#include "core/stock/StockDocuments.h"

class GridDataModel;

// One line of a count or a transfer: a lot counted or moved.
struct TStockDocumentLine {
  qint64 id = 0;       // the line's own number while the document is open (a window finds its row by it)
  qint64 lineKey = 0;  // CheckDetailID / MoveDetailID; 0 until the line is stored
  qint64 lot = 0;      // DetailID: the lot counted or moved
  qint64 goodsId = 0;
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString goodsUnitName;
  QVariant produceDate;
  QVariant periodOfValidity;
  QVariant storageId;  // the lot's room
  QString storageName;
  QVariant amount;    // Amount: what the lot held when picked
  QVariant quantity;  // CheckAmount / MoveAmount: counted or moved; empty when cleared
  QVariant price;
  QVariant remark;
  // A transfer line's origin: the lot's stock-in bill, its date and cost.
  QVariant stockBillId;
  QVariant stockDate;
  QVariant stockPrice;

  // A count line's gain or loss: (counted - Amount) x Price, an empty value counting as 0.
  double Balance() const;
};

class TStockDocument {
 public:
  // Posts and takes back through the service (DM_Main->StockDocuments()).
  TStockDocument(TStockDocumentType type, TStockDocuments* service);

  TStockDocumentType Type() const { return kind_->type; }
  // What the document's kind is (StockCheckKind(), GoodsMoveKind(), StockInitKind()).
  const TStockDocumentKind& Kind() const { return *kind_; }

  // A new document: a count or transfer under its number (NewStockCheckCode, NewGoodsMoveCode),
  // dated today, added today, the signed-in user, not posted; an initial-stock record dated today
  // by the signed-in user (no number). No lines.
  void StartNew(const QString& code = QString());
  // The stored document with its lines. Raises VarloError when it is gone.
  void Open(qint64 id);

  bool IsStored() const { return !header_.IsNew(); }
  qint64 Id() const { return header_.Key(); }
  // IsUpdate / IsExec / IsImport 1 as the header was last read.
  bool IsPosted() const;

  // The header row; the window reads its boxes into it before Save and Post.
  EditRecord& Header() { return header_; }
  const EditRecord& Header() const { return header_; }

  const QVector<TStockDocumentLine>& Lines() const { return lines_; }
  int LineCount() const { return lines_.size(); }
  // The row of the line with the id; -1.
  int RowOfId(qint64 id) const;
  // The lots the lines name (a count's picker leaves them out).
  QVector<qint64> Lots() const;
  // A line's value under the name of its stored column (CheckDetailID or MoveDetailID, CheckID or
  // MoveID, DetailID, GoodsID, GoodsName, ..., CheckAmount or MoveAmount, Balance of a count line
  // rounded as stored), as a grid of the lines shows it; empty for another name.
  QVariant LineValue(int row, const QString& field) const;

  // Lines made from the picked lots (rows of a lot picker, LotPickerFields()): the typed quantity
  // and Amount are the lot's RetainAmount rounded; a transfer line carries the lot's origin. Kept,
  // or written at once (one transaction) to a stored document.
  void AppendLots(const GridDataModel& lots, const QList<int>& rows);
  // The typed quantity and the remark of a line: kept, or the changed ones written at once.
  void UpdateLine(int row, const QVariant& quantity, const QVariant& remark);
  // Deletes a line: at once from a stored document.
  void DeleteLine(int row);
  // Puts the lines in the order of their ids (as a window shows them); a new document's first save
  // stores them in this order. Lines the ids do not name keep their order after them.
  void OrderLines(const QVector<qint64>& ids);

  // A count's gain or loss from its lines, rounded to MoneyLength (the header's Balance).
  double Balance() const;

  // The checks ("请输入盘点标题", "请选择源仓库", "请选择商品!", ...), then the header (a count's
  // Balance from its lines) and, the first time, every line in one transaction. A posted document
  // takes no change: a posted count or transfer saved unchanged stores nothing and is no error.
  void Save();
  // Saves, then posts through DM_Main->StockDocuments() (the count applied, the transfer executed,
  // the record taken into stock) and reads the header again.
  void Post();
  // Takes the posting of a transfer or an initial-stock record back (user 1) and reads the header
  // again.
  void TakeBack();

 private:
  void LoadLines();
  QVector<qint64> InsertLines(qint64 id, const QVector<TStockDocumentLine>& lines) const;
  void CheckHeader() const;
  // Writes the statement on one stored line inside a transaction, refused on a posted document;
  // a count's header takes the gain or loss of the lines as they are after it.
  void WriteLine(const QString& sql, const QVariantList& values, const QVector<TStockDocumentLine>& linesAfter) const;
  // A stored count's Balance from the lines, inside the caller's transaction (nothing for others).
  void StoreBalance(const QVector<TStockDocumentLine>& lines) const;
  TStockDocumentLine LineFromLot(const GridDataModel& lots, int row);

  const TStockDocumentKind* kind_;
  TStockDocuments* service_;
  EditRecord header_;
  QVector<TStockDocumentLine> lines_;
  qint64 nextId_ = 1;
};
