/*
 * Tests the layer checker in three ways. One test runs Parse and CheckLayers on the real src tree,
 * or on the folder named by ZQ_LAYERS_SRC. One builds a small tree in a temporary directory and
 * compares the exact offence list. One checks the parse errors of a bad table. The helpers read
 * files back as UTF-8 and create any missing folders before writing.
 */
#include "LayerRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string, which the caller then treats as a
    // missing table.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString &path, const QByteArray &text)
{
    // section(u'/', 0, -2) drops the last path component, leaving the parent folder, which mkpath
    // creates with its intermediate folders.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    // In a void helper ASSERT_TRUE only returns from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// The real tree: every include of src/ follows the table. ZQ_LAYERS_SRC
// names another source folder to check (an older checkout, say).
TEST(Layers, SourceTreeFollowsTheLayerTable)
{
    const QString other = qEnvironmentVariable("ZQ_LAYERS_SRC");
    // An unset or empty variable falls back to the src folder of the build's source directory.
    const QString src = other.isEmpty() ? QStringLiteral(CHENGHENG_SOURCE_DIR) + u"/src"_s : other;
    const QString table = readFile(src + u"/layers.txt"_s);
    ASSERT_FALSE(table.isEmpty()) << "src/layers.txt is missing";
    QStringList errors;
    const TLayerRules rules = TLayerRules::Parse(table, errors);
    // EXPECT rather than ASSERT so the tree is still checked and both lists of messages are shown.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList offences = CheckLayers(src, rules);
    EXPECT_TRUE(offences.isEmpty()) << offences.join(u'\n').toStdString();
}

// The checker on a small tree: which arrows it reports, with file and line.
TEST(Layers, CheckerNamesFileAndLineOfEveryWrongArrow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    writeFile(root + u"/data/Db.h"_s, "#pragma once\n");
    writeFile(root + u"/ledger/Set.h"_s, "#pragma once\n#include \"data/Db.h\"\n");
    // "Set.h" resolves beside the file, <QString> is not matched, and ui_Generated.h exists
    // nowhere, so it counts as ledger itself and passes.
    writeFile(root + u"/ledger/Set.cpp"_s, "#include \"Set.h\"\n#include <QString>\n#include \"ui_Generated.h\"\n");
    // "forms/Base.h" resolves from the root and "../Set.h" beside the file, giving forms and
    // ledger, both listed for ledger/ui.
    writeFile(root + u"/ledger/ui/Frm.h"_s, "#include \"forms/Base.h\"\n#include \"../Set.h\"\n");
    writeFile(root + u"/ledger/ui/Bad.cpp"_s, "// a core-to-window arrow below\n#include \"app/Main.h\"\n");
    writeFile(root + u"/forms/Base.h"_s, "#pragma once\n");
    writeFile(root + u"/data/Up.cpp"_s, "\n\n  #  include \"ledger/Set.h\"\n");
    writeFile(root + u"/app/Main.h"_s, "#include \"ledger/ui/Frm.h\"\n");
    writeFile(root + u"/stray/X.h"_s, "\n");

    QStringList errors;
    const TLayerRules rules = TLayerRules::Parse(u"# comment\n"
                                                 "data:\n"
                                                 "ledger: data\n"
                                                 "forms: data\n"
                                                 "ledger/ui: data ledger forms\n"
                                                 "app: data ledger forms ledger/ui\n"_s,
                                                 errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList offences = CheckLayers(root, rules);
    // The order follows the sorted paths; ledger/Set.h, ledger/ui/Frm.h and app/Main.h include
    // only allowed folders and produce nothing.
    EXPECT_EQ(offences,
              QStringList({ u"data/Up.cpp:3: data may not include ledger (\"ledger/Set.h\")"_s,
                            u"ledger/ui/Bad.cpp:2: ledger/ui may not include app (\"app/Main.h\")"_s,
                            u"stray/X.h: folder stray is not in the layer table"_s }));
}

TEST(Layers, TableRefusesMalformedLinesAndUnknownFolders)
{
    QStringList errors;
    TLayerRules::Parse(u"data:\nno colon here\nledger: data proj\n"_s, errors);
    EXPECT_EQ(errors,
              QStringList({ u"layers.txt:2: expected \"folder: folders it may include\""_s,
                            u"layers.txt:3: unknown folder proj"_s }));
}
