-- Template database of a new account set (built into VarloNull.mdb).
-- Holds the base tables and their seed rows only: every connect runs the schema
-- upgrade, which adds the later tables, columns, rows and their indexes, so none
-- of those may appear here.

BEGIN TRANSACTION;

-- ---------------------------------------------------------------------------
-- Users, roles and rights
-- ---------------------------------------------------------------------------

-- People who sign in; type 0 is an administrator with every right.
CREATE TABLE UserInfo (
    UserID        INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName      TEXT COLLATE NOCASE,
    LoginName     TEXT COLLATE NOCASE,
    PassWord      TEXT COLLATE NOCASE,
    IsValid       INTEGER,
    DeptID        INTEGER,
    UserType      INTEGER,
    PassQuestion  TEXT COLLATE NOCASE,
    PassQA        TEXT COLLATE NOCASE
);
CREATE INDEX IX_UserInfo_LoginName ON UserInfo (LoginName);

-- Roles that bundle rights for ordinary users.
CREATE TABLE RoleInfo (
    RoleID        INTEGER PRIMARY KEY AUTOINCREMENT,
    RoleName      TEXT COLLATE NOCASE,
    Description   TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    Flag          INTEGER
);

-- Roles given to a user.
CREATE TABLE UserRole (
    UserID        INTEGER,
    RoleID        INTEGER
);
CREATE INDEX IX_UserRole_UserID ON UserRole (UserID);
CREATE INDEX IX_UserRole_RoleID ON UserRole (RoleID);

-- Rights granted to a role.
CREATE TABLE RoleRight (
    RoleID        INTEGER,
    RightID       INTEGER
);
CREATE INDEX IX_RoleRight_RoleID ON RoleRight (RoleID);
CREATE INDEX IX_RoleRight_RightID ON RoleRight (RightID);

-- Catalogue of right numbers with the names shown in the role editor.
CREATE TABLE SysRight (
    RightID       INTEGER PRIMARY KEY,
    RightName     TEXT COLLATE NOCASE
);

-- ---------------------------------------------------------------------------
-- Organisation
-- ---------------------------------------------------------------------------

-- The own company; the first row is the one shown and printed.
CREATE TABLE CompanyInfo (
    ShortName     TEXT COLLATE NOCASE,
    FullName      TEXT COLLATE NOCASE,
    Address       TEXT COLLATE NOCASE,
    LegalMan      TEXT COLLATE NOCASE,
    ContactPhone  TEXT COLLATE NOCASE,
    FaxNum        TEXT COLLATE NOCASE,
    ZipCode       TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE
);

-- Departments: users belong to one, requisition bills name one as counterpart.
CREATE TABLE DeptInfo (
    DeptID        INTEGER PRIMARY KEY AUTOINCREMENT,
    DeptName      TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    DeptCode      TEXT COLLATE NOCASE,
    MnemonicCode  TEXT COLLATE NOCASE
);
CREATE INDEX IX_DeptInfo_DeptName ON DeptInfo (DeptName);
CREATE INDEX IX_DeptInfo_DeptCode ON DeptInfo (DeptCode);

-- Storage rooms that stock, bill lines and transfers refer to.
CREATE TABLE StorageInfo (
    StorageID     INTEGER PRIMARY KEY AUTOINCREMENT,
    StorageCode   TEXT COLLATE NOCASE,
    StorageName   TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE
);
CREATE INDEX IX_StorageInfo_StorageCode ON StorageInfo (StorageCode);
CREATE INDEX IX_StorageInfo_StorageName ON StorageInfo (StorageName);

-- ---------------------------------------------------------------------------
-- Goods
-- ---------------------------------------------------------------------------

-- The goods catalogue; rows are never removed, only made invalid.
CREATE TABLE GoodsInfo (
    GoodsID         INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsName       TEXT COLLATE NOCASE,
    GoodCode        TEXT COLLATE NOCASE,
    GoodsTypeID     INTEGER,
    ProviderID      INTEGER,
    GoodsUnitID     INTEGER,
    Spec            TEXT COLLATE NOCASE,
    Model           TEXT COLLATE NOCASE,
    Color           TEXT COLLATE NOCASE,
    ProducingArea   TEXT COLLATE NOCASE,
    ProduceDate     TEXT,
    KeepQualityTerm INTEGER,
    StockPrice      REAL,
    Brand           TEXT COLLATE NOCASE,
    SalePrice       REAL,
    Manufacturer    TEXT COLLATE NOCASE,
    Remark          TEXT COLLATE NOCASE,
    IsValid         INTEGER,
    SalePrice1      REAL,
    SalePrice2      REAL,
    SalePrice3      REAL,
    SalePrice4      REAL,
    SalePrice5      REAL,
    AddDate         TEXT,
    BarCode         TEXT COLLATE NOCASE,
    UnitPrice       REAL,
    LowerStorage    REAL,
    TopStorage      REAL,
    PY              TEXT COLLATE NOCASE,
    HasSubUnit      INTEGER,
    SubUnitID       INTEGER,
    SubUnitRate     REAL
);
CREATE INDEX IX_GoodsInfo_GoodsName ON GoodsInfo (GoodsName);
CREATE INDEX IX_GoodsInfo_GoodCode ON GoodsInfo (GoodCode);
CREATE INDEX IX_GoodsInfo_BarCode ON GoodsInfo (BarCode);
CREATE INDEX IX_GoodsInfo_GoodsTypeID ON GoodsInfo (GoodsTypeID);
CREATE INDEX IX_GoodsInfo_Brand ON GoodsInfo (Brand);

-- Tree of goods types (parent 0 is a top-level type).
CREATE TABLE GoodsType (
    GoodsTypeID       INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsTypeName     TEXT COLLATE NOCASE,
    ParentGoodsTypeID INTEGER,
    Remark            TEXT COLLATE NOCASE,
    IsValid           TEXT COLLATE NOCASE
);
CREATE INDEX IX_GoodsType_ParentGoodsTypeID ON GoodsType (ParentGoodsTypeID);
CREATE INDEX IX_GoodsType_GoodsTypeName ON GoodsType (GoodsTypeName);

-- Units of measure.
CREATE TABLE GoodsUnit (
    GoodsUnitID   INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsUnitName TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    GoodUnitCode  TEXT COLLATE NOCASE
);
CREATE INDEX IX_GoodsUnit_GoodsUnitName ON GoodsUnit (GoodsUnitName);

-- Pictures of goods, stored as the bytes of the source file.
CREATE TABLE TBGoodsPicture (
    PicID         INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsID       INTEGER,
    Title         TEXT COLLATE NOCASE,
    FileName      TEXT COLLATE NOCASE,
    FileExt       TEXT COLLATE NOCASE,
    PicType       INTEGER,
    Picture       BLOB,
    Remark        TEXT COLLATE NOCASE
);
CREATE INDEX IX_TBGoodsPicture_GoodsID ON TBGoodsPicture (GoodsID);

-- Legacy line tables that only the goods merge still rewrites.
CREATE TABLE BackDetail (
    DetailID      INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsID       INTEGER
);
CREATE INDEX IX_BackDetail_GoodsID ON BackDetail (GoodsID);

-- Legacy line tables that only the goods merge still rewrites.
CREATE TABLE GoodsCheckDetail (
    DetailID      INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsID       INTEGER
);
CREATE INDEX IX_GoodsCheckDetail_GoodsID ON GoodsCheckDetail (GoodsID);

-- Legacy line tables that only the goods merge still rewrites.
CREATE TABLE GoodsTransterDetail (
    DetailID      INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsID       INTEGER
);
CREATE INDEX IX_GoodsTransterDetail_GoodsID ON GoodsTransterDetail (GoodsID);

-- ---------------------------------------------------------------------------
-- Partners and members
-- ---------------------------------------------------------------------------

-- Providers, customers and related companies, told apart by CustomerKind.
CREATE TABLE CustomerInfo (
    CustomerID      INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerName    TEXT COLLATE NOCASE,
    ContactMan      TEXT COLLATE NOCASE,
    ContactPhone    TEXT COLLATE NOCASE,
    MobilePhone     TEXT COLLATE NOCASE,
    FaxNum          TEXT COLLATE NOCASE,
    Address         TEXT COLLATE NOCASE,
    ZipCode         TEXT COLLATE NOCASE,
    Url             TEXT COLLATE NOCASE,
    Email           TEXT COLLATE NOCASE,
    OICQ            TEXT COLLATE NOCASE,
    MSN             TEXT COLLATE NOCASE,
    Remark          TEXT COLLATE NOCASE,
    GroupID         INTEGER,
    CustomerKind    INTEGER,
    IsValid         INTEGER,
    IsMember        TEXT COLLATE NOCASE,
    IsDefault       INTEGER,
    LastContactDate TEXT,
    ContactManSex   INTEGER,
    CustomerType    INTEGER,
    StateID         INTEGER,
    CityID          INTEGER,
    OfficePhone     TEXT COLLATE NOCASE,
    CustomerTypeID  INTEGER,
    CustomerLevelID INTEGER,
    AccountBank     TEXT COLLATE NOCASE,
    AccountNo       TEXT COLLATE NOCASE,
    TaxNo           TEXT COLLATE NOCASE
);
CREATE INDEX IX_CustomerInfo_CustomerName ON CustomerInfo (CustomerName);
CREATE INDEX IX_CustomerInfo_GroupID ON CustomerInfo (GroupID);
CREATE INDEX IX_CustomerInfo_CustomerKind ON CustomerInfo (CustomerKind);

-- Group trees of partners, one tree per partner kind.
CREATE TABLE CustomerGroup (
    GroupID       INTEGER PRIMARY KEY AUTOINCREMENT,
    ParentGroupID INTEGER,
    GroupName     TEXT COLLATE NOCASE,
    CustomerKind  INTEGER,
    GroupType     INTEGER,
    UserNum       INTEGER,
    Createdate    TEXT
);
CREATE INDEX IX_CustomerGroup_CustomerKind ON CustomerGroup (CustomerKind);
CREATE INDEX IX_CustomerGroup_ParentGroupID ON CustomerGroup (ParentGroupID);

-- Customers enrolled as members.
CREATE TABLE MemberInfo (
    MemberID      INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerID    INTEGER,
    IDCard        TEXT COLLATE NOCASE,
    ContractPhone TEXT COLLATE NOCASE,
    Address       TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    AddDate       TEXT,
    TotalScore    INTEGER,
    Score         INTEGER,
    MemeberName   TEXT COLLATE NOCASE,
    MemberTypeID  INTEGER
);
CREATE INDEX IX_MemberInfo_CustomerID ON MemberInfo (CustomerID);

-- Score spent by members on gifts.
CREATE TABLE ScoreConsume (
    ConsumeID     INTEGER PRIMARY KEY AUTOINCREMENT,
    MemberID      INTEGER,
    ConsumeDate   TEXT,
    ConsumeScore  INTEGER,
    Source        TEXT COLLATE NOCASE,
    Aword         TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    UserNum       INTEGER
);
CREATE INDEX IX_ScoreConsume_MemberID ON ScoreConsume (MemberID);

-- ---------------------------------------------------------------------------
-- Bills
-- ---------------------------------------------------------------------------

-- Display names of the stock-in bill kinds.
CREATE TABLE StockType (
    StockTypeID   INTEGER PRIMARY KEY,
    StockTypeName TEXT COLLATE NOCASE
);

-- Display names of the stock-out bill kinds.
CREATE TABLE ShipmentType (
    ShipmentTypeID   INTEGER PRIMARY KEY,
    ShipmentTypeName TEXT COLLATE NOCASE
);

-- Stock-in bill headers.
CREATE TABLE StockBill (
    StockBillID    INTEGER PRIMARY KEY AUTOINCREMENT,
    StockBillCode  TEXT COLLATE NOCASE,
    ProviderID     INTEGER,
    StockDate      TEXT,
    UserID         INTEGER,
    RealPay        REAL,
    StorageID      INTEGER,
    ShouldPay      REAL,
    Remark         TEXT COLLATE NOCASE,
    Flag           INTEGER,
    PaperCode      TEXT COLLATE NOCASE,
    MakeBillMan    TEXT COLLATE NOCASE,
    Manager        TEXT COLLATE NOCASE,
    StockTypeID    INTEGER,
    AddDate        TEXT,
    ShipmentBillID INTEGER,
    IsSent         INTEGER,
    AccountID      INTEGER
);
CREATE INDEX IX_StockBill_StockBillCode ON StockBill (StockBillCode);
CREATE INDEX IX_StockBill_StockDate ON StockBill (StockDate);
CREATE INDEX IX_StockBill_ProviderID ON StockBill (ProviderID);

-- Stock-in bill lines.
CREATE TABLE StockDetail (
    DetailID         INTEGER PRIMARY KEY AUTOINCREMENT,
    StockBillID      INTEGER,
    GoodsID          INTEGER,
    Amount           REAL,
    RealPay          REAL,
    UnitPrice        REAL,
    ProduceDate      TEXT,
    KeepQualityTerm  INTEGER,
    StorageID        INTEGER,
    Remark           TEXT COLLATE NOCASE,
    PeriodOfValidity TEXT
);
CREATE INDEX IX_StockDetail_StockBillID ON StockDetail (StockBillID);
CREATE INDEX IX_StockDetail_GoodsID_StorageID ON StockDetail (GoodsID, StorageID);
CREATE INDEX IX_StockDetail_StorageID ON StockDetail (StorageID);

-- Stock-out bill headers.
CREATE TABLE ShipmentBill (
    ShipmentBillID   INTEGER PRIMARY KEY AUTOINCREMENT,
    ShipmentBillCode TEXT COLLATE NOCASE,
    ShipmentDate     TEXT,
    UserID           INTEGER,
    CustomerID       INTEGER,
    RealPay          REAL,
    Remark           TEXT COLLATE NOCASE,
    PathID           INTEGER,
    Flag             INTEGER,
    StorageID        INTEGER,
    ShouldReceive    REAL,
    RealReceive      REAL,
    MakeBillMan      TEXT COLLATE NOCASE,
    Manager          TEXT COLLATE NOCASE,
    ShipmentTypeID   INTEGER,
    CustomerName     TEXT COLLATE NOCASE,
    PaperCode        TEXT COLLATE NOCASE,
    Rebate           REAL,
    IsSent           INTEGER,
    AddDate          TEXT,
    StockBillID      INTEGER,
    AccountID        INTEGER
);
CREATE INDEX IX_ShipmentBill_ShipmentBillCode ON ShipmentBill (ShipmentBillCode);
CREATE INDEX IX_ShipmentBill_ShipmentDate ON ShipmentBill (ShipmentDate);
CREATE INDEX IX_ShipmentBill_CustomerID ON ShipmentBill (CustomerID);
CREATE INDEX IX_ShipmentBill_CustomerName ON ShipmentBill (CustomerName);

-- Stock-out bill lines.
CREATE TABLE ShipmentDetail (
    DetailID       INTEGER PRIMARY KEY AUTOINCREMENT,
    ShipmentBillID INTEGER,
    GoodsID        INTEGER,
    UnitPrice      REAL,
    Remark         TEXT COLLATE NOCASE,
    StorageID      INTEGER,
    Amount         REAL,
    StockPrice     REAL,
    Rebate         REAL
);
CREATE INDEX IX_ShipmentDetail_ShipmentBillID ON ShipmentDetail (ShipmentBillID);
CREATE INDEX IX_ShipmentDetail_GoodsID_StorageID ON ShipmentDetail (GoodsID, StorageID);
CREATE INDEX IX_ShipmentDetail_StorageID ON ShipmentDetail (StorageID);
-- Lines still waiting for a cost are looked up on every connect; keep that cheap.
CREATE INDEX IX_ShipmentDetail_StockPrice ON ShipmentDetail (StockPrice) WHERE StockPrice IS NULL;

-- ---------------------------------------------------------------------------
-- Stock
-- ---------------------------------------------------------------------------

-- Stock lots: one receipt of a goods into a room and what is left of it.
-- A negative lot is appended with StockBillID and Price left to their defaults.
CREATE TABLE GoodsStockDetail (
    DetailID         INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsID          INTEGER,
    StorageID        INTEGER,
    Amount           REAL,
    RetainAmount     REAL,
    Price            REAL DEFAULT 0,
    AddDate          TEXT,
    StockBillID      INTEGER DEFAULT 0,
    StockDetailID    INTEGER,
    ProduceDate      TEXT,
    PeriodOfValidity TEXT,
    SaleState        INTEGER
);
-- Serves the lot key and first-in, first-out order (the row id breaks ties).
CREATE INDEX IX_GoodsStockDetail_GoodsID_StorageID_AddDate ON GoodsStockDetail (GoodsID, StorageID, AddDate);
-- The lots that still hold something, in the same order: a stock-out line walks only these, so
-- a goods with many used-up lots costs no more than one with few.
CREATE INDEX IX_GoodsStockDetail_Open ON GoodsStockDetail (GoodsID, StorageID, AddDate) WHERE RetainAmount <> 0;
CREATE INDEX IX_GoodsStockDetail_StorageID ON GoodsStockDetail (StorageID);
CREATE INDEX IX_GoodsStockDetail_StockBillID ON GoodsStockDetail (StockBillID);
CREATE INDEX IX_GoodsStockDetail_StockDetailID ON GoodsStockDetail (StockDetailID);

-- Derived stock per goods and room, kept by the stock engine.
CREATE TABLE GoodsStock (
    GoodsStockID  INTEGER PRIMARY KEY AUTOINCREMENT,
    GoodsID       INTEGER,
    StorageID     INTEGER,
    Amount        REAL,
    AvePrice      REAL,
    AddDate       TEXT
);
CREATE INDEX IX_GoodsStock_GoodsID_StorageID ON GoodsStock (GoodsID, StorageID);

-- Stock count headers.
CREATE TABLE StockCheck (
    CheckID       INTEGER PRIMARY KEY AUTOINCREMENT,
    CheckCode     TEXT COLLATE NOCASE,
    CheckDate     TEXT,
    StorageID     INTEGER,
    Title         TEXT COLLATE NOCASE,
    PaperCode     TEXT COLLATE NOCASE,
    Manager       TEXT COLLATE NOCASE,
    UserID        INTEGER,
    Balance       REAL,
    IsUpdate      INTEGER,
    GoodsType     INTEGER,
    Remark        TEXT COLLATE NOCASE,
    AddDate       TEXT
);
CREATE INDEX IX_StockCheck_CheckCode ON StockCheck (CheckCode);
CREATE INDEX IX_StockCheck_CheckDate ON StockCheck (CheckDate);

-- Stock count lines, one per counted lot.
CREATE TABLE StockCheckDetail (
    CheckDetailID    INTEGER PRIMARY KEY AUTOINCREMENT,
    CheckID          INTEGER,
    DetailID         INTEGER,
    GoodsID          INTEGER,
    StorageID        INTEGER,
    Amount           REAL,
    CheckAmount      REAL,
    Price            REAL,
    ProduceDate      TEXT,
    PeriodOfValidity TEXT,
    AddDate          TEXT,
    Remark           TEXT COLLATE NOCASE
);
CREATE INDEX IX_StockCheckDetail_CheckID ON StockCheckDetail (CheckID);
CREATE INDEX IX_StockCheckDetail_GoodsID_StorageID ON StockCheckDetail (GoodsID, StorageID);
CREATE INDEX IX_StockCheckDetail_DetailID ON StockCheckDetail (DetailID);

-- Transfer headers between two storage rooms.
CREATE TABLE GoodsMove (
    MoveID          INTEGER PRIMARY KEY AUTOINCREMENT,
    MoveCode        TEXT COLLATE NOCASE,
    MoveDate        TEXT,
    SourceStorageID INTEGER,
    DestStorageID   INTEGER,
    PaperCode       TEXT COLLATE NOCASE,
    Manager         TEXT COLLATE NOCASE,
    UserID          INTEGER,
    IsExec          INTEGER,
    Remark          TEXT COLLATE NOCASE,
    AddDate         TEXT
);
CREATE INDEX IX_GoodsMove_MoveCode ON GoodsMove (MoveCode);
CREATE INDEX IX_GoodsMove_MoveDate ON GoodsMove (MoveDate);

-- Transfer lines, one per moved lot.
CREATE TABLE GoodsMoveDetail (
    MoveDetailID     INTEGER PRIMARY KEY AUTOINCREMENT,
    MoveID           INTEGER,
    DetailID         INTEGER,
    GoodsID          INTEGER,
    StorageID        INTEGER,
    Amount           REAL,
    MoveAmount       REAL,
    Price            REAL,
    ProduceDate      TEXT,
    PeriodOfValidity TEXT,
    AddDate          TEXT,
    Remark           TEXT COLLATE NOCASE
);
CREATE INDEX IX_GoodsMoveDetail_MoveID ON GoodsMoveDetail (MoveID);
CREATE INDEX IX_GoodsMoveDetail_GoodsID ON GoodsMoveDetail (GoodsID);
CREATE INDEX IX_GoodsMoveDetail_DetailID ON GoodsMoveDetail (DetailID);

-- ---------------------------------------------------------------------------
-- Money
-- ---------------------------------------------------------------------------

-- Cash and bank accounts with their stored current balance.
CREATE TABLE Account (
    AccountID     INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountName   TEXT COLLATE NOCASE,
    BankName      TEXT COLLATE NOCASE,
    Account       TEXT COLLATE NOCASE,
    CardID        TEXT COLLATE NOCASE,
    AccountOwner  TEXT COLLATE NOCASE,
    MoneyType     TEXT COLLATE NOCASE,
    DepositType   TEXT COLLATE NOCASE,
    StartDate     TEXT,
    Money         REAL,
    Balance       REAL,
    IsDel         INTEGER,
    Remark        TEXT COLLATE NOCASE,
    PassWord      TEXT COLLATE NOCASE,
    UserNum       INTEGER,
    Flag          INTEGER,
    SortNum       INTEGER
);

-- Transfers of money between two accounts.
CREATE TABLE AccountTransfer (
    TransferID    INTEGER PRIMARY KEY AUTOINCREMENT,
    SourceAccount INTEGER,
    DestAccount   INTEGER,
    TransferDate  TEXT,
    Money         REAL,
    Remark        TEXT COLLATE NOCASE,
    TransferMan   TEXT COLLATE NOCASE
);

-- Income and expense categories (two fixed roots by Type: 1 income, 2 expense).
CREATE TABLE BalanceType (
    BalanceTypeID       INTEGER PRIMARY KEY AUTOINCREMENT,
    BalanceTypeName     TEXT COLLATE NOCASE,
    ParentBalanceTypeID INTEGER,
    Type                INTEGER,
    SortNum             INTEGER,
    IsStat              INTEGER,
    IsSystem            INTEGER,
    Remark              TEXT COLLATE NOCASE,
    UserNum             INTEGER,
    IsDel               INTEGER,
    Level               INTEGER
);
CREATE INDEX IX_BalanceType_BalanceTypeName ON BalanceType (BalanceTypeName);
CREATE INDEX IX_BalanceType_ParentBalanceTypeID ON BalanceType (ParentBalanceTypeID);

-- The journal of every money movement with its stored running balances.
CREATE TABLE Balance (
    BalanceID      INTEGER PRIMARY KEY AUTOINCREMENT,
    BalanceDate    TEXT,
    Type           INTEGER,
    Money          REAL,
    BalanceTypeID  INTEGER,
    AccountID      INTEGER,
    AccountBalance REAL,
    TotalBalance   REAL,
    Title          TEXT COLLATE NOCASE,
    Owner          TEXT COLLATE NOCASE,
    OperType       INTEGER,
    PriKey         INTEGER,
    Remark         TEXT COLLATE NOCASE,
    SortNum        INTEGER,
    Flag           INTEGER,
    UserNum        INTEGER,
    RecordType     INTEGER,
    HasDetail      INTEGER,
    FlagColor      TEXT COLLATE NOCASE
);
-- Running order is (BalanceDate, BalanceID); the row id completes both date indexes.
CREATE INDEX IX_Balance_BalanceDate ON Balance (BalanceDate);
CREATE INDEX IX_Balance_AccountID_BalanceDate ON Balance (AccountID, BalanceDate);
CREATE INDEX IX_Balance_BalanceTypeID ON Balance (BalanceTypeID);
CREATE INDEX IX_Balance_OperType_PriKey ON Balance (OperType, PriKey);

-- Receivables: money a counterpart owes, with the outstanding amount stored.
CREATE TABLE AccountReceivable (
    ReceivableID   INTEGER PRIMARY KEY AUTOINCREMENT,
    HappenDate     TEXT,
    ReceiveDate    TEXT,
    CustomerID     INTEGER,
    BillNo         TEXT COLLATE NOCASE,
    ShouldReceive  REAL,
    RealReceive    REAL,
    Balance        REAL,
    AccountID      INTEGER,
    ShipmentBillID INTEGER,
    UserNum        INTEGER,
    ExamState      INTEGER,
    ExamDate       TEXT,
    ExamUserNum    INTEGER,
    Remark         TEXT COLLATE NOCASE,
    CustomerName   TEXT COLLATE NOCASE,
    ChargeType     INTEGER
);
CREATE INDEX IX_AccountReceivable_CustomerID ON AccountReceivable (CustomerID);
CREATE INDEX IX_AccountReceivable_ShipmentBillID ON AccountReceivable (ShipmentBillID);
CREATE INDEX IX_AccountReceivable_HappenDate ON AccountReceivable (HappenDate);

-- Payables: money owed to a counterpart, with the outstanding amount stored.
CREATE TABLE AccountPayable (
    PayableID     INTEGER PRIMARY KEY AUTOINCREMENT,
    HappenDate    TEXT,
    PayDate       TEXT,
    ProviderID    INTEGER,
    BillNo        TEXT COLLATE NOCASE,
    ShouldPay     REAL,
    RealPay       REAL,
    Balance       REAL,
    AccountID     INTEGER,
    StockBillID   INTEGER,
    UserNum       INTEGER,
    ExamState     INTEGER,
    ExamDate      TEXT,
    ExamUserNum   TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    ProviderName  TEXT COLLATE NOCASE,
    ChargeType    INTEGER
);
CREATE INDEX IX_AccountPayable_ProviderID ON AccountPayable (ProviderID);
CREATE INDEX IX_AccountPayable_StockBillID ON AccountPayable (StockBillID);
CREATE INDEX IX_AccountPayable_HappenDate ON AccountPayable (HappenDate);

-- Receipts registered against one receivable.
CREATE TABLE ReceiveReg (
    RegID         INTEGER PRIMARY KEY AUTOINCREMENT,
    ReceivableID  INTEGER,
    RegDate       TEXT,
    ReceiveMoney  REAL,
    AccountID     INTEGER,
    UserNum       INTEGER,
    PayMan        TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    ExamState     INTEGER,
    ExamUserNum   INTEGER,
    ExamDate      TEXT
);
CREATE INDEX IX_ReceiveReg_ReceivableID ON ReceiveReg (ReceivableID);

-- Payments registered against one payable.
CREATE TABLE PayReg (
    RegID         INTEGER PRIMARY KEY AUTOINCREMENT,
    PayableID     INTEGER,
    RegDate       TEXT,
    PayMoney      REAL,
    AccountID     INTEGER,
    UserNum       INTEGER,
    ReceiveMan    TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    ExamState     INTEGER,
    ExamUserNum   INTEGER,
    ExamDate      TEXT
);
CREATE INDEX IX_PayReg_PayableID ON PayReg (PayableID);

-- ---------------------------------------------------------------------------
-- Seed rows
-- ---------------------------------------------------------------------------

-- Rights 1 to 30, named after the commands they unlock; the upgrade adds the rest.
INSERT INTO SysRight (RightID, RightName) VALUES
    (1,  '入库登记、库存初始化'),
    (2,  '出库登记'),
    (3,  '库存盘点'),
    (4,  '仓库调拨'),
    (5,  '预留权限'),
    (6,  '库存汇总'),
    (7,  '库存明细'),
    (8,  '库存预警'),
    (9,  '帐户管理'),
    (10, '应收管理'),
    (11, '应付管理'),
    (12, '收支管理'),
    (13, '采购报表'),
    (14, '销售报表'),
    (15, '生产报表'),
    (16, '财务分析'),
    (17, '财务报表'),
    (18, '公司信息'),
    (19, '部门管理'),
    (20, '员工管理'),
    (21, '角色管理'),
    (22, '供应商资料'),
    (23, '客户资料'),
    (24, '往来单位资料'),
    (25, '会员管理'),
    (26, '商品单位维护'),
    (27, '库房管理'),
    (28, '商品管理'),
    (29, '数据库备份'),
    (30, '数据库恢复');

-- Stock-in bill kinds.
INSERT INTO StockType (StockTypeID, StockTypeName) VALUES
    (1, '采购收货入库'),
    (2, '销售退货入库'),
    (3, '生产产品入库'),
    (4, '领用退货入库'),
    (5, '借货入库'),
    (6, '借出还入');

-- Stock-out bill kinds.
INSERT INTO ShipmentType (ShipmentTypeID, ShipmentTypeName) VALUES
    (1, '采购退货出库'),
    (2, '销售提货出库'),
    (3, '领用出库'),
    (4, '借货出库'),
    (5, '借入还出');

-- The journal categories the program looks up by name and never creates.
INSERT INTO BalanceType (BalanceTypeID, BalanceTypeName, ParentBalanceTypeID, Type, SortNum, IsStat, IsSystem) VALUES
    (1, '销售回款', 0, 1, 1, 1, 1),
    (2, '采购付款', 0, 2, 2, 1, 1),
    (3, '初始余额', 0, 1, 3, 0, 1),
    (4, '资金转出', 0, 2, 4, 0, 1),
    (5, '资金转入', 0, 1, 5, 0, 1);

COMMIT;
