// chengheng-tool import: a workbook into the equipment ledger, with the
// importer of the program's wizard.

#include "ToolCommands.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/ImportTarget.h"
#include "data/WorkbookReader.h"
#include "ledger/AssetImporter.h"
#include "proj/Operator.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Tool {

namespace {

// One line per problem of the rows: row number, code, column and reason.
void listRejected(Context &ctx, const TAssetImporter &importer)
{
    // Each problem of each row gets its own line, so a row with two problems prints two lines, and
    // rows without problems print nothing.
    for (const TAssetImporter::TRowReport &line : importer.Report())
        for (const TAssetImporter::TProblem &p : line.Problems)
            *ctx.err << u"  第%1行 编号 %2 %3: %4\n"_s.arg(line.SheetRow)
                            .arg(line.Code.isEmpty() ? u"(空)"_s : line.Code, p.Label, p.Reason);
}

} // namespace

// Exits 2 for wrong use (a bad --map, an unknown sheet or column, nothing mapped), 1 for failures
// and for rejected rows without --skip-rejected, and 0 otherwise.
int Import(Context &ctx)
{
    QStringList args = ctx.args;
    const std::optional<QString> sheetName = TakeGivenOption(args, u"--sheet"_s);
    QString login = TakeOption(args, u"--operator"_s);
    QStringList maps;
    // --map may repeat; each pass removes one occurrence until none is left. For example, "--map
    // 名称=A --map=编号=B" gives two entries.
    while (const std::optional<QString> map = TakeGivenOption(args, u"--map"_s))
        maps << *map;
    const bool dryRun = args.removeAll(u"--dry-run"_s) > 0;
    const bool skipRejected = args.removeAll(u"--skip-rejected"_s) > 0;
    // After the options are removed, exactly the file must remain. An unknown "--foo" is left
    // beside it and makes this wrong use.
    if (args.size() != 1 || args.front().startsWith(u"--"))
        return Usage(*ctx.err);
    const QString file = args.front();

    // the mapping given: target (label or field name) = source column
    QList<std::pair<int, QString>> chosen;
    for (const QString &map : maps) {
        const qsizetype eq = map.indexOf(u'=');
        // eq > 0 requires a nonempty target before the first '='. "=B" or a text without '=' gives
        // -1. The source is everything after the first '=', so "名称 = 设备名" maps the target 名称 to
        // the column 设备名.
        const int target = eq > 0 ? TAssetImporter::TargetIndex(map.left(eq).trimmed()) : -1;
        if (target < 0) {
            QStringList labels;
            for (const TAssetImporter::TTarget &t : TAssetImporter::Targets())
                labels << t.Label;
            *ctx.err << u"--map %1: 请写成 目标=源列, 目标是以下之一: %2\n"_s.arg(map, labels.join(u' '));
            return 2;
        }
        // An empty source is allowed and later clears that target's default column, so the item is
        // not imported.
        chosen.append({ target, map.mid(eq + 1).trimmed() });
    }
    // The file is checked before connecting, so a mistyped path fails without touching the
    // database.
    if (!QFileInfo(file).isFile()) {
        *ctx.err << u"源文件%1不存在,请检查.\n"_s.arg(file);
        return 1;
    }
    if (login.isEmpty())
        login = u"sa"_s;

    OpenDataFolder(ctx);
    if (!ConnectOurs(ctx, *GDatabase))
        return 1;
    try {
        // what that operator may import: his code prefix and departments,
        // and only with the right the import wizard asks for
        if (!ActAs(ctx, login) || !CurrentOperator->CheckRight(Rights::AssetImport, false))
            return 1;
        const std::unique_ptr<TWorkbookReader> reader = TWorkbookReader::Open(file);
        const QStringList sheets = reader->SheetNames();
        // Without --sheet the first sheet is used; -1 means the workbook has no sheets.
        int sheet = sheets.isEmpty() ? -1 : 0;
        if (sheetName) {
            sheet = int(sheets.indexOf(*sheetName));
            if (sheet < 0) {
                *ctx.err << u"文件中没有名为 %1 的表, 可用的表: %2\n"_s.arg(*sheetName, sheets.join(u", "_s));
                return 2;
            }
        }
        if (sheet < 0) {
            *ctx.err << u"文件中没有表.\n"_s;
            return 1;
        }
        const TSheetData data = reader->ReadSheet(sheet);

        TAssetImporter importer;
        // The default mapping pairs the targets with equally titled columns. Each --map then
        // replaces the entry at its target's index.
        QStringList mapping = Import::DefaultMapping(importer.TargetLabels(), data.Titles);
        for (const auto &[target, source] : chosen) {
            if (!source.isEmpty() && !data.Titles.contains(source)) {
                *ctx.err << u"表 %1 中没有标题为 %2 的列, 可用的列: %3\n"_s.arg(sheets[sheet], source,
                                                                                data.Titles.join(u", "_s));
                return 2;
            }
            mapping[target] = source;
        }
        // Every entry empty means no column would be imported. For example, all titles differ from
        // the targets and no --map is given.
        if (mapping.count(QString()) == mapping.size()) {
            *ctx.err << u"表 %1 中没有一列对应本系统的设备项目, 请用 --map 目标=源列 指定.\n"_s.arg(sheets[sheet]);
            return 2;
        }
        Import::BuildRows(importer, data, mapping);
        const int rows = importer.RowCount();
        const int rejected = importer.RejectedCount();

        // The dry run lists the acceptable rows by code and name, then the counts and the
        // problems. Its exit code matches what a real import would give: 1 for rejected rows
        // without --skip-rejected.
        if (dryRun) {
            *ctx.out << u"试导入 %1 表 %2 (操作员 %3), 没有写入数据库:\n"_s.arg(file, sheets[sheet], login);
            const int code = importer.Rows()->FieldByName(u"Code"_s)->Index();
            const int name = importer.Rows()->FieldByName(u"EqiName"_s)->Index();
            for (const TAssetImporter::TRowReport &line : importer.Report())
                if (line.Problems.isEmpty())
                    *ctx.out << u"  第%1行 %2 %3\n"_s.arg(line.SheetRow)
                                    .arg(importer.Rows()->RowText(line.Row, code),
                                         importer.Rows()->RowText(line.Row, name));
            *ctx.out << u"可以导入 %1 行, 不能导入 %2 行.\n"_s.arg(rows - rejected).arg(rejected);
            if (rejected > 0) {
                *ctx.err << u"不能导入的行:\n"_s;
                listRejected(ctx, importer);
            }
            return rejected > 0 && !skipRejected ? 1 : 0;
        }
        if (rejected > 0 && !skipRejected) {
            *ctx.err << u"有 %1 行不能导入, 没有导入任何数据 (用 --skip-rejected 只导入其余的行):\n"_s.arg(rejected);
            listRejected(ctx, importer);
            return 1;
        }
        // RejectedCount is read again after Save, because the count taken at 231 was made before
        // saving.
        const int saved = importer.Save(skipRejected);
        if (!skipRejected && importer.RejectedCount() > 0) {
            // a name was removed meanwhile
            *ctx.err << u"有 %1 行不能导入, 没有导入任何数据:\n"_s.arg(importer.RejectedCount());
            listRejected(ctx, importer);
            return 1;
        }
        // The saved IDs give the reported range, first to last. An empty list means no row was
        // saved.
        const QList<int> &ids = importer.SavedIds();
        if (ids.isEmpty())
            *ctx.out << u"没有可以导入的行.\n"_s;
        else
            *ctx.out << u"已导入 %1 台设备 (ID %2 到 %3, 操作员 %4).\n"_s.arg(saved)
                            .arg(ids.first())
                            .arg(ids.last())
                            .arg(login);
        // Skipped rows still go to the error stream even though the exit code is 0.
        if (rejected > 0) {
            *ctx.err << u"跳过了 %1 行:\n"_s.arg(rejected);
            listRejected(ctx, importer);
        }
    } catch (const EZqError &e) {
        *ctx.err << u"导入失败, 没有导入任何数据: "_s << OneLine(e.Message()) << u"\n"_s;
        return 1;
    }
    return 0;
}

} // namespace Tool
