/*
 * Reads and writes the rows of table report that hold the report templates. loadRow fetches one
 * row with its raw blob bytes, and TemplateText decodes them. Load, LoadForDesign and
 * LoadForPrinting differ only in how they treat bytes that are not UTF-8 and empty text. Deletes,
 * renames and updates of an existing template go through RowVersion, so a row changed since it was
 * read is refused. New rows take their key from TNewKeys, which is committed only after the
 * insert.
 */
#include "ReportStore.h"

#include "data/ColumnWidth.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

TRepSet::TRepSet(TDatabase *db)
    : TRecordSet(db)
{
    IdField = DeclareField(TFieldType::Integer, u"Id"_s, -1, true, u"Id"_s);
    TitleField = DeclareField(TFieldType::WideString, u"Title"_s, TReportStore::TitleLength, true, u"标题"_s);
    RowVerField = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

// Ordering by Title and then Id keeps templates with equal titles in a fixed order by key.
void TRepSet::Open(int groupId)
{
    OpenSql(u"select Id,Title,RowVer from report where GrpId=:GroupId order by Title,Id"_s,
            { Param(u"GroupId"_s, groupId) });
}

namespace TReportStore {

namespace {

// A null db means the global GDatabase, for every function of the namespace.
TDatabase *database(TDatabase *db)
{
    return db ? db : GDatabase;
}

const QString NotUtf8 = u"这个报表样式不是本系统的模板(不是 UTF-8 文本),请在\"设计\"中重新编写或从文件打开一个模板。"_s;

// Reads the row; the stored bytes go to bytes.
bool loadRow(int id, TReportRow &row, QByteArray &bytes, TDatabase *db)
{
    TRecordSet set(database(db));
    set.OpenSql(u"select Id,GrpId,Title,Fr3File,RowVer from report where Id=:Id"_s, { Param(u"Id"_s, id) });
    // When no row has the key, the answer is false and row is left as it was.
    if (set.RecordCount() == 0)
        return false;
    TDataSet *ds = set.DataSet();
    row.Id = ds->Field(0)->AsInteger();
    row.GroupId = ds->Field(1)->AsInteger();
    row.Title = ds->Field(2)->AsString();
    // Text is cleared so that a reused row keeps no old text when the caller cannot decode the
    // bytes.
    row.Text.clear();
    bytes = ds->Field(3)->AsBytes();
    row.RowVer = ds->Field(4)->AsInteger();
    return true;
}

void checkTitle(const QString &title)
{
    if (title.trimmed().isEmpty())
        throw EZqError(u"报表名称不能为空。"_s);
    if (ColumnWidth::Length(title) > TitleLength)
        throw EZqError(u"报表名称不能超过 %1 个字。"_s.arg(TitleLength));
}

} // namespace

std::optional<QString> TemplateText(const QByteArray &bytes)
{
    // The decoder is strict: a single invalid byte makes hasError true and rejects the whole
    // template. Only a byte order mark at the very start is dropped, so bytes EF BB BF 41 give
    // "A".
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool Load(int id, TReportRow &row, TDatabase *db)
{
    QByteArray bytes;
    if (!loadRow(id, row, bytes, db))
        return false;
    const std::optional<QString> text = TemplateText(bytes);
    if (!text)
        throw EZqError(NotUtf8);
    row.Text = *text;
    return true;
}

bool LoadForDesign(int id, TReportRow &row, QString &problem, TDatabase *db)
{
    problem.clear();
    QByteArray bytes;
    // Unlike Load, undecodable bytes still answer true, with Text empty and problem set, so the
    // designer can overwrite the template.
    if (!loadRow(id, row, bytes, db))
        return false;
    const std::optional<QString> text = TemplateText(bytes);
    if (text)
        row.Text = *text;
    else
        problem = NotUtf8;
    return true;
}

TReportRow LoadForPrinting(int id, TDatabase *db)
{
    TReportRow row;
    if (!Load(id, row, db))
        throw EZqError(u"没有找到这个报表样式,它可能已被其他工作站删除。"_s);
    // A template of only blanks or line breaks counts as empty.
    if (row.Text.trimmed().isEmpty())
        throw EZqError(u"报表样式\"%1\"还没有设计内容,请先在\"打印\"窗口中选中它并点\"设计\"。"_s.arg(row.Title));
    return row;
}

QList<int> FindByTitle(int groupId, const QString &title, TDatabase *db)
{
    TRecordSet set(database(db));
    set.OpenSql(u"select Id from report where GrpId=:GroupId and Title=:Title order by Id"_s,
                { Param(u"GroupId"_s, groupId), Param(u"Title"_s, title) });
    QList<int> ids;
    TDataSet *ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        ids << ds->RowValue(ds->PhysicalRow(r), 0).toInt();
    return ids;
}

int AddReport(const QString &title, int groupId, TDatabase *db)
{
    checkTitle(title);
    TDatabase *d = database(db);
    TNewKeys keys(d, u"report"_s);
    // The key is taken before the insert and committed only after it; when ExecCommand throws,
    // Commit is not reached.
    const int id = keys.Next();
    d->ExecCommand(u"insert into report(Id,GrpId,Title)values(:Id,:GroupId,:Title)"_s,
                   { Param(u"Id"_s, id), Param(u"GroupId"_s, groupId), Param(u"Title"_s, title) });
    keys.Commit();
    return id;
}

bool DeleteReport(int id, int version, TDatabase *db)
{
    return RowVersion::Delete(database(db), u"report"_s, u"Id"_s, id, version);
}

int RenameReport(int id, int version, const QString &title, TDatabase *db)
{
    checkTitle(title);
    return RowVersion::Update(database(db), u"report"_s, u"Title=:Title"_s, { Param(u"Title"_s, title) }, u"Id"_s, id,
                              version);
}

int SaveTemplate(TReportRow &row, const QString &text, TDatabase *db)
{
    TDatabase *d = database(db);
    const QByteArray bytes = text.toUtf8();
    // the key policy's transaction holds the table from the check to the write
    TNewKeys keys(d, u"report"_s);
    TRecordSet set(d);
    set.OpenSql(u"select GrpId from report where Id=:Id"_s, { Param(u"Id"_s, row.Id) });
    // A stored group of null also counts as the row's own. For example, with row.Id 7, a stored
    // GrpId of 3 and row.GroupId 5, ours is false and the template goes into a new row of group 5.
    const bool ours = row.Id > 0 && set.RecordCount() == 1
        && (set.DataSet()->Field(0)->IsNull() || set.DataSet()->Field(0)->AsInteger() == row.GroupId);
    int written = row.Id;
    // A newly inserted row answers version 0, the same as a row from AddReport.
    int version = 0;
    if (ours) {
        // a template changed elsewhere since it was opened is kept
        version = RowVersion::Update(d, u"report"_s, u"Fr3File=:Fr3File"_s, {}, u"Id"_s, row.Id, row.RowVer,
                                     { BlobParam(u"Fr3File"_s, bytes) });
    } else {
        // The title is checked only for an insert, because an update leaves the stored title as it
        // is.
        checkTitle(row.Title);
        written = keys.Next();
        d->ExecCommand(u"insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GroupId,:Title,:Fr3File)"_s,
                       { Param(u"Id"_s, written), Param(u"GroupId"_s, row.GroupId), Param(u"Title"_s, row.Title) },
                       { BlobParam(u"Fr3File"_s, bytes) });
    }
    keys.Commit();
    // The row is changed only after the commit, so a failed save leaves it as it was read.
    row.Id = written;
    row.RowVer = version;
    row.Text = text;
    return written;
}

} // namespace TReportStore
