// Bar-code entry as the user drives it: a code typed into an editor's 条形码 box and Enter, the
// dialog 确认商品 on the open bill (rooms, stock, price menu, focus, Enter in the quantity box),
// lines merged in a new and in a stored bill, and the stock-in room of a bill of several rooms.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "core/base/Lookups.h"
#include "core/base/BillKinds.h"
#include "core/controls/MemoryGridModel.h"
#include "core/shell/DataModule.h"
#include "gui/bills/DepostingBill.h"
#include "gui/bills/SelGoodsByBarCode.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MemoEdit.h"
#include "gui/controls/StyleEdit.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestIniFile.h"
#include "support/gui/GuiTestSupport.h"

namespace {

const QDateTime Now(QDate(2024, 3, 5), QTime(10, 0));

// Cable (bar code 6901234, code DL-1, sale price 30, 预设售价2 28) with 5 in room 1 and lots
// summing to 0 in room 2; a socket (code CZ-1) with 9 in room 1; the customer 客户 and the
// provider 供应商; user 1.
struct Scene {
  Scene() : clock(Now), fx((TestDatabase::SignIn(1, 0), db)) {
    db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '米'), (2, '个')");
    room1 = fx.AddRoom("一号库");
    room2 = fx.AddRoom("二号库");
    cable = fx.AddGoods("电缆");
    socket = fx.AddGoods("插座");
    db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, BarCode = '6901234', GoodCode = 'DL-1', Spec = 'BV2.5', "
            "Model = '铜芯', SalePrice = 30, SalePrice2 = 28, StockPrice = 12 WHERE GoodsID = ?",
            {cable});
    db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 2, GoodCode = 'CZ-1', SalePrice = 15 WHERE GoodsID = ?", {socket});
    fx.AddReceivedLot(cable, room1, 5, 10, "2024-03-01");
    fx.AddLot(cable, room2, 4, 0, 10, "2024-03-01");
    fx.AddReceivedLot(socket, room1, 9, 4, "2024-03-02");
    db.Exec("DELETE FROM CustomerInfo");
    db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind, IsValid) VALUES "
            "(1, '客户', 2, 1), (2, '供应商', 1, 1)");
    db.Exec("INSERT OR REPLACE INTO UserInfo (UserID, UserName, IsValid) VALUES (1, '王会计', 1)");
  }
  void SetParam(const QString& name, const QString& value) const {
    db.Module()->GetSysParam(name);  // makes the row
    ASSERT_TRUE(db.Module()->SetSysParam(name, value));
  }

  TestDatabase db;
  FixedClock clock;
  TestIniFile ini;
  MessageRecorder messages;
  StockFixture fx;
  qint64 room1 = 0, room2 = 0, cable = 0, socket = 0;
};

template <class T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Type(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Types the code into the editor's 条形码 box and presses Enter; the dialog, when one opens, goes to
// the action. False when no dialog opened.
template <class Dialog>
bool Scan(QWidget* editor, const QString& code, const std::function<void(Dialog&)>& action) {
  auto* box = Child<TKtEdit>(editor, "Edt_BarCode");
  return WithModal<Dialog>(
      [&] {
        Type(box, code);
        QTest::keyClick(box, Qt::Key_Return);
      },
      action);
}

// Confirms with the quantity typed and Enter in the quantity box.
template <class Dialog>
bool ScanAndEnter(QWidget* editor, const QString& code, const QString& amount) {
  return Scan<Dialog>(editor, code, [&](Dialog& dialog) {
    auto* box = Child<TStyleEdit>(&dialog, "DBEdt_Amount");
    Type(box, amount);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
  });
}

// "name/room amount@price" per line of the editor's grid, in its order.
QStringList GridLines(TBillEditorBase& editor) {
  QStringList lines;
  const MemoryGridModel* m = editor.LineModel();
  for (int r = 0; r < m->rowCount(); ++r) {
    const QString room = editor.Bill().Side() == TBillSide::StockOut
                             ? m->Value(r, "StorageName").toString()
                             : m->Value(r, "StorageID").toString();
    lines << QStringLiteral("%1/%2 %3@%4")
                 .arg(m->Value(r, "GoodsName").toString(), room)
                 .arg(m->Value(r, "Amount").toDouble())
                 .arg(m->Value(r, "UnitPrice").toDouble());
  }
  lines.sort();  // the grid's own order is by a column
  return lines;
}

// The dialog drawn over its editor, as the user sees it.
void KeepOverEditor(QWidget* editor, QWidget* dialog, const QString& name) {
  QImage image = editor->grab().toImage();
  const QImage top = dialog->grab().toImage();
  // The window manager's frame is not grabbed: a title strip with the caption stands in for it.
  const int title = 24;
  const QRect frame((image.width() - top.width()) / 2 - 1, (image.height() - top.height() - title) / 2 - 1,
                    top.width() + 1, top.height() + title + 1);
  QPainter painter(&image);
  painter.fillRect(frame.adjusted(0, 0, 0, title - frame.height()), QColor(70, 110, 170));
  painter.setPen(Qt::white);
  painter.drawText(frame.adjusted(8, 0, 0, title - frame.height()), Qt::AlignVCenter, dialog->windowTitle());
  painter.drawImage(frame.left() + 1, frame.top() + title, top);
  painter.setPen(Qt::darkGray);
  painter.drawRect(frame);
  painter.end();
  KeepImage(image, name);
}

TEST(SelGoodsByBarCodeTest, StockOutScansMergeIntoANewAndThenAStoredBill) {
  Scene s;
  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  Child<TKtEdit>(&editor, "DBEdt_CustomerName")->SetText("客户");
  auto* box = Child<TKtEdit>(&editor, "Edt_BarCode");
  EXPECT_TRUE(box->isEnabled());

  // The first scan: the cable in room 1 at its sale price, quantity 1.
  EXPECT_TRUE(Scan<TFm_SelGoodsByBarCode>(&editor, "6901234", [&](TFm_SelGoodsByBarCode& d) {
    EXPECT_EQ(d.windowTitle(), "确认商品");
    EXPECT_EQ(Child<TKtEdit>(&d, "DBEdt_GoodsName")->Text(), "电缆");
    EXPECT_EQ(Child<TKtEdit>(&d, "DBEdt_GoodCode")->Text(), "DL-1");
    EXPECT_EQ(Child<TKtEdit>(&d, "DBEdt_BarCode")->Text(), "6901234");
    EXPECT_EQ(Child<TKtEdit>(&d, "DBEdt_GoodsUnitName")->Text(), "米");
    auto* rooms = Child<QComboBox>(&d, "DBLookup_Storage");
    ASSERT_EQ(rooms->count(), 2);
    EXPECT_EQ(rooms->currentText(), "一号库");
    EXPECT_EQ(Child<TStyleEdit>(&d, "Edt_Stock")->text(), "5");
    EXPECT_EQ(Child<TStyleEdit>(&d, "DBEdt_UnitPrice")->text(), "30.00");
    EXPECT_EQ(Child<TStyleEdit>(&d, "DBEdt_Amount")->text(), "1.00");
    // The stock follows the room; a room whose lots sum to 0 is offered with 0.
    d.ChooseRoom(1);
    EXPECT_EQ(Child<TStyleEdit>(&d, "Edt_Stock")->text(), "0");
    d.ChooseRoom(0);
    // The price menu sets the chosen rule's price.
    ASSERT_NE(d.PriceMenu(), nullptr);
    EXPECT_EQ(d.PriceMenu()->actions().size(), 8);
    d.PriceMenu()->findChild<QAction*>("N_PriceRule2")->trigger();
    EXPECT_EQ(Child<TStyleEdit>(&d, "DBEdt_UnitPrice")->text(), "28.00");
    KeepOverEditor(&editor, &d, "SelGoodsByBarCode.png");
    Child<QPushButton>(&d, "BitBtn1")->click();
  }));
  EXPECT_TRUE(box->Text().isEmpty());
  EXPECT_EQ(GridLines(editor), QStringList{"电缆/一号库 1@28"});
  EXPECT_EQ(editor.Bill().Lines().first().deliverPrice.toDouble(), 28);

  // The same code by the goods' code, 2 more with Enter: one line of 3 at the first price.
  EXPECT_TRUE(ScanAndEnter<TFm_SelGoodsByBarCode>(&editor, "DL-1", "2"));
  EXPECT_EQ(GridLines(editor), QStringList{"电缆/一号库 3@28"});

  // Stored, a scan writes at once.
  ASSERT_TRUE(editor.SaveBill(false));
  EXPECT_TRUE(ScanAndEnter<TFm_SelGoodsByBarCode>(&editor, "CZ-1", "4"));
  EXPECT_TRUE(ScanAndEnter<TFm_SelGoodsByBarCode>(&editor, "6901234", "1"));
  EXPECT_EQ(GridLines(editor), (QStringList{"插座/一号库 4@15", "电缆/一号库 4@28"}));
  QSqlQuery rows = s.db.Exec("SELECT GoodsID, Amount, DeliverPrice FROM ShipmentDetail ORDER BY DetailID");
  ASSERT_TRUE(rows.next());
  EXPECT_EQ(rows.value(1).toDouble(), 4);
  EXPECT_EQ(rows.value(2).toDouble(), 28);  // from the new bill's first save
  ASSERT_TRUE(rows.next());
  EXPECT_EQ(rows.value(0).toLongLong(), s.socket);
  EXPECT_TRUE(rows.value(2).isNull());  // appended to the stored bill: no delivery price
  EXPECT_TRUE(s.messages.Texts().isEmpty()) << s.messages.Texts().join("|").toStdString();
}

TEST(SelGoodsByBarCodeTest, ACodeFindingNothingOpensNothing) {
  Scene s;
  TFm_ShipmentBill editor(shkSale, 0);
  editor.show();
  // The socket never went to room 2 and a stock-out finds goods only where they have lots; a goods
  // never received is not found at all.
  const qint64 fresh = s.fx.AddGoods("新品");
  s.db.Exec("UPDATE GoodsInfo SET BarCode = '777' WHERE GoodsID = ?", {fresh});
  auto* box = Child<TKtEdit>(&editor, "Edt_BarCode");
  for (const char* code : {"777", "690123", "x'y"}) {
    bool opened = false;
    QTimer::singleShot(0, &editor, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = true;
        modal->close();
      }
    });
    Type(box, code);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(opened) << code;
    EXPECT_EQ(box->Text(), code);  // kept for correcting
  }
  EXPECT_EQ(editor.LineModel()->rowCount(), 0);
  EXPECT_TRUE(s.messages.Texts().isEmpty());
}

TEST(SelGoodsByBarCodeTest, FocusFollowsTheSidesSetting) {
  struct Case {
    const char* param;
    const char* value;
    bool stockIn;
    const char* focused;
  };
  const Case cases[] = {
      {"ShipmentBillFocusIndex", "1", false, "DBEdt_UnitPrice"},
      {"ShipmentBillFocusIndex", "2", false, "DBEdt_Amount"},
      {"StockBillFocusIndex", "1", true, "DBEdt_UnitPrice"},
      {"StockBillFocusIndex", "2", true, "DBEdt_Amount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.param) + "=" + c.value);
    Scene s;
    s.SetParam(c.param, c.value);
    std::unique_ptr<TBillEditorBase> editor;
    if (c.stockIn)
      editor = std::make_unique<TFm_DepostingBill>(sbkPurchase, 0);
    else
      editor = std::make_unique<TFm_ShipmentBill>(shkSale, 0);
    editor->show();
    QString focused;
    const auto look = [&](QDialog& d) {
      QApplication::processEvents();
      if (QWidget* w = QApplication::focusWidget(); w && d.isAncestorOf(w)) focused = w->objectName();
    };
    if (c.stockIn)
      Scan<TFm_SelGoodsByBarCode2>(editor.get(), "6901234", look);
    else
      Scan<TFm_SelGoodsByBarCode>(editor.get(), "6901234", look);
    EXPECT_EQ(focused, c.focused);
  }
}

TEST(SelGoodsByBarCodeTest, StockInProposesTheHeaderRoomOrNoneForSeveralRooms) {
  Scene s;
  s.SetParam("StockPriceType", "1");
  TFm_DepostingBill editor(sbkPurchase, 0);
  editor.show();
  auto* header = Child<TKtComboBox>(&editor, "DBLookup_Storage");
  const auto chooseHeaderRoom = [&](int room) {
    for (int i = 0; i < header->ItemCount(); ++i)
      if (header->ItemData(i).toInt() == room) header->SetItemIndex(i);
  };

  // A real header room is proposed, at the stock rule's price.
  chooseHeaderRoom(int(s.room2));
  EXPECT_TRUE(Scan<TFm_SelGoodsByBarCode2>(&editor, "6901234", [&](TFm_SelGoodsByBarCode2& d) {
    auto* rooms = Child<QComboBox>(&d, "DBLookup_Storage");
    EXPECT_EQ(rooms->count(), 2);  // every room, without stock
    EXPECT_EQ(rooms->currentText(), "二号库");
    EXPECT_EQ(d.findChild<QWidget*>("Edt_Stock"), nullptr);
    EXPECT_EQ(d.PriceMenu(), nullptr);
    EXPECT_EQ(Child<TStyleEdit>(&d, "DBEdt_UnitPrice")->text(), "12.00");
    Child<QPushButton>(&d, "BitBtn1")->click();
  }));
  EXPECT_EQ(GridLines(editor), QStringList{QStringLiteral("电缆/%1 1@12").arg(s.room2)});

  // "多个仓库": no room proposed, and "确定(&O)" refused until one is chosen.
  chooseHeaderRoom(SeveralRoomsKey);
  EXPECT_TRUE(Scan<TFm_SelGoodsByBarCode2>(&editor, "CZ-1", [&](TFm_SelGoodsByBarCode2& d) {
    auto* rooms = Child<QComboBox>(&d, "DBLookup_Storage");
    EXPECT_EQ(rooms->currentIndex(), -1);
    Child<TMemoEdit>(&d, "DBMemo_Remark")->SetText("扫码");
    KeepOverEditor(&editor, &d, "SelGoodsByBarCode2.png");
    Child<QPushButton>(&d, "BitBtn1")->click();
    EXPECT_EQ(s.messages.Texts(), QStringList{"请选择收入仓库"});
    EXPECT_TRUE(d.isVisible());
    d.ChooseRoom(0);
    Child<QPushButton>(&d, "BitBtn1")->click();
    EXPECT_FALSE(d.isVisible());
  }));
  EXPECT_EQ(GridLines(editor),
            (QStringList{QStringLiteral("插座/%1 1@0").arg(s.room1), QStringLiteral("电缆/%1 1@12").arg(s.room2)}));
  EXPECT_EQ(editor.Bill().Lines().last().remark, "扫码");
}

TEST(SelGoodsByBarCodeTest, APostedBillTakesNoCode) {
  Scene s;
  const qint64 id = s.fx.AddShipmentBill(shkSale, "2024-03-01", {{s.cable, s.room1, 1, 30}});
  s.fx.MarkShipmentBillPosted(id);
  TFm_ShipmentBill editor(shkSale, int(id));
  editor.show();
  EXPECT_FALSE(Child<TKtEdit>(&editor, "Edt_BarCode")->isEnabled());
  EXPECT_FALSE(editor.EnterBarCode("6901234"));
}

}  // namespace
