#pragma once
// One small set of purchases and sales for the purchase, customer and goods-type reports: posted and
// saved bills of kinds 1 and 2 (and of other kinds), two goods types, two customers of one name, a
// customer renamed after billing, a bill that names no customer, and names with an apostrophe.
//
//   types     五金: 螺丝, 螺母     电料: 电线     (无类: 杂项, a goods without a type)
//   brands    红星 (螺丝, 杂项), 红星50 (螺母), 50%电工 (电线)
//   providers 华东五金 (P1), O'Brien Supply (P2)
//   stock-in  #1 posted  kind 1 2024-03-05 P1  螺丝 100 @ 2, 电线 10 @ 30       ShouldPay 500
//             #2 posted  kind 1 2024-03-20 P2  螺母 50 @ 1                     ShouldPay 50
//             #3 saved   kind 1 2024-03-10 P1  螺丝 999 @ 1
//             #4 posted  kind 3 2024-03-15 P1  螺丝 7 @ 3   (a production receipt)
//             #5 posted  kind 1 2024-02-10 P1  螺丝 10 @ 1.5                   ShouldPay 15
//   customers 老王商行 (C1) and 老王商行 (C2), 新月 (C3, renamed 新月贸易 after its first bill),
//             O'Brien (C4)
//   stock-out #1 posted  kind 2 2024-03-06 C1 老王商行  螺丝 10 @ 5, 电线 2 @ 50   ShouldReceive 150
//             #2 posted  kind 2 2024-03-07 C2 老王商行  螺母 20 @ 2             ShouldReceive 40
//             #3 posted  kind 2 2024-03-08 C3 新月      螺丝 4 @ 5              ShouldReceive 20
//             #4 posted  kind 2 2024-03-09 C3 新月贸易  螺丝 2 @ 5              ShouldReceive 10
//             #5 posted  kind 2 2024-03-11 C4 O'Brien   电线 1 @ 60             ShouldReceive 54
//             #6 posted  kind 2 2024-03-12 no customer 螺母 5 @ 2, 杂项 1 @ 9   ShouldReceive 19
//             #7 saved   kind 2 2024-03-13 C1 老王商行  螺丝 1000 @ 1
//             #8 posted  kind 3 2024-03-14 C1 老王商行  螺丝 3 @ 5   (a requisition)

#include <QString>

#include "support/core/TestDatabase.h"

struct PurchaseSalesData {
  qint64 room = 0;
  qint64 hardware = 0;  // 五金
  qint64 electric = 0;  // 电料
  qint64 screw = 0, nut = 0, wire = 0, misc = 0;
  qint64 providerEast = 0, providerObrien = 0;
  qint64 customerWang1 = 0, customerWang2 = 0, customerMoon = 0, customerObrien = 0;
  qint64 stockBills[5] = {};
  qint64 saleBills[8] = {};
};

PurchaseSalesData FillPurchasesAndSales(const TestDatabase& db);
