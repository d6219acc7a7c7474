/*
 * Turns an EStaleRow thrown by save into a warning, offering reload while the row still exists;
 * other exceptions pass through unchanged.
 */
#include "StaleSave.h"

#include "data/Prompter.h"
#include "data/RowVersion.h"

using namespace Qt::StringLiterals;

bool SaveOrReload(const std::function<bool()> &save, const std::function<void()> &reload)
{
    try {
        return save();
    } catch (const EStaleRow &e) {
        // With no reload callback there is nothing to offer, so the change is only reported.
        if (e.Gone() || !reload) {
            GPrompter().Message(Prompter::Icon::Warning, e.Message());
            return false;
        }
        if (GPrompter().YesNo(Prompter::Icon::Warning, e.Message() + u"\r\n\r\n是否重新读取该记录?"_s))
            reload();
        return false;
    }
}
