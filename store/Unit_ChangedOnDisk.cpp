/*
 * Keeps a save from silently replacing a file that another program changed after it was read.
 * TFileAsRead remembers the path, whether the file existed and its fingerprint; AnswerBeforeWrite
 * compares that with the disk and puts the question of AskChangedOnDisk only when they differ.
 * UnsavedTablesOf names the tables with pending changes, in a form that question can show. Read
 * has to be called first, since without it the file counts as unchanged.
 */
#include "Unit_ChangedOnDisk.h"

#include "Unit_MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct TTableOfWorkbook {
    TSaveOption Flag;
    int Kind; // 0 the suppliers, 1 main data, 2 account overview, 3 payment overview
    const char* Name;
};

// UnsavedTablesOf returns the names in the order of these rows, so moving a row changes the order
// of its result. A table with a new save flag needs a row here to be named at all.
constexpr TTableOfWorkbook cTablesOfWorkbooks[] = {
    {soRubrieken, 1, "kaveltypes"},
    {soKavels, 1, "kavels"},
    {soEigenaars, 1, "eigenaars"},
    {soOpvraging, 1, "opvragingen"},
    {soAfrekening, 1, "afrekeningen"},
    {soLeveranciers, 0, "leveranciers"},
    {soMAR, 1, "rekeningstelsel"},
    {soFacturen, 1, "facturen"},
    {soZichtRekening, 2, "zichtrekening"},
    {soSpaarrekening, 2, "spaarrekening"},
    {soBetalingsOverzicht, 3, "betalingsoverzichten"},
    {soVerkoop, 1, "verkopen"},
    {soVerkoopDetails, 1, "verkoopdetails"},
};

} // namespace

QStringList UnsavedTablesOf(int AWorkBookID, TSaveOptions AOptions) {
    if (AWorkBookID < 0 || AWorkBookID > 9) return {};
    // ID 0 is the suppliers' workbook; 1 to 9 are three groups of the same three kinds. ID 5 gives
    // (5 - 1) % 3 + 1 = 2, the account overview, just as 2 and 8 do.
    const int kind = AWorkBookID == 0 ? 0 : (AWorkBookID - 1) % 3 + 1;
    QStringList tables;
    for (const TTableOfWorkbook& table : cTablesOfWorkbooks) {
        if (table.Kind == kind && AOptions.Contains(table.Flag)) tables << QString::fromLatin1(table.Name);
    }
    return tables;
}

TChangedOnDiskAnswer AskChangedOnDisk(const QString& APath, const QStringList& ALost) {
    const QFileInfo file(APath);
    // Only the wording depends on this: an .xlsx file, in upper or lower case, is called a
    // workbook and anything else a file.
    const bool workbook = file.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0;
    const QString lost =
        ALost.isEmpty()
            ? (workbook ? QStringLiteral("alles wat het programma in dit werkboek nog niet bewaarde")
                        : QStringLiteral("alles wat het programma in dit bestand nog niet bewaarde"))
            : QStringLiteral("wat het programma nog niet bewaarde van: ") + ALost.join(QStringLiteral(", "));
    TMessageRequest request;
    request.Caption = QStringLiteral("Bevestiging");
    request.Title = (workbook ? QStringLiteral("Werkboek \"") : QStringLiteral("Bestand \"")) +
                    file.fileName() + QStringLiteral("\" is gewijzigd door een ander programma");
    request.Text =
        QStringLiteral("Het bestand op schijf is niet meer het bestand dat het programma inlas; er "
                       "is nog niets over geschreven.\n\n") +
        QStringLiteral("Ja: het bestand op schijf houden en opnieuw inladen. Verloren gaat ") + lost +
        QStringLiteral(".\n") +
        QStringLiteral("Nee: het bestand vervangen door de versie van het programma; wat het andere "
                       "programma bewaarde, gaat verloren.\n") +
        QStringLiteral("Annuleren: niets bewaren.\n\nMap: ") + QDir::toNativeSeparators(file.absolutePath());
    request.Kind = mtConfirmation;
    request.Buttons = Buttons(mbYes, mbNo, mbCancel);
    switch (AskMessage(request)) {
    case mrYes:
        return TChangedOnDiskAnswer::Reload;
    case mrNo:
        return TChangedOnDiskAnswer::Replace;
    default:
        return TChangedOnDiskAnswer::Cancel;
    }
}

// The path is made absolute at once, so a later change of the working directory does not make it
// mean another file, and Names can compare like with like.
void TFileAsRead::Read(const QString& APath, const QByteArray& ABytes, bool AExists) {
    FPath = QFileInfo(APath).absoluteFilePath();
    FExisted = AExists;
    FRead = AExists ? FingerprintOf(ABytes) : TFileFingerprint();
}

void TFileAsRead::Read(const QString& APath, const TFileFingerprint& AFingerprint) {
    FPath = QFileInfo(APath).absoluteFilePath();
    // An empty fingerprint stands for a file that was not there when read.
    FExisted = !AFingerprint.IsEmpty();
    FRead = AFingerprint;
}

bool TFileAsRead::StillAsRead() {
    if (FPath.isEmpty()) return true;
    // A file that was missing and has appeared since counts as changed, whatever it holds.
    if (!FExisted) return !QFileInfo::exists(FPath);
    return FileStillAsRead(FPath, FRead);
}

bool TFileAsRead::Names(const QString& APath) const {
    // Compares the absolute paths as text, case included. Before the first Read there is no path,
    // and nothing matches.
    return !FPath.isEmpty() && QFileInfo(APath).absoluteFilePath() == FPath;
}

TChangedOnDiskAnswer AnswerBeforeWrite(TFileAsRead& AFile, const QStringList& ALost) {
    if (AFile.StillAsRead()) return TChangedOnDiskAnswer::Replace;
    const TChangedOnDiskAnswer answer = AskChangedOnDisk(AFile.Path(), ALost);
    // Only Replace renews what counts as read. After Reload or Cancel the old fingerprint stays,
    // so another save attempt without a new Read asks again. If the file has been deleted
    // meanwhile, its absence becomes the new state.
    if (answer == TChangedOnDiskAnswer::Replace) {
        QFile file(AFile.Path());
        const bool exists = file.open(QIODevice::ReadOnly);
        AFile.Read(AFile.Path(), exists ? file.readAll() : QByteArray(), exists);
    }
    return answer;
}
