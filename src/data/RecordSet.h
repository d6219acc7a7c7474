#pragma once

#include "DataSet.h"
#include "Database.h"

#include <QString>
#include <memory>

// Common ground of the two record-set bases: a client-side data set filled by
// a SELECT with named parameters. Local edits stay in the cache; writes go
// through explicit statements of the database.
class TSqlSet
{
public:
    explicit TSqlSet(TDatabase *db = nullptr);
    virtual ~TSqlSet();
    TSqlSet(const TSqlSet &) = delete;
    TSqlSet &operator=(const TSqlSet &) = delete;

    TDataSet *DataSet() const { return m_dataSet.get(); }
    const QString &SqlText() const { return m_sql; }
    TDatabase *Database() const { return m_db ? m_db : GDatabase; }

    // Runs the SELECT and caches every row; answers the record count. A failing
    // statement shows the SQL error box and then throws.
    int OpenSql(const QString &sql, const TDBParameters &params = {});
    // Declares a data field (size < 0 keeps the class default).
    virtual TField *DeclareField(TFieldType type, const QString &name, int size, bool visible,
                                 const QString &label = QString());
    // Declares a calculated field, computed per row from the function.
    TField *DeclareCalcField(TFieldType type, const QString &name, TField::CalcFunc calc, bool visible,
                             const QString &label = QString());

    bool Active() const { return m_dataSet->Active(); }
    int RecordCount() const { return m_dataSet->RecordCount(); }
    TField *FieldByName(const QString &name) const { return m_dataSet->FieldByName(name); }
    void Close() { m_dataSet->Close(); }
    // Reopens with the same statement and parameters.
    void Reopen();

    // The values of a field over all rows, joined by the separator.
    QString JoinValues(TField *field, const QString &separator) const;

protected:
    std::unique_ptr<TDataSet> m_dataSet;
    TDatabase *m_db;
    QString m_sql;
    TDBParameters m_params;
    bool m_declared = false;
};

// Record set of the seven framework tables (options, operators, reports ...).
class TRecordSet : public TSqlSet
{
public:
    explicit TRecordSet(TDatabase *db = nullptr);
    // Reloads when open, with controls disabled meanwhile.
    void Refresh();
    // Deletes the current cached row unless the set is empty (local only).
    virtual void DeleteCurrent();
    // Deletes every cached row (local only).
    virtual void DeleteAll();
};

// Record set every business table class derives from.
class TQuerySet : public TSqlSet
{
public:
    explicit TQuerySet(TDatabase *db = nullptr);

    // An integer of the owner's; the set never reads it.
    int Tag = 0;

    TField *DeclareField(TFieldType type, const QString &name, int size, bool visible,
                         const QString &label = QString()) override;
    // Reopens and returns to the row with the same key, or the first row.
    void RefreshAt(TField *keyField = nullptr);
    // Copies pending control edits into the row being edited.
    void FlushEdits();
    // FlushEdits, then posts locally when still editing.
    void FlushAndPost();
};

// The shared set for scalar queries.
extern TRecordSet *GRecordSet;
// Creates and frees GDatabase and GRecordSet (the data unit's start and end).
void InitDataUnit();
void DoneDataUnit();

// Steps through a table by its keys: the smallest (direction 0), the one
// before id (1), the one after it (2) or the largest (3). id holds the key
// found, or 0 when there is none; false for another direction.
bool SeekTableId(const QString &table, int &id, int direction);
