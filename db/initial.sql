-- Initial rows of a new database. Run after schema.sql.

-- Version 1. Every later version is a step of the program that it takes when
-- it creates a database (see README.md), each recorded in a row of its own.
insert into schema_version (Version) values (1);

-- Option rows 0 to 68. Rows 25 to 68 hold the captions of the spare columns
-- of the ledger and of the accessories, which the user may rename. Label says
-- which caption a row holds. The other rows are reserved and stay empty.
insert into options ([Key], List, Label) values (0, null, null);
insert into options ([Key], List, Label) values (1, null, null);
insert into options ([Key], List, Label) values (2, null, null);
insert into options ([Key], List, Label) values (3, null, null);
insert into options ([Key], List, Label) values (4, null, null);
insert into options ([Key], List, Label) values (5, null, null);
insert into options ([Key], List, Label) values (6, null, null);
insert into options ([Key], List, Label) values (7, null, null);
insert into options ([Key], List, Label) values (8, null, null);
insert into options ([Key], List, Label) values (9, null, null);
insert into options ([Key], List, Label) values (10, null, null);
insert into options ([Key], List, Label) values (11, null, null);
insert into options ([Key], List, Label) values (12, null, null);
insert into options ([Key], List, Label) values (13, null, null);
insert into options ([Key], List, Label) values (14, null, null);
insert into options ([Key], List, Label) values (15, null, null);
insert into options ([Key], List, Label) values (16, null, null);
insert into options ([Key], List, Label) values (17, null, null);
insert into options ([Key], List, Label) values (18, null, null);
insert into options ([Key], List, Label) values (19, null, null);
insert into options ([Key], List, Label) values (20, null, null);
insert into options ([Key], List, Label) values (21, null, null);
insert into options ([Key], List, Label) values (22, null, null);
insert into options ([Key], List, Label) values (23, null, null);
insert into options ([Key], List, Label) values (24, null, null);
insert into options ([Key], List, Label) values (25, '字符型1', '设备台账.字符型1');
insert into options ([Key], List, Label) values (26, '字符型2', '设备台账.字符型2');
insert into options ([Key], List, Label) values (27, '字符型3', '设备台账.字符型3');
insert into options ([Key], List, Label) values (28, '字符型4', '设备台账.字符型4');
insert into options ([Key], List, Label) values (29, '字符型5', '设备台账.字符型5');
insert into options ([Key], List, Label) values (30, '字符型6', '设备台账.字符型6');
insert into options ([Key], List, Label) values (31, '数字型1', '设备台账.数字型1');
insert into options ([Key], List, Label) values (32, '数字型2', '设备台账.数字型2');
insert into options ([Key], List, Label) values (33, '数字型3', '设备台账.数字型3');
insert into options ([Key], List, Label) values (34, '数字型4', '设备台账.数字型4');
insert into options ([Key], List, Label) values (35, '数字型5', '设备台账.数字型5');
insert into options ([Key], List, Label) values (36, '数字型6', '设备台账.数字型6');
insert into options ([Key], List, Label) values (37, '数字型7', '设备台账.数字型7');
insert into options ([Key], List, Label) values (38, '数字型8', '设备台账.数字型8');
insert into options ([Key], List, Label) values (39, '数字型9', '设备台账.数字型9');
insert into options ([Key], List, Label) values (40, '日期型1', '设备台账.日期型1');
insert into options ([Key], List, Label) values (41, '日期型2', '设备台账.日期型2');
insert into options ([Key], List, Label) values (42, '日期型3', '设备台账.日期型3');
insert into options ([Key], List, Label) values (43, '字符型1', '附件.字符型1');
insert into options ([Key], List, Label) values (44, '字符型2', '附件.字符型2');
insert into options ([Key], List, Label) values (45, '字符型3', '附件.字符型3');
insert into options ([Key], List, Label) values (46, null, null);
insert into options ([Key], List, Label) values (47, '数字型1', '附件.数字型1');
insert into options ([Key], List, Label) values (48, '数字型2', '附件.数字型2');
insert into options ([Key], List, Label) values (49, '数字型3', '附件.数字型3');
insert into options ([Key], List, Label) values (50, null, null);
insert into options ([Key], List, Label) values (51, null, null);
insert into options ([Key], List, Label) values (52, null, null);
insert into options ([Key], List, Label) values (53, null, null);
insert into options ([Key], List, Label) values (54, null, null);
insert into options ([Key], List, Label) values (55, '品牌', '品牌');
insert into options ([Key], List, Label) values (56, '单位', '单位');
insert into options ([Key], List, Label) values (57, '字符型7', '字符型7');
insert into options ([Key], List, Label) values (58, '字符型8', '字符型8');
insert into options ([Key], List, Label) values (59, '数字型1', '数字型1');
insert into options ([Key], List, Label) values (60, '数字型2', '数字型2');
insert into options ([Key], List, Label) values (61, '数字型3', '数字型3');
insert into options ([Key], List, Label) values (62, '数字型4', '数字型4');
insert into options ([Key], List, Label) values (63, '数字型5', '数字型5');
insert into options ([Key], List, Label) values (64, null, null);
insert into options ([Key], List, Label) values (65, '字符型7', '设备台账.字符型7');
insert into options ([Key], List, Label) values (66, '点检项目', '点检项目');
insert into options ([Key], List, Label) values (67, '点检标准', '点检标准');
insert into options ([Key], List, Label) values (68, '检查工具', '检查工具');

-- Key-value slots. 0: whether the online feedback window prompts. 1: whether
-- tips of the day are shown.
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (0, 0, '', 0, false);
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (1, 0, '', 0, true);

-- Pick lists, one choice per line. Lists of names that belong to the user's
-- own company (employees, repair contractors) start empty.
-- 101: 资金来源
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (101, 0, '自有资金
财政拨款
银行贷款
融资租赁
捐赠', 0, true);
-- 102: 验收状态
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (102, 0, '合格
基本合格
不合格
未验收', 0, true);
-- 103: 文档类别
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (103, 0, '使用说明书
技术图纸
合格证
购销合同
其他', 0, true);
-- 104: 维修类别
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (104, 0, '小修
中修
大修
项修', 0, true);
-- 105: 维修厂家
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (105, 0, '', 0, true);
-- 106: 计量单位
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (106, 0, '台
套
件
个
辆
组', 0, true);
-- 108: 附件分类
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (108, 0, '随机附件
备品备件
专用工具
技术资料', 0, true);
-- 110: 事故级别
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (110, 0, '一般事故
较大事故
重大事故
特别重大事故', 0, true);
-- 111: 事故性质
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (111, 0, '责任事故
非责任事故
自然灾害事故', 0, true);
-- 114: 职工
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (114, 0, '', 0, true);
-- 122: ABC分类
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (122, 0, 'A
B
C', 0, true);
-- 123: 定检类别
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (123, 0, '定期检验
年度检查
全面检验
首次检验', 0, true);
-- 119: the category the category editor showed last (none yet).
insert into keyvalue (KeyId, Vint, Vstr, Vfloat, Vbool) values (119, 0, '', 0, true);

-- The built-in administrator. Every rights check passes for sa, the rights
-- list names every right all the same. The empty password must be changed
-- at the first login.
insert into operator (LoginId, Password, Name, Contact, Note, Rights) values ('sa', '', '系统管理员', '', '内置管理员', ',199,,118,,119,,120,,159,,121,,110,,136,,127,,216,,132,,103,,141,,189,,203,,204,,206,,205,,211,,212,,214,,213,,207,,208,,210,,209,,108,,109,,0,,9,,1,,7,,10000,,100001,,10002,,10003,,10004,,10008,,10006,,10005,,10007,,128,,135,,155,,156,,157,,158,,163,,164,,165,');

-- Equipment statuses with the colours of their names.
insert into equistatus (Id, Name, IsGood, ForceColor) values (1, '在用', true, 'clGreen');
insert into equistatus (Id, Name, IsGood, ForceColor) values (2, '备用', true, 'clBlue');
insert into equistatus (Id, Name, IsGood, ForceColor) values (3, '闲置', true, 'clTeal');
insert into equistatus (Id, Name, IsGood, ForceColor) values (4, '封存', true, 'clGray');
insert into equistatus (Id, Name, IsGood, ForceColor) values (5, '维修', false, '$000080FF');
insert into equistatus (Id, Name, IsGood, ForceColor) values (6, '待报废', false, 'clMaroon');
insert into equistatus (Id, Name, IsGood, ForceColor) values (7, '报废', false, 'clRed');

-- Period units of special-equipment inspections.
insert into careunits (Id, Code, Name) values (1, 'd', '天');
insert into careunits (Id, Code, Name) values (2, 'ww', '周');
insert into careunits (Id, Code, Name) values (3, 'm', '月');
insert into careunits (Id, Code, Name) values (4, 'yyyy', '年');

-- Backup plan: no planned backup, no folder chosen yet.
insert into backup (TypeId, BackDir) values (0, '');

-- System fields of the equipment extension (table number 1): the style a
-- record was saved with (a real column), and the style's name and field box
-- (read through a join). New field boxes receive these fields.
insert into fields (Id, TabId, FldName, FldType, FldLabel, FldIndex, FldNote, IsSystem, IsPhysic, IsVisible, PickId) values (1, 1, 'StyleId', 5, 'StyleId', 1, null, true, true, false, null);
insert into fields (Id, TabId, FldName, FldType, FldLabel, FldIndex, FldNote, IsSystem, IsPhysic, IsVisible, PickId) values (2, 1, 'StyleName', 1, 'StyleName', 2, null, true, false, false, null);
insert into fields (Id, TabId, FldName, FldType, FldLabel, FldIndex, FldNote, IsSystem, IsPhysic, IsVisible, PickId) values (3, 1, 'BoxId', 5, 'BoxId', 3, null, true, false, false, null);
