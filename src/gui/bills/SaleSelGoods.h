#pragma once
// The goods picker of stock-out bills, TFm_SaleSelGoods ("选择商品"): a type tree, a search box, the
// goods with stock (one row per goods and room) and the lines picked so far ("所选列表"). A double
// click picks a goods through the line dialog; "确定(&O)" hands every picked line to the open bill.

#include "gui/bills/GoodsPickerBase.h"

// The editor's "添加(&A)": the picker on the open bill, modal.
void ShowSaleSelGoods(TOpenBill& bill);

class TFm_SaleSelGoods : public TGoodsPickerBase {
  Q_OBJECT
 public:
  explicit TFm_SaleSelGoods(TOpenBill& bill, QWidget* parent = nullptr);

 protected:
  SqlStatement TypeStatement(int goodsTypeId) const override;
  SqlStatement SearchStatement(const QStringList& words) const override;
  TPickedLine NewLine(const GridDataModel& list, int row) const override;
  bool ConfirmLine(TPickedLine& line, bool inserting) override;
  QVariantList PickedRecord(const TPickedLine& line) const override;
};
