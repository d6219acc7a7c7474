/*
 * Hashes passwords into libsodium's crypto_pwhash string form and checks typed passwords against
 * it. A stored value without an argon2 prefix is compared as plain text.
 */
#include "Password.h"

#include "data/Errors.h"

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace ZqPassword {

namespace {

void ensureSodium()
{
    // sodium_init runs once per process. A failure is remembered, and every later call throws
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw EZqError(u"密码模块初始化失败"_s);
}

} // namespace

QString Hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw EZqError(u"内存不足,无法计算密码摘要"_s);
    // out is the NUL-terminated string that crypto_pwhash_str wrote, read up to its NUL.
    return QString::fromLatin1(out);
}

bool IsHash(const QString &stored)
{
    return stored.startsWith(u"$argon2id$"_s) || stored.startsWith(u"$argon2i$"_s);
}

bool Verify(const QString &stored, const QString &typed)
{
    if (!IsHash(stored))
        return stored == typed;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace ZqPassword
