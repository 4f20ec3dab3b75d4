#pragma once
// What the settlement tests share: the settlements of every owner made from the overview,
// and the amounts their sheets and the screens print.
#include "Form_Afrekening.h"
#include "GTestQt.h"
#include "UnitMain.h"
#include "Unit_MessageService.h"

#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <vector>

// Printed amounts ("€ 1.234,56", "-€ 4,77", "4.394,08") in a line of a PDF's text or a
// screen's cell, in cents.
inline std::vector<int64_t> AmountsIn(const QString& ALine) {
    std::vector<int64_t> out;
    static const QRegularExpression Amount(QStringLiteral("(-?)(€\\s*)?(-?)(\\d{1,3}(\\.\\d{3})*),(\\d\\d)"));
    for (auto it = Amount.globalMatch(ALine); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int64_t cents =
            QString(m.captured(4)).remove(QLatin1Char('.')).toLongLong() * 100 + m.captured(6).toLongLong();
        out.push_back(m.captured(1).isEmpty() && m.captured(3).isEmpty() ? cents : -cents);
    }
    return out;
}
// The one amount of AText, INT64_MIN when it holds none or more.
inline int64_t ShownCents(const QString& AText) {
    const std::vector<int64_t> a = AmountsIn(AText);
    return a.size() == 1 ? a[0] : INT64_MIN;
}

// "Alle" clicked in the settlements overview of AForm, its question and its closing box
// answered, no error shown; the overview, or null when it did not dock.
inline TFormAfrekening* MakeAllSettlements(TFormMain& AForm, TScriptedMessageService& AMessages) {
    AForm.Afrekening1Click();
    auto* screen = AForm.findChild<TFormAfrekening*>();
    EXPECT_NE(screen, nullptr);
    if (!screen) return nullptr;
    AMessages.Clear();
    AMessages.Answer(mrYes);
    AMessages.Answer(mrOk);
    QTest::mouseClick(screen->spdBtnAlleAfrekeningen, Qt::LeftButton);
    for (const TMessageRequest& r : AMessages.Requests())
        EXPECT_NE(r.Kind, mtError) << r.Title.toStdString() << ": " << r.Text.toStdString();
    return screen;
}
