/*
 * Supplies twelve partner address columns with captions in the same order, and runs the Excel
 * export wizard modally over a partner grid model, writing every cell as text.
 */
#include "gui/masterdata/ExportAddress.h"

const QStringList& AddressExportFields() {
  static const QStringList fields{"CustomerName", "ContactMan", "ContactPhone", "MobilePhone", "FaxNum", "Address",
                                  "ZipCode",      "Url",        "Email",        "OICQ",        "MSN",    "Remark"};
  return fields;
}

const QStringList& AddressExportCaptions() {
  static const QStringList captions{"名称", "联系人", "联系电话", "移动电话", "传真号码", "地址",
                                    "邮编", "主页",   "电子信箱", "OICQ",     "MSN",      "备注"};
  return captions;
}

TFm_ExportAddress::TFm_ExportAddress(GridDataModel& partners, QWidget* parent)
    : TFm_ExportToExcel(AddressExportFields(), AddressExportCaptions(), partners, QStringLiteral("地址本"), parent) {
  setObjectName(QStringLiteral("Fm_ExportAddress"));
  setWindowTitle(QStringLiteral("导出地址本"));
  SetTextCells(true);
}

// The second argument is never read, because the wizard is built from the model alone.
void ShowExportAddress(GridDataModel& partners, int /*currentId*/) {
  TFm_ExportAddress wizard(partners);
  wizard.exec();
}
