/*
 * Moves a document between files on disk and the doc table. LoadFile or LoadById fill the fields,
 * Insert stores a new row with its bytes, and UpdateInfo and Delete act only on the row version
 * last read. SaveAs and WriteCopy write the bytes back out, and TDocSet lists the rows without
 * DocData. LoadById or Insert must set RowVer before UpdateInfo or Delete, and each successful
 * UpdateInfo takes the version RowVersion::Update answers.
 */
#include "Doc.h"

#include "data/ColumnWidth.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"
#include "data/SafeFiles.h"

#include <QFile>

using namespace Qt::StringLiterals;

TDoc::TDoc(TDatabase *db)
    : m_db(db)
{ }

void TDoc::LoadFile(const QString &path)
{
    // The same path as the last load keeps the bytes held and does not read the file again, so
    // later changes to that file are not picked up.
    if (path == Source)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can stop on an error without failing, so the device error is checked before the
    // bytes are taken.
    if (file.error() != QFileDevice::NoError)
        throw EZqError(u"无法读取文件 %1:\r\n%2"_s.arg(path, file.errorString()));
    // Data and Source change only after a complete read, so a failed load leaves the object as it
    // was.
    Data = bytes;
    Source = path;
}

bool TDoc::LoadById(int id)
{
    TRecordSet set(database());
    set.OpenSql(u"select Title,Source,[Note],DocData,RowVer from doc where Id=:Id"_s, { Param(u"Id"_s, id) });
    // No row, or more than one, leaves every field untouched.
    if (set.RecordCount() != 1)
        return false;
    TDataSet *ds = set.DataSet();
    Id = id;
    Title = ds->Field(0)->AsString();
    Source = ds->Field(1)->AsString();
    Note = ds->Field(2)->AsString();
    Data = ds->Field(3)->AsBytes();
    RowVer = ds->Field(4)->AsInteger();
    return true;
}

void TDoc::checkWidths() const
{
    ColumnWidth::Check(u"标题"_s, Title, TitleLength);
    ColumnWidth::Check(u"描述"_s, Note, NoteLength);
}

void TDoc::Insert()
{
    // Checked before a key is drawn, so a refused title or note raises before anything is written.
    checkWidths();
    // Only the file name of a long path matters later (the name of the
    // copies): keep the end of it.
    const QString source = Source.size() > SourceLength ? Source.right(SourceLength) : Source;
    TDatabase *db = database();
    TNewKeys keys(db, u"doc"_s);
    const int id = keys.Next();
    db->ExecCommand(
        u"insert into doc(Id,Title,Source,DocData,[Note])values(:Id,:Title,:Source,:DocData,:Note)"_s,
        { Param(u"Id"_s, id), Param(u"Title"_s, Title), Param(u"Source"_s, source), Param(u"Note"_s, Note) },
        { BlobParam(u"DocData"_s, Data) });
    // The key is committed only after the insert has run.
    keys.Commit();
    Id = id;
    // Version 0 is what UpdateInfo and Delete will compare with the stored row.
    RowVer = 0;
}

void TDoc::UpdateInfo()
{
    checkWidths();
    // DocData is not in the column list, so the bytes stay as inserted; the version answered
    // replaces RowVer.
    RowVer = RowVersion::Update(database(), u"doc"_s, u"Title=:Title,[Note]=:Note"_s,
                                { Param(u"Title"_s, Title), Param(u"Note"_s, Note) }, u"Id"_s, Id, RowVer);
}

bool TDoc::Delete()
{
    return RowVersion::Delete(database(), u"doc"_s, u"Id"_s, Id, RowVer);
}

void TDoc::SaveAs(const QString &path) const
{
    SafeFiles::TReplacement file(path, SafeFiles::TReplacement::TAccess::AsUmask);
    file.Write(Data);
    file.Commit();
}

QString TDoc::WriteCopy() const
{
    return SafeFiles::WriteDocumentCopy(Data, Source);
}

TDocSet::TDocSet(TDatabase *db)
    : TRecordSet(db)
{
    IdField = DeclareField(TFieldType::Integer, u"Id"_s, -1, true, u"Id"_s);
    TitleField = DeclareField(TFieldType::WideString, u"Title"_s, TDoc::TitleLength, true, u"标题"_s);
    SourceField = DeclareField(TFieldType::WideString, u"Source"_s, TDoc::SourceLength, true, u"来源"_s);
    NoteField = DeclareField(TFieldType::WideString, u"Note"_s, TDoc::NoteLength, true, u"备注"_s);
    RowVerField = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
    Open();
}

void TDocSet::Open()
{
    // the bytes stay in the database until a document is opened
    OpenSql(u"select Id,Title,Source,[Note],RowVer from doc order by Id"_s);
}
