#pragma once
// One set of bills for the requisition, production and handler reports (all in March 2024):
//  - requisitions (stock-out kind 3): 生产一部 posted 03-05 (钢板 10 x 20, 螺栓 100 x 0.5) and saved
//    03-06 (钢板 7 x 20); 生产二部 posted 03-12 10:00 (钢板 5 x 22); no department, posted 03-08
//    (螺栓 40 x 0.5);
//  - sales (kind 2): 张三 posted 03-07 (钢板 2.5 x 4, 螺栓 10 x 1; due 20, received 15) and saved 03-11
//    (钢板 100 x 1); D'Arcy posted 03-09 (成品 3 x 30; 90/90); no handler posted 03-10 (螺栓 20 x 1;
//    20/0) and an empty one 03-11 (螺栓 10 x 1; 10/10);
//  - production receipts (stock-in kind 3), posted through the bill service: 03-04 成品 10 x 5 in
//    一号库 with 4 moved to 二号库; 03-06 成品 6 x 7 with 2 moved, then taken back; a purchase of
//    成品 1 x 4 on 03-06.
// Goods types: 钢板 and 螺栓 are 原料, 成品 is 成品.

#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

struct ReportsFixture {
  qint64 room = 0;
  qint64 room2 = 0;
  qint64 steel = 0;    // 钢板
  qint64 bolt = 0;     // 螺栓
  qint64 product = 0;  // 成品
  qint64 takenBack = 0;  // the production receipt taken back

  // Fills the database (a user must be signed in for the postings).
  static ReportsFixture Fill(const TestDatabase& db);
};
