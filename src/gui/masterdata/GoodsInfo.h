#pragma once
// TFm_GoodsInfo "商品信息": the modal goods record editor the goods list opens to add, copy-add or
// change one goods: its basic data, its ten custom fields and its pictures; and TFm_SalePriceSet
// "设置预设售价", the five preset sale prices of the same goods.
//
// The editor works on its own copy of the goods row (TGoodsRecord): nothing is written before
// "确定(&O)", "保存并添加(&A)" or a move to the previous or next goods; cancelling drops the changes.
// Pictures are written at once and are not undone by a cancel.

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QVector>

#include "core/masterdata/GoodsPictures.h"
#include "core/masterdata/GoodsRecord.h"
#include "gui/controls/FieldBinder.h"
#include "gui/masterdata/GoodsManage.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;
class TKtComboBox;
class TKtEdit;
class TStyleEdit;

// The show procedure the goods list calls: runs the editor on the request; returns the key of the
// goods saved last, 0 when none was.
int ShowGoodsInfo(GoodsEditRequest& request);

class TFm_SalePriceSet : public QDialog {
  Q_OBJECT
 public:
  // The texts of SalePrice and SalePrice2..SalePrice5.
  explicit TFm_SalePriceSet(const QStringList& prices, QWidget* parent = nullptr);
  QStringList Prices() const;
  TStyleEdit* PriceEdit(int level) const { return edits_.value(level - 1); }  // 1 to 5

 private:
  QVector<TStyleEdit*> edits_;
};

class TFm_GoodsInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TFm_GoodsInfo(GoodsEditRequest& request, QWidget* parent = nullptr);
  ~TFm_GoodsInfo() override;

  // Key of the goods saved last; 0 when none was.
  int SavedGoodsID() const { return savedId_; }
  // The goods shown, as loaded or preset (what is typed is read on saving).
  const TGoodsRecord& Record() const { return record_; }
  // True while the goods shown is not yet stored.
  bool Inserting() const { return record_.IsNew(); }
  // True when something was typed or chosen since the goods was shown.
  bool Modified() const;
  // The goods whose pictures are listed; 0 when none is.
  int PicturesGoodsID() const { return picturesOf_; }

  QTabWidget* Pages() const { return pages_; }
  QListWidget* PictureList() const { return listView_; }
  QLabel* PreviewImage() const { return image_; }
  // The control of a GoodsInfo column (its objectName is the component's name).
  QWidget* FieldControl(const QString& column) const { return binder_.Control(column); }
  // The caption label of a column; null when it has none.
  QLabel* FieldLabel(const QString& column) const { return labels_.value(column.toLower()); }

  // ---- Commands ----
  // "确定(&O)": name, numbers and the duplicate test, then save and close.
  void SaveAndClose();
  // "保存并添加(&A)": name and numbers (no duplicate test), save, then a new goods of the same type
  // preset as the list's 添加 presets it (a copy of the one saved with "复制当前记录").
  void SaveAndAdd();
  // "上一条(&P)" (-1) and "下一条(&N)" (1): saves pending changes (no duplicate test; a new goods
  // without changes is dropped), moves the list's current goods and shows it with its pictures.
  void MoveRecord(int delta);
  // The unit "…": the unit list, then both unit lists again; a unit added there becomes the goods'
  // unit.
  void EditUnits();
  // The sale price "…": the five preset prices.
  void EditSalePrices();

  // ---- Pictures ----
  void LoadPictures();
  // Stores the file for the goods shown and selects its thumbnail; false when no goods is shown.
  // A file without a picture the program reads raises VarloError (shown by the command guard).
  bool AddPictureFromFile(const QString& fileName);
  // The tool bar's commands: they ask for files through the file chooser (core/base/FileChooser.h).
  void AddPicture();
  void DeletePicture();
  void SavePicture();
  // Shows the picture in the preview.
  void ShowPicture(int picId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildBasicPage(QWidget* page);
  void BuildCustomPage(QWidget* page);
  void BuildPicturePage(QWidget* page);
  QLabel* CaptionLabel(const QString& column, const QString& fixedText, QWidget* parent);
  void ApplyCaptions();
  QVector<int> FillUnits();  // the units' keys
  void ShowRecord();
  bool NameGiven();
  // Saves the goods shown when it is new or changed; false when refused or nothing to save.
  bool SavePending(bool alwaysWhenNew);
  void SetPicturePageVisible(bool visible);
  void UpdateSubUnitState();
  void BrandTextChanged();
  QListWidgetItem* AddThumbnail(const GoodsPicture& picture, bool* decoded);
  void DrawPreview();

  GoodsEditRequest& request_;
  TGoodsRecord record_;
  int savedId_ = 0;
  int picturesOf_ = 0;
  FieldBinder binder_;
  QHash<QString, QLabel*> labels_;  // by lower-case column
  QHash<QString, QString> brandArea_, brandMaker_;

  QTabWidget* pages_ = nullptr;
  QWidget* pagePictures_ = nullptr;
  QListWidget* listView_ = nullptr;
  QLabel* image_ = nullptr;
  QImage previewPicture_;
  TKtEdit* edtName_ = nullptr;
  TKtComboBox* cbxBrand_ = nullptr;
  TKtComboBox* cbxManufacturer_ = nullptr;
  TKtEdit* edtProducingArea_ = nullptr;
  TKtComboBox* cbxUnit_ = nullptr;
  TKtComboBox* cbxSubUnit_ = nullptr;
  QCheckBox* cbxHasSubUnit_ = nullptr;
  TStyleEdit* edtSubUnitRate_ = nullptr;
  TStyleEdit* edtSalePrice_ = nullptr;
  QCheckBox* cbxCopy_ = nullptr;
  QPushButton* btnPrior_ = nullptr;
  QPushButton* btnNext_ = nullptr;
};
