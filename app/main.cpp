#include "UnitMain.h"
#include "Unit_AppLocale.h"
#include "Unit_Application.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"
#include "Unit_SingleInstance.h"
#include "Unit_StartupOptions.h"

int main(int argc, char* argv[]) {
    TMervaloApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervalo"));
    LoadDutchQtTranslation();

    // A run that only takes a screenshot has nobody to answer a box: its questions go
    // to the error output and are answered so that nothing is saved.
    if (QApplication::arguments().contains(QStringLiteral("--screenshot"))) {
        InstallUnattendedMessageService();
    } else {
        InstallProgramMessageService();
    }
    // Taken before any data is opened: a second copy never runs beside the first.
    TSingleInstanceGuard guard(QStringLiteral("Global\\Mervalo.Mutex_2026"));
    if (!guard.CheckSingleInstance()) {
        if (!guard.HandedOver()) {
            ReportUnansweredHandOver(guard);
            return 1;
        }
        return 0;
    }
    ReportSingleInstanceProblem(guard);
    SetAppLocale(AppLocaleFrom(SystemLocale()));

    TFormMain form(std::make_unique<TProgramServices>());
    guard.Listen([&form] { form.WMActivateInstance(); });
    form.FormCreate();
    form.show();
    ApplyStartupOptions(form, QApplication::arguments());
    return application.exec();
}
