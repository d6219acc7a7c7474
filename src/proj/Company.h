#pragma once

#include <QString>

// Information about the organisation using the system (one row of Company).
class TCompany
{
public:
    int Id = 0;
    QString CompanyName;
    QString Manager;
    QString Tel;
    QString Fax;
    QString Address;
    QString Zip;
    QString Profile;
    bool Updated = false;
};

extern TCompany *GCompany;

// Reads the first row of Company; with no row every value is empty.
void LoadCompany(TCompany &company);
bool CompanyExists(const TCompany &company);
// Updates the row, or inserts it when it does not exist yet.
void SaveCompany(const TCompany &company);
