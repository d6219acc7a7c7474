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
    // The version of the row when it was read; -1: no row was read (a save
    // inserts it).
    int RowVer = -1;

    // Widths of the columns; longer texts are refused.
    static constexpr int CompanyNameLength = 100;
    static constexpr int AddressLength = 200;
    static constexpr int TextLength = 50; // manager, telephone, fax, post code
};

extern TCompany *GCompany;

// Reads the first row of Company; with no row every value is empty.
void LoadCompany(TCompany &company);
bool CompanyExists(const TCompany &company);
// Updates the row read, or inserts it when none was read; afterwards the
// record holds the row's new version. A text longer than its column is
// refused (EZqError) before anything is written. The row is written only
// while it is unchanged since it was read; a row changed or deleted
// meanwhile, or one another workstation inserted meanwhile, is left alone
// and EStaleRow says what happened.
void SaveCompany(TCompany &company);
