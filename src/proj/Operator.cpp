/*
 * Loads, checks and edits operators. An operator's rights are one text of comma-enclosed numbers,
 * and "sa" holds every right. LoadOperator reads through the shared GRecordSet. TOperatorSet
 * caches every other operator and writes its changes straight to the database. Updates and deletes
 * carry the version the cache read, so RowVersion refuses a row changed meanwhile. CurrentOperator
 * has to point to an object before SetCurrentOperator copies into it.
 */
#include "Operator.h"

#include "Password.h"
#include "data/Errors.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"

#include <utility>

using namespace Qt::StringLiterals;

// Starts null. SetCurrentOperator assigns through the pointer and does not create the object.
TOperator *CurrentOperator = nullptr;

void SetCurrentOperator(const TOperator &op)
{
    *CurrentOperator = op;
    // The writer is the display name, or the login name when the operator has no name.
    RowVersion::SetWriter(op.Name.isEmpty() ? op.LoginId : op.Name);
}

const QList<TRightItem> &RightItems()
{
    // Built once, on the first call. The order of the entries is the order the editor shows.
    static const QList<TRightItem> items {
        { u"设备.分类"_s, 199 },      { u"设备.增加"_s, 118 },
        { u"设备.修改"_s, 119 },      { u"设备.删除"_s, 120 },
        { u"设备.打印"_s, 159 },      { u"设备.导入"_s, 121 },
        { u"设备权限控制"_s, 110 },   { u"设备.记事.查阅"_s, 136 },
        { u"设备.记事.编辑"_s, 127 }, { u"设备扩展.自定义"_s, 216 },
        { u"维修工单.查阅"_s, 132 },  { u"维修工单.制单"_s, 103 },
        { u"维修工单.审核"_s, 141 },  { u"维修工单.打印"_s, 189 },
        { u"设备调拨.查阅"_s, 203 },  { u"设备调拨.修改"_s, 204 },
        { u"设备调拨.审核"_s, 206 },  { u"设备调拨.打印"_s, 205 },
        { u"设备报废.查阅"_s, 211 },  { u"设备报废.修改"_s, 212 },
        { u"设备报废.审核"_s, 214 },  { u"设备报废.打印"_s, 213 },
        { u"设备状态.查阅"_s, 207 },  { u"设备状态.修改"_s, 208 },
        { u"设备状态.审核"_s, 210 },  { u"设备状态.打印"_s, 209 },
        { u"部门设置"_s, 108 },       { u"统计查阅权限"_s, 109 },
        { u"清除数据"_s, 0 },         { u"备份设置"_s, 9 },
        { u"选项设置"_s, 1 },         { u"文档菜单设置权限"_s, 7 },
        { u"公司信息设置"_s, 10000 }, { u"操作员及权限管理"_s, 100001 },
        { u"打印"_s, 10002 },         { u"打印设计"_s, 10003 },
        { u"数据导出"_s, 10004 },     { u"列选择"_s, 10008 },
        { u"列样式保存"_s, 10006 },   { u"备份设置"_s, 10005 },
        { u"工具菜单设置"_s, 10007 },
    };
    return items;
}

QString RightsText(const QList<int> &numbers)
{
    // For {199, 118} the result is ",199,,118,". An empty list gives an empty text, which holds no
    // right.
    QString s;
    for (int n : numbers)
        s += u',' + QString::number(n) + u',';
    return s;
}

bool RightsTextHas(const QString &rights, int number)
{
    // Both commas are part of the search, so right 18 is not found in ",118,": the text has no
    // comma directly before "18".
    return rights.contains(u',' + QString::number(number) + u',');
}

namespace {

// Copies the six columns of the shared set's current row.
void readRow(TOperator &op, TDataSet *ds)
{
    op.LoginId = ds->FieldByName(u"LoginId"_s)->AsString();
    op.Password = ds->FieldByName(u"Password"_s)->AsString();
    op.Name = ds->FieldByName(u"Name"_s)->AsString();
    op.Contact = ds->FieldByName(u"Contact"_s)->AsString();
    op.Note = ds->FieldByName(u"Note"_s)->AsString();
    op.Rights = ds->FieldByName(u"Rights"_s)->AsString();
    op.RowVer = ds->FieldByName(RowVersion::Column)->AsInteger();
}

// The version of the cached row of the login; EZqError when the set does not
// hold him.
int cachedVersion(TOperatorSet &set, const QString &loginId)
{
    if (!set.DataSet()->Locate(u"LoginId"_s, loginId))
        throw EZqError(u"没有找到操作员 %1, 请重新打开操作员窗口。"_s.arg(loginId));
    return set.RowVerField->AsInteger();
}

} // namespace

bool TOperator::LoadOperator(const QString &loginId)
{
    const QString columns = u"select LoginId,[Password],Name,Contact,[Note],Rights,RowVer from operator where "_s;
    GRecordSet->OpenSql(columns + u"LoginId=:LoginId"_s, { Param(u"LoginId"_s, loginId) });
    // Exactly one row must match. With no match, or more than one, the lookup is repeated without
    // regard to case. If that also fails to give a single row, the object is left untouched and
    // the method answers false.
    if (GRecordSet->RecordCount() != 1) {
        // engines compare texts case-sensitively; the login name is not
        GRecordSet->OpenSql(columns + u"lower(LoginId)=lower(:LoginId)"_s, { Param(u"LoginId"_s, loginId) });
        if (GRecordSet->RecordCount() != 1)
            return false;
    }
    // OpenSql leaves the set on its first row, which is the only row here.
    readRow(*this, GRecordSet->DataSet());
    return true;
}

bool TOperator::CheckPassword(const QString &password) const
{
    // An empty LoginId means no operator was loaded, so the answer is false even when both
    // passwords are empty.
    return !LoginId.isEmpty() && ZqPassword::Verify(Password, password);
}

bool TOperator::HasRight(int number) const
{
    // "sa" passes every check, whatever his Rights text holds.
    return IsSa() || RightsTextHas(Rights, number);
}

bool TOperator::CheckRight(int number, bool abort) const
{
    if (HasRight(number))
        return true;
    ShowInfo(u"对不起,您没有该功能的操作权限,请与管理员联系(%1)."_s.arg(number));
    if (abort)
        throw EAbort();
    return false;
}

void TOperator::SetPassword(const QString &password)
{
    const QString hash = ZqPassword::Hash(password);
    // Update returns the row's new version. When it throws EStaleRow, Password and RowVer keep
    // their old values, because they are assigned only after the call returns.
    RowVer = RowVersion::Update(GDatabase, u"operator"_s, u"[Password]=:Password"_s, { Param(u"Password"_s, hash) },
                                u"LoginId"_s, LoginId, RowVer);
    Password = hash;
}

void TOperator::UpgradePassword(const QString &typed)
{
    // Only a plain stored password is rehashed, and only when the typed one matches it. A stored
    // hash, or a wrong password, returns at once.
    if (ZqPassword::IsHash(Password) || !ZqPassword::Verify(Password, typed))
        return;
    try {
        // Only EStaleRow is swallowed here; any other error from SetPassword reaches the caller.
        SetPassword(typed);
    } catch (const EStaleRow &) {
        // changed meanwhile: the plain one stays until the next login
    }
}

// ---------------------------------------------------------------------------

TOperatorSet::TOperatorSet(TDatabase *db)
    : TRecordSet(db)
{
    // checkLengths uses the sizes given here; 50 characters for the four short texts. Rights has
    // size -1 and is never checked.
    UserIdField = DeclareField(TFieldType::String, u"LoginId"_s, 50, true, u"登陆名"_s);
    PasswdField = DeclareField(TFieldType::String, u"Password"_s, 128, false, u"密码"_s);
    NameField = DeclareField(TFieldType::String, u"Name"_s, 50, true, u"姓名"_s);
    ContactField = DeclareField(TFieldType::String, u"Contact"_s, 50, true, u"联系方式"_s);
    NoteField = DeclareField(TFieldType::String, u"Note"_s, 50, true, u"备注"_s);
    RightsField = DeclareField(TFieldType::Memo, u"Rights"_s, -1, true, u"权限"_s);
    RowVerField = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
    // The set is filled as soon as it is constructed.
    Open();
}

void TOperatorSet::Open()
{
    // ordered by name: the engines keep no stable order of their own
    OpenSql(u"select * from operator where LoginId<>'sa' order by LoginId"_s);
}

QString TOperatorSet::ExistingLogin(const QString &loginId)
{
    // A separate record set, so this set's cached rows and cursor stay where they are. It reads
    // the table itself, so "sa" is found as well.
    TRecordSet found(Database());
    found.OpenSql(u"select LoginId from operator where lower(LoginId)=lower(:LoginId)"_s,
                  { Param(u"LoginId"_s, loginId) });
    TDataSet *ds = found.DataSet();
    if (ds->IsEmpty())
        return QString();
    // an exact match first, should an older database hold a pair
    for (ds->First(); !ds->Eof(); ds->Next())
        if (ds->Field(0)->AsString() == loginId)
            return loginId;
    // With no exact match, the first name in any case is returned. Looking up "admin" when only
    // "Admin" is stored gives "Admin".
    ds->First();
    return ds->Field(0)->AsString();
}

void TOperatorSet::checkLengths(const QString &loginId, const QString &name, const QString &contact,
                                const QString &note) const
{
    // Each column is paired with its text, so a message can name the column that is too long.
    const std::pair<const TField *, const QString *> texts[]
        = { { UserIdField, &loginId }, { NameField, &name }, { ContactField, &contact }, { NoteField, &note } };
    for (const auto &[field, text] : texts) {
        // the columns count characters, not UTF-16 units
        if (field->Size() > 0 && text->toUcs4().size() > field->Size())
            throw EZqError(u"%1最多 %2 个字,现在有 %3 个字。"_s.arg(field->DisplayLabel())
                               .arg(field->Size())
                               .arg(text->toUcs4().size()));
    }
}

void TOperatorSet::AddOperator(const QString &loginId, const QString &password, const QString &rights,
                               const QString &note, const QString &contact, const QString &name)
{
    // Lengths are checked before any hashing and before the transaction opens.
    checkLengths(loginId, name, contact, note);
    const QString hash = ZqPassword::Hash(password);
    // The login lookup ignores letter case, so two names that differ only in
    // case could not both log in. On SQLite the transaction holds the write
    // lock, so no other workstation adds the same name between the check and
    // the insert; elsewhere the unique rule of the database catches it.
    const auto refuse = [&](const QString &existing) {
        // The message differs by case. An identical name is refused plainly; a name that differs
        // only in case names both spellings.
        throw EDatabaseError(existing == loginId ? u"已有登陆名为 %1 的操作员。"_s.arg(loginId)
                                                 : u"已有登陆名为 %1 的操作员,登陆名不区分大小写,不能再添加 %2。"_s.arg(
                                                     existing, loginId));
    };
    TTransaction t(Database());
    if (const QString existing = ExistingLogin(loginId); !existing.isEmpty())
        refuse(existing);
    try {
        Database()->ExecCommand(u"insert into operator(LoginId,[Password],Name,Contact,[Note],Rights)values(:LoginId,"
                                u":Password,:Name,:Contact,:Note,:Rights)"_s,
                                { Param(u"LoginId"_s, loginId), Param(u"Password"_s, hash), Param(u"Name"_s, name),
                                  Param(u"Contact"_s, contact), Param(u"Note"_s, note), Param(u"Rights"_s, rights) });
    } catch (const EDatabaseBusy &) {
        throw;
    } catch (const EDatabaseError &) {
        // another workstation added the name meanwhile
        t.Rollback();
        if (const QString existing = ExistingLogin(loginId); !existing.isEmpty())
            refuse(existing);
        throw;
    }
    // The cached row is appended only after the commit, so a refused insert leaves the cache
    // unchanged.
    t.Commit();
    TDataSet *ds = DataSet();
    ds->Append();
    UserIdField->SetAsString(loginId);
    PasswdField->SetAsString(hash);
    NameField->SetAsString(name);
    ContactField->SetAsString(contact);
    NoteField->SetAsString(note);
    RightsField->SetAsString(rights);
    // The insert gives no RowVer, and the cache takes the new row's version to be 0.
    RowVerField->SetAsInteger(0);
    ds->Post();
}

void TOperatorSet::UpdateOperator(const QString &loginId, const QString &password, const QString &rights,
                                  const QString &note, const QString &contact, const QString &name)
{
    checkLengths(loginId, name, contact, note);
    // Throws EZqError before anything is written when the cache does not hold the login. The
    // version comes from the cache, not from the database.
    const int version = cachedVersion(*this, loginId);
    TDBParameters params { Param(u"Name"_s, name), Param(u"Contact"_s, contact), Param(u"Note"_s, note),
                           Param(u"Rights"_s, rights) };
    QString sets = u"Name=:Name,Contact=:Contact,[Note]=:Note,Rights=:Rights"_s;
    QString hash;
    // An empty password leaves the password column out of the update. A new one is put in front,
    // which makes sets start with "[Password]=:Password,Name=:Name,...".
    if (!password.isEmpty()) {
        hash = ZqPassword::Hash(password);
        params.prepend(Param(u"Password"_s, hash));
        sets.prepend(u"[Password]=:Password,"_s);
    }
    // When EStaleRow is thrown here, the cached row keeps its old values.
    const int written = RowVersion::Update(Database(), u"operator"_s, sets, params, u"LoginId"_s, loginId, version);
    TDataSet *ds = DataSet();
    // If the cached row cannot be found now, the database write stands and the cache is left as it
    // is.
    if (!ds->Locate(u"LoginId"_s, loginId))
        return;
    ds->Edit();
    if (!hash.isEmpty())
        PasswdField->SetAsString(hash);
    NameField->SetAsString(name);
    ContactField->SetAsString(contact);
    NoteField->SetAsString(note);
    RightsField->SetAsString(rights);
    // The cache takes the version just written, so the next update or delete of this row passes
    // the check.
    RowVerField->SetAsInteger(written);
    ds->Post();
}

bool TOperatorSet::DeleteOperator(const QString &loginId)
{
    // cachedVersion runs before the delete and throws EZqError for a login the set does not hold.
    const bool deleted
        = RowVersion::Delete(Database(), u"operator"_s, u"LoginId"_s, loginId, cachedVersion(*this, loginId));
    // The cached row is removed even when the database row was already gone and the method answers
    // false.
    if (DataSet()->Locate(u"LoginId"_s, loginId))
        DataSet()->Delete();
    return deleted;
}
