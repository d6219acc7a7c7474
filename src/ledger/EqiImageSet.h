#pragma once

#include "data/RecordSet.h"

#include <QByteArray>
#include <QString>

// One photo of a piece of equipment as it is stored: its name, the extension
// of the file it came from (lower case, with the dot: ".jpg") and the file's
// bytes.
struct TEqiImage
{
    int Id = 0;
    int EqiId = 0;
    QString Ext;
    QString Subject;
    QByteArray Stream;
    int RowVer = 0; // the row's version when it was read
};

// The photos of the equipment (table eqimages), with their bytes. The bytes
// are stored whole as they were read from the file; which picture format they
// hold is told by their content, not by Ext, when the windows show them.
class TEqiImageSet : public TQuerySet
{
public:
    // The longest photo name the table holds.
    static constexpr int SubjectSize = 30;
    static constexpr int ExtSize = 50;

    explicit TEqiImageSet(TDatabase *db = nullptr);

    TField *IdFld;
    TField *EqiIdFld;
    TField *ExtFld;
    TField *SubjectFld;
    TField *PhotoFld;
    TField *RowVerFld;

    // The photos of one piece of equipment, in key order.
    int Open(int eqiId);

    // The stored bytes of the current row (empty for none); writing stores
    // them into the cached row only.
    QByteArray Photo() const;
    void SetPhoto(const QByteArray &bytes);

    // The class operations. A name longer than the table holds is refused
    // (EZqError) before anything is written. A stored photo is changed or
    // deleted only while its row still holds the version read (version);
    // otherwise nothing is written and EStaleRow says who changed it or that
    // it is gone. The changes answer the row's new version.
    // Stores a new photo and writes its new Id into the record; a photo of
    // equipment deleted meanwhile is refused (EStaleRow).
    static bool AddPhoto(TEqiImage &image);
    static int RenamePhoto(int id, int version, const QString &subject);
    // New bytes with their extension; empty bytes clear the photo (the row
    // and its name stay).
    static int ReplacePhoto(int id, int version, const QString &ext, const QByteArray &bytes);
    // False when the row is gone already.
    static bool DeletePhoto(int id, int version);

    // The extension as stored: lower case with a leading dot ("JPG" and
    // ".JPG" become ".jpg"); empty stays empty.
    static QString NormalExt(const QString &ext);
    // Refuses a photo name longer than the table holds (EZqError).
    static void CheckSubject(const QString &subject);
};
