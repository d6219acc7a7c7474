#pragma once

#include "data/FieldType.h"
#include "data/ImportTarget.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TAssetSet;
class TDatabase;
class TField;
struct TAssetData;

// Registers equipment in bulk from the rows of a sheet. The rows are built
// into a ledger set of its own (opened without rows), one value at a time, and
// reach the database only with Save.
//
// Every value is converted to its field's type as it is put: numbers from
// numbers or numeric text, dates from dates or date text, texts from
// anything. A value that does not convert, a text longer than its column, a
// category, department or status name that names none, and a row outside the
// operator's code prefix or departments mark the row rejected with the
// column and the reason; nothing is dropped silently. Rejected rows are stored
// only once they are mended (SetRowValue), or left out when the save is told
// to skip them.
class TAssetImporter : public TImportTarget
{
public:
    // One target field: the ledger set's field it fills and how it is shown.
    struct TTarget
    {
        QString FieldName;
        QString Label;
        TFieldType Type;
        int Size; // characters of a text, 0 for no limit
    };
    // Why a row is rejected: the target's label and the reason.
    struct TProblem
    {
        QString Label;
        QString Reason;
    };

    explicit TAssetImporter(TDatabase *db = nullptr);
    ~TAssetImporter() override;
    TAssetImporter(const TAssetImporter &) = delete;
    TAssetImporter &operator=(const TAssetImporter &) = delete;

    // The target fields in mapping order.
    static const QList<TTarget> &Targets();
    // The index of a target by field name or label, -1 when there is none.
    static int TargetIndex(const QString &nameOrLabel);

    // The template workbook "equipments.xlsx" in the data folder: one row
    // of titles, the target labels, so that a sheet made from it maps
    // itself. Written (owner-only) the first time it is asked for; throws
    // EZqError when it cannot be.
    static QString TemplatePath();

    // The set the rows are built into; its access record (the logged-in
    // operator's) gives the code prefix and the departments that apply.
    TAssetSet *Set() const { return m_set.get(); }

    // The import command: right 121 (aborting), then the wizard, which the
    // window layer installs (the core runs no windows). True when the rows
    // were saved.
    using TWizard = std::function<bool(TAssetImporter &)>;
    static void SetWizard(TWizard wizard);
    bool Run();

    QStringList TargetLabels() const override;
    void ClearRows() override;
    void BeginRow(int sheetRow) override;
    void PutValue(int target, const QVariant &value) override;
    void EndRow() override;
    TDataSet *Rows() const override;
    QString RejectReason(qint64 row) const override;
    int RejectedCount() const override;
    int RowCount() const override;
    int TargetOfField(int fieldIndex) const override;
    void SetRowValue(qint64 row, int target, const QVariant &value) override;
    void RemoveRow(qint64 row) override;
    int Save(bool skipRejected, const std::function<void(int done, int total)> &progress = {}) override;

    // A row as built, for reports: its sheet row number, and what is wrong
    // with it (empty when nothing is). Rows removed are left out.
    struct TRowReport
    {
        qint64 Row; // physical row of Rows()
        int SheetRow;
        QString Code;
        QList<TProblem> Problems;
    };
    QList<TRowReport> Report() const;

    // The ids the rows got at the last save, in sheet order.
    const QList<int> &SavedIds() const { return m_savedIds; }

private:
    struct TRowInfo
    {
        int SheetRow = 0;
        bool Removed = false;
        bool Saved = false;
        // reasons a value did not convert, by target
        QList<std::pair<int, QString>> ValueProblems;
        // reasons from the names and the operator's limits
        QList<std::pair<int, QString>> RuleProblems;
        bool Rejected() const { return !ValueProblems.isEmpty() || !RuleProblems.isEmpty(); }
    };
    // What a name of the categories, departments or statuses stands for.
    struct TNamed
    {
        int Id = 0;
        QString Code;
    };
    struct TLookups
    {
        QHash<QString, TNamed> Catas, Depts, Statuses;
        QHash<int, QString> DeptCodes; // by Id
        bool Loaded = false;
    };

    void loadLookups();
    // Converts a value for a target into what its field stores; a reason
    // when it cannot.
    static QVariant convert(const TTarget &target, const QVariant &value, QString &reason);
    // Writes a converted value into the current row (and its display copy).
    void store(int target, const QVariant &value);
    // The names and the operator's limits, checked on the current row.
    void checkRules(TRowInfo &info);
    TRowInfo &currentInfo();
    // The current row as a record to store; dates without a local date-time.
    TAssetData rowData() const;
    void moveTo(qint64 row);

    TDatabase *m_db;
    std::unique_ptr<TAssetSet> m_set;
    std::vector<TRowInfo> m_rows; // by physical row
    std::vector<int> m_fieldTargets; // target by field index, -1 for none
    TLookups m_lookups;
    QList<int> m_savedIds;
};
