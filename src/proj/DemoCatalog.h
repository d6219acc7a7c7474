#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The sample company of the demonstration data: its departments, the
// categories of its equipment with the models bought under each, and the
// faults its repair orders describe.
namespace DemoCatalog {

enum TCataFlag { cfPrecise = 1, cfMeasuring = 2, cfPower = 4 };

enum TSiteKind { skHall, skBuilding, skYard };

struct TDeptDef
{
    int Depth;
    QString Name;
    QString Site;
    int SiteKind;
    QString Note;
};

// A model bought under a category: names, models and makers to choose from,
// the price range and the usual life in years.
struct TModel
{
    QString Name;
    QStringList PartNos;
    QStringList Makers;
    double MinValue = 1000.0;
    double MaxValue = 1000.0;
    int Durable = 10;
};

struct TCataDef
{
    int Depth = 0;
    QString Name;
    QString Note;
    QString Prefix; // top level: prefix of the equipment codes
    QString Finance; // top level: finance category of its equipment
    int Weight = 0; // categories that hold equipment: their share of it
    int Flags = 0;
    QStringList Depts; // departments using it (repeated names weigh more)
    QList<TModel> Models;
};

struct TFault
{
    QString Trouble;
    QString Details;
};

// An accident that may befall equipment: what happened, what the
// investigation found, what was done against a repeat, the nature (position
// in the list of natures: responsible, not responsible, natural disaster),
// the state the equipment was left in, the repair it needed and parts of the
// model names it can befall.
struct TAccidentCase
{
    QString Brief;
    QString Invest;
    QString Summary;
    int Nature = 0;
    QString Condition;
    QString Trouble;
    QString Repair;
    QStringList Models;
};

QList<TDeptDef> DeptDefs();
QList<TCataDef> CataDefs();
// Faults and their repairs by the code prefix of the top category.
QHash<QString, QList<TFault>> Faults();
QList<TAccidentCase> AccidentCases();
// Companies that rent equipment, and the usual terms of their contracts.
QStringList Lessees();
QStringList RentTerms();

} // namespace DemoCatalog
