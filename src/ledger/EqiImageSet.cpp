#include "EqiImageSet.h"

#include "data/NewKeys.h"

using namespace Qt::StringLiterals;

TEqiImageSet::TEqiImageSet(TDatabase *db)
    : TQuerySet(db)
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, true, u"Id"_s);
    EqiIdFld = DeclareField(TFieldType::Integer, u"EqiId"_s, -1, true, u"EqiId"_s);
    ExtFld = DeclareField(TFieldType::WideString, u"Ext"_s, ExtSize, true, u"Ext"_s);
    SubjectFld = DeclareField(TFieldType::WideString, u"Subject"_s, SubjectSize, true, u"Subject"_s);
    PhotoFld = DeclareField(TFieldType::Blob, u"Photo"_s, -1, true, u"Photo"_s);
}

int TEqiImageSet::Open(int eqiId)
{
    return OpenSql(u"select * from eqimages where EqiId=:EqiId order by Id"_s, { Param(u"EqiId"_s, eqiId) });
}

QByteArray TEqiImageSet::Photo() const
{
    return PhotoFld->IsNull() ? QByteArray() : PhotoFld->AsBytes();
}

void TEqiImageSet::SetPhoto(const QByteArray &bytes)
{
    TDataSet *ds = DataSet();
    ds->Edit();
    PhotoFld->SetValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
    ds->Post();
}

QString TEqiImageSet::NormalExt(const QString &ext)
{
    QString e = ext.trimmed().toLower();
    if (!e.isEmpty() && !e.startsWith(u'.'))
        e.prepend(u'.');
    return e.left(ExtSize);
}

void TEqiImageSet::CheckSubject(const QString &subject)
{
    if (subject.size() > SubjectSize)
        throw EZqError(u"图片名称最多%1个字:\r\n%2"_s.arg(SubjectSize).arg(subject));
}

bool TEqiImageSet::AddPhoto(TEqiImage &image)
{
    CheckSubject(image.Subject);
    TDatabase *db = GDatabase;
    TNewKeys keys(db, u"eqimages"_s);
    const int id = keys.Next();
    const int rows = db->ExecSql(u"insert into eqimages(Id, EqiId, Subject, Ext, Photo)values(:Id, :EqiId, :Subject, "
                                 u":Ext, :Imagex)"_s,
                                 { Param(u"Id"_s, id), Param(u"EqiId"_s, image.EqiId),
                                   Param(u"Subject"_s, image.Subject), Param(u"Ext"_s, NormalExt(image.Ext)) },
                                 { BlobParam(u"Imagex"_s, image.Stream) });
    keys.Commit();
    if (rows != 1)
        return false;
    image.Id = id;
    return true;
}

bool TEqiImageSet::RenamePhoto(int id, const QString &subject)
{
    CheckSubject(subject);
    return GDatabase->ExecSql(u"update eqimages set Subject=:Subject where Id=:Id"_s,
                              { Param(u"Subject"_s, subject), Param(u"Id"_s, id) })
        == 1;
}

bool TEqiImageSet::ReplacePhoto(int id, const QString &ext, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return GDatabase->ExecSql(u"update eqimages set Photo=null where Id=:Id"_s, { Param(u"Id"_s, id) }) == 1;
    return GDatabase->ExecSql(u"update eqimages set Ext=:Ext, Photo=:Imagex where Id=:Id"_s,
                              { Param(u"Ext"_s, NormalExt(ext)), Param(u"Id"_s, id) },
                              { BlobParam(u"Imagex"_s, bytes) })
        == 1;
}

bool TEqiImageSet::DeletePhoto(int id)
{
    return GDatabase->ExecSql(u"delete from eqimages where Id=:Id"_s, { Param(u"Id"_s, id) }) == 1;
}
