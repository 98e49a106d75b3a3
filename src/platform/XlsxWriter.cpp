/*
 * Builds one sheet in libxlsxwriter under a hidden temporary name beside the target, and on Close
 * renames it over the target. Open creates the workbook and sheet. Each write turns its style into
 * an lxw_format handle, cached in formats_, and passes the cell on, while Check keeps only the
 * first failure in error_. Close or Discard then ends the workbook. While no sheet is open, every
 * write call returns without effect, so writes after a failed Open or after Close are dropped.
 */
#include "platform/XlsxWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <xlsxwriter.h>

XlsxWriter::~XlsxWriter() { Discard(); }

bool XlsxWriter::Open(const QString& fileName, const QString& sheetName) {
  // Any earlier workbook must be dropped before fileName_ and tempName_ are replaced, because
  // Discard removes the file named by tempName_.
  Discard();
  error_.clear();
  fileName_ = fileName;
  const QFileInfo info(fileName);
  // Same directory as the target, so the rename in Close never crosses filesystems; for
  // "/d/out.xlsx" this gives e.g. "/d/.out.xlsx.3f9a1c.tmp".
  tempName_ = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
              QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
  const QByteArray name = QFile::encodeName(tempName_);
  lxw_workbook_options options{};
  // The mode is read only here, so SetRowByRow after Open does not change this workbook.
  options.constant_memory = rowByRow_ ? LXW_TRUE : LXW_FALSE;
  workbook_ = workbook_new_opt(name.constData(), &options);
  if (!workbook_) {
    error_ = QCoreApplication::translate("XlsxWriter", "无法创建文件 %1").arg(fileName);
    return false;
  }
  // Cut in UTF-16 units to 31 before encoding, Excel's limit for a sheet name.
  const QByteArray sheet = sheetName.left(31).toUtf8();
  sheet_ = workbook_add_worksheet(workbook_, sheet.constData());
  if (!sheet_) {
    error_ = QCoreApplication::translate("XlsxWriter", "无法创建工作表");
    Discard();
    return false;
  }
  return true;
}

void XlsxWriter::Check(int result) {
  // Only the first failure is kept, and Close fails whenever error_ is not empty, so one failed
  // cell write fails the whole export.
  if (result != LXW_NO_ERROR && error_.isEmpty())
    error_ = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(result)));
}

lxw_format* XlsxWriter::Format(const XlsxCellStyle& style) {
  // A style with nothing set needs no format: null lets the cell take the workbook's default.
  if (style.numberFormat.isEmpty() && style.fontName.isEmpty() && style.fontSize <= 0 && !style.bold &&
      style.align == XlsxCellStyle::Align::General)
    return nullptr;
  // Styles are compared whole with ==, so equal styles share one lxw_format rather than adding one
  // per cell.
  for (const auto& [known, format] : formats_)
    if (known == style) return format;
  lxw_format* format = workbook_add_format(workbook_);
  if (!style.numberFormat.isEmpty()) format_set_num_format(format, style.numberFormat.toUtf8().constData());
  if (!style.fontName.isEmpty()) format_set_font_name(format, style.fontName.toUtf8().constData());
  if (style.fontSize > 0) format_set_font_size(format, style.fontSize);
  if (style.bold) format_set_bold(format);
  switch (style.align) {
    case XlsxCellStyle::Align::General: break;
    case XlsxCellStyle::Align::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
    case XlsxCellStyle::Align::Center: format_set_align(format, LXW_ALIGN_CENTER); break;
    case XlsxCellStyle::Align::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
  }
  formats_.emplace_back(style, format);
  return format;
}

void XlsxWriter::SetColumnWidth(int column, double width, const XlsxCellStyle& style) {
  if (!sheet_) return;
  Check(worksheet_set_column(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width,
                             Format(style)));
}

void XlsxWriter::WriteText(int row, int column, const QString& text, const XlsxCellStyle& style) {
  // Each call searches formats_ again; for many cells, StyleOf once plus the Style overload avoids
  // that.
  WriteText(row, column, text, StyleOf(style));
}

XlsxWriter::Style XlsxWriter::StyleOf(const XlsxCellStyle& style) {
  Style handle;
  // Without an open workbook the handle stays null, which writes as an unstyled cell.
  if (workbook_) handle.format_ = Format(style);
  return handle;
}

void XlsxWriter::WriteText(int row, int column, const QString& text, Style style) {
  if (!sheet_) return;
  // left() counts UTF-16 units, so a text is cut to at most MaxCellText of them; an empty result
  // goes to WriteBlank, which writes only when styled.
  const QByteArray utf8 = text.left(MaxCellText).toUtf8();
  if (utf8.isEmpty()) {
    WriteBlank(row, column, style);
    return;
  }
  Check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), utf8.constData(),
                               style.format_));
}

void XlsxWriter::WriteUtf8(int row, int column, std::string_view utf8, Style style) {
  if (!sheet_) return;
  // A view starting with NUL would reach libxlsxwriter as an empty string, so it is treated as
  // blank too.
  if (utf8.empty() || utf8.front() == '\0') {
    WriteBlank(row, column, style);
    return;
  }
  // SQLite's texts end with a NUL; libxlsxwriter reads up to the first one, as from toUtf8().
  Check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), utf8.data(),
                               style.format_));
}

void XlsxWriter::WriteNumber(int row, int column, double value, Style style) {
  if (!sheet_) return;
  Check(worksheet_write_number(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                               style.format_));
}

void XlsxWriter::WriteBlank(int row, int column, Style style) {
  if (!sheet_) return;
  // A blank cell without a style is no cell at all.
  if (style.format_)
    Check(worksheet_write_blank(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), style.format_));
}

bool XlsxWriter::FitsCellAsIs(std::string_view utf8) {
  // Every character takes at least one byte: a text of no more bytes than a cell's characters fits.
  if (utf8.size() > static_cast<size_t>(MaxCellText)) return false;
  // Well formed: no overlong form, no surrogate, nothing past U+10FFFF (all of which a reading
  // into UTF-16 and back would change).
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    unsigned int min = 0;
    unsigned int code = 0;
    // C0 and C1 could only start overlong two-byte forms, and F5–FF would pass U+10FFFF, so these
    // lead bytes fail at once.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails.
    if (end - p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // min catches overlong forms: E0 80 80 gives 0, below 0x800; ED A0 80 gives 0xD800, a
    // surrogate.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

void XlsxWriter::MergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
                            const XlsxCellStyle& style) {
  if (!sheet_) return;
  const QByteArray utf8 = text.left(MaxCellText).toUtf8();
  Check(worksheet_merge_range(sheet_, static_cast<lxw_row_t>(firstRow), static_cast<lxw_col_t>(firstColumn),
                              static_cast<lxw_row_t>(lastRow), static_cast<lxw_col_t>(lastColumn), utf8.constData(),
                              Format(style)));
}

void XlsxWriter::WriteNumber(int row, int column, double value, const XlsxCellStyle& style) {
  WriteNumber(row, column, value, StyleOf(style));
}

void XlsxWriter::WriteBlank(int row, int column, const XlsxCellStyle& style) { WriteBlank(row, column, StyleOf(style)); }

bool XlsxWriter::Close() {
  if (!workbook_) {
    // An error already set, e.g. by a failed Open, is kept as the reason.
    if (error_.isEmpty()) error_ = QCoreApplication::translate("XlsxWriter", "没有打开的工作簿");
    return false;
  }
  // workbook_close frees the workbook whether or not it succeeds, so the pointers and cached
  // format handles are cleared before the result is looked at.
  const int result = workbook_close(workbook_);
  workbook_ = nullptr;
  sheet_ = nullptr;
  formats_.clear();
  Check(result);
  if (!error_.isEmpty()) {
    // The target is left untouched; only the temporary file goes.
    QFile::remove(tempName_);
    return false;
  }
  // rename() replaces an existing file in one step.
  if (std::rename(QFile::encodeName(tempName_).constData(), QFile::encodeName(fileName_).constData()) != 0) {
    error_ = QCoreApplication::translate("XlsxWriter", "无法写入文件 %1").arg(fileName_);
    // A failed rename leaves the target as it was.
    QFile::remove(tempName_);
    return false;
  }
  return true;
}

void XlsxWriter::Discard() {
  if (workbook_) {
    // libxlsxwriter has no way to drop a workbook unwritten: write it to the temporary name and
    // remove that.
    workbook_close(workbook_);
    workbook_ = nullptr;
    QFile::remove(tempName_);
  }
  sheet_ = nullptr;
  formats_.clear();
}
