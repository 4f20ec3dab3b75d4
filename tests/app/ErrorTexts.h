#pragma once
// The error and warning boxes the program asked, each as its title and text.
#include "Unit_MessageService.h"

#include <QStringList>

inline QStringList ErrorTexts(const TScriptedMessageService& AMessages) {
    QStringList texts;
    for (const TMessageRequest& r : AMessages.Requests()) {
        if (r.Kind == mtError || r.Kind == mtWarning) texts << r.Title + QLatin1Char(' ') + r.Text;
    }
    return texts;
}
