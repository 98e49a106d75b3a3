#pragma once
// The common preparation of every data grid, called by list windows when they are created or
// shown: the colours of GridColorScheme, display and footer formats of number columns chosen by
// field name (GridSetupFormatRules) and the decimal settings, and the user's captions of the
// standard goods fields (GoodFieldCustom) and of the custom fields (CustomField), except where a
// column keeps its own (GridColumn::OwnCaption).

class DataGrid;

void SetupGrid(DataGrid* grid);
