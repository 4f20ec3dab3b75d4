/*
 * Checks that a link names a regular file and hands its absolute path to a replaceable opener. The
 * opener sits in one function-local static that starts as the desktop's, so a replacement applies
 * to later opens.
 */
#include "Unit_LinkedDocument.h"

#include "Unit_Dlg.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
bool OpenOnDesktop(const QString& APath) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(APath));
}

TDocOpener& DocOpener() {
    static TDocOpener opener = OpenOnDesktop;
    return opener;
}
} // namespace

QString DocumentNotFoundText(const QString& ALink) {
    return QStringLiteral("Document \"") + ALink + QStringLiteral("\" niet gevonden.");
}

QString ExistingDocFile(const QString& ALink) {
    if (ALink.isEmpty()) {
        return QString();
    }
    // The link is tried as stored first, then with slashes turned: "docs\a.pdf" is looked up as
    // "docs/a.pdf" second.
    for (const QString& path : {ALink, QString(ALink).replace(QLatin1Char('\\'), QLatin1Char('/'))}) {
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return QString();
}

bool OpenDocLink(const QString& ALink) {
    const QString path = ExistingDocFile(ALink);
    return !path.isEmpty() && DocOpener()(QFileInfo(path).absoluteFilePath());
}

bool OpenLinkedDocument(const QString& ALink) {
    if (ExistingDocFile(ALink).isEmpty()) {
        ShowDlg(QString(), QString(), DocumentNotFoundText(ALink), mtError, Buttons(mbClose));
        return false;
    }
    return OpenDocLink(ALink);
}

void SetDocOpener(TDocOpener AOpener) {
    // An empty function would throw when called, so the desktop opener takes its place.
    DocOpener() = AOpener ? std::move(AOpener) : TDocOpener(OpenOnDesktop);
}
