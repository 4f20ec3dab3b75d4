#include "Unit_AppLocale.h"

namespace {
TAppLocale& LocaleInstance() {
    static TAppLocale instance;
    return instance;
}
} // namespace

TAppLocale::TDateOrder TAppLocale::DateOrder() const {
    const QString f = ShortDateFormat.toLower();
    int d = f.indexOf('d');
    int m = f.indexOf('m');
    int y = f.indexOf('y');
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m)) {
        return TDateOrder::YMD;
    }
    if (m >= 0 && d >= 0 && m < d) {
        return TDateOrder::MDY;
    }
    return TDateOrder::DMY;
}

const TAppLocale& AppLocale() { return LocaleInstance(); }

void SetAppLocale(const TAppLocale& ALocale) { LocaleInstance() = ALocale; }
