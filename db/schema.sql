-- Schema of the equipment management database.
-- Written once in a portable vocabulary (see README.md in this folder) and
-- rendered for SQLite and PostgreSQL when a database is created.
-- Keys are assigned by the program (largest key plus one), never by the engine.

-- Version of this schema, one row.
create table schema_version (
    Version integer not null primary key
);

-- ---------------------------------------------------------------------------
-- Settings, operators and project services
-- ---------------------------------------------------------------------------

-- Information about the organisation using the system (one row is used).
create table Company (
    Id integer not null primary key,
    CompanyName varchar(100),
    Manager varchar(50),
    Tel varchar(50),
    Fax varchar(50),
    Address varchar(200),
    Zip varchar(50),
    Profile text,
    Updated boolean
);

-- Numbered text rows: renameable captions of spare columns and older pick lists.
create table options (
    [Key] integer not null primary key,
    List text,
    Label varchar(50)
);

-- Numbered key-value slots, each holding one integer, text, float and flag.
create table keyvalue (
    KeyId integer not null primary key,
    Vint integer,
    Vstr text,
    Vfloat double,
    Vbool boolean
);

-- People who log in. Rights is a list of right numbers, each enclosed in commas.
-- Password holds a password hash (an old plain value is re-stored hashed at login).
create table operator (
    LoginId varchar(50) not null primary key,
    Password varchar(128),
    Name varchar(50),
    Contact varchar(50),
    Note varchar(50),
    Rights text
);
-- Logins are looked up without regard to letter case, so two may not differ in case only.
create unique index ux_operator_loginid_lower on operator (lower(LoginId));

-- Per-operator restrictions on which equipment and which values he may see.
create table coderight (
    LoginId varchar(50) not null primary key,
    IsFree boolean,
    Prefix varchar(50),
    Postfix varchar(50),
    BeginInt integer,
    EndInt integer,
    Digit integer,
    DeptSql varchar(150),
    ValueVisible boolean,
    PartnoVisible boolean,
    FactoryVisible boolean,
    DayEdit boolean,
    ChangeHint boolean,
    Notes varchar(200)
);

-- Departments whose equipment an operator is limited to (renumbered at each save).
create table deptrights (
    Id integer not null primary key,
    OperatorId varchar(50),
    DeptId integer
);
create index ix_deptrights_operatorid on deptrights (OperatorId);
create index ix_deptrights_deptid on deptrights (DeptId);

-- Report templates, grouped by the print command that uses them.
create table report (
    Id integer not null primary key,
    GrpId integer,
    Title varchar(50),
    Fr3File blob
);
create index ix_report_grpid on report (GrpId);

-- Files kept in the database for every workstation (the documents menu).
create table doc (
    Id integer not null primary key,
    Title varchar(50),
    Source varchar(250),
    DocData blob,
    Note varchar(50)
);

-- User-defined entries of the tools menu: web links and documents or programs.
create table link (
    Id integer not null primary key,
    GroupId integer,
    Title varchar(50),
    lpFile varchar(250),
    lpParameters varchar(250),
    Note varchar(50)
);

-- Backup plan and backup folder (one row).
create table backup (
    TypeId integer not null primary key,
    BackDir varchar(250)
);

-- Saved column layouts of the data grids, one row per layout key.
create table syscols (
    F02 integer not null primary key,
    F06 text
);

-- ---------------------------------------------------------------------------
-- User fields, field boxes, pick items and coding rules
-- ---------------------------------------------------------------------------

-- Definitions of the fields of extension tables (user fields are real columns).
create table fields (
    Id integer not null primary key,
    TabId integer,
    FldName varchar(30),
    FldType integer,
    FldLabel varchar(50),
    FldIndex integer,
    FldNote text,
    IsSystem boolean,
    IsPhysic boolean,
    IsVisible boolean,
    PickId integer,
    Decimals integer, -- decimal places a number editor shows (0 to 12)
    PickOnly boolean -- the editor takes only entries of the drop-down list
);
create index ix_fields_tabid on fields (TabId, FldIndex);

-- Field boxes: layouts of fields for an editing form.
create table editbox (
    Id integer not null primary key
);

-- Fields placed in a box, with the positions of their editor and caption.
create table boxfields (
    Id integer not null primary key,
    BoxId integer,
    FldId integer,
    PosTop integer,
    PosLeft integer,
    LabelTop integer,
    LabelLeft integer
);
create index ix_boxfields_boxid on boxfields (BoxId);
create index ix_boxfields_fldid on boxfields (FldId);

-- Named drop-down lists that a field definition can offer.
create table pickitems (
    Id integer not null primary key,
    Label varchar(50),
    Items text
);

-- Coding rules: segments, their items, codes and running numbers.
create table codes (
    Id integer not null primary key,
    Kind varchar(50),
    Label varchar(50),
    Code varchar(50),
    MaxId integer,
    Digit integer
);
create index ix_codes_kind on codes (Kind, Label);

-- ---------------------------------------------------------------------------
-- Equipment ledger and its reference tables
-- ---------------------------------------------------------------------------

-- Departments as a tree. Code is the path code built from tree positions,
-- so a department and everything under it is found by a prefix match.
create table department (
    Id integer not null primary key,
    Code varchar(50),
    Name varchar(50),
    Linkman varchar(50),
    LinkTel varchar(50),
    Address varchar(50),
    Note text,
    SlfId integer,
    PrtId integer
);
create index ix_department_code on department (Code);
create index ix_department_slfid on department (SlfId);

-- Equipment categories as a tree (path codes as for departments), each owning a field box.
create table equicatas (
    Id integer not null primary key,
    Code varchar(50),
    Name varchar(50),
    Note varchar(50),
    SlfId integer,
    PrtId integer,
    BoxId integer
);
create index ix_equicatas_code on equicatas (Code);
create index ix_equicatas_slfid on equicatas (SlfId);

-- Equipment marks. Equipment carries them by name in its Kinds text.
create table equikinds (
    Id integer not null primary key,
    KindName varchar(50),
    KindNote varchar(50)
);

-- Equipment statuses: whether they count as intact and the colour of their name.
create table equistatus (
    Id integer not null primary key,
    Name varchar(50),
    IsGood boolean,
    ForceColor varchar(50)
);

-- The equipment ledger: one row per piece of equipment.
-- Str1 to Str6 are spare text columns, captioned by renameable labels.
create table equipments (
    Id integer not null primary key,
    CataId integer,
    Code varchar(30),
    EqiName varchar(50),
    PartNo varchar(50),
    Manufactory varchar(50),
    FactoryDate datetime,
    FactoryCode varchar(50),
    MainCode varchar(50),
    AbcKind varchar(30),
    BuyDate datetime,
    UseDate datetime,
    ChkAcpt varchar(20),
    UseDeptId integer,
    Functionary varchar(20),
    Fixplace varchar(50),
    StatusId integer,
    FundSource varchar(50),
    OriginalValue double,
    Remark text,
    Kinds text,
    DurableYears integer,
    FinanceType varchar(20),
    DepreciationYears varchar(20),
    Addman varchar(30),
    AddTime datetime,
    Str1 varchar(50),
    Str2 varchar(50),
    Str3 varchar(50),
    Str4 varchar(50),
    Str5 varchar(50),
    Str6 varchar(50)
);
create index ix_equipments_cataid on equipments (CataId);
create index ix_equipments_usedeptid on equipments (UseDeptId);
create index ix_equipments_statusid on equipments (StatusId);
create index ix_equipments_code on equipments (Code);

-- Extension record of a piece of equipment. Besides the style it was saved
-- with, it gets one column per user field (added and dropped at run time).
create table equipmentsx (
    AssetId integer not null primary key,
    StyleId integer
);
create index ix_equipmentsx_styleid on equipmentsx (StyleId);

-- Named styles that lay out the extension record, each with its field box.
create table equistyles (
    Id integer not null primary key,
    Name varchar(50),
    BoxId integer
);

-- Accessories delivered with a piece of equipment.
create table accessories (
    Id integer not null primary key,
    EqiId integer,
    ProductName varchar(50),
    PartNo varchar(50),
    Madein varchar(50),
    Unit varchar(20),
    ClassA varchar(30),
    S1 varchar(50),
    S2 varchar(50),
    S3 varchar(50),
    F1 double,
    F2 double,
    F3 double,
    Remark varchar(50)
);
create index ix_accessories_eqiid on accessories (EqiId);

-- Photos of a piece of equipment, stored whole.
create table eqimages (
    Id integer not null primary key,
    EqiId integer,
    Subject varchar(30),
    Ext varchar(50),
    Photo blob
);
create index ix_eqimages_eqiid on eqimages (EqiId);

-- Files attached to a piece of equipment, stored whole.
create table eqifile (
    Id integer not null primary key,
    EqiId integer,
    GetDate datetime,
    Subject varchar(50),
    FileName varchar(250),
    FileData blob,
    Handman varchar(20),
    Remarks varchar(50)
);
create index ix_eqifile_eqiid on eqifile (EqiId);

-- Dated event notes of a piece of equipment.
create table eqievents (
    Id integer not null primary key,
    EqiId integer,
    EvnDate datetime,
    Details text
);
create index ix_eqievents_eqiid on eqievents (EqiId);

-- Equipment logs and their lines (removed together with their equipment).
create table equiplogs (
    Id integer not null primary key,
    EquipId integer
);
create index ix_equiplogs_equipid on equiplogs (EquipId);

create table equiplogsdl (
    Id integer not null primary key,
    LogId integer
);
create index ix_equiplogsdl_logid on equiplogsdl (LogId);

-- ---------------------------------------------------------------------------
-- Change requests: transfers, status changes, discards (approved) and rentals
-- A request is pending while CheckTime is null.
-- ---------------------------------------------------------------------------

-- Transfers between departments, places and operators
-- (suffix 1 holds the values before, suffix 2 the values after).
create table moves (
    Id integer not null primary key,
    AssetId integer,
    MoveDate datetime,
    MoveReason text,
    UseDeptId1 integer,
    UseDeptId2 integer,
    Fixplace1 varchar(50),
    Fixplace2 varchar(50),
    Functionary1 varchar(50),
    Functionary2 varchar(50),
    Handman varchar(50),
    Billman varchar(50),
    BillTime datetime,
    Checkman varchar(50),
    CheckTime datetime,
    Remarks varchar(250)
);
create index ix_moves_assetid on moves (AssetId);
create index ix_moves_checktime on moves (CheckTime);
create index ix_moves_movedate on moves (MoveDate);

-- Status changes of equipment.
create table states (
    Id integer not null primary key,
    AssetId integer,
    ChgDate datetime,
    StateId1 integer,
    StateId2 integer,
    Remarks text,
    Billman varchar(50),
    BillTime datetime,
    Checkman varchar(50),
    CheckTime datetime
);
create index ix_states_assetid on states (AssetId);
create index ix_states_checktime on states (CheckTime);
create index ix_states_chgdate on states (ChgDate);

-- Discards of equipment.
create table discards (
    Id integer not null primary key,
    AssetId integer,
    DisDate datetime,
    DisKind varchar(50),
    DisCost double,
    DisReason varchar(50),
    Handman varchar(50),
    Remarks text,
    Billman varchar(50),
    BillTime datetime,
    Checkman varchar(50),
    CheckTime datetime
);
create index ix_discards_assetid on discards (AssetId);
create index ix_discards_checktime on discards (CheckTime);
create index ix_discards_disdate on discards (DisDate);

-- Rentals of equipment to outside parties, open while ReturnDate is null.
create table rents (
    Id integer not null primary key,
    AssetId integer,
    RentDate datetime,
    Lessee varchar(50),
    Linkman varchar(30),
    Linktel varchar(50),
    BeginDate datetime,
    EndDate datetime,
    ContractCode varchar(30),
    DayPrice double,
    TotalFund double,
    Handman varchar(30),
    Contents text,
    Notes varchar(150),
    ReturnDate datetime
);
create index ix_rents_assetid on rents (AssetId);
create index ix_rents_rentdate on rents (RentDate);
create index ix_rents_returndate on rents (ReturnDate);

-- ---------------------------------------------------------------------------
-- Maintenance and safety
-- ---------------------------------------------------------------------------

-- Repair orders. Exactly one of the six source columns links an order to
-- what it was raised from, and through that to the equipment.
create table repairs (
    Id integer not null primary key,
    Code varchar(20),
    RepairDate datetime,
    FinishDate datetime,
    Trouble text,
    Handman varchar(20),
    Acpman varchar(20),
    AcpDate datetime,
    RepairClass varchar(50),
    RepairFactory varchar(50),
    Repairmans varchar(50),
    RepairDetails text,
    RepairCost double,
    Partcost double,
    RepairHours double,
    Remark varchar(250),
    Billman varchar(20),
    BillTime datetime,
    Checkman varchar(20),
    CheckTime datetime,
    DianId integer,
    DingId integer,
    HaulId integer,
    AppId integer,
    AccId integer,
    EqiId integer
);
create index ix_repairs_dianid on repairs (DianId);
create index ix_repairs_dingid on repairs (DingId);
create index ix_repairs_haulid on repairs (HaulId);
create index ix_repairs_appid on repairs (AppId);
create index ix_repairs_accid on repairs (AccId);
create index ix_repairs_eqiid on repairs (EqiId);
create index ix_repairs_repairdate on repairs (RepairDate);

-- Spare-part lines of repair orders.
create table repairspt (
    Id integer not null primary key,
    RepairId integer,
    PartId integer
);
create index ix_repairspt_repairid on repairspt (RepairId);

-- Ad-hoc repair applications (a source of repair orders).
create table repairapps (
    Id integer not null primary key,
    Code varchar(30),
    AssetId integer
);
create index ix_repairapps_assetid on repairapps (AssetId);

-- Inspection items of equipment, their records and the problems found
-- (a problem is a source of repair orders).
create table dianitems (
    Id integer not null primary key,
    AssetId integer
);
create index ix_dianitems_assetid on dianitems (AssetId);

create table diancords (
    Id integer not null primary key,
    ItemId integer
);
create index ix_diancords_itemid on diancords (ItemId);

create table dianblems (
    DianId integer not null primary key,
    Code varchar(30)
);

-- Periodic maintenance of equipment and its lines (a source of repair orders).
create table ding (
    Id integer not null primary key,
    Code varchar(30),
    AssetId integer
);
create index ix_ding_assetid on ding (AssetId);

create table dingdl (
    dlId integer not null primary key,
    BillId integer
);
create index ix_dingdl_billid on dingdl (BillId);

-- Overhaul plans and their lines, one line per piece of equipment
-- (a line is a source of repair orders).
create table overhaul (
    Id integer not null primary key,
    Code varchar(30)
);

create table overhauldl (
    dlId integer not null primary key,
    BillId integer,
    AssetId integer
);
create index ix_overhauldl_billid on overhauldl (BillId);
create index ix_overhauldl_assetid on overhauldl (AssetId);

-- Running records of equipment.
create table runs (
    Id integer not null primary key,
    AssetId integer
);
create index ix_runs_assetid on runs (AssetId);

-- Lubrication items of equipment and their records.
create table oilitems (
    Id integer not null primary key,
    AssetId integer
);
create index ix_oilitems_assetid on oilitems (AssetId);

create table oilcords (
    Id integer not null primary key,
    ItemId integer
);
create index ix_oilcords_itemid on oilcords (ItemId);

-- Accident reports. Code is SGBG followed by the 14-digit time of the first save.
create table accidents (
    Id integer not null primary key,
    Code varchar(20),
    AssetId integer,
    AccDate datetime,
    AccDeptId integer,
    AccFixplace varchar(50),
    AccFunctionary varchar(50),
    AccStatus varchar(50),
    Reportman varchar(50),
    AccClass varchar(50),
    AccProp varchar(50),
    AccMoney double,
    AccBrief text,
    Invests text,
    Summery text
);
create index ix_accidents_assetid on accidents (AssetId);
create index ix_accidents_accdeptid on accidents (AccDeptId);
create index ix_accidents_accdate on accidents (AccDate);

-- Period units of inspections. Code is the interval of the date arithmetic:
-- d (day), ww (week), m (month), yyyy (year).
create table careunits (
    Id integer not null primary key,
    Code varchar(4),
    Name varchar(50)
);

-- Inspections of special equipment.
create table checkups (
    Id integer not null primary key,
    AssetId integer,
    ChkCode varchar(50),
    ChkDate datetime,
    Chkman varchar(50)
);
create index ix_checkups_assetid on checkups (AssetId);

-- Special equipment: one row of inspection settings per item, with its latest inspection.
create table tezhongs (
    AssetId integer not null primary key,
    Checktype varchar(30),
    UseCode varchar(50),
    Designer varchar(50),
    Installer varchar(50),
    Checkdays integer,
    DaysUnitId integer,
    Careman varchar(30),
    Remarks varchar(250),
    LastChkId integer
);

-- ---------------------------------------------------------------------------
-- Spare parts (cleared together with the business records)
-- ---------------------------------------------------------------------------

-- Spare parts and the parts fitted to equipment.
create table parts (
    Id integer not null primary key
);

create table equiparts (
    Id integer not null primary key,
    AssetId integer,
    PartId integer
);
create index ix_equiparts_assetid on equiparts (AssetId);
create index ix_equiparts_partid on equiparts (PartId);

-- Stock, files, fittings and repairs of spare parts.
create table partstock (
    Id integer not null primary key,
    PartId integer
);
create index ix_partstock_partid on partstock (PartId);

create table partfiles (
    Id integer not null primary key,
    PartId integer
);
create index ix_partfiles_partid on partfiles (PartId);

create table partfixs (
    Id integer not null primary key,
    PartId integer
);
create index ix_partfixs_partid on partfixs (PartId);

create table partrepairs (
    Id integer not null primary key,
    PartId integer
);
create index ix_partrepairs_partid on partrepairs (PartId);

-- Spare-part receipts and their lines.
create table partin (
    Id integer not null primary key
);

create table partindl (
    dlId integer not null primary key,
    BillId integer,
    PartId integer
);
create index ix_partindl_billid on partindl (BillId);

-- Spare-part purchase requests and their lines.
create table partapp (
    Id integer not null primary key
);

create table partappdl (
    dlId integer not null primary key,
    BillId integer,
    PartId integer
);
create index ix_partappdl_billid on partappdl (BillId);

-- Spare-part consumption and its lines.
create table partuse (
    Id integer not null primary key
);

create table partusedl (
    dlId integer not null primary key,
    BillId integer,
    PartId integer
);
create index ix_partusedl_billid on partusedl (BillId);

-- Spare-part issues and their lines.
create table partout (
    Id integer not null primary key
);

create table partoutdl (
    dlId integer not null primary key,
    BillId integer,
    PartId integer
);
create index ix_partoutdl_billid on partoutdl (BillId);
