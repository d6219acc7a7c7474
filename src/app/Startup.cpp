#include "Startup.h"

#include "DBConfigFrm.h"
#include "Main.h"
#include "MainFrm.h"
#include "PubFrm.h"
#include "SplashFrm.h"
#include "ZqApplication.h"
#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Paths.h"
#include "data/Prompter.h"
#include "data/RecordSet.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/QtPrompter.h"
#include "grids/GridTypes.h"
#include "ledger/LedgerUnit.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "maintenance/ui/TezhongEditFrm.h"
#include "proj/Backup.h"
#include "proj/DemoData.h"
#include "proj/Operator.h"
#include "proj/ZqProj.h"
#include "proj/ui/BackupFrm.h"
#include "proj/ui/DailyTipFrm.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Connects GDatabase. A database of another application is closed again with
// one clear message, before anything reads from it; one made by an older
// program is brought up to date first, and one this program cannot bring up
// to date is closed with the reason.
bool connectOurs(const QString &conn)
{
    if (!GDatabase->Connect(conn))
        return false;
    if (TSchema::IsOurs(*GDatabase)) {
        const TUpgradeResult result = OfferUpgrade(*GDatabase, UpgradeBackup());
        if (result == TUpgradeResult::UpToDate || result == TUpgradeResult::Upgraded)
            return true;
        GDatabase->Close();
        if (result == TUpgradeResult::Declined)
            ShowInfo(u"数据库没有升级,本程序不能使用它。"_s);
        return false;
    }
    const QString catalog = GDatabase->ConnectionValue(u"Initial Catalog"_s);
    const QString where = GDatabase->IsSqlServer() && !catalog.isEmpty()
        ? u"%1/%2"_s.arg(GDatabase->DataSource(), catalog)
        : GDatabase->DataSource();
    GDatabase->Close();
    ShowInfo(u"不是本系统的数据库: %1"_s.arg(where));
    return false;
}

} // namespace

bool ConnectDefaultDatabase(bool demo)
{
    const QString path = demo ? ZqPaths::DataFolder() + u"/zqdemo.db"_s : ZqPaths::DefaultDatabasePath();
    const QString conn = TConnectionString::SQLiteFile(path);
    if (QFile::exists(path))
        return connectOurs(conn);
    // First start: create the database in a side file and move it into place
    // only when complete, so a failed creation never leaves half a database.
    const QString building = path + u".new"_s;
    QFile::remove(building);
    bool ok = false;
    try {
        TDatabase db;
        if (db.Connect(TConnectionString::SQLiteFile(building), true)) {
            TSchema::Create(db);
            if (demo) {
                TDemoOptions options;
                FillDemoData(db, options);
            }
            db.Close();
            ok = true;
        }
    } catch (const EZqError &e) {
        ShowInfo(u"创建数据库失败:\r\n"_s + e.Message());
    }
    if (!ok || !QFile::rename(building, path)) {
        QFile::remove(building);
        return false;
    }
    return GDatabase->Connect(conn);
}

namespace {

RestartFunction g_restart;
// Set when the program is to start again once its message loop has ended.
bool g_restartPending = false;
// Set when it starts again on the database it has open now.
bool g_restartSameDatabase = false;

void restartAfterLoop()
{
    // every window gets its close query; one that refuses keeps the program
    QApplication::closeAllWindows();
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return;
    g_restartPending = true;
    QApplication::quit();
}

} // namespace

void RestartProgram(bool sameDatabase)
{
    g_restartSameDatabase = sameDatabase;
    if (g_restart)
        g_restart();
    else
        restartAfterLoop();
}

void RestartOnSameDatabase()
{
    RestartProgram(true);
}

RestartFunction SetRestartFunction(RestartFunction restart)
{
    return std::exchange(g_restart, std::move(restart));
}

QStringList RestartArguments(const QStringList &arguments, bool sameDatabase)
{
    QStringList args = arguments.mid(1);
    args.removeAll(u"--db-config"_s);
    if (!sameDatabase)
        args.removeAll(u"--demo"_s);
    return args;
}

TBackupFunction UpgradeBackup()
{
    return [](TDatabase &db, const QString &file) { BackupDatabase(db, file); };
}

void UpgradeDatabase()
{
    if (OfferUpgrade(*GDatabase, UpgradeBackup()) == TUpgradeResult::UpToDate)
        ShowInfo(u"当前数据库已是最新版本 (版本 %1),不需要升级。"_s.arg(TSchema::CurrentVersion));
}

bool ConnectDatabase(bool askFirst)
{
    TDBConfigFrm dialog;
    if (askFirst) {
        dialog.ShowFailureNotice(false);
        ExecModal(&dialog);
        dialog.ShowFailureNotice(true);
        QApplication::processEvents();
    }
    for (;;) {
        const TConfiger::TChoice choice = dialog.Configer().ChooseDatabase();
        const bool ok = choice.Default ? ConnectDefaultDatabase(false) : connectOurs(choice.Connection);
        if (ok)
            break;
        if (ExecModal(&dialog) != QDialog::Accepted)
            break;
        QApplication::processEvents();
    }
    return GDatabase->Connected();
}

void NameApplication()
{
    // No display name: the platform would append it to every window title,
    // and the windows carry the system's name in their own titles already.
    QCoreApplication::setApplicationName(u"chengheng"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(CHENGHENG_VERSION));
}

int RunProgram(int argc, char **argv)
{
    // 1. the application object, title and help
    TZqApplication app(argc, argv);
    NameApplication();
    const QStringList args = TZqApplication::arguments();
    ZqPaths::InitDataFolder(args);
    const bool demo = args.contains(u"--demo"_s);
    const bool askConnection = args.contains(u"--db-config"_s);
    QtPrompter prompter;
    SetPrompter(&prompter);
    // nothing is written in a data folder others could tamper with
    if (const QString problem = ZqPaths::DataFolderProblem(); !problem.isEmpty()) {
        GPrompter().Message(Prompter::Icon::Error, u"数据文件夹无法使用:\r\n"_s + problem);
        SetPrompter(nullptr);
        return 1;
    }
    // password files left by a backup or restore that was killed
    RemoveStalePasswordFiles();
    InitDataUnit();
    ZqProj::InitProjUnit();
    InitLedgerUnit();
    // the grids check the rights of the operator logged in
    GridRights::SetCheck([](int right) { CurrentOperator->CheckRight(right); });
    // the equipment card picks equipment through the picker
    TzqRecEdit::AssetPicker = [](QWidget *owner, TAssetData &chosen) { return PickAsset(owner, chosen); };
    TAssetEditFrm::AssetOpener = [](QWidget *owner, const std::function<void(const TAssetData &)> &show) {
        PickAsset(
            0,
            [show](const TAssetData &d) {
                show(d);
                return true;
            },
            owner);
    };
    // and opens the inspection settings of special equipment
    TAssetEditFrm::SpecialEditor = [](QWidget *owner, const TAssetData &asset) { EditSpecial(owner, asset); };
    // a restored database is read afresh by a new start of the program
    TFrmBackup::AfterRestore = [] { RestartProgram(true); };
    TZqApplication::processEvents();

    int code = 0;
    {
        // 3. the facade, 4. the splash
        MainFacade = new TMainty(&app);
        auto *splash = new TSplashFrm();
        splash->show();
        splash->ShowHint(u"正在连接数据库,请稍候..."_s);
        TZqApplication::processEvents();

        // 5. connect (a sample database for --demo, else as cfg.ini says)
        if (!(demo ? ConnectDefaultDatabase(true) : ConnectDatabase(askConnection))) {
            delete splash;
        } else {
            splash->ShowHint(u"数据库连接成功,请稍候..."_s);
            QPointer<TmaintyFrm> mainForm;
            bool started = false;
            try {
                // 7. loading; an error here ends the start-up
                MainFacade->Init();
                // 8. the shared module and the main window
                new TPubFrm(&app);
                mainForm = new TmaintyFrm();
                started = true;
            } catch (const EZqError &e) {
                GPrompter().Message(Prompter::Icon::Error, u"程序启动失败:\r\n"_s + e.Message());
                code = 1;
            }
            // 9. the splash goes
            delete splash;
            if (started) {
                // 10. login, 11. the message loop
                if (MainFacade->Login()) {
                    mainForm->show();
                    RunCommand(mainForm.data(), [&mainForm] { mainForm->AfterLogin(); });
                    // the tip of the day once the main window is on the screen
                    QTimer::singleShot(0, mainForm.data(), [form = mainForm.data()] {
                        RunCommand(form, [] { RunBackupPlan(*GDatabase, TPlanMoment::Start); });
                        RunCommand(form, [] { ShowDailyTipsAtStart(); });
                    });
                    code = TZqApplication::exec();
                    // the backup plan's backup at exit; not when the program
                    // starts again on another or a restored database
                    if (!g_restartPending && GDatabase->Connected())
                        RunBackupPlan(*GDatabase, TPlanMoment::Exit);
                } else if (mainForm) {
                    mainForm->close();
                }
            }
        }
    }
    // 12. shutdown in reverse order
    delete PubFrm;
    delete MainFacade;
    MainFacade = nullptr;
    DoneLedgerUnit();
    ZqProj::DoneProjUnit();
    DoneDataUnit();
    // temporary exports and copies go with the program
    SafeFiles::RemoveTempFiles();
    SetPrompter(nullptr);
    // a restart on other connection settings starts once this program has let go of its database
    if (g_restartPending
        && !QProcess::startDetached(TZqApplication::applicationFilePath(),
                                    RestartArguments(args, g_restartSameDatabase)))
        code = 1;
    return code;
}
