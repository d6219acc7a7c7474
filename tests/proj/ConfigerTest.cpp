/*
 * Exercises TConfiger, which reads and writes the connection settings file in the data folder,
 * builds connection strings for the embedded SQLite file, a chosen file, a PostgreSQL server or a
 * remote configuration service, and keeps host aliases. A loopback FakeService answers the remote
 * requests, and ScriptedPrompter records the messages shown on failure. Each fixture points the
 * data folder at a fresh temporary directory in SetUp, so every test starts without a
 * configuration file. The SavedConnection tests run once per engine and connect for real to the
 * database that the saved settings describe.
 */
#include "proj/Configer.h"

#include "data/ConnectionString.h"
#include "data/Paths.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A one-request-at-a-time HTTP server on the loopback for the remote
// configuration service.
class FakeService : public QObject
{
public:
    // Answer replies with Status and Body, Silent reads the request but never replies, and Huge
    // replies with a 2 MiB body of 'a' bytes.
    enum Mode { Answer, Silent, Huge };
    FakeService()
    {
        // Port 0 lets the system pick a free port, which Url() reads back through serverPort().
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                // A request may arrive in several chunks, so bytes accumulate until the blank line
                // ending the headers shows up; only the request line is kept, and the buffer is
                // cleared for the next request.
                m_buffer += s->readAll();
                if (!m_buffer.contains("\r\n\r\n"))
                    return;
                LastRequest = QString::fromLatin1(m_buffer.left(m_buffer.indexOf("\r\n")));
                m_buffer.clear();
                if (mode == Silent)
                    return;
                // Content-Length and Connection: close let the client finish reading once the body
                // has arrived, and the socket is closed right after writing.
                const QByteArray body = mode == Huge ? QByteArray(2 * 1024 * 1024, 'a') : Body;
                s->write("HTTP/1.1 " + QByteArray::number(Status)
                         + " X\r\nContent-Type: text/plain\r\n"
                           "Content-Length: "
                         + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
    }
    QString Url() const { return u"http://127.0.0.1:%1/dip"_s.arg(m_server.serverPort()); }

    // Public fields that each test sets before a request is made; LastRequest holds the request
    // line, method, path and query, of the latest complete request.
    Mode mode = Answer;
    int Status = 200;
    QByteArray Body;
    QString LastRequest;

private:
    QTcpServer m_server;
    QByteArray m_buffer;
};

// Raw bytes of the configuration file, or an empty array when it cannot be opened, so tests can
// look for text that must not appear in it.
QByteArray readConfig()
{
    QFile f(TConfiger::ConfigPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission bits of the configuration file as st_mode masked with 07777, or -1 when stat fails;
// stat follows a link, so a link reports its target's bits.
int fileMode()
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(TConfiger::ConfigPath()).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

class ConfigerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps a proxy set in the environment from intercepting requests to the loopback
        // FakeService.
        qputenv("no_proxy", "127.0.0.1,localhost");
        ZqPaths::SetDataFolder(home.path());
        // A short request timeout so the Silent case ends quickly; the failure test expects it to
        // finish in under five seconds.
        TConfiger::DipTimeoutMs = 1500;
    }
    QTemporaryDir home;
    ScriptedPrompter prompter;
};

TEST_F(ConfigerTest, WithoutAFileTheEmbeddedDefaultDatabaseIsUsed)
{
    TConfiger c;
    EXPECT_EQ(c.ProviderIdx, TConfiger::ProviderFile);
    EXPECT_TRUE(c.DefaultCon);
    EXPECT_EQ(c.MssqlPort, 5432);
    EXPECT_TRUE(c.MssqlServer.isEmpty());
    // With no file, the connection string names zqbase.db inside the data folder set in SetUp.
    EXPECT_EQ(c.GetConnectionString(), u"Provider=SQLite;Data Source=%1/zqbase.db;"_s.arg(home.path()));
    EXPECT_TRUE(TConfiger::ReadLastLoginId().isEmpty());
}

TEST_F(ConfigerTest, SavedValuesComeBackAndSecretsAreUnreadable)
{
    {
        TConfiger c;
        c.ProviderIdx = TConfiger::ProviderServer;
        c.MssqlServer = u"dbhost"_s;
        c.MssqlPort = 5433;
        c.MssqlDb = u"assets"_s;
        c.MssqlUser = u"manager"_s;
        c.MssqlPw = u"Sup3rSecret"_s;
        c.JetFile = u"/srv/data/private-ledger.db"_s;
        c.JetUser = u"admin"_s;
        c.JetPw = u"JetSecret9"_s;
        c.DipUrl = u"http://config.example/dip"_s;
        c.DipUser = u"plant7"_s;
        c.DefaultCon = false;
        c.Save();
    }
    TConfiger c;
    EXPECT_EQ(c.ProviderIdx, TConfiger::ProviderServer);
    EXPECT_EQ(c.MssqlServer, u"dbhost"_s);
    EXPECT_EQ(c.MssqlPort, 5433);
    EXPECT_EQ(c.MssqlPw, u"Sup3rSecret"_s);
    EXPECT_EQ(c.JetFile, u"/srv/data/private-ledger.db"_s);
    EXPECT_EQ(c.JetPw, u"JetSecret9"_s);
    EXPECT_EQ(c.DipUser, u"plant7"_s);
    EXPECT_FALSE(c.DefaultCon);
    EXPECT_EQ(c.GetConnectionString(),
              u"Provider=PostgreSQL;Data Source=dbhost;Initial Catalog=assets;User ID=manager;Password=Sup3rSecret;"_s);

    // Passwords, the file path and the built string must not appear as plain text in the file,
    // while host, user names and the numeric options are stored as they are.
    const QByteArray raw = readConfig();
    for (const char *secret : { "Sup3rSecret", "private-ledger", "JetSecret9", "Provider=PostgreSQL" })
        EXPECT_FALSE(raw.contains(secret)) << secret;
    for (const char *plain : { "dbhost", "manager", "plant7", "providerIdx=0", "defaultCon=0" })
        EXPECT_TRUE(raw.contains(plain)) << plain;
    // The file must be readable and writable by its owner only.
    EXPECT_EQ(fileMode(), 0600);

    // rewritten files stay private too
    QFile::setPermissions(TConfiger::ConfigPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                              | QFileDevice::ReadGroup);
    // Widening the bits to 0644 first shows that rewriting the file through WriteLastLoginId
    // brings it back to 0600 and leaves the saved password still readable through TConfiger.
    TConfiger::WriteLastLoginId(u"zhang"_s);
    EXPECT_EQ(fileMode(), 0600);
    EXPECT_EQ(TConfiger::ReadLastLoginId(), u"zhang"_s);
    EXPECT_EQ(TConfiger().MssqlPw, u"Sup3rSecret"_s);
}

TEST_F(ConfigerTest, ALinkInPlaceOfTheFileIsReplacedNeverFollowed)
{
    // another user's doing, or the user's own: cfg.ini is a link to some other file
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(u"notes.txt"_s);
    const QByteArray text("the victim's own text\n");
    const QString cfg = TConfiger::ConfigPath();
    // Each action runs while cfg.ini is a link to the victim file; writes says whether the action
    // is expected to replace the link with a real file.
    struct Case
    {
        const char *name;
        std::function<void()> action;
        bool writes;
    } const cases[] = {
        { "start and read", [] { (void)TConfiger().GetConnectionString(), TConfiger::ReadLastLoginId(); }, false },
        { "last login", [] { TConfiger::WriteLastLoginId(u"sa"_s); }, true },
        { "save",
          [] {
              TConfiger c;
              c.DipUser = u"plant7"_s;
              c.Save();
          },
          true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh victim file with mode 0644 and a fresh link in place of
        // cfg.ini.
        QFile::remove(cfg);
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0644), 0);
        ASSERT_TRUE(QFile::link(victim, cfg));
        // With the umask cleared, any permission the code under test sets comes through exactly,
        // so the mode checks below are not masked by the test's own umask.
        const mode_t old = ::umask(0);
        c.action();
        ::umask(old);

        QFile target(victim);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        // The victim's contents and mode must be untouched whatever the action did.
        EXPECT_EQ(target.readAll(), text);
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        // A read-only action leaves the link in place; a writing action replaces it with a private
        // regular file holding the new value.
        EXPECT_EQ(QFileInfo(cfg).isSymLink(), !c.writes);
        if (c.writes) {
            EXPECT_EQ(fileMode(), 0600);
            // Only one of the two writing actions runs per case, so reading back either value is
            // enough.
            EXPECT_TRUE(TConfiger::ReadLastLoginId() == u"sa"_s || TConfiger().DipUser == u"plant7"_s);
        }
        // nothing is left beside it
        EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { u"cfg.ini"_s });
    }
}

TEST_F(ConfigerTest, TheDefaultConnectionWinsOverTheChosenFile)
{
    // DefaultCon set gives DefaultConnectionString even when a file is chosen; once it is cleared,
    // the chosen JetFile path is used.
    TConfiger c;
    c.ProviderIdx = TConfiger::ProviderFile;
    c.JetFile = u"/elsewhere/other.db"_s;
    c.DefaultCon = true;
    c.Save();
    EXPECT_EQ(TConfiger().GetConnectionString(), TConfiger::DefaultConnectionString());
    c.DefaultCon = false;
    c.Save();
    EXPECT_EQ(TConfiger().GetConnectionString(), u"Provider=SQLite;Data Source=/elsewhere/other.db;"_s);
}

TEST_F(ConfigerTest, SavingWritesTheAliasAndSmartConnectRemovesIt)
{
    TConfiger c;
    c.ProviderIdx = TConfiger::ProviderServer;
    c.MssqlServer = u"dbhost"_s;
    c.MssqlPort = 6543;
    c.Save();
    // The test expects the lookup to ignore case: DBHOST resolves to the host and port saved for
    // dbhost.
    auto alias = TConfiger::ResolveAlias(u"DBHOST"_s);
    ASSERT_TRUE(alias.has_value());
    EXPECT_EQ(alias->first, u"dbhost"_s);
    EXPECT_EQ(alias->second, 6543);
    EXPECT_FALSE(TConfiger::ResolveAlias(u"other"_s).has_value());
    // With SmartConnect set, saving removes the alias for the server again.
    c.SmartConnect = true;
    c.Save();
    EXPECT_FALSE(TConfiger::ResolveAlias(u"dbhost"_s).has_value());
    // The third argument false stores the alias, and an empty port resolves as 0; true, as used at
    // the end of TheConnectionConsultsTheAliases, removes it.
    TConfiger::SetServerAlias(u"named"_s, QString(), false);
    alias = TConfiger::ResolveAlias(u"named"_s);
    ASSERT_TRUE(alias.has_value());
    EXPECT_EQ(alias->second, 0);
}

TEST_F(ConfigerTest, GarbageInTheFileGivesDefaults)
{
    QFile f(TConfiger::ConfigPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Free text, a broken section header, non-numeric values, a key with no name and stray control
    // bytes, then a proper db section with non-numeric values; every setting must fall back to its
    // default.
    f.write("this is not an ini file\n[db\nproviderIdx=9\nmssqlPort=abc\ndefaultCon=maybe\n=x\n\x01\x02\xff\n"
            "[db]\nmssqlPort=port\nproviderIdx=seven\n");
    f.close();
    TConfiger c;
    EXPECT_EQ(c.ProviderIdx, TConfiger::ProviderFile);
    EXPECT_EQ(c.MssqlPort, 5432);
    EXPECT_TRUE(c.DefaultCon);
    EXPECT_EQ(c.GetConnectionString(), TConfiger::DefaultConnectionString());
}

TEST_F(ConfigerTest, TheRemoteServiceAnswersWithFiveLines)
{
    FakeService service;
    TConfiger c;
    c.ProviderIdx = TConfiger::ProviderDip;
    c.DipUrl = service.Url();
    c.DipUser = u"厂区 7&x=1"_s;
    // Five lines, host, port, user, password and database, matching the string below; the
    // password's semicolon comes back quoted.
    service.Body = "dbserver\r\n5544\r\nreader\r\npa;ss\r\nledger\r\n";
    EXPECT_EQ(c.GetConnectionString(),
              u"Provider=PostgreSQL;Data Source=dbserver;User ID=reader;Password=\"pa;ss\";Initial Catalog=ledger;"_s);
    // A successful fetch shows no message.
    EXPECT_TRUE(prompter.Entries().isEmpty());
    // the user name travels as one encoded query value
    EXPECT_TRUE(service.LastRequest.startsWith(u"GET /dip?user=%E5%8E%82%E5%8C%BA%207%26x%3D1 "_s))
        << service.LastRequest.toStdString();
    // The fetched host and port are saved as an alias, so a string without a Port can still reach
    // 5544.
    const auto alias = TConfiger::ResolveAlias(u"dbserver"_s);
    ASSERT_TRUE(alias.has_value());
    EXPECT_EQ(alias->second, 5544);

    // Four lines, six lines, no lines and binary bytes are each rejected with an empty string, and
    // none of them shows a message.
    for (const QByteArray &body : { QByteArray("a\nb\nc\nd"), QByteArray("a\nb\nc\nd\ne\nf"), QByteArray(),
                                    QByteArray("\x00\x01\x02binary\xff", 10) }) {
        service.Body = body;
        EXPECT_TRUE(c.FetchDipConnection().isEmpty()) << body.toStdString();
    }
    EXPECT_TRUE(prompter.Entries().isEmpty());
}

TEST_F(ConfigerTest, AFailedRequestShowsItsMessageWithinTheTimeOut)
{
    // The exact text the prompter must receive, including the leading line break and the trailing
    // tab.
    const QString message = u"\r\n无法获得DIP连接信息,请检查网络是否畅通.\t"_s;
    FakeService service;
    TConfiger c;
    c.DipUrl = service.Url();
    c.DipUser = u"u"_s;

    // A non-200 status fails even though the body holds five lines.
    service.Status = 500;
    service.Body = "a\nb\nc\nd\ne\n";
    EXPECT_TRUE(c.FetchDipConnection().isEmpty());
    EXPECT_EQ(prompter.LastText(), message);

    service.mode = FakeService::Silent;
    // The Silent server never answers, so only DipTimeoutMs ends the wait; two messages so far
    // show that each failure is reported once.
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(c.FetchDipConnection().isEmpty());
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(prompter.Entries().size(), 2);

    // A 2 MiB answer is refused with an empty result as well.
    service.mode = FakeService::Huge;
    EXPECT_TRUE(c.FetchDipConnection().isEmpty());

    c.DipUrl = u"http://127.0.0.1:1/dip"_s; // nothing listens there
    EXPECT_TRUE(c.FetchDipConnection().isEmpty());
    EXPECT_EQ(prompter.LastText(), message);
    // A malformed URL fails with the same message as an unreachable server.
    c.DipUrl = u"not a url"_s;
    EXPECT_TRUE(c.FetchDipConnection().isEmpty());
    EXPECT_EQ(prompter.LastText(), message);
}

TEST_F(ConfigerTest, TheConnectionConsultsTheAliases)
{
    const QString server = qEnvironmentVariable("CHENGHENG_PG");
    if (server.isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for this run";
    // Makes TDatabase consult the saved aliases when it resolves a host name; the resolver is
    // reset to none at the end of the test.
    TConfiger::InstallAliasResolver();
    const QString port = TDatabase::ConnectionValueOf(server, u"Port"_s);
    // The string now names ledger-server with no port, which only an alias can turn into the real
    // address and port.
    QString conn = server;
    conn.replace(u"Data Source=127.0.0.1;"_s, u"Data Source=ledger-server;"_s);
    conn.replace(u"Port=%1;"_s.arg(port), QString());
    {
        // no alias: the name itself is no host
        ScriptedPrompter quiet;
        TDatabase db;
        EXPECT_FALSE(db.Connect(conn));
    }
    {
        // Written straight into the file as host,port under the ServerAlias group, the form the
        // resolver must read for the connection below to succeed.
        QSettings s(TConfiger::ConfigPath(), QSettings::IniFormat);
        s.setValue(u"ServerAlias/ledger-server"_s, u"127.0.0.1,%1"_s.arg(port));
    }
    TDatabase db;
    EXPECT_TRUE(db.Connect(conn)) << prompter.LastText().toStdString();
    db.Close();
    // the saved setting with smart connection removes the alias again
    TConfiger::SetServerAlias(u"ledger-server"_s, port, true);
    {
        ScriptedPrompter quiet;
        EXPECT_FALSE(db.Connect(conn));
    }
    TDatabase::SetHostResolver({});
}

// Settings saved as the connection dialog and the tool save them reach the
// database whatever the file name or the password holds.
class SavedConnection : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override { ZqPaths::SetDataFolder(home.path()); }
    // Drops any resolver a test installed, so later tests connect without aliases.
    void TearDown() override { TDatabase::SetHostResolver({}); }
    QTemporaryDir home;
    ScriptedPrompter prompter;
};

TEST_P(SavedConnection, ReachesTheDatabaseWhateverTheNameOrPasswordHolds)
{
    // Names and passwords holding a semicolon, a leading Port, key=value text, both kinds of quote
    // and spaces, each of which could be misread inside a connection string.
    const QStringList awkward { u"a;b"_s, u"Portland1"_s, u"Port=1;x=2"_s, u"it's \"q\""_s, u" 空 格 "_s };
    if (GetParam() == Engine::SQLite) {
        QTemporaryDir dir;
        for (const QString &name : awkward) {
            SCOPED_TRACE(name.toStdString());
            const QString path = dir.filePath(name + u".db"_s);
            TConfiger c;
            c.ProviderIdx = TConfiger::ProviderFile;
            c.DefaultCon = false;
            c.JetFile = path;
            c.Save();
            TDatabase db;
            ASSERT_TRUE(db.Connect(TConfiger().GetConnectionString(), true)) << prompter.LastText().toStdString();
            // The database opened must be exactly the saved path, not one cut short or altered by
            // its characters.
            EXPECT_EQ(db.DataSource(), path);
            db.ExecCommand(u"create table t (x integer)"_s);
            db.Close();
            EXPECT_TRUE(QFileInfo(path).isFile());
        }
        // exactly one file per name, none cut at a semicolon
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), awkward.size());
        return;
    }
    // a login of its own on the test server, its password changed per case
    TestDatabase t(Engine::PostgreSQL);
    const TConnectionString server(t.ConnectionString());
    // The process id makes the role name unique to this run, so it does not collide with a role
    // left by another run.
    const QString role = u"zq_pw_%1"_s.arg(QCoreApplication::applicationPid());
    t.Db().ExecCommand(u"drop role if exists %1"_s.arg(role));
    t.Db().ExecCommand(u"create role %1 login"_s.arg(role));
    TConfiger::InstallAliasResolver();
    for (const QString &password : awkward) {
        SCOPED_TRACE(password.toStdString());
        // a role's password cannot be a parameter; the test's own texts are quoted here
        t.Db().ExecCommand(u"alter role %1 password '%2'"_s.arg(role, QString(password).replace(u"'"_s, u"''"_s)));
        TConfiger c;
        c.ProviderIdx = TConfiger::ProviderServer;
        c.MssqlServer = server.Value(u"Data Source"_s);
        c.MssqlPort = server.Value(u"Port"_s).toInt();
        c.MssqlDb = server.Value(u"Initial Catalog"_s);
        c.MssqlUser = role;
        c.MssqlPw = password;
        c.Save();
        // the dialog's string names no port: the alias it saved gives it
        const QString conn = TConfiger().GetConnectionString();
        EXPECT_FALSE(TConnectionString(conn).Contains(u"Port"_s)) << conn.toStdString();
        TDatabase db;
        EXPECT_TRUE(db.Connect(conn)) << prompter.LastText().toStdString();
        // The password the connection holds must match the saved one character for character.
        EXPECT_EQ(db.ConnectionValue(u"Password"_s), password);
        db.Close();
        // and a wrong password is refused: the one above was really checked
        ScriptedPrompter quiet;
        EXPECT_FALSE(db.Connect(TConnectionString(conn).Set(u"Password"_s, password + u"x"_s).ToString()));
    }
    t.Db().ExecCommand(u"drop role %1"_s.arg(role));
}

ZQ_INSTANTIATE_ENGINES(SavedConnection);
