#pragma once
// The program's application object, with the error box for an exception no operation caught.
#include <QApplication>
#include <QString>
#include <exception>

// The error box the program shows for an exception that no operation caught: the
// error's own text under the caption "Foutmelding", one OK button. An error that was
// reported in a box already is not shown again.
void ShowApplicationErrorBox(const std::exception& AError);
// The text of that box: the program's own message, or a Dutch sentence with the
// library's account as its technical reason.
QString ErrorBoxText(const std::exception& AError);
// The same for an exception that is no std::exception.
void ShowUnknownErrorBox();

// Loads Qt's own Dutch texts, so that the standard dialogs (file choosers, message box
// buttons) and context menus speak the program's language; false when they are not
// installed, and the program goes on in English there.
bool LoadDutchQtTranslation();

// The program's application object. An exception that leaves an event handler or slot
// ends in the application's error box, and the event loop goes on: one failed action
// never takes the program and its unsaved changes with it.
class TMervaloApplication : public QApplication {
public:
    TMervaloApplication(int& AArgc, char** AArgv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
