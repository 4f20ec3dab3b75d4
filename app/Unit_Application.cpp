#include "Unit_Application.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

bool LoadDutchQtTranslation() {
    QCoreApplication* application = QCoreApplication::instance();
    const QString name = QStringLiteral("DutchQtTexts");
    if (!application || application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) {
        return application != nullptr;
    }
    // Owned by the application, so it lives exactly as long as the texts are used.
    auto* translator = new QTranslator(application);
    translator->setObjectName(name);
    if (!translator->load(QLocale(QLocale::Dutch, QLocale::Belgium), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
