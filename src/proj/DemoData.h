#pragma once

#include <QString>
#include <functional>

class TDatabase;

// Fills a freshly created database with realistic sample data: a department
// tree, a category tree, kinds, statuses, and pieces of equipment with Chinese
// names, codes, dates and values, plus some transfers, status changes,
// discards, repair orders, rentals, accidents and inspections of special
// equipment for a first look.
struct TDemoOptions
{
    int Equipment = 3000;
    unsigned Seed = 20261213;
    // Also the change requests, repairs, rentals, accidents and inspections
    // (off for pure ledger benchmarks).
    bool History = true;
};

// Answers the number of pieces of equipment written. Progress lines go to the
// log function when given. Everything is written in one transaction; a
// database that already holds equipment is refused (EZqError), also when
// another fill committed while this one waited for the database.
int FillDemoData(TDatabase &db, const TDemoOptions &options, const std::function<void(const QString &)> &log = {});
