#include "core/controls/ExcelImport.h"

#include <algorithm>

#include "core/base/Common.h"
#include "core/base/FileChooser.h"
#include "core/base/Storage.h"
#include "platform/WorkbookHelper.h"

namespace {

// Units committed together, and the work after which a chunk is committed even when it is not full.
constexpr int ImportUnitsPerChunk = 500;
constexpr int ImportChunkMilliseconds = 1000;

const TImportField NoField{0, QStringLiteral("None"), QStringLiteral("不导入")};

}  // namespace

QString ChooseWorkbookFile(const QString& caption, const QStringList& filters) {
  PrepareWorkbookReader();
  const QString file = ChooseOpenFile(caption, QString(), filters);
  if (file.isEmpty()) DropPreparedWorkbookReader();
  return file;
}

bool IsBlankImportText(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0x20 && !c.isSpace() && c.category() != QChar::Other_Control) return false;
  return true;
}

// ---- TImportRow ----

const TImportField& TImportRow::FieldOf(int field) const {
  if (fields_) {
    for (const TImportField& f : *fields_)
      if (f.number == field) return f;
  }
  return NoField;
}

bool TImportRow::Has(int field) const { return field > 0 && field < slots_.size() && slots_.at(field).column >= 0; }

const QVariant& TImportRow::Value(int field) const {
  static const QVariant none;
  return Has(field) ? slots_.at(field).value : none;
}

QString TImportRow::Text(int field) const { return Has(field) ? slots_.at(field).text : QString(); }

void TImportRow::Fail(int field, const QString& reason) const {
  const int column = Has(field) ? slots_.at(field).column : -1;
  const QString cell = column >= 0 ? QStringLiteral("第%1行%2列").arg(sheetRow_).arg(WorkbookColumnName(column))
                                   : QStringLiteral("第%1行").arg(sheetRow_);
  throw ImportCellError(QStringLiteral("%1(%2)：%3").arg(cell, FieldOf(field).caption, reason));
}

// ---- TImportScheme ----

TImportScheme::TImportScheme(TExcelImporter& importer) : importer_(importer) {
  innerFields_.append(NoField);
  innerFields_.append(importer.Fields());
  for (const TImportField& field : std::as_const(innerFields_)) maxField_ = std::max(maxField_, field.number);
}

void TImportScheme::SetMapping(int recId, int innerFieldNum) {
  for (TImportMapRow& row : map_) {
    if (row.recId != recId) continue;
    const bool known = std::any_of(innerFields_.begin(), innerFields_.end(),
                                   [innerFieldNum](const TImportField& f) { return f.number == innerFieldNum; });
    row.innerFieldNum = known ? innerFieldNum : 0;
  }
}

int TImportScheme::ProposeField(const QList<TImportField>& fields, const QString& header) {
  for (const TImportField& field : fields)
    if (field.number > 0 && field.caption == header) return field.number;
  return 0;
}

bool TImportScheme::ReadHeader(const QString& fileName, const WorkbookLimits& limits,
                               const std::function<bool()>& keepWaiting) {
  map_.clear();
  WorkbookReadResult read = ReadWorkbookApart(fileName, limits, keepWaiting);
  hasSheet_ = read.ok;
  readCancelled_ = read.cancelled;
  readError_ = read.error;
  sheet_ = std::move(read.sheet);
  if (!hasSheet_) return false;
  map_.reserve(sheet_.ColumnCount());
  for (int column = 0; column < sheet_.ColumnCount(); ++column) {
    const QString header = sheet_.Cell(0, column);
    map_.append({column + 1, header, ProposeField(innerFields_, header)});
  }
  return true;
}

int TImportScheme::DataRowCount() const { return hasSheet_ ? std::max(0, sheet_.RowCount() - 1) : 0; }

QString TImportScheme::FailureMessage(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral("导入出错") : QStringLiteral("导入出错\n") + reason;
}

bool TImportScheme::ReadRow(int sheetRow, TImportRow& row) const {
  row.sheetRow_ = sheetRow;
  row.fields_ = &innerFields_;
  // The mapping is that of every row: a slot once mapped is filled again below.
  if (row.slots_.size() != maxField_ + 1) row.slots_.fill(TImportRow::Slot(), maxField_ + 1);
  // Left to right, so the right-hand of two columns feeding one field wins.
  bool any = false;
  for (const TImportMapRow& map : map_) {
    if (map.innerFieldNum <= 0) continue;
    TImportRow::Slot& slot = row.slots_[map.innerFieldNum];
    slot.column = map.recId - 1;
    slot.text = sheet_.Cell(sheetRow - 1, slot.column);
    if (!slot.text.isEmpty()) any = true;
  }
  return any;
}

void TImportScheme::ConvertRow(TImportRow& row) const {
  for (const TImportField& field : innerFields_) {
    if (!row.Has(field.number)) continue;
    TImportRow::Slot& slot = row.slots_[field.number];
    slot.value = QVariant();
    if (field.width > 0 && slot.text.size() > field.width)
      row.Fail(field.number, QStringLiteral("文本长度超过%1个字符").arg(field.width));
    switch (field.kind) {
      case ImportFieldKind::Text:
        if (!slot.text.isEmpty()) slot.value.setValue(slot.text);
        break;
      case ImportFieldKind::Number:
      case ImportFieldKind::Money: {
        const QString trimmed = slot.text.trimmed();
        if (trimmed.isEmpty()) break;
        double number = 0.0;
        const bool ok = IsNumberText(trimmed) && NumberTextValue(trimmed, &number);
        if (!ok) row.Fail(field.number, QStringLiteral("“%1”不是有效的数值").arg(slot.text.left(50)));
        slot.value = field.kind == ImportFieldKind::Money ? RoundCurrency(number) : number;
        break;
      }
      case ImportFieldKind::Custom:
        slot.value = slot.text;
        break;
    }
  }
}

TImportResult TImportScheme::Import(const Progress& progress) {
  TImportResult result;
  if (!hasSheet_) return result;
  QVector<int> mapped;
  for (const TImportMapRow& map : map_)
    if (map.innerFieldNum > 0 && !mapped.contains(map.innerFieldNum)) mapped.append(map.innerFieldNum);
  std::sort(mapped.begin(), mapped.end());
  const int total = DataRowCount();
  int done = 0;
  // Units are committed in chunks, so the disk is waited for once per chunk instead of once per
  // row. A savepoint per row would have SQLite copy every page a row changes (a leaf of the table
  // and of each index) once more per row; a unit of one row is undone by its chunk instead.
  const bool spanning = importer_.UnitsSpanRows();
  const ItemUndo undo = spanning ? ItemUndo::Savepoint : ItemUndo::Redo;
  ChunkedTransaction work(importer_.CommitsEachUnit() ? 1 : ImportUnitsPerChunk, ImportChunkMilliseconds);
  bool inUnit = false;
  int unitRows = 0;
  int keptRows = 0;       // rows of the units kept in the open chunk
  int chunkFirstRow = 0;  // the sheet row of the open chunk's first unit
  int unitFirstRow = 0;   // the sheet row of the open unit
  const auto endUnit = [&] {
    importer_.EndUnit();
    const bool committed = work.EndItem();
    inUnit = false;
    importer_.RowEnded(true);
    keptRows += unitRows;
    unitRows = 0;
    if (committed) {
      result.imported += keptRows;
      keptRows = 0;
    }
  };
  const auto cancelUnit = [&] {
    if (!inUnit) return;
    work.CancelItem();
    importer_.RowEnded(false);
    inUnit = false;
    unitRows = 0;
  };
  // Writes the sheet rows from..to; `again`: rows already counted, written again after their
  // chunk went back to its start.
  const auto walk = [&](int from, int to, bool again) {
    // One row's slots, filled again for every sheet row.
    TImportRow row;
    for (int sheetRow = from; sheetRow <= to; ++sheetRow) {
      if (ReadRow(sheetRow, row)) {
        // The unit is decided on the texts, so a cell that fails stops within its own unit.
        const bool starts = !spanning || importer_.StartsUnit(row);
        if (inUnit && starts) endUnit();
        // A cell the column refuses stops the import before the row writes anything.
        ConvertRow(row);
        if (!inUnit) {
          if (!work.ChunkOpen()) chunkFirstRow = sheetRow;
          work.BeginItem(undo);
          inUnit = true;
          unitFirstRow = sheetRow;
        }
        importer_.ImportRow(row);
        ++unitRows;
      } else if (!again) {
        ++result.skipped;
      }
      if (progress && !again) progress(++done, total);
    }
    if (inUnit) endUnit();
  };
  QStringList failures;
  // Runs a step; a failure is noted and ends it.
  const auto attempt = [&failures](const std::function<void()>& step) {
    try {
      step();
      return true;
    } catch (const VarloError& error) {
      failures << error.Message();
    } catch (const std::exception& error) {
      failures << QString::fromLocal8Bit(error.what());
    }
    return false;
  };
  if (!attempt([&] {
        importer_.BeginImport(mapped);
        walk(2, sheet_.RowCount(), false);
      })) {
    // The failing unit goes alone (also one whose commit was refused: its chunk went with it).
    const int failedRow = unitFirstRow;
    cancelUnit();
    if (work.TakeUndoneItems() > 0) {
      keptRows = 0;
      if (!attempt([&] { walk(chunkFirstRow, failedRow - 1, true); })) {
        // Rows that did not come out the same again go with their chunk.
        cancelUnit();
        work.TakeUndoneItems();
        keptRows = 0;
      }
    }
  }
  // The units kept before the failure, or the last chunk.
  if (work.ChunkOpen()) {
    try {
      work.Finish();
      result.imported += keptRows;
    } catch (const VarloError& error) {
      failures << error.Message();
      importer_.RowEnded(false);
    }
  }
  if (!failures.isEmpty()) {
    result.failed = true;
    result.message = FailureMessage(failures.join(QLatin1Char('\n')));
  }
  importer_.EndImport(result.imported);
  return result;
}
