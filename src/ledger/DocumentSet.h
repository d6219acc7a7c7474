#pragma once

#include "data/RecordSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

// One file stored with a piece of equipment, without its bytes.
struct TDocumentData
{
    int Id = 0;
    int EqiId = 0;
    QDateTime GetDate; // when it was added
    QString Subject; // the file name without folder
    QString FileName; // the full path it was taken from
    QString Handman; // login name of the operator who added it
    int RowVer = 0; // the row's version when it was read
};

// The files of the equipment (table eqifile). The list never reads the
// files' bytes; LoadDocument reads one file when it is opened.
class TDocumentSet : public TQuerySet
{
public:
    static constexpr int SubjectSize = 50;
    static constexpr int FileNameSize = 250;
    static constexpr int HandmanSize = 20;

    explicit TDocumentSet(TDatabase *db = nullptr);

    TField *IdFld;
    TField *EqiIdFld;
    TField *GetDateFld;
    TField *SubjectFld;
    TField *FileNameFld;
    TField *HandmanFld;
    TField *RowVerFld;

    // The files of one piece of equipment, in key order.
    int Open(int eqiId);
    TDocumentData AsData() const;
    // Appends the record to the cached rows (local only).
    void AppendRow(const TDocumentData &data);

    // The largest file stored as a document, in bytes: the setting kept in
    // the key-value slots (see TKeyValue2::DocumentLimitMB).
    static qint64 SizeLimit();
    // The message refusing a file of that size.
    static QString TooLargeText(const QString &path, qint64 size, qint64 limit);

    // The class operations.
    // Reads the file named by FileName whole and stores it with the record,
    // whose new Id is written back. A file that cannot be read or is larger
    // than SizeLimit is refused (EZqError) before anything is stored. A
    // name or path longer than the table holds is shortened (the name keeps
    // its extension, the path its end). A file for equipment deleted
    // meanwhile is refused (EStaleRow). True when the row was written.
    static bool AddDocument(TDocumentData &data);
    // The stored bytes; no value when there is no such row.
    static std::optional<QByteArray> LoadDocument(int id);
    // Deletes the row while it is unchanged since it was read: false when it
    // is gone already, EStaleRow when it was changed.
    static bool DeleteDocument(int id, int version);

    // A text cut to at most size characters; a file name keeps its
    // extension, a path its end.
    static QString FitFileName(const QString &name, int size);
    static QString FitPath(const QString &path, int size);
};

// The business side of the documents window: rights and the confirmation
// around the class operations, keeping the cached rows in step.
class TAssetDocList
{
public:
    explicit TAssetDocList(TDatabase *db = nullptr);
    ~TAssetDocList();

    TDocumentSet *Set() const { return m_set.get(); }
    TDataSet *DataSet() const { return m_set->DataSet(); }
    TField *IdFld() const { return m_set->IdFld; }

    int Open(int eqiId);
    // Right 118 (aborting); a file larger than the limit is refused with a
    // message; then AddDocument, and on success the row is appended.
    bool Save(TDocumentData &data);
    // The current row: right 120 (aborting), the confirmation, then
    // DeleteDocument, and on success the row is removed. A row deleted
    // elsewhere meanwhile leaves the list with a message; one changed
    // elsewhere is kept (EStaleRow).
    bool Delete();
    // Right 118 (aborting).
    static bool CanAdd();

private:
    std::unique_ptr<TDocumentSet> m_set;
};
