/*
 * Derives a starting folder from the first invoice that has a link; if that folder does not exist
 * the answer is empty and later invoices are not tried.
 */
#include "Unit_UpdateFactuurLocatieLogic.h"

#include "Unit_Facturen.h"

#include <QFileInfo>

QString OfferedInvoiceFolder(const TFacturen& AFacturen) {
    for (int i = 0; i < AFacturen.Count(); ++i) {
        const QString link = AFacturen.Factuur(i)->Hyperlink();
        if (link.isEmpty()) {
            continue;
        }
        const QString folder =
            QFileInfo(QString(link).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath();
        return QFileInfo(folder).isDir() ? folder : QString();
    }
    return QString();
}
