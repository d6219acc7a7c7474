/*
 * Reads a layer table of "folder: folders it may include" lines into TLayerRules and checks every
 * quoted include of a source tree against it. Parse fills Allowed from all lines first and only
 * then checks the right-hand sides, so a line may name a folder defined further down. CheckLayers
 * walks all .h and .cpp files in sorted order. It maps each file and each header it includes to a
 * folder relative to the root, and reports any include that leaves the file's folder for one that
 * is not listed. Both functions collect messages rather than stopping at the first problem.
 */
#include "LayerRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

TLayerRules TLayerRules::Parse(const QString &text, QStringList &errors)
{
    TLayerRules rules;
    // Keeps each line's 1-based number with its targets so that unknown-folder errors, checked
    // only after every line is read, still point at the line that named them.
    QList<std::pair<int, QStringList>> uses;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Drops everything from the first '#', so a comment-only line becomes empty and is
        // skipped.
        const QString line = lines[i].section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(u':');
        const QString folder = line.left(colon).trimmed();
        // Both tests are needed because left() with a negative count returns the whole line, so a
        // line without a colon would otherwise give a non-empty folder.
        if (colon < 0 || folder.isEmpty()) {
            errors << u"layers.txt:%1: expected \"folder: folders it may include\""_s.arg(i + 1);
            continue;
        }
        const QStringList targets = line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts);
        // A folder listed twice keeps only its last line's set; "data:" gives an empty set, which
        // still counts as a known folder.
        rules.Allowed[folder] = QSet<QString>(targets.begin(), targets.end());
        uses.append({ i + 1, targets });
    }
    for (const auto &[lineNo, targets] : uses)
        for (const QString &t : targets)
            if (!rules.Allowed.contains(t))
                errors << u"layers.txt:%1: unknown folder %2"_s.arg(lineNo).arg(t);
    return rules;
}

namespace {

// The folder of a file relative to the source root ("ledger/ui", "app").
QString folderOf(const QDir &root, const QString &path)
{
    return root.relativeFilePath(QFileInfo(path).absolutePath());
}

} // namespace

QStringList CheckLayers(const QString &rootPath, const TLayerRules &rules)
{
    QStringList offences;
    const QDir root(rootPath);
    // Built once; it matches only quoted includes, spaces allowed around '#', e.g. "  #  include
    // \"ledger/Set.h\"", while angle-bracket includes never match.
    static const QRegularExpression includeLine(uR"re(^\s*#\s*include\s*"([^"]+)")re"_s);
    QStringList files;
    QDirIterator it(rootPath, { u"*.h"_s, u"*.cpp"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Sorting makes the offence order follow the paths instead of the directory iteration order,
    // so callers can compare exact lists.
    files.sort();
    for (const QString &path : std::as_const(files)) {
        const QString rel = root.relativeFilePath(path);
        const QString folder = folderOf(root, path);
        // A file in an unlisted folder gets one offence and its includes are not examined.
        if (!rules.Allowed.contains(folder)) {
            offences << u"%1: folder %2 is not in the layer table"_s.arg(rel, folder);
            continue;
        }
        const QSet<QString> &allowed = rules.Allowed[folder];
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            offences << u"%1: cannot be read"_s.arg(rel);
            continue;
        }
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = includeLine.match(lines[i]);
            if (!m.hasMatch())
                continue;
            const QString header = m.captured(1);
            // A header beside the file, else one named from the source root;
            // one that is neither (generated forms) belongs to the file's folder.
            QString target = folder;
            // The file's own directory is tried before the root, so "../Set.h" from ledger/ui
            // resolves to ledger.
            const QFileInfo beside(QFileInfo(path).dir(), header);
            const QFileInfo fromRoot(root, header);
            if (beside.exists())
                target = folderOf(root, beside.absoluteFilePath());
            else if (fromRoot.exists())
                target = folderOf(root, fromRoot.absoluteFilePath());
            // Includes within the same folder always pass, since Allowed lists only the other
            // folders.
            if (target != folder && !allowed.contains(target))
                offences << u"%1:%2: %3 may not include %4 (\"%5\")"_s.arg(rel).arg(i + 1).arg(folder, target, header);
        }
    }
    return offences;
}
