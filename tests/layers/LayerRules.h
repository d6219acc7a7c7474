#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The include rules of the source tree: which folder of src/ may include
// which (read from src/layers.txt), and a check of every #include "..." of a
// tree against them.
struct TLayerRules
{
    // folder -> folders it may include besides itself
    QHash<QString, QSet<QString>> Allowed;

    // Reads the table; a malformed line or an unknown folder on the right of a
    // colon is reported in errors.
    static TLayerRules Parse(const QString &text, QStringList &errors);
};

// Checks every .h/.cpp file under root (the src folder) and answers one line
// per offence: "file:line: folder may not include target (\"header\")", and
// "file: folder is not in the layer table" for sources in an unlisted folder.
QStringList CheckLayers(const QString &root, const TLayerRules &rules);
