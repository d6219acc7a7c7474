#pragma once

#include <QList>
#include <QString>
#include <functional>

// One grid column as the column chooser sees it: its index in the view, its
// caption and whether it is shown.
struct RColItem
{
    int Index = 0;
    QString Caption;
    bool Visible = true;
};
using RColItems = QList<RColItem>;

// Right numbers the grid commands check.
namespace GridRights {
constexpr int Export = 10004;
constexpr int Columns = 10008;
constexpr int SaveLayout = 10006;

// The grids know no operators: the program installs the rights check of the
// logged-in operator (it shows its message and aborts when the right is
// missing). Without one every command is allowed.
using CheckFunc = std::function<void(int right)>;
void SetCheck(CheckFunc check);
void Check(int right);
} // namespace GridRights
