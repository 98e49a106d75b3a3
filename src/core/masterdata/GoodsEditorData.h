#pragma once
// What the goods record editor reads besides the goods row: the duplicate test, the brands with
// their data, the manufacturers already used and the units.

#include <QString>
#include <QStringList>
#include <QVector>

#include "core/base/SqlCondition.h"

// The duplicate test of the editor, by the [Goods] settings (each on when absent): with
// NotAllowRepeat off nothing is a duplicate; otherwise a valid goods other than goodsId (0 for a
// goods not yet saved) with the same name is one when its code (GoodsCodeRepeat), Spec field
// (SpecRepeat) and model (ModelRepeat) are the same as well, for the settings that are on. Texts
// compare as the database compares them (without regard to case); an empty text and a missing
// one are the same. Values are bound; the name's index finds the candidates.
bool GoodsExists(const QString& name, const QString& code, int goodsId, const QString& model, const QString& spec);
// The statement GoodsExists runs ("SELECT EXISTS (...)"); empty when the test is off.
SqlStatement GoodsExistsStatement(const QString& name, const QString& code, int goodsId, const QString& model,
                                  const QString& spec);
inline constexpr const char* GoodsExistsMessage = "该商品已经存在，不能重复录入!";
inline constexpr const char* GoodsNameRequiredMessage = "商品名称不能为空,请输入!";

struct BrandData {
  QString brandName;
  QString producingArea;
  QString manufacturer;
};
// Every brand in the order of entry.
QVector<BrandData> LoadBrands();

// The manufacturers the goods carry, each once, in order; empty ones left out.
QStringList GoodsManufacturers();

struct GoodsUnitRow {
  int id = 0;
  QString name;
};
// Every unit in the order of entry.
QVector<GoodsUnitRow> LoadGoodsUnits();

// The colours the editors offer; any other text is taken as well.
const QStringList& GoodsColors();
