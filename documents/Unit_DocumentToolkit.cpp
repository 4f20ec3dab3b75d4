#include "Unit_DocumentToolkit.h"

#include "Unit_AppLocale.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_StagedDocumentsRecord.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <numeric>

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

std::vector<Currency> ApportionToCents(const std::vector<Currency>& AExact, Currency ATotal) {
    const int64_t N = int64_t(AExact.size());
    std::vector<int64_t> Cents(AExact.size()), Rest(AExact.size());
    int64_t Sum = 0;
    for (size_t I = 0; I < AExact.size(); ++I) {
        const int64_t Units = AExact[I].Units();
        Cents[I] = Units / 100 - (Units % 100 < 0 ? 1 : 0);
        Rest[I] = Units - Cents[I] * 100;
        Sum += Cents[I];
    }
    if (N > 0) {
        const int64_t TargetCents = RoundCurrencyHalfAway(ATotal, 2).Units() / 100;
        int64_t Missing = TargetCents - Sum;
        // A total far from the sum (it never is in a document) spreads evenly first.
        const int64_t Whole = Missing >= 0 ? Missing / N : -((-Missing + N - 1) / N);
        for (int64_t& C : Cents)
            C += Whole;
        Missing -= Whole * N;
        std::vector<size_t> Order(AExact.size());
        std::iota(Order.begin(), Order.end(), size_t(0));
        std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Rest[A] > Rest[B]; });
        for (int64_t I = 0; I < Missing; ++I)
            ++Cents[Order[size_t(I)]];
    }
    std::vector<Currency> Out;
    Out.reserve(Cents.size());
    for (const int64_t C : Cents)
        Out.push_back(Currency::FromCents(C));
    return Out;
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

namespace {
// The ID with every character but letters, digits, "-", "_" and braces written as "%" and
// its four hex digits: two IDs that differ give two names, whatever a file name cannot hold.
QString SpelledOutID(const QString& AID) {
    QString Out;
    for (const QChar C : AID) {
        if (C.isLetterOrNumber() || QStringLiteral("-_{}").contains(C))
            Out.append(C);
        else
            Out += QStringLiteral("%%1").arg(int(C.unicode()), 4, 16, QLatin1Char('0'));
    }
    return Out;
}
} // namespace

QString OwnerFileNamePart(const TEigenaars& AEigenaars, const TEigenaar& AEigenaar) {
    const QString Plain = SafeFileNamePart(AEigenaar.Titel());
    const auto ShortWithID = [](const TEigenaar& AOwner) {
        return SafeFileNamePart(AOwner.Titel()) + QStringLiteral(" (") + SafeFileNamePart(AOwner.ID()) +
               QLatin1Char(')');
    };
    // Owners of one name whose IDs differ only where a file name cannot hold them (E|1, E"1)
    // spell their IDs out, or one settlement would be written over the other.
    const auto WithID = [&](const TEigenaar& AOwner) {
        const QString Short = ShortWithID(AOwner);
        for (int I = 0; I < AEigenaars.Count(); ++I) {
            const TEigenaar& Other = *AEigenaars.Eigenaar(I);
            if (&Other != &AOwner && Other.ID() != AOwner.ID() &&
                ShortWithID(Other).compare(Short, Qt::CaseInsensitive) == 0)
                return SafeFileNamePart(AOwner.Titel()) + QStringLiteral(" (") + SpelledOutID(AOwner.ID()) +
                       QLatin1Char(')');
        }
        return Short;
    };
    // A title that reads like another owner's name with his ID would meet that name too.
    for (int I = 0; I < AEigenaars.Count(); ++I) {
        const TEigenaar& Other = *AEigenaars.Eigenaar(I);
        if (&Other == &AEigenaar || Other.ID() == AEigenaar.ID()) continue;
        if (SafeFileNamePart(Other.Titel()).compare(Plain, Qt::CaseInsensitive) == 0 ||
            WithID(Other).compare(Plain, Qt::CaseInsensitive) == 0)
            return WithID(AEigenaar);
    }
    return Plain;
}

// ---------------------------------------------------------------- files

TDocumentFiles::TDocumentFiles(const QString& ABase) : FBase(ABase) {
    const QFileInfo Info(ABase);
    const QString Folder = Info.absolutePath();
    // The folders made here are noted, deepest first, so that a document that never comes
    // takes away the empty folders it made (a sale's folder) and nothing else.
    for (QString Missing = Folder; !Missing.isEmpty() && !QFileInfo::exists(Missing);) {
        FMadeFolders << Missing;
        const QString Parent = QFileInfo(Missing).absolutePath();
        Missing = Parent == Missing ? QString() : Parent;
    }
    if (!QDir().mkpath(Folder))
        throw EMervaloError(QStringLiteral("De map \"") + QDir::toNativeSeparators(Folder) +
                            QStringLiteral("\" kan niet worden gemaakt."));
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
    // rmdir leaves a folder that holds anything, another document's too.
    for (const QString& Folder : FMadeFolders)
        if (!QDir().rmdir(Folder)) break;
}

void TDocumentFiles::Commit(bool AKeepVersions) {
    // Every move is noted, so that a failure puts each file back where it stood: the
    // old version under its own names, nothing half new.
    std::vector<std::pair<QString, QString>> Moved;
    QString Reason;
    auto Move = [&Moved, &Reason](const QString& AFrom, const QString& ATo) {
        QFile File(AFrom);
        if (!File.rename(ATo)) {
            Reason = File.errorString();
            return false;
        }
        Moved.emplace_back(AFrom, ATo);
        return true;
    };
    // Whatever move fails, what the user meets is the document at its own name: the old
    // one that could not be moved aside, or the new one that could not take its place.
    auto Fail = [&Moved, &Reason](const QString& AFinal) {
        for (auto It = Moved.rbegin(); It != Moved.rend(); ++It) {
            QFile::remove(It->first);
            QFile::rename(It->second, It->first);
        }
        throw EMervaloError(FailureText(
            QStringLiteral("het document \"") + QDir::toNativeSeparators(AFinal) +
                QStringLiteral("\" kon niet worden vervangen: het is in gebruik of beveiligd tegen "
                               "schrijven. Sluit het programma dat het open houdt, of maak het schrijfbaar, "
                               "en maak deze afrekening opnieuw."),
            Reason));
    };
    if (AKeepVersions && QFile::exists(PdfName())) {
        const QString Older = NextVersionBase(FBase);
        if (!Move(PdfName(), Older + QStringLiteral(".pdf"))) Fail(PdfName());
        if (QFile::exists(DocxName()) && !Move(DocxName(), Older + QStringLiteral(".docx"))) Fail(DocxName());
    }
    // What still stands at the names (a .docx without PDF, or no versions kept) waits
    // beside them until the new files are in place.
    const QString Old = FTempDocx.left(FTempDocx.size() - 5) + QStringLiteral(".old");
    QStringList Backups;
    for (const QString& Name : {DocxName(), PdfName()}) {
        if (!QFile::exists(Name)) continue;
        const QString Backup = Old + QFileInfo(Name).suffix();
        if (!Move(Name, Backup)) Fail(Name);
        Backups << Backup;
    }
    for (const auto& [From, To] : {std::pair{FTempDocx, DocxName()}, std::pair{FTempPdf, PdfName()}})
        if (!Move(From, To)) Fail(To);
    FCommitted = true;
    for (const QString& Backup : Backups)
        QFile::remove(Backup);
}

ETemplateMissing::ETemplateMissing(const QString& ATemplate, const QString& AEngineReason)
    : EWordError(FailureText(QStringLiteral("Het sjabloon \"") + ATemplate + QStringLiteral("\" ontbreekt."),
                             AEngineReason)),
      FTemplate(ATemplate), FEngineReason(AEngineReason) {}

Document OpenTemplate(TDocumentRun& ARun, const QString& ATemplate) {
    try {
        return ARun.Word.Open(ATemplate);
    } catch (const EWordError& AError) {
        if (QFileInfo::exists(ATemplate)) throw;
        throw ETemplateMissing(ATemplate, ReasonOf(AError));
    }
}

void TStagedDocuments::Announce(const TDocumentFiles& AFiles) {
    if (FRecording && !FRecordFolder.isEmpty())
        RecordTemporaryFiles(FRecordFolder, AFiles.TempDocx(), AFiles.TempPdf());
}

void TStagedDocuments::Add(const QString& AEigenaarID, std::unique_ptr<TDocumentFiles> AFiles,
                           bool AKeepVersions, int AVolgNr) {
    if (FRecording && !FRecordFolder.isEmpty())
        RecordStagedEntry(FRecordFolder, {AEigenaarID, AVolgNr, AFiles->TempDocx(), AFiles->TempPdf(),
                                          AFiles->DocxName().chopped(5), AKeepVersions});
    FFiles.push_back({AEigenaarID, std::move(AFiles), AKeepVersions});
}

void TStagedDocuments::Drop() {
    FFiles.clear();
    End();
}

void TStagedDocuments::End() {
    if (FRecording) ClearStagedDocumentsRecord(FRecordFolder);
    FRecording = false;
}

std::vector<std::pair<QString, QString>> TStagedDocuments::CommitAll() {
    std::vector<std::pair<QString, QString>> Failed;
    for (TEntry& Entry : FFiles) {
        try {
            Entry.Files->Commit(Entry.KeepVersions);
        } catch (const std::exception& AError) {
            Failed.emplace_back(Entry.EigenaarID, ReasonOf(AError));
        }
        StepBoundary(TStepBoundary::DocumentPlaced);
    }
    FFiles.clear();
    End();
    return Failed;
}

std::unique_ptr<TDocumentFiles> NewDocumentFiles(TDocumentRun& ARun, const QString& ABase) {
    auto Files = std::make_unique<TDocumentFiles>(ABase);
    if (ARun.Staged) ARun.Staged->Announce(*Files);
    return Files;
}

void WriteDocumentFiles(const TDocumentFiles& AFiles, const QString& AWhose,
                        const std::function<void()>& AWrite) {
    try {
        AWrite();
    } catch (const EWordError& AError) {
        // The office's reason without the work names the user never sees.
        const auto* Pdf = dynamic_cast<const EPdfExportError*>(&AError);
        QString Text = QLatin1Char('"') + QFileInfo(AFiles.PdfName()).fileName() + QLatin1Char('"');
        if (!AWhose.isEmpty()) Text += QStringLiteral(" van ") + AWhose;
        throw EWordError(FailureText(Text + QStringLiteral(" kon niet worden aangemaakt."),
                                     Pdf ? Pdf->Reason() : AError.Message()));
    }
}

QString DocumentOwner(const TEigenaar& AEigenaar) {
    return QStringLiteral("eigenaar [") + AEigenaar.ID() + QStringLiteral("] - ") + AEigenaar.Titel();
}

void SaveDocumentAndPdf(TDocumentRun& ARun, Document& ADocument, TDocumentFiles& AFiles, int APageRuleTable,
                        const QString& AWhose) {
    // The layout decides the page rule, so the PDF comes first and the .docx takes the
    // same page break.
    WriteDocumentFiles(AFiles, AWhose, [&] {
        ARun.Word.ExportAsFixedFormat(ADocument, AFiles.TempPdf(), APageRuleTable);
        ADocument.SaveAs(AFiles.TempDocx());
    });
}
