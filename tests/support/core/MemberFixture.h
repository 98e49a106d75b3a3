#pragma once
// Customers, members, goods and stock-out bills for the member and score tests.
//
// Customers 1 上海百货 (mobile 13900000001), 2 O'Neil 商行 (no mobile, contact 021-2222),
// 3 浦东超市, 4 北京商场 (voided); department 1 carries the same key as customer 1.
// Goods 1 毛巾, 2 肥皂. Bills of customer 1: 1 (sale, 2026-03-01, Rebate 0): line 11 3 × 9.99 of
// goods 1; 2 (sale, 2026-03-05, Rebate 85): line 12 3 × 9.99 of goods 1, line 13 100 × 0.57 of
// goods 2; 3 (requisition of department 1, 2026-03-06): line 14 of goods 2.

#include <QVariant>

class TestDatabase;

void FillMemberFixture(const TestDatabase& db);
// A member row of the customer with its ScoreSum (NULL when the variant is null); its MemberID.
int AddMemberRow(const TestDatabase& db, int customerId, const QVariant& scoreSum = QVariant());
