#pragma once
// The fixture of the main window's tests, on recording services.
#include "FakeMainServices.h"
#include "GTestQt.h"
#include "TestApp.h"
#include "UnitMain.h"
#include "Unit_MessageService.h"

#include <QApplication>
#include <QLabel>

// The main window on recording services: two associations, the first with three years
// (the first definitively, the second provisionally closed), the second with one.
inline QApplication& App() {
    return TestApp();
}

inline TDate D(int AYear, int AMonth, int ADay) {
    return EncodeDate(AYear, AMonth, ADay);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(FTemp.isValid());
        auto services = std::make_unique<TFakeMainServices>(FTemp.path());
        Fake = services.get();
        QDir().mkpath(FTemp.path() + QStringLiteral("/opt/Mervalo"));
        QDir().mkpath(Fake->DBFolder());
        Fake->VMEs = {
            {1,
             QStringLiteral("Residentie Zonneveld"),
             {{D(2024, 1, 1), D(2024, 12, 31), false, true},
              {D(2025, 1, 1), D(2025, 12, 31), true, false},
              {D(2026, 1, 1), D(2026, 12, 31), true, false}}},
            {2, QStringLiteral("Het Anker"), {{D(2026, 1, 1), D(2026, 12, 31)}}},
        };
        for (const auto& vme : Fake->VMEs) {
            Fake->MakeFolders(vme);
        }
        Services = std::move(services);
    }
    TFormMain& Create() {
        Form = std::make_unique<TFormMain>(std::move(Services));
        Form->FormCreate();
        return *Form;
    }
    // An open association whose summary shows every part: the notice, both reminders.
    TFormMain& CreateWithFullSummary() {
        Fake->DefaultVME = 1;
        Fake->Onbekend = 4;
        Fake->Overdue = 1;
        Fake->ActiveReminders = 2;
        TFormMain& form = Create();
        form.show();
        return form;
    }
    QString Text(const char* AName) const { return Form->SummaryLabel(QString::fromLatin1(AName))->text(); }
    QStringList LogFrom(qsizetype AFrom) const { return Fake->Log.mid(AFrom); }

    QTemporaryDir FTemp;
    TFakeMainServices* Fake = nullptr;
    std::unique_ptr<TFakeMainServices> Services;
    std::unique_ptr<TFormMain> Form;
    TScriptedMessageService Messages;
};
