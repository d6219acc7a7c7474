#pragma once

#include "proj/ReportStore.h"
#include "proj/ReportTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QDateTime;
class QWidget;
class TCompany;
class TDataSet;

// One print job: the data sets and variables a template is filled from, and
// the template row it prints (Tag). Preview expands the template, lays it
// out and shows it with print and PDF export; Design opens the designer on
// the template.
class TRep
{
public:
    TRep();
    virtual ~TRep();
    TRep(const TRep &) = delete;
    TRep &operator=(const TRep &) = delete;

    void AddVariable(const QString &name, const QString &value);
    // The names of the variables added, in order.
    const QStringList &VariableNames() const { return m_variableNames; }
    // The data set is read when a preview or the designer runs; it must live
    // until then.
    void AddDataSet(const QString &name, const TDataSet *dataSet);
    // Named "d0", "d1", ... in order.
    void AddDataSets(const QList<const TDataSet *> &dataSets);
    void ClearDataSets();
    const QList<std::pair<QString, const TDataSet *>> &DataSets() const { return m_dataSets; }

    TReportTemplate &Template() { return m_template; }
    const TReportTemplate &Template() const { return m_template; }

    // Reads the row; Tag becomes its key. False when there is none (the
    // loaded row is then empty).
    bool Load(int id);
    int Tag() const { return m_row.Id; }
    const TReportRow &Loaded() const { return m_row; }

    // The template filled with the data, as HTML; EZqError for an empty or
    // broken template.
    QString Expand(const QString &templateText) const;

    // Load, then the preview window (modal). A missing or empty template is
    // an EZqError with a message for the operator.
    virtual void Preview(int id, QWidget *parent = nullptr);
    // The preview of a template text under a title (the designer's preview).
    void PreviewText(const QString &templateText, const QString &title, QWidget *parent = nullptr);
    // Load, then the designer (modal); answers whether a template was saved.
    // Tag is afterwards the row the designer saved to (a template deleted
    // meanwhile is saved as a new row).
    virtual bool Design(int id, QWidget *parent = nullptr);

    static int AddReport(const QString &title, int groupId) { return TReportStore::AddReport(title, groupId); }
    // The row read at version, only while unchanged (see TReportStore).
    static bool DeleteReport(int id, int version) { return TReportStore::DeleteReport(id, version); }
    static int RenameReport(int id, int version, const QString &title)
    {
        return TReportStore::RenameReport(id, version, title);
    }

    // A job whose largest data set has more rows than this asks before the
    // preview whether to write a PDF file instead: the preview lays out and
    // keeps every page in memory before it shows the first one (a ledger of
    // 10,000 rows: some 290 pages, over ten seconds and 200 MB).
    static constexpr int LargePreviewRows = 5000;

protected:
    void AddStandardVariables(const TCompany &company, const QString &operatorName, const QString &login,
                              const QDateTime &now);

private:
    TReportTemplate m_template;
    QStringList m_variableNames;
    QList<std::pair<QString, const TDataSet *>> m_dataSets;
    TReportRow m_row;
};

// The print job of the system: the company's and the operator's variables
// ("u_Company", "u_Tel", "u_Fax", "u_Address", "u_Zip", "u_Operator",
// "u_Login", and "u_Date", "u_Time"), taken when the object is made.
class TProjRep : public TRep
{
public:
    TProjRep();

    // The print dialog for a template group with the data sets as "d0",
    // "d1", ...: right 打印 first (aborting), designing allowed with 打印设计.
    // Answers whether a template was designed and saved meanwhile (menus
    // listing the group's templates are rebuilt then).
    static bool PrintDialog(QWidget *parent, const QList<const TDataSet *> &dataSets, int groupId);
    // Previews one template without the dialog; right 打印 first.
    static void PrintDirect(QWidget *parent, const QList<const TDataSet *> &dataSets, int reportId);

    // For tests: when set, PrintDialog and PrintDirect call these after the
    // rights check, with the job made, instead of showing a window.
    static std::function<bool(TProjRep &rep, int groupId)> DialogHook;
    static std::function<void(TProjRep &rep, int reportId)> DirectHook;
};
