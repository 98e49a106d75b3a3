/*
 * Finds the goods marked for warning whose stock, summed over all rooms, lies above their upper or
 * below their lower limit, and turns them into a start-up alert text or a purchase plan.
 * ForeWarnSql selects the rows, ReadForeWarnGoods turns each into a TForeWarnGoods whose limits go
 * through StockLimitOf, and ForeWarnAlertText joins one paragraph per breached limit.
 * TForeWarnAlertThread::CheckStock runs that read on a connection of its own, removes the
 * connection on every path and passes a non-empty text to its presenter. BuildStockPlan keeps the
 * goods below their lower limit, and ApplyPlanRule recomputes their quantities under another rule.
 */
#include "core/stock/StockForeWarn.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>
#include <exception>

#include "core/base/Storage.h"
#include "core/controls/GoodsColumns.h"

namespace {

// A limit column as a number, or NULL when it holds none (NULL, or text left by an old import).
QString LimitColumn(const char* column) {
  // SQLite's typeof gives 'text' for a string, so such a limit turns NULL; a comparison with NULL
  // is never true in the outer WHERE, so a goods without a limit never matches on that side.
  return QStringLiteral("CASE WHEN typeof(G.%1) IN ('integer', 'real') THEN G.%1 END AS %1").arg(QLatin1String(column));
}

const char* const ParagraphEnd = "\r\n\r\n";

}  // namespace

// Built once and reused. Lots are grouped by GoodsID alone, so Amount is the goods' stock over
// every room, e.g. lots holding 3 and -1 in two rooms give 2, which a lower limit of 5 reports.
QString ForeWarnSql() {
  // Stock is summed over the lots that still hold something: the others add nothing, and the
  // partial index of open lots serves them. Whether a goods has lots at all is asked only of the
  // goods above their upper limit (a goods without lots has stock 0).
  static const QString sql =
      QStringLiteral(
          "SELECT B.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, B.TopStorage, B.LowerStorage, "
          "B.CustomField1, B.CustomField2, B.CustomField3, B.CustomField4, B.CustomField5, B.CustomField6, "
          "T.GoodsTypeName, B.Amount, U.GoodsUnitName, B.SalePrice "
          "FROM (SELECT G.GoodsID, G.GoodsName, G.GoodCode, G.Spec, G.Model, G.GoodsTypeID, G.GoodsUnitID, "
          "G.SalePrice, G.CustomField1, G.CustomField2, G.CustomField3, G.CustomField4, G.CustomField5, "
          "G.CustomField6, ") +
      LimitColumn("TopStorage") + QStringLiteral(", ") + LimitColumn("LowerStorage") +
      QStringLiteral(
          ", ROUND(IFNULL(S.Amount, 0), 4) AS Amount "
          "FROM GoodsInfo G LEFT JOIN (SELECT GoodsID, SUM(RetainAmount) AS Amount FROM GoodsStockDetail "
          "WHERE RetainAmount <> 0 GROUP BY GoodsID) S ON S.GoodsID = G.GoodsID "
          "WHERE G.IsValid = 1 AND G.IsWarn = 1) B "
          "LEFT JOIN GoodsType T ON T.GoodsTypeID = B.GoodsTypeID "
          "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = B.GoodsUnitID "
          "WHERE (B.Amount > B.TopStorage AND EXISTS (SELECT 1 FROM GoodsStockDetail E WHERE E.GoodsID = B.GoodsID)) "
          "OR B.Amount < B.LowerStorage "
          "ORDER BY B.GoodsID");
  return sql;
}

std::optional<double> StockLimitOf(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok) return std::nullopt;
  return number;
}

bool IsAboveTop(double amount, const std::optional<double>& top) { return top && amount > *top; }

bool IsBelowLower(double amount, const std::optional<double>& lower) { return lower && amount < *lower; }

// The upper limit is tested first, so with limits set the wrong way round (lower 20, top 5) an
// amount of 10 counts as AboveTop, not BelowLower.
TForeWarnState ForeWarnStateOf(double amount, const std::optional<double>& lower, const std::optional<double>& top) {
  if (IsAboveTop(amount, top)) return TForeWarnState::AboveTop;
  if (IsBelowLower(amount, lower)) return TForeWarnState::BelowLower;
  return TForeWarnState::Within;
}

// ---- Start-up alert ----

QString GeneralFloatText(double value) {
  // Adding 0 turns a negative zero into 0, which prints without a sign.
  return QString::number(value + 0.0, 'g', 15);
}

// Each breached limit adds its own paragraph, so inverted limits can give two for one goods and a
// goods within its limits gives an empty string; every paragraph ends with ParagraphEnd, leaving a
// blank line between goods.
QString ForeWarnAlertParagraphs(const TForeWarnGoods& goods) {
  const QString head = QStringLiteral("商品") + goods.goodsName + QStringLiteral("(商品编码:") + goods.goodCode +
                       QStringLiteral(")库存(") + GeneralFloatText(goods.amount);
  QString text;
  if (IsAboveTop(goods.amount, goods.top))
    text += head + QStringLiteral(")高于最高库存(") + GeneralFloatText(*goods.top) + QStringLiteral(")，请注意！") +
            QLatin1String(ParagraphEnd);
  if (IsBelowLower(goods.amount, goods.lower))
    text += head + QStringLiteral(")低于最低库存(") + GeneralFloatText(*goods.lower) + QStringLiteral(")，请注意！") +
            QLatin1String(ParagraphEnd);
  return text;
}

QString ForeWarnAlertText(const std::vector<TForeWarnGoods>& goods) {
  QString text;
  for (const TForeWarnGoods& one : goods) text += ForeWarnAlertParagraphs(one);
  return text;
}

std::vector<TForeWarnGoods> ReadForeWarnGoods(const QString& connection) {
  QSqlQuery query = PrepareQuery(ForeWarnSql(), connection);
  ExecQuery(query);
  const QSqlRecord record = query.record();
  const int name = record.indexOf(QStringLiteral("GoodsName"));
  const int code = record.indexOf(QStringLiteral("GoodCode"));
  const int spec = record.indexOf(QStringLiteral("Spec"));
  const int model = record.indexOf(QStringLiteral("Model"));
  const int unit = record.indexOf(QStringLiteral("GoodsUnitName"));
  const int amount = record.indexOf(QStringLiteral("Amount"));
  const int lower = record.indexOf(QStringLiteral("LowerStorage"));
  const int top = record.indexOf(QStringLiteral("TopStorage"));
  std::vector<TForeWarnGoods> goods;
  while (query.next()) {
    goods.push_back({query.value(name).toString(), query.value(code).toString(), query.value(spec).toString(),
                     query.value(model).toString(), query.value(unit).toString(), query.value(amount).toDouble(),
                     StockLimitOf(query.value(lower)), StockLimitOf(query.value(top))});
  }
  // next() also returns false on a failed step, so the error is checked after the loop to tell a
  // failure from the last row.
  if (query.lastError().isValid()) throw DbError(query.lastError());
  return goods;
}

TForeWarnAlertThread::TForeWarnAlertThread(const QString& databaseFile, Presenter presenter)
    : databaseFile_(databaseFile), presenter_(std::move(presenter)) {}

void TForeWarnAlertThread::CheckStock() {
  // The connection has a fixed name, so it must be removed before the next check can register it
  // again.
  static const QString connection = QStringLiteral("ForeWarnAlert");
  QString text;
  try {
    QString error;
    const bool opened = OpenDatabaseFile(connection, databaseFile_, true, &error);
    if (opened) {
      try {
        text = ForeWarnAlertText(ReadForeWarnGoods(connection));
      } catch (...) {
        // Removed before rethrowing, so the outer handler logs the failure without leaving the
        // name registered.
        RemoveConnection(connection);
        throw;
      }
    }
    // A failed open leaves the connection registered too.
    RemoveConnection(connection);
    if (!opened) throw DbError(error);
  } catch (const std::exception& e) {
    // As designed, the check ends silently; the log keeps why.
    qWarning().noquote() << "Stock alert check failed:" << e.what();
    return;
  }
  // The presenter is called only with a non-empty text and only when one was given; a failed check
  // returned above without calling it.
  if (!text.isEmpty() && presenter_) presenter_(text);
}

// ---- Purchase plan ----

std::optional<double> PlanQuantity(TStockPlanRule rule, double amount, const std::optional<double>& lower,
                                   const std::optional<double>& top) {
  // ByLower gives lower minus stock (lower 10, stock 4 gives 6), ByTop top minus stock, ByAverage
  // the limits' midpoint minus stock ((10 + 30) / 2 - 4 = 16); a rule whose limit is missing gives
  // no quantity, and the result can be negative when stock exceeds the target.
  switch (rule) {
    case TStockPlanRule::ByLower:
      if (lower) return *lower - amount;
      break;
    case TStockPlanRule::ByTop:
      if (top) return *top - amount;
      break;
    case TStockPlanRule::ByAverage:
      if (lower && top) return (*lower + *top) / 2 - amount;
      break;
  }
  return std::nullopt;
}

// Only goods below their lower limit are taken, so the ByLower quantity of every line starts above
// zero.
std::vector<TStockPlanLine> BuildStockPlan(const std::vector<TForeWarnGoods>& goods) {
  std::vector<TStockPlanLine> lines;
  for (const TForeWarnGoods& one : goods)
    if (IsBelowLower(one.amount, one.lower)) lines.push_back({one, PlanQuantity(TStockPlanRule::ByLower, one.amount, one.lower, one.top)});
  return lines;
}

void ApplyPlanRule(std::vector<TStockPlanLine>& lines, TStockPlanRule rule) {
  // Every line is kept, even one the new rule leaves without a quantity or with a negative one.
  for (TStockPlanLine& line : lines) line.quantity = PlanQuantity(rule, line.goods.amount, line.goods.lower, line.goods.top);
}

const ReportColumns& StockPlanColumns() {
  // The plan's records name the goods' spec, model and unit their own way.
  static const ReportColumns columns{Col("RecId", "序号", 40).Number().Export(),
                                     GoodsColumns(StockLimitGoodsWidths)
                                         .Field("Spec", "GoodsSpec")
                                         .Field("Model", "GoodsModal")
                                         .Field("GoodsUnitName", "UnitName")
                                         .Export(),
                                     Col("Amount", "库存数量", 80).Number().Export(),
                                     Col("StockAmount", "建议采购数量", 90).Number().Export(),
                                     DataField("LowerStorage"),
                                     DataField("TopStorage")};
  return columns;
}
