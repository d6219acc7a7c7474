/*
 * Handles the documents attached to one equipment item (table eqifile), with the file contents
 * kept as a blob. TDocumentSet lists an item's documents without their contents. Its static
 * helpers check the size limit, fit names into their columns and add, load or delete one row.
 * TAssetDocList wraps a set for one item. It checks rights and the file size first, stores through
 * AddDocument, then appends the new row to its set instead of reading the set again.
 */
#include "DocumentSet.h"

#include "AssetAttach.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "proj/KeyValue.h"
#include "proj/Operator.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MegaByte = 1024 * 1024;

// An invalid date is stored as NULL.
QVariant dateOrNull(const QDateTime &dt)
{
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// Example: 1572864 bytes give "1.5".
QString megabytes(qint64 size)
{
    return QString::number(double(size) / double(MegaByte), 'f', 1);
}

} // namespace

TDocumentSet::TDocumentSet(TDatabase *db)
    : TQuerySet(db)
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, false, u"Id"_s);
    EqiIdFld = DeclareField(TFieldType::Integer, u"EqiId"_s, -1, false, u"EqiId"_s);
    GetDateFld = DeclareField(TFieldType::DateTime, u"GetDate"_s, -1, true, u"获得日期"_s);
    SubjectFld = DeclareField(TFieldType::WideString, u"Subject"_s, SubjectSize, true, u"文件名"_s);
    FileNameFld = DeclareField(TFieldType::WideString, u"FileName"_s, FileNameSize, true, u"文件来源"_s);
    HandmanFld = DeclareField(TFieldType::WideString, u"Handman"_s, HandmanSize, true, u"经办人"_s);
    RowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

// FileData is not selected, so opening a list reads no file contents; LoadDocument fetches them
// one at a time.
int TDocumentSet::Open(int eqiId)
{
    return OpenSql(u"select Id, EqiId, [GetDate], Subject, FileName, Handman, RowVer from eqifile where "
                   u"EqiId=:EqiId order by Id"_s,
                   { Param(u"EqiId"_s, eqiId) });
}

TDocumentData TDocumentSet::AsData() const
{
    TDocumentData d;
    d.Id = IdFld->AsInteger();
    d.EqiId = EqiIdFld->AsInteger();
    // A NULL date leaves GetDate as constructed, which dateOrNull writes back as NULL.
    if (!GetDateFld->IsNull())
        d.GetDate = GetDateFld->AsDateTime();
    d.Subject = SubjectFld->AsString();
    d.FileName = FileNameFld->AsString();
    d.Handman = HandmanFld->AsString();
    d.RowVer = RowVerFld->AsInteger();
    return d;
}

void TDocumentSet::AppendRow(const TDocumentData &data)
{
    TDataSet *ds = DataSet();
    // Creates the in-memory data set when the set was never opened, so a row can be appended
    // before any Open.
    if (!ds->Active())
        ds->CreateDataSet();
    ds->Append();
    IdFld->SetAsInteger(data.Id);
    EqiIdFld->SetAsInteger(data.EqiId);
    GetDateFld->SetValue(dateOrNull(data.GetDate));
    SubjectFld->SetAsString(data.Subject);
    FileNameFld->SetAsString(data.FileName);
    HandmanFld->SetAsString(data.Handman);
    RowVerFld->SetAsInteger(data.RowVer);
    ds->Post();
}

qint64 TDocumentSet::SizeLimit()
{
    // Without GKeyValue the default limit applies.
    const int mb = GKeyValue ? GKeyValue->DocumentLimitMB() : TKeyValue2::DefaultDocumentLimitMB;
    return qint64(mb) * MegaByte;
}

QString TDocumentSet::TooLargeText(const QString &path, qint64 size, qint64 limit)
{
    return u"文件太大, 不能保存为文档:\r\n%1\r\n文件有 %2 MB, 文档最大 %3 MB."_s.arg(path, megabytes(size),
                                                                                     megabytes(limit));
}

// Example: "report.final.docx" at size 10 keeps the suffix "docx" and cuts the stem to 10-4-1=5,
// giving "repor.docx". A suffix too long to leave room for a dot and one character of stem falls
// back to a plain cut.
QString TDocumentSet::FitFileName(const QString &name, int size)
{
    if (name.size() <= size)
        return name;
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty() || suffix.size() + 2 > size)
        return name.left(size);
    return name.left(size - suffix.size() - 1) + u'.' + suffix;
}

QString TDocumentSet::FitPath(const QString &path, int size)
{
    // Keeps the end of the path, where the file name is.
    return path.size() <= size ? path : path.right(size);
}

bool TDocumentSet::AddDocument(TDocumentData &data)
{
    QFile file(data.FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZqError(u"不能读取文件:\r\n%1\r\n%2"_s.arg(data.FileName, file.errorString()));
    const qint64 limit = SizeLimit();
    // read no further than the limit: the file may have grown since it was
    // chosen
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throw EZqError(u"不能读取文件:\r\n%1\r\n%2"_s.arg(data.FileName, file.errorString()));
    if (bytes.size() > limit)
        throw EZqError(TooLargeText(data.FileName, std::max(file.size(), qint64(bytes.size())), limit));

    data.Subject = FitFileName(data.Subject, SubjectSize);
    data.Handman = data.Handman.left(HandmanSize);
    TDatabase *db = GDatabase;
    TNewKeys keys(db, u"eqifile"_s);
    // The key is taken before the insert; if the insert throws, the keys are never committed.
    const int id = keys.Next();
    // nothing is attached to equipment deleted meanwhile (rolled back with
    // the keys)
    AssetAttach::Insert(
        db,
        u"insert into eqifile(Id, EqiId, GetDate, Subject, FileName, FileData, Handman, Remarks) select :Id, :EqiId, "
        u":GetDate, :Subject, :FileName, :FileData, :Handman, :Remarks where "_s
            + AssetAttach::ExistsSql(*db),
        { Param(u"Id"_s, id), Param(u"EqiId"_s, data.EqiId), Param(u"GetDate"_s, dateOrNull(data.GetDate)),
          Param(u"Subject"_s, data.Subject), Param(u"FileName"_s, FitPath(data.FileName, FileNameSize)),
          Param(u"Handman"_s, data.Handman), Param(u"Remarks"_s, QString(u""_s)) },
        { BlobParam(u"FileData"_s, bytes) });
    keys.Commit();
    // Id and version reach data only after the key commit.
    data.Id = id;
    data.RowVer = 0;
    return true;
}

std::optional<QByteArray> TDocumentSet::LoadDocument(int id)
{
    TQuerySet set;
    set.DeclareField(TFieldType::Blob, u"FileData"_s, -1, true);
    // Anything but exactly one row answers nullopt; a NULL blob answers an empty array.
    if (set.OpenSql(u"select FileData from eqifile where Id=:Id"_s, { Param(u"Id"_s, id) }) != 1)
        return std::nullopt;
    const TField *f = set.FieldByName(u"FileData"_s);
    return f->IsNull() ? QByteArray() : f->AsBytes();
}

bool TDocumentSet::DeleteDocument(int id, int version)
{
    // The delete is checked against the version read, and the answer is false when the row is gone
    // or has changed.
    return RowVersion::Delete(GDatabase, u"eqifile"_s, u"Id"_s, id, version);
}

// ---------------------------------------------------------------------------

TAssetDocList::TAssetDocList(TDatabase *db)
    : m_set(std::make_unique<TDocumentSet>(db))
{ }

// Defined here, where TDocumentSet is complete, for the unique_ptr member.
TAssetDocList::~TAssetDocList() = default;

int TAssetDocList::Open(int eqiId)
{
    return m_set->Open(eqiId);
}

bool TAssetDocList::CanAdd()
{
    return CurrentOperator->CheckRight(Rights::AssetAdd);
}

bool TAssetDocList::Save(TDocumentData &data)
{
    CanAdd();
    // refused before a byte is read or stored
    const QFileInfo info(data.FileName);
    const qint64 limit = TDocumentSet::SizeLimit();
    if (info.exists() && info.size() > limit) {
        ShowInfo(TDocumentSet::TooLargeText(data.FileName, info.size(), limit));
        return false;
    }
    if (!TDocumentSet::AddDocument(data))
        return false;
    // Appended without reading the set again, with the id and version AddDocument filled in.
    m_set->AppendRow(data);
    return true;
}

bool TAssetDocList::Delete()
{
    CurrentOperator->CheckRight(Rights::AssetDelete);
    TDataSet *ds = m_set->DataSet();
    // Nothing to delete on an unopened or empty list.
    if (!ds->Active() || ds->IsEmpty())
        return false;
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s))
        return false;
    const bool deleted = TDocumentSet::DeleteDocument(m_set->IdFld->AsInteger(), m_set->RowVerFld->AsInteger());
    // The row leaves the list whether or not the stored one was deleted; if it was not, a warning
    // follows.
    ds->Delete();
    if (!deleted)
        GPrompter().Message(Prompter::Icon::Warning, RowVersion::GoneText());
    return deleted;
}
