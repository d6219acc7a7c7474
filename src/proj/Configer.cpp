/*
 * Reads and writes the connection settings in cfg.ini of the data folder, and turns them into the
 * connection string for the chosen provider. Every access goes through TConfigFile. A reader
 * tightens the file's permissions and opens it directly. A changer edits an owner-only copy, which
 * replaces cfg.ini on Commit only when its text differs. The constructor loads the [db] group, and
 * Save writes it back along with a built connection string. GetConnectionString and ChooseDatabase
 * choose between the default file, the stored string and an answer fetched from the remote
 * service. Aliases in [ServerAlias] are written by saves and fetches, and read by ResolveAlias
 * once InstallAliasResolver has handed it to the database.
 */
#include "Configer.h"

#include "data/ConnectionString.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Paths.h"
#include "data/SafeFiles.h"
#include "data/ZqLib.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Used by each fetch both as the transfer timeout of the request and as the interval of its abort
// timer.
int TConfiger::DipTimeoutMs = 5000;

namespace {

// A reply whose download passes 64 KiB is aborted.
constexpr qint64 MaxDipAnswer = 64 * 1024;

// cfg.ini holds secrets. The settings library would write it through a link
// standing in its place, with the permissions the umask allows; so a change
// is made in an owner-only copy beside it, which then replaces cfg.ini (a
// link in its place is replaced, its target never written).
class TConfigFile
{
public:
    enum TUse { Read, Change };
    // A reader opens cfg.ini itself. A changer reads the current bytes into m_before (empty if the
    // file cannot be opened), writes them into the replacement copy and points the settings at
    // that copy, so untouched keys survive.
    explicit TConfigFile(TUse use = Read)
    {
        const QString path = TConfiger::ConfigPath();
        if (use == Read) {
            keepPrivate(path);
            m_settings.emplace(path, QSettings::IniFormat);
            return;
        }
        QFile current(path);
        if (current.open(QIODevice::ReadOnly))
            m_before = current.readAll();
        m_copy.emplace(path);
        m_copy->Write(m_before);
        m_settings.emplace(m_copy->Path(), QSettings::IniFormat);
        // written in place: the copy keeps its owner-only permissions
        m_settings->setAtomicSyncRequired(false);
    }
    QSettings &operator*() { return *m_settings; }
    QSettings *operator->() { return &*m_settings; }
    // Puts the changes in place of cfg.ini; without it they are dropped.
    void Commit()
    {
        m_settings->sync();
        // a format error only says that the old text was not all settings
        const bool failed = m_settings->status() == QSettings::AccessError;
        m_settings.reset();
        QFile copy(m_copy->Path());
        if (failed || !copy.open(QIODevice::ReadOnly))
            throw EZqError(u"无法写入配置文件 %1"_s.arg(TConfiger::ConfigPath()));
        // Replacing only on a real change leaves cfg.ini as it was when the settings write back
        // the same text.
        if (copy.readAll() != m_before)
            m_copy->Commit();
    }

private:
    // A file left readable to others by an older version is closed to them
    // (only the file itself, never what a link points to).
    static void keepPrivate(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat st = {};
        // Only a regular file owned by the effective user with some group or other bit set is
        // narrowed to owner read and write; any other file, or a failing lstat, is left alone.
        if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & (S_IRWXG | S_IRWXO)))
            ::fchmodat(AT_FDCWD, name.constData(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW);
    }

    // The text of cfg.ini before a change; Commit compares the written copy with it.
    QByteArray m_before;
    std::optional<SafeFiles::TReplacement> m_copy;
    std::optional<QSettings> m_settings;
};

QString readText(QSettings &s, const QString &key)
{
    return s.value(key).toString();
}

// The trimmed text must parse wholly as an integer: " 12 " gives 12, while "12x" or a missing key
// gives def.
int readInt(QSettings &s, const QString &key, int def)
{
    bool ok = false;
    const int v = s.value(key).toString().trimmed().toInt(&ok);
    return ok ? v : def;
}

// Matches after trimming and lowering case, so "Yes" is true and "0" false; anything else, such as
// "on" or an empty value, keeps def.
bool readBool(QSettings &s, const QString &key, bool def)
{
    const QString v = s.value(key).toString().trimmed().toLower();
    if (v == u"1" || v == u"true" || v == u"yes")
        return true;
    if (v == u"0" || v == u"false" || v == u"no")
        return false;
    return def;
}

// The port is not part of this string; Save passes it to SetServerAlias instead.
QString serverString(const QString &server, const QString &user, const QString &password, const QString &db)
{
    return TConnectionString()
        .Set(u"Provider"_s, TDatabase::PostgresProvider)
        .Set(u"Data Source"_s, server)
        .Set(u"Initial Catalog"_s, db)
        .Set(u"User ID"_s, user)
        .Set(u"Password"_s, password)
        .ToString();
}

} // namespace

QString TConfiger::ConfigPath()
{
    return ZqPaths::DataFolder() + u"/cfg.ini"_s;
}

QString TConfiger::DefaultConnectionString()
{
    return ZqPaths::DefaultConnectionString();
}

TConfiger::TConfiger()
{
    TConfigFile f;
    QSettings &s = *f;
    s.beginGroup(u"db"_s);
    ProviderIdx = readInt(s, u"providerIdx"_s, ProviderFile);
    // An unparsable or out-of-range index falls back to the SQLite file provider.
    if (ProviderIdx < ProviderServer || ProviderIdx > ProviderDip)
        ProviderIdx = ProviderFile;
    DefaultCon = readBool(s, u"defaultCon"_s, true);
    MssqlServer = readText(s, u"mssqlServer"_s);
    MssqlPort = readInt(s, u"mssqlPort"_s, 5432);
    MssqlDb = readText(s, u"mssqlDb"_s);
    MssqlUser = readText(s, u"mssqlUser"_s);
    // These three keys and ConnStr pass through Scramble both when read and when written.
    MssqlPw = Scramble(readText(s, u"mssqlPw"_s));
    JetFile = Scramble(readText(s, u"jetfile"_s));
    JetUser = readText(s, u"jetUser"_s);
    JetPw = Scramble(readText(s, u"jetPw"_s));
    DipUrl = readText(s, u"dipUrl"_s);
    DipUser = readText(s, u"dipUser"_s);
    s.endGroup();
}

void TConfiger::Save()
{
    QString conn;
    // Only the server and file providers get a stored string; for the remote service conn stays
    // empty, since GetConnectionString fetches it instead.
    switch (ProviderIdx) {
    case ProviderServer:
        conn = serverString(MssqlServer, MssqlUser, MssqlPw, MssqlDb);
        // The alias change is committed before the change below copies cfg.ini, so that copy
        // already holds it and its own Commit keeps it.
        SetServerAlias(MssqlServer, QString::number(MssqlPort), SmartConnect);
        break;
    case ProviderFile:
        conn = TConnectionString::SQLiteFile(JetFile);
        break;
    default:
        break;
    }
    TConfigFile f(TConfigFile::Change);
    QSettings &s = *f;
    s.beginGroup(u"db"_s);
    s.setValue(u"mssqlServer"_s, MssqlServer);
    s.setValue(u"mssqlPort"_s, QString::number(MssqlPort));
    s.setValue(u"mssqlDb"_s, MssqlDb);
    s.setValue(u"mssqlUser"_s, MssqlUser);
    s.setValue(u"mssqlPw"_s, Scramble(MssqlPw));
    s.setValue(u"jetfile"_s, Scramble(JetFile));
    s.setValue(u"jetUser"_s, JetUser);
    s.setValue(u"jetPw"_s, Scramble(JetPw));
    s.setValue(u"dipUrl"_s, DipUrl);
    s.setValue(u"dipUser"_s, DipUser);
    s.setValue(u"providerIdx"_s, QString::number(ProviderIdx));
    s.setValue(u"defaultCon"_s, DefaultCon ? u"1"_s : u"0"_s);
    s.setValue(u"ConnStr"_s, Scramble(conn));
    s.endGroup();
    f.Commit();
}

QString TConfiger::GetConnectionString()
{
    // The default file and the remote service never read the stored ConnStr; only the server and
    // explicit file choices do.
    if (ProviderIdx == ProviderFile && DefaultCon)
        return DefaultConnectionString();
    if (ProviderIdx == ProviderDip)
        return FetchDipConnection();
    TConfigFile f;
    return Scramble(readText(*f, u"db/ConnStr"_s));
}

TConfiger::TChoice TConfiger::ChooseDatabase()
{
    TChoice choice;
    choice.Connection = GetConnectionString();
    // This test repeats the one in GetConnectionString, so the default file is described by its
    // path instead of by its connection string.
    if (ProviderIdx == ProviderFile && DefaultCon) {
        choice.Default = true;
        choice.Described = u"数据文件夹中的默认数据库 %1"_s.arg(ZqPaths::DefaultDatabasePath());
        return choice;
    }
    const QString source = TDatabase::ConnectionValueOf(choice.Connection, u"Data Source"_s);
    if (ProviderIdx == ProviderFile) {
        choice.Described = u"SQLite 数据库文件 %1"_s.arg(source);
        return choice;
    }
    // the server as the connection reaches it: through its alias, if any
    QString server = source;
    // An alias whose value is "dbhost,5433" shows as dbhost:5433. Without an alias, or with an
    // alias port of 0, a Port value in the connection string is appended instead.
    if (const auto alias = ResolveAlias(source); alias && alias->second > 0)
        server = u"%1:%2"_s.arg(alias->first).arg(alias->second);
    else if (const QString port = TDatabase::ConnectionValueOf(choice.Connection, u"Port"_s); !port.isEmpty())
        server += u':' + port;
    const QString described = choice.Connection.isEmpty()
        ? QString()
        : u"PostgreSQL 服务器 %1, 数据库 %2, 登陆名 %3"_s.arg(
            server, TDatabase::ConnectionValueOf(choice.Connection, u"Initial Catalog"_s),
            TDatabase::ConnectionValueOf(choice.Connection, u"User ID"_s));
    // For the remote service, the description always names the service address, and adds the
    // database only when the fetch gave a connection.
    choice.Described = ProviderIdx == ProviderDip
        ? (described.isEmpty() ? u"远程配置服务 %1"_s.arg(DipUrl.trimmed())
                               : u"远程配置服务 %1 给出的 %2"_s.arg(DipUrl.trimmed(), described))
        : described.isEmpty() ? u"PostgreSQL 服务器 (连接设置中没有连接串)"_s
                              : described;
    return choice;
}

void TConfiger::SetServerAlias(const QString &server, const QString &port, bool remove)
{
    // A blank server name writes or removes nothing, so no empty key is created.
    if (server.trimmed().isEmpty())
        return;
    TConfigFile f(TConfigFile::Change);
    QSettings &s = *f;
    s.beginGroup(u"ServerAlias"_s);
    if (remove)
        s.remove(server);
    else
        s.setValue(server, port.isEmpty() ? server : server + u',' + port);
    s.endGroup();
    f.Commit();
}

std::optional<std::pair<QString, int>> TConfiger::ResolveAlias(const QString &name)
{
    // Reads cfg.ini directly, without the permission tightening of TConfigFile.
    if (!QFile::exists(ConfigPath()))
        return std::nullopt;
    QSettings s(ConfigPath(), QSettings::IniFormat);
    s.beginGroup(u"ServerAlias"_s);
    for (const QString &key : s.childKeys()) {
        // Alias keys match case-insensitively, and the first matching key decides.
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // "host,port" or "host"; a list value arrives split by the settings
        const QVariant v = s.value(key);
        // The INI format reads an unquoted value containing a comma back as a string list, so both
        // forms end up split into host and port.
        const QStringList parts = v.typeId() == QMetaType::QStringList ? v.toStringList() : v.toString().split(u',');
        const QString host = parts.value(0).trimmed();
        bool ok = false;
        const int port = parts.value(1).trimmed().toInt(&ok);
        if (host.isEmpty())
            return std::nullopt;
        // A missing or unparsable port yields 0, which ChooseDatabase treats as no alias port.
        return std::make_pair(host, ok ? port : 0);
    }
    return std::nullopt;
}

void TConfiger::InstallAliasResolver()
{
    TDatabase::SetHostResolver([](const QString &host) { return ResolveAlias(host); });
}

QString TConfiger::FetchDipConnection()
{
    QUrl url(DipUrl.trimmed());
    // An address without a scheme is refused before any request is made.
    if (!url.isValid() || url.scheme().isEmpty()) {
        ShowInfo(u"无法获得DIP连接信息,请检查网络是否畅通."_s);
        return QString();
    }
    QUrlQuery query(url);
    // The user name is percent-encoded before it is added as the "user" query item.
    query.addQueryItem(u"user"_s, QString::fromLatin1(QUrl::toPercentEncoding(DipUser)));
    url.setQuery(query);

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(DipTimeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // An abort from the timer or from the size check also finishes the reply, so the loop ends in
    // every case.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > MaxDipAnswer) {
            tooLarge = true;
            reply->abort();
        }
    });
    timer.start(DipTimeoutMs);
    // A reply that has already finished would not signal again, so the loop runs only while it is
    // pending; user input waits until it ends.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 400 or above counts as failure even without a network error, and the body is
    // read only from a successful reply.
    const bool failed = reply->error() != QNetworkReply::NoError || status >= 400;
    const QByteArray body = failed ? QByteArray() : reply->readAll();
    reply->deleteLater();
    if (tooLarge)
        return QString(); // no connection data in such an answer
    if (failed) {
        ShowInfo(u"无法获得DIP连接信息,请检查网络是否畅通."_s);
        return QString();
    }
    // lines end with CR LF, LF or CR; a final line break adds no line
    QString text = QString::fromUtf8(body);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    const QStringList lines = text.split(u'\n');
    // A body of five lines, such as "h\r\n5432\r\nu\r\np\r\nd\r\n", passes. Four or six lines, or
    // an empty body, give an empty string and no message.
    if (text.isEmpty() || lines.size() != 5)
        return QString();
    // The lines are, in order, server, port, user, password and database; the port reaches only
    // the alias, not the connection string.
    const QString &server = lines[0], &port = lines[1], &user = lines[2], &password = lines[3], &db = lines[4];
    SetServerAlias(server, port, false);
    return TConnectionString()
        .Set(u"Provider"_s, TDatabase::PostgresProvider)
        .Set(u"Data Source"_s, server)
        .Set(u"User ID"_s, user)
        .Set(u"Password"_s, password)
        .Set(u"Initial Catalog"_s, db)
        .ToString();
}

QString TConfiger::ReadLastLoginId()
{
    TConfigFile f;
    return readText(*f, u"Login/LastLoginId"_s);
}

void TConfiger::WriteLastLoginId(const QString &loginId)
{
    // remembering the name is a convenience: a folder that cannot be written
    // must not stop the login
    try {
        // Only EZqError, such as the one a failed Commit raises, is swallowed here.
        TConfigFile f(TConfigFile::Change);
        f->setValue(u"Login/LastLoginId"_s, loginId);
        f.Commit();
    } catch (const EZqError &) { }
}
