#include "Unit_VerkoopKavelLogic.h"

Currency GarantieFondsShare(Currency AFund, uint64_t ASold, uint64_t ATotal) {
    if (ATotal == 0) {
        return {};
    }
    const __int128 product = static_cast<__int128>(AFund.Units()) * static_cast<__int128>(ASold);
    const __int128 total = static_cast<__int128>(ATotal);
    __int128 quotient = product / total;
    __int128 rest = product % total;
    if (rest < 0) {
        rest = -rest;
    }
    const int sign = product < 0 ? -1 : 1;
    if (2 * rest > total || (2 * rest == total && (quotient % 2) != 0)) {
        quotient += sign;
    }
    return Currency::FromUnits(static_cast<int64_t>(quotient));
}

QString NewExEigenaarID(const TEigenaars& AEigenaars) {
    int n = AEigenaars.NumExEigenaars() + AEigenaars.ObsoleteEigenaars().Count() + 1;
    auto inUse = [&AEigenaars](const QString& AID) {
        return AEigenaars.IsEigenaar(AID) || AEigenaars.ObsoleteEigenaars().FindIndex(AID) >= 0;
    };
    QString id = QStringLiteral("{X%1}").arg(n);
    while (inUse(id)) {
        id = QStringLiteral("{X%1}").arg(++n);
    }
    return id;
}

QString KavelWord(int ACount) {
    return ACount == 1 ? QStringLiteral("Kavel") : QStringLiteral("Kavels");
}
