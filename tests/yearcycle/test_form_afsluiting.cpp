/*
 * Exercises the date rules of the two book year forms through their setters and the one-year
 * button, and saves a screenshot of each.
 */
#include "Form_AanpassingBoekjaar.h"
#include "Form_AfsluitingBoekjaar.h"
#include "GTestQt.h"
#include "Screenshots.h"
#include "Unit_DateTime.h"

#include <QDir>
#include <QPushButton>

TEST(FormAfsluitingBoekjaar, NewEndNeverBeforeTheNewStart) {
    TFormAfsluitingBoekjaar form;
    form.SetVMENaam(QStringLiteral("VME Residentie Zonneveld"));
    form.SetOVR1(EncodeDate(2025, 1, 1));
    form.SetAFS1(EncodeDate(2025, 12, 31));
    form.SetOVR2(EncodeDate(2026, 1, 1));
    form.SetAFS2(EncodeDate(2026, 12, 31));
    EXPECT_EQ(form.AFS2(), EncodeDate(2026, 12, 31));
    // One day before the new start of 1/1/2026, so this end must not take.
    form.SetAFS2(EncodeDate(2025, 12, 31));
    EXPECT_EQ(form.AFS2(), EncodeDate(2026, 12, 31));
    // Moves the end to eighteen months after the start, so that the click has something to
    // correct.
    form.SetAFS2(EncodeDate(2027, 6, 30));
    form.btnEenJaar->click();
    EXPECT_EQ(form.AFS2(), EncodeDate(2026, 12, 31));

    form.adjustSize();
    SaveShot(form, QStringLiteral("year28-afsluiting"));
}

TEST(FormAanpassingBoekjaar, OneYearStaysWithinTheDataBounds) {
    TFormAanpassingBoekjaar form;
    form.Setup(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), true, EncodeDate(2025, 2, 1),
               EncodeDate(2025, 11, 30));
    EXPECT_EQ(form.OVR2(), EncodeDate(2025, 1, 1));
    form.btnEenJaar->click();
    EXPECT_EQ(form.AFS2(), EncodeDate(2025, 12, 31));
    form.show();
    form.adjustSize();
    SaveShot(form, QStringLiteral("year28-aanpassing"));
    // An end before the data's last day cannot be picked, so "1 jaar" is off for it.
    form.Setup(EncodeDate(2024, 11, 1), EncodeDate(2025, 12, 31), true, 0, EncodeDate(2025, 11, 30));
    // One year from 1/11/2024 would end on 31/10/2025, short of the data's 30/11/2025.
    EXPECT_FALSE(form.btnEenJaar->isEnabled());
}
