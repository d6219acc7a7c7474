#pragma once

#include "data/RecordSet.h"

#include <QByteArray>
#include <QString>

// One stored document (table doc): a file kept in the database so that every
// workstation can open it. The bytes are held in memory.
class TDoc
{
public:
    explicit TDoc(TDatabase *db = nullptr);

    int Id = -1; // -1 until stored
    QString Title;
    QString Source; // the file the document was loaded from
    QString Note;
    QByteArray Data;
    int RowVer = 0; // the version of its row when it was read

    // Reads the whole file when the path differs from Source, and takes the
    // path as Source. A file that cannot be read raises EZqError.
    void LoadFile(const QString &path);
    // Reads the document with this key; leaves the object unchanged and
    // answers false when there is none.
    bool LoadById(int id);
    // Stores the document as a new row and takes its new key.
    void Insert();
    // Stores the title and the description; the bytes are never replaced.
    // Written only while the row is unchanged since it was read (RowVer,
    // which moves on); a row changed or deleted meanwhile is left alone and
    // EStaleRow says what happened.
    void UpdateInfo();
    // Deletes the row while it is unchanged since it was read: false when it
    // is gone already, EStaleRow (row kept) when it was changed.
    bool Delete();
    // Writes the bytes to the path, the whole file or nothing; the file gets
    // the access of the user's own documents.
    void SaveAs(const QString &path) const;
    // Writes a private copy of the bytes to open with a program, under the
    // file name of Source, and answers its path.
    QString WriteCopy() const;

    // Widths of the columns; longer titles and descriptions are refused.
    static constexpr int TitleLength = 50;
    static constexpr int NoteLength = 50;
    static constexpr int SourceLength = 250;

private:
    TDatabase *database() const { return m_db ? m_db : GDatabase; }
    void checkWidths() const;
    TDatabase *m_db;
};

// The stored documents in key order, without their bytes.
class TDocSet : public TRecordSet
{
public:
    explicit TDocSet(TDatabase *db = nullptr);

    TField *IdField;
    TField *TitleField;
    TField *SourceField;
    TField *NoteField;
    TField *RowVerField; // the version of each row as read

    void Open();
};
