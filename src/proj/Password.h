#pragma once

#include <QString>

// Operator passwords are kept as argon2id hashes. A stored value that is not
// such a hash is an old plain password: it is compared exactly and replaced
// by its hash at the next successful login.
namespace ZqPassword {

QString Hash(const QString &password);
bool IsHash(const QString &stored);
// True when the typed password belongs to the stored value (hash or plain).
bool Verify(const QString &stored, const QString &typed);

} // namespace ZqPassword
