#pragma once
// Stock against the goods' stock limits: the forewarning query, the limit test, the purchase plan's
// rules and the start-up alert's text and check.
//
// The stock of a goods is the sum of RetainAmount over all its lots in all rooms (0 without lots).
// Only valid goods flagged IsWarn = 1 are compared. A limit that is empty (NULL, or a text that is
// no number) is no limit; a limit of 0 is a limit like any other. A goods is outside its limits
// when its stock is above TopStorage or below LowerStorage; a goods without any lot is listed only
// when its lower limit is above 0.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "core/controls/ReportColumns.h"

// The forewarning query: one row per goods outside its limits, in GoodsID order, with GoodsID,
// GoodsName, GoodCode, Spec, Model, TopStorage, LowerStorage (NULL when no limit), CustomField1 to
// CustomField6, GoodsTypeName, Amount (the stock, rounded to 4 decimals), GoodsUnitName, SalePrice.
// It has no parameters.
QString ForeWarnSql();

// A stock limit as read from the database or a grid: empty when the value is no number.
std::optional<double> StockLimitOf(const QVariant& value);

enum class TForeWarnState {
  Within,      // inside both limits
  AboveTop,    // stock above TopStorage (tested first: a goods may cross both)
  BelowLower,  // stock below LowerStorage
};
bool IsAboveTop(double amount, const std::optional<double>& top);
bool IsBelowLower(double amount, const std::optional<double>& lower);
TForeWarnState ForeWarnStateOf(double amount, const std::optional<double>& lower, const std::optional<double>& top);

// One goods of the forewarning query.
struct TForeWarnGoods {
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString unitName;
  double amount = 0;
  std::optional<double> lower;
  std::optional<double> top;
};

// ---- Start-up alert ----
// A number as the alert writes it: up to 15 significant digits, no trailing zeros, no separators
// ("12", "1.5").
QString GeneralFloatText(double value);
// The alert's paragraphs of one goods, the upper limit's first, each ended by two CR LF; empty when
// the goods is inside its limits.
QString ForeWarnAlertParagraphs(const TForeWarnGoods& goods);
// The paragraphs of every goods in turn.
QString ForeWarnAlertText(const std::vector<TForeWarnGoods>& goods);
// Runs the forewarning query on a connection; raises DbError on failure.
std::vector<TForeWarnGoods> ReadForeWarnGoods(const QString& connection);

// The start-up check (the design's alert thread). There is no worker thread: the main window runs
// CheckStock once on the main thread, after its first showing, and no events are pumped meanwhile.
// It reads through a read-only connection of its own to the database file, removed afterwards, and
// hands the text to the presenter only when some goods lies outside its limits.
class TForeWarnAlertThread {
 public:
  using Presenter = std::function<void(const QString& text)>;
  TForeWarnAlertThread(const QString& databaseFile, Presenter presenter);

  // Any error ends the check without a window and without a message (it is logged); nothing is
  // thrown.
  void CheckStock();

 private:
  QString databaseFile_;
  Presenter presenter_;
};

// ---- Purchase plan ----
enum class TStockPlanRule {
  ByLower,    // "按最低库存生成": LowerStorage - stock (the plan opens with it)
  ByTop,      // "按最高库存生成": TopStorage - stock
  ByAverage,  // "按平均库存生成": (LowerStorage + TopStorage) / 2 - stock
};

// A plan line: the goods and its suggested purchase quantity (empty when the rule needs a limit the
// goods does not have).
struct TStockPlanLine {
  TForeWarnGoods goods;
  std::optional<double> quantity;
};

// The suggested quantity by the rule; all decimals kept.
std::optional<double> PlanQuantity(TStockPlanRule rule, double amount, const std::optional<double>& lower,
                                   const std::optional<double>& top);
// The plan: the goods below their lower limit, in their order, with the lower-limit rule. Goods
// above their upper limit are not taken.
std::vector<TStockPlanLine> BuildStockPlan(const std::vector<TForeWarnGoods>& goods);
// Rewrites the suggested quantity of every line by the rule.
void ApplyPlanRule(std::vector<TStockPlanLine>& lines, TStockPlanRule rule);
// The plan's grid, records (the row number RecId, then the goods' texts, the stock, the quantity
// and the limits) and export.
const ReportColumns& StockPlanColumns();
