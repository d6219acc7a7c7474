#pragma once

#include <functional>

// Runs the save of a window over a row it read earlier. When the row was
// changed meanwhile (by another workstation, an approval, an import or a
// statement), nothing was saved: the user is told who changed it and when,
// and asked whether to read it again; on 是 reload shows the row as it is
// now. A row deleted meanwhile is only reported. Answers what the save
// answered, false after a refusal.
bool SaveOrReload(const std::function<bool()> &save, const std::function<void()> &reload);
