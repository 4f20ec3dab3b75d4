#include "Unit_Application.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"

void ShowApplicationErrorBox(const std::exception& AError) {
    if (dynamic_cast<const EReportedError*>(&AError)) {
        return;
    }
    const auto* error = dynamic_cast<const EMervaloError*>(&AError);
    const QString text = error ? error->Message() : QString::fromUtf8(AError.what());
    ShowDlg(QString(), QString(), text, mtError, Buttons(mbOK));
}

void ShowUnknownErrorBox() {
    ShowDlg(QString(), QString(), QStringLiteral("Onbekende fout"), mtError, Buttons(mbOK));
}

TMervaloApplication::TMervaloApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

bool TMervaloApplication::notify(QObject* AReceiver, QEvent* AEvent) {
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception& error) {
        ShowApplicationErrorBox(error);
    } catch (...) {
        ShowUnknownErrorBox();
    }
    return false;
}
