// Selling off what is left of a deleted goods, on the stock-out editor: its type in the picker and
// its bar code offer it while it holds stock, the picker's search never does, and a deleted goods
// without stock is offered nowhere.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/base/BillKinds.h"
#include "core/bills/BillEditor.h"
#include "core/bills/BillService.h"
#include "core/controls/GridDataModel.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/shell/DataModule.h"
#include "gui/bills/SaleSelGoods.h"
#include "gui/bills/SelGoodsByBarCode.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KeyTree.h"
#include "gui/controls/KtEdit.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/gui/GuiTestSupport.h"

namespace {

const QDateTime Now(QDate(2024, 3, 5), QTime(10, 0));

// Where the stock-out editor offers a goods.
struct Offered {
  bool listed = false;    // under its type in the picker
  bool searched = false;  // in the picker's search of an empty box
  bool named = false;     // in the picker's search of its name
  bool scanned = false;   // by its bar code
  bool operator==(const Offered&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Offered& o) {
  return out << "listed " << o.listed << ", searched " << o.searched << ", named " << o.named << ", scanned "
             << o.scanned;
}

QStringList ListedNames(TFm_SaleSelGoods& picker) {
  QStringList names;
  const GridDataModel* model = picker.GoodsGrid()->Model();
  for (int r = 0; r < model->rowCount(); ++r) names << model->Value(r, "GoodsName").toString();
  return names;
}

void Search(TFm_SaleSelGoods& picker, const QString& words) {
  picker.KeyEdit()->SetText(words);
  picker.findChild<QPushButton*>("Btn_Search")->click();
}

// Whether the code opens the dialog 确认商品 (closed again at once). A code that opens nothing
// leaves no waiting answer behind for a later dialog.
bool Scan(TFm_ShipmentBill& editor, const QString& code) {
  auto* box = editor.findChild<TKtEdit*>("Edt_BarCode");
  bool opened = false;
  QTimer::singleShot(0, &editor, [&] {
    if (auto* dialog = qobject_cast<TFm_SelGoodsByBarCode*>(QApplication::activeModalWidget())) {
      opened = true;
      dialog->reject();
    }
  });
  box->SetText(code);
  QTest::keyClick(box, Qt::Key_Return);
  QApplication::processEvents();
  return opened;
}

}  // namespace

TEST(SellOffDeletedGoods, TheStockOutEditorOffersADeletedGoodsWithStockUnderItsTypeAndByBarCodeOnly) {
  TestDatabase db;
  FixedClock clock(Now);
  TestIniFile ini;
  MessageRecorder messages;
  TestDatabase::SignIn(1, 0);
  StockFixture fx(db);
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (1, '电料', 0, 1)");
  db.Exec("DELETE FROM CustomerInfo");
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES (1, '供应商', 1, 1)");
  const qint64 room = fx.AddRoom("一号库");
  const qint64 kept = fx.AddGoods("在用电缆");
  const qint64 leftOver = fx.AddGoods("停售电缆");
  const qint64 gone = fx.AddGoods("停售插座");
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 1, SalePrice = 30, BarCode = 'BC-' || GoodsID");
  fx.AddReceivedLot(kept, room, 5, 10, "2024-03-01");

  // A stock-in bill of the left-over goods saved, the goods deleted (no lot yet, so allowed), then
  // the bill posted from the list: 10 of a deleted goods in stock.
  TBillEditor in(StockSide(), db.Module()->Bills());
  in.StartNew(sbkPurchase);
  in.SetCounterpart(1, "供应商");
  in.SetHeaderValue("StorageID", int(room));
  TBillEditLine line;
  line.goodsId = int(leftOver);
  line.storageId = int(room);
  line.amount = 10;
  line.unitPrice = 8;
  in.AppendEditLines({line});
  ASSERT_TRUE(in.Save(false));
  ASSERT_TRUE(DeleteGoods({{int(leftOver), "停售电缆"}, {int(gone), "停售插座"}}).isEmpty());
  ASSERT_TRUE(RunGuarded([&] { db.Module()->Bills()->PostStockIn(in.BillID()); }));
  ASSERT_EQ(db.Scalar("SELECT SUM(RetainAmount) FROM GoodsStockDetail WHERE GoodsID = ?", {leftOver}).toDouble(), 10);

  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  std::map<qint64, Offered> offered;
  const std::map<qint64, QString> names{{kept, "在用电缆"}, {leftOver, "停售电缆"}, {gone, "停售插座"}};
  EXPECT_TRUE(WithModal<TFm_SaleSelGoods>([&] { editor.findChild<QPushButton*>("SpeedButton3")->click(); },
                                          [&](TFm_SaleSelGoods& picker) {
                                            ASSERT_TRUE(picker.TypeTree()->Select(1));
                                            const QStringList listed = ListedNames(picker);
                                            KeepScreenshot(&picker, "SaleSelGoodsDeletedGoods.png");
                                            Search(picker, "");
                                            const QStringList all = ListedNames(picker);
                                            for (const auto& [goods, name] : names) {
                                              Search(picker, name);
                                              offered[goods].listed = listed.contains(name);
                                              offered[goods].searched = all.contains(name);
                                              offered[goods].named = ListedNames(picker).contains(name);
                                            }
                                          }));
  for (const auto& [goods, name] : names) offered[goods].scanned = Scan(editor, QStringLiteral("BC-%1").arg(goods));

  EXPECT_EQ(offered[kept], (Offered{true, true, true, true})) << "valid goods with stock";
  EXPECT_EQ(offered[leftOver], (Offered{true, false, false, true})) << "deleted goods with stock";
  EXPECT_EQ(offered[gone], (Offered{false, false, false, false})) << "deleted goods without stock";

  // The left-over stock is sold off by its bar code and posted.
  auto* box = editor.findChild<TKtEdit*>("Edt_BarCode");
  EXPECT_TRUE(WithModal<TFm_SelGoodsByBarCode>(
      [&] {
        box->SetText(QStringLiteral("BC-%1").arg(leftOver));
        QTest::keyClick(box, Qt::Key_Return);
      },
      [](TFm_SelGoodsByBarCode& dialog) {
        auto* amount = dialog.findChild<QLineEdit*>("DBEdt_Amount");
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, "10");
        QTest::keyClick(amount, Qt::Key_Return);
      }));
  editor.findChild<TKtEdit*>("DBEdt_CustomerName")->SetText("散客");
  ASSERT_TRUE(editor.PostBill(false)) << messages.Texts().join('|').toStdString();
  EXPECT_EQ(db.Scalar("SELECT SUM(RetainAmount) FROM GoodsStockDetail WHERE GoodsID = ?", {leftOver}).toDouble(), 0);
  EXPECT_EQ(db.Scalar("SELECT SUM(Amount) FROM ShipmentDetail WHERE GoodsID = ?", {leftOver}).toDouble(), 10);
}
