/*
 * Overrides event delivery to catch every exception thrown by a handler. EAbort is dropped
 * silently, a busy database gets a plain message, and every other error goes to HandleException
 * with the receiver's class name. After any caught exception notify answers false.
 */
#include "ZqApplication.h"

#include "data/Errors.h"
#include "data/ZqLib.h"

using namespace Qt::StringLiterals;

TZqApplication::TZqApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

bool TZqApplication::notify(QObject *receiver, QEvent *event)
{
    // Built only when an error is reported; a null receiver gives an empty class name.
    const auto className
        = [receiver] { return receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString(); };
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort &) {
    } catch (const EDatabaseBusy &e) {
        ShowInfo(e.Message());
    } catch (const EZqError &e) {
        HandleException(e.Message(), className());
    } catch (const std::exception &e) {
        HandleException(QString::fromUtf8(e.what()), className());
    } catch (...) {
        HandleException(u"未知的错误"_s, className());
    }
    return false;
}
