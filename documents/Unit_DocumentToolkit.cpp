#include "Unit_DocumentToolkit.h"

#include "Unit_AppLocale.h"
#include "Unit_Errors.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

void AddTableLine(QStringList& ALines, const QStringList& AValues) {
    QStringList Cells = AValues.mid(0, 6);
    while (Cells.size() < 6)
        Cells.append(QString());
    ALines.append(Cells.join(QLatin1Char('\t')));
}

void ReplaceHeaderPlaceholders(Document& ADocument, const TVME& AVME, const TAgent& AAgent, bool AAgentName) {
    const QStringList Street = {AVME.Straat(), AVME.Nr(), AVME.Bus()};
    const std::pair<const char*, QString> Values[] = {
        {"<Residentie>", AVME.Naam()},
        {"<Res_Straat>", Street.join(QLatin1Char(' '))},
        {"<Res_Gemeente>", AVME.PostCode() + QLatin1Char(' ') + AVME.Woonplaats()},
        {"<Res_KBO>", AVME.KBO()},
        {"<Syndicus>", AAgentName ? AAgent.Naam : AAgent.Kantoor},
        {"<Syn_Straat>", AAgent.Straat},
        {"<Syn_Gemeente>", AAgent.Gemeente},
        {"<Syn_Telefoon>", AAgent.Telefoon},
        {"<Syn_Email>", AAgent.EMail},
    };
    for (const auto& [Placeholder, Value] : Values)
        ADocument.ReplaceAll(QString::fromLatin1(Placeholder), Value);
}

void ReplaceFooterDate(Document& ADocument, TDate ADate) {
    ADocument.ReplaceAll(QStringLiteral("<Datum>"), DocumentDate(ADate), TStory::PageFooters);
}

QString DocumentDate(TDate ADate, bool AShortYear) {
    const TYearMonthDay D = DecodeDate(ADate);
    const QChar S = AppLocale().DateSeparator;
    return QStringLiteral("%1%2%3%4%5")
        .arg(D.Day, 2, 10, QLatin1Char('0'))
        .arg(S)
        .arg(D.Month, 2, 10, QLatin1Char('0'))
        .arg(S)
        .arg(AShortYear ? D.Year % 100 : D.Year, AShortYear ? 2 : 4, 10, QLatin1Char('0'));
}

QString SafeFileNamePart(const QString& AText) {
    QString Out;
    for (const QChar C : AText) {
        const bool Reserved = C.unicode() < 32 || C == QLatin1Char('/') || C == QLatin1Char('\\') ||
                              QStringLiteral(":*?\"<>|").contains(C);
        Out.append(Reserved ? QLatin1Char('_') : C);
    }
    Out = Out.trimmed();
    while (Out.endsWith(QLatin1Char('.')))
        Out.chop(1);
    if (Out.isEmpty() || Out == QLatin1String("..")) Out = QStringLiteral("_");
    return Out;
}

// ---------------------------------------------------------------- files

TDocumentFiles::TDocumentFiles(const QString& ABase) : FBase(ABase) {
    const QFileInfo Info(ABase);
    const QString Folder = Info.absolutePath();
    if (!QDir().mkpath(Folder)) throw EMervaloError(QStringLiteral("Cannot create ") + Folder);
    const QString Tag = QString::number(QRandomGenerator::global()->generate(), 16);
    FTempDocx =
        Folder + QStringLiteral("/.~") + Info.fileName() + QLatin1Char('.') + Tag + QStringLiteral(".docx");
    FTempPdf =
        Folder + QStringLiteral("/.~") + Info.fileName() + QLatin1Char('.') + Tag + QStringLiteral(".pdf");
}

TDocumentFiles::~TDocumentFiles() {
    if (FCommitted) return;
    QFile::remove(FTempDocx);
    QFile::remove(FTempPdf);
}

void TDocumentFiles::Commit(bool AKeepVersions) {
    if (AKeepVersions && QFile::exists(PdfName())) {
        int N = 1;
        while (QFile::exists(FBase + QStringLiteral("_v%1.pdf").arg(N)))
            ++N;
        QFile::rename(PdfName(), FBase + QStringLiteral("_v%1.pdf").arg(N));
        if (QFile::exists(DocxName())) QFile::rename(DocxName(), FBase + QStringLiteral("_v%1.docx").arg(N));
    }
    for (const auto& [From, To] : {std::pair{FTempDocx, DocxName()}, std::pair{FTempPdf, PdfName()}}) {
        QFile::remove(To);
        if (!QFile::rename(From, To)) throw EMervaloError(QStringLiteral("Cannot write ") + To);
    }
    FCommitted = true;
}

void SaveDocumentAndPdf(TDocumentRun& ARun, Document& ADocument, TDocumentFiles& AFiles, int APageRuleTable) {
    // The layout decides the page rule, so the PDF comes first and the .docx takes the
    // same page break.
    ARun.Word.ExportAsFixedFormat(ADocument, AFiles.TempPdf(), APageRuleTable);
    ADocument.SaveAs(AFiles.TempDocx());
}
