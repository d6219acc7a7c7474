#pragma once

#include <QString>
#include <functional>

class QUrl;

// Opens an exported or stored file with the desktop's program for its type.
// A missing program is a clear message, never a crash. Tests redirect the
// opening with a hook (answering whether the file was opened).
bool OpenDocument(const QString &path);
using DocumentOpener = std::function<bool(const QString &path)>;
DocumentOpener SetDocumentOpener(DocumentOpener opener);

// Opens a web address or a mail message (mailto:) with the desktop, through
// the same hook as the files (which receives the address as text).
bool OpenLink(const QUrl &url);
