/*
 * Defines mktime, localtime, localtime_r and tzset over the C library's. Each adds one to a shared
 * atomic counter and forwards to the next definition that dlsym(RTLD_NEXT) finds.
 */
#include "ZoneLookups.h"

#include <atomic>
#include <ctime>
#include <dlfcn.h>

namespace {

std::atomic<int> lookups { 0 };

// The C library's own definition of a function this file stands in for.
template<typename F> F next(const char *name)
{
    // RTLD_NEXT skips this object, so the lookup finds the C library's function and not these.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

int ZoneLookups()
{
    return lookups.load();
}

extern "C" {

time_t mktime(struct tm *tm) noexcept
{
    // The real function is looked up once, on the first call, through a function-local static.
    static const auto real = next<time_t (*)(struct tm *)>("mktime");
    ++lookups;
    return real(tm);
}

struct tm *localtime(const time_t *t) noexcept
{
    static const auto real = next<struct tm *(*)(const time_t *)>("localtime");
    ++lookups;
    return real(t);
}

struct tm *localtime_r(const time_t *t, struct tm *out) noexcept
{
    static const auto real = next<struct tm *(*)(const time_t *, struct tm *)>("localtime_r");
    ++lookups;
    return real(t, out);
}

void tzset() noexcept
{
    static const auto real = next<void (*)()>("tzset");
    ++lookups;
    real();
}

} // extern "C"
