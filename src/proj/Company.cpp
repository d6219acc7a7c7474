#include "Company.h"

#include "data/RecordSet.h"

using namespace Qt::StringLiterals;

TCompany *GCompany = nullptr;

void LoadCompany(TCompany &company)
{
    company = TCompany();
    GRecordSet->OpenSql(u"select * from Company order by Id"_s);
    TDataSet *ds = GRecordSet->DataSet();
    if (ds->IsEmpty())
        return;
    ds->First();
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
}

bool CompanyExists(const TCompany &company)
{
    GRecordSet->OpenSql(u"select 1 from Company where Id=:Id"_s, { Param(u"Id"_s, company.Id) });
    return GRecordSet->RecordCount() == 1;
}

void SaveCompany(const TCompany &company)
{
    const TDBParameters params { Param(u"CompanyName"_s, company.CompanyName),
                                 Param(u"Manager"_s, company.Manager),
                                 Param(u"Tel"_s, company.Tel),
                                 Param(u"Fax"_s, company.Fax),
                                 Param(u"Address"_s, company.Address),
                                 Param(u"Zip"_s, company.Zip),
                                 Param(u"Profile"_s, company.Profile),
                                 Param(u"Updated"_s, company.Updated),
                                 Param(u"Id"_s, company.Id) };
    if (CompanyExists(company))
        GDatabase->ExecCommand(u"update Company set CompanyName=:CompanyName,Manager=:Manager,Tel=:Tel,Fax=:Fax,"
                               u"Address=:Address,Zip=:Zip,Profile=:Profile,Updated=:Updated where Id=:Id"_s,
                               params);
    else
        GDatabase->ExecCommand(u"insert into Company(CompanyName,Manager,Tel,Fax,Address,Zip,Profile,Updated,Id)"
                               u"values(:CompanyName,:Manager,:Tel,:Fax,:Address,:Zip,:Profile,:Updated,:Id)"_s,
                               params);
}
