/*
 * Stores equipment photos with their bytes in table eqimages. Every static write goes straight to
 * the database: AddPhoto inserts a row only while the equipment exists, and the rename, replace
 * and delete act on the version read. Photo and SetPhoto touch only the cached current row.
 */
#include "EqiImageSet.h"

#include "AssetAttach.h"
#include "data/ColumnWidth.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"

using namespace Qt::StringLiterals;

TEqiImageSet::TEqiImageSet(TDatabase *db)
    : TQuerySet(db)
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, true, u"Id"_s);
    EqiIdFld = DeclareField(TFieldType::Integer, u"EqiId"_s, -1, true, u"EqiId"_s);
    ExtFld = DeclareField(TFieldType::WideString, u"Ext"_s, ExtSize, true, u"Ext"_s);
    SubjectFld = DeclareField(TFieldType::WideString, u"Subject"_s, SubjectSize, true, u"Subject"_s);
    PhotoFld = DeclareField(TFieldType::Blob, u"Photo"_s, -1, true, u"Photo"_s);
    RowVerFld = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

int TEqiImageSet::Open(int eqiId)
{
    return OpenSql(u"select * from eqimages where EqiId=:EqiId order by Id"_s, { Param(u"EqiId"_s, eqiId) });
}

// A null blob reads as an empty array, so callers test isEmpty for "no photo".
QByteArray TEqiImageSet::Photo() const
{
    return PhotoFld->IsNull() ? QByteArray() : PhotoFld->AsBytes();
}

void TEqiImageSet::SetPhoto(const QByteArray &bytes)
{
    TDataSet *ds = DataSet();
    ds->Edit();
    // Empty bytes are stored as null rather than as an empty blob, matching what Photo answers.
    PhotoFld->SetValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    ds->Post();
}

QString TEqiImageSet::NormalExt(const QString &ext)
{
    // For " JPG " the trim and lower give "jpg" and the dot gives ".jpg". The result is then cut
    // to ExtSize characters.
    QString e = ext.trimmed().toLower();
    if (!e.isEmpty() && !e.startsWith(u'.'))
        e.prepend(u'.');
    return e.left(ExtSize);
}

void TEqiImageSet::CheckSubject(const QString &subject)
{
    // The length is measured by ColumnWidth::Length, the same measure the table's width is checked
    // with.
    if (ColumnWidth::Length(subject) > SubjectSize)
        throw EZqError(u"图片名称最多%1个字:\r\n%2"_s.arg(SubjectSize).arg(subject));
}

bool TEqiImageSet::AddPhoto(TEqiImage &image)
{
    // Checked before a key is taken, so a too-long name writes nothing.
    CheckSubject(image.Subject);
    TDatabase *db = GDatabase;
    TNewKeys keys(db, u"eqimages"_s);
    const int id = keys.Next();
    // nothing is attached to equipment deleted meanwhile (rolled back with
    // the keys)
    AssetAttach::Insert(db,
                        u"insert into eqimages(Id, EqiId, Subject, Ext, Photo) select :Id, :EqiId, :Subject, :Ext, "
                        u":Imagex where "_s
                            + AssetAttach::ExistsSql(*db),
                        { Param(u"Id"_s, id), Param(u"EqiId"_s, image.EqiId), Param(u"Subject"_s, image.Subject),
                          Param(u"Ext"_s, NormalExt(image.Ext)) },
                        { BlobParam(u"Imagex"_s, image.Stream) });
    keys.Commit();
    // The caller's record receives the new key, and version 0 for the fresh row.
    image.Id = id;
    image.RowVer = 0;
    return true;
}

int TEqiImageSet::RenamePhoto(int id, int version, const QString &subject)
{
    CheckSubject(subject);
    return RowVersion::Update(GDatabase, u"eqimages"_s, u"Subject=:Subject"_s, { Param(u"Subject"_s, subject) },
                              u"Id"_s, id, version);
}

int TEqiImageSet::ReplacePhoto(int id, int version, const QString &ext, const QByteArray &bytes)
{
    // Clearing sets Photo to null but leaves Ext and Subject as they were.
    if (bytes.isEmpty())
        return RowVersion::Update(GDatabase, u"eqimages"_s, u"Photo=null"_s, {}, u"Id"_s, id, version);
    return RowVersion::Update(GDatabase, u"eqimages"_s, u"Ext=:Ext, Photo=:Imagex"_s,
                              { Param(u"Ext"_s, NormalExt(ext)) }, u"Id"_s, id, version,
                              { BlobParam(u"Imagex"_s, bytes) });
}

bool TEqiImageSet::DeletePhoto(int id, int version)
{
    return RowVersion::Delete(GDatabase, u"eqimages"_s, u"Id"_s, id, version);
}
