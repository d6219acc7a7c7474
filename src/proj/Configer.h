#pragma once

#include <QString>
#include <optional>
#include <utility>

// The connection settings in cfg.ini of the data folder: which database the
// program opens and how, the server aliases, and the last login name.
//
// Providers: 0 the PostgreSQL server (mssql* keys: host, port, database, user,
// password), 1 the SQLite file (jetfile, or with defaultCon the default
// zqbase.db of the data folder), 2 the remote configuration service (dipUrl,
// dipUser) that answers with the server's connection data.
class TConfiger
{
public:
    enum { ProviderServer = 0, ProviderFile = 1, ProviderDip = 2 };

    // Reads every key; missing or broken values take their defaults.
    TConfiger();

    int ProviderIdx = ProviderFile;
    bool DefaultCon = true;
    QString MssqlServer;
    int MssqlPort = 5432;
    QString MssqlDb;
    QString MssqlUser;
    QString MssqlPw;
    QString JetFile;
    QString JetUser;
    QString JetPw;
    QString DipUrl;
    QString DipUser;
    // Not stored: with it, saving removes the server's alias instead of
    // writing it.
    bool SmartConnect = false;

    // Writes every key and the connection string built from them.
    void Save();
    QString GetConnectionString();

    // The database the program opens for the data folder, as these settings
    // choose it.
    struct TChoice
    {
        // empty when the remote service gave no connection data
        QString Connection;
        // the data folder's own zqbase.db, which the program makes on its
        // first start
        bool Default = false;
        // which database, in words for a message; never the password
        QString Described;
    };
    TChoice ChooseDatabase();
    // The connection data from the remote service; empty on any failure (a
    // failed request also shows a message).
    QString FetchDipConnection();

    static QString ConfigPath();
    static QString DefaultConnectionString();
    // Writes or removes the alias "server = server,port" of [ServerAlias].
    static void SetServerAlias(const QString &server, const QString &port, bool remove);
    // The host and port an alias name stands for.
    static std::optional<std::pair<QString, int>> ResolveAlias(const QString &name);
    // Makes the database connection consult the aliases.
    static void InstallAliasResolver();
    static QString ReadLastLoginId();
    static void WriteLastLoginId(const QString &loginId);

    // How long the remote service may take to answer, in milliseconds.
    static int DipTimeoutMs;
};
