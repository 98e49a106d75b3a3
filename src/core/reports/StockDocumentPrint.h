#pragma once
// The prints of a stored count and a stored transfer: their own A4 layouts (no report template),
// shown in the print preview.

class Report;

// The reports, for the prints and for tests.
Report StockCheckReport(int checkId);
Report GoodsMoveReport(int moveId);

// "打印": the report in the preview. Raises VarloError when the document is gone.
void PrintStockCheck(int checkId);
void PrintGoodsMove(int moveId);
