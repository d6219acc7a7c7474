/*
 * Loads, tests for and saves the single Company row through the global record set and database,
 * using a row version for optimistic locking. LoadCompany fills a TCompany from the lowest-Id row
 * and keeps that row's version. SaveCompany uses that version to choose between a version-guarded
 * update and an insert, so the record it gets should come from LoadCompany or carry RowVer -1.
 */
#include "Company.h"

#include "data/ColumnWidth.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"

using namespace Qt::StringLiterals;

TCompany *GCompany = nullptr;

void LoadCompany(TCompany &company)
{
    // Resetting first means an empty table leaves the defaults, including RowVer -1, which makes
    // the next save insert.
    company = TCompany();
    GRecordSet->OpenSql(u"select * from Company order by Id"_s);
    TDataSet *ds = GRecordSet->DataSet();
    if (ds->IsEmpty())
        return;
    ds->First();
    // Optional columns are read through FindField, so a table lacking one yields an empty text. Id
    // and the row-version column are taken with FieldByName, which has no such fallback.
    const auto text = [ds](const char16_t *name) {
        const TField *f = ds->FindField(QString::fromUtf16(name));
        return f ? f->AsString() : QString();
    };
    company.Id = ds->FieldByName(u"Id"_s)->AsInteger();
    company.CompanyName = text(u"CompanyName");
    company.Manager = text(u"Manager");
    company.Tel = text(u"Tel");
    company.Fax = text(u"Fax");
    company.Address = text(u"Address");
    company.Zip = text(u"Zip");
    company.Profile = text(u"Profile");
    if (const TField *f = ds->FindField(u"Updated"_s))
        company.Updated = f->AsBoolean();
    company.RowVer = ds->FieldByName(RowVersion::Column)->AsInteger();
}

bool CompanyExists(const TCompany &company)
{
    GRecordSet->OpenSql(u"select 1 from Company where Id=:Id"_s, { Param(u"Id"_s, company.Id) });
    return GRecordSet->RecordCount() == 1;
}

void SaveCompany(TCompany &company)
{
    // Each entry holds a reference to the record's own text, so the check sees the values about to
    // be written. All six texts are checked before any write; Profile is not checked.
    const struct
    {
        QString label;
        const QString &text;
        int width;
    } texts[] = {
        { u"企业名称"_s, company.CompanyName, TCompany::CompanyNameLength },
        { u"负责人"_s, company.Manager, TCompany::TextLength },
        { u"联系电话"_s, company.Tel, TCompany::TextLength },
        { u"传真号码"_s, company.Fax, TCompany::TextLength },
        { u"地址"_s, company.Address, TCompany::AddressLength },
        { u"邮编"_s, company.Zip, TCompany::TextLength },
    };
    for (const auto &t : texts)
        ColumnWidth::Check(t.label, t.text, t.width);

    const TDBParameters params { Param(u"CompanyName"_s, company.CompanyName),
                                 Param(u"Manager"_s, company.Manager),
                                 Param(u"Tel"_s, company.Tel),
                                 Param(u"Fax"_s, company.Fax),
                                 Param(u"Address"_s, company.Address),
                                 Param(u"Zip"_s, company.Zip),
                                 Param(u"Profile"_s, company.Profile),
                                 Param(u"Updated"_s, company.Updated) };
    TDatabase *db = GDatabase;
    // A version of 0 or more means a row was read. The update is guarded by that version, and its
    // result becomes the record's new RowVer.
    if (company.RowVer >= 0) {
        company.RowVer = RowVersion::Update(db, u"Company"_s,
                                            u"CompanyName=:CompanyName,Manager=:Manager,Tel=:Tel,Fax=:Fax,"
                                            u"Address=:Address,Zip=:Zip,Profile=:Profile,Updated=:Updated"_s,
                                            params, u"Id"_s, company.Id, company.RowVer);
        return;
    }
    // none was read: a row inserted meanwhile by another workstation is kept
    TTransaction transaction(db);
    // The existence check runs inside the same transaction as the insert, so a row that appeared
    // since loading is reported as stale rather than duplicated.
    if (CompanyExists(company))
        throw EStaleRow(RowVersion::StaleText(db, u"Company"_s, u"Id"_s, company.Id), false);
    db->ExecCommand(u"insert into Company(CompanyName,Manager,Tel,Fax,Address,Zip,Profile,Updated,Id)"
                    u"values(:CompanyName,:Manager,:Tel,:Fax,:Address,:Zip,:Profile,:Updated,:Id)"_s,
                    params + TDBParameters { Param(u"Id"_s, company.Id) });
    transaction.Commit();
    // The inserted record now counts as read at version 0, so the next save takes the update path.
    company.RowVer = 0;
}
