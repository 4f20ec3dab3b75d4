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
    ShowDlg(QString(), QString(), ErrorBoxText(AError), mtError, Buttons(mbOK));
}

QString ErrorBoxText(const std::exception& AError) {
    // The program's own errors say in Dutch what went wrong; anything else is a library's
    // or the system's account, which the user gets after a sentence of his own.
    if (const auto* error = dynamic_cast<const EMervaloError*>(&AError)) return error->Message();
    return FailureText(QStringLiteral("De opdracht werd afgebroken door een onverwachte fout."),
                       QString::fromUtf8(AError.what()));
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
