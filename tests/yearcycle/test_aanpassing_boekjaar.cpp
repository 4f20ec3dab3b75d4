#include "yearcycle_fixture.h"

#include "Unit_AanpassingBoekjaar.h"
#include "Unit_Facturen.h"
#include "Unit_VerslagenAV.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

struct TRecordingAanpassing : TAanpassingHooks {
    QString Base;
    QStringList Calls;
    TDate NewOVR = 0, NewAFS = 0;
    bool Pending = false;
    // The invoice links' rewrite writes the workbook this way (after keeping it), then fails.
    QByteArray LinksWrite;
    bool LinksFail = false;
    bool AskPeriode(TDate& AOVR, TDate& AAFS, bool AStartChangeable, TDate, TDate) override {
        Calls.append(AStartChangeable ? QStringLiteral("ask start+end") : QStringLiteral("ask end"));
        AOVR = NewOVR ? NewOVR : AOVR;
        AAFS = NewAFS;
        return true;
    }
    bool HasPendingChanges() override { return Pending; }
    void SaveAll() override { Calls.append(QStringLiteral("save")); }
    QString VMEFolder(const QString&) override { return Base; }
    void CloseYearWorkBooks() override { Calls.append(QStringLiteral("close")); }
    void OpenYearWorkBooks() override { Calls.append(QStringLiteral("open")); }
    void RelocateInvoiceLinks(const QString& APath, const std::function<QString(const QString&)>&,
                              const std::function<void()>& ABeforeWrite) override {
        Calls.append(QStringLiteral("links ") + QFileInfo(APath).fileName());
        if (!LinksWrite.isEmpty()) {
            ABeforeWrite();
            QFile file(APath);
            if (file.open(QIODevice::WriteOnly)) file.write(LinksWrite);
        }
        if (LinksFail) throw EMervaloError(QStringLiteral("links failed"));
    }
};

class AanpassingRun : public YearCycleFixture {
protected:
    QTemporaryDir Dir;
    TRecordingAanpassing Run;
    void SetUp() override {
        YearCycleFixture::SetUp();
        Run.Base = Dir.path();
        Run.NewAFS = EncodeDate(2026, 3, 31);
        const QString year = Dir.filePath(QStringLiteral("20250101-20251231"));
        QDir().mkpath(year + QStringLiteral("/Afrekeningen"));
        for (const char* name :
             {"DB_MainData_2025010120251231.xlsx", "DB_RekeningOverzicht_2025010120251231.xlsx",
              "DB_BetalingsOverzicht_2025010120251231.xlsx"}) {
            QFile file(year + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
    }
    QStringList Files(const QString& AFolder) const {
        return QDir(Dir.filePath(AFolder))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(AanpassingRun, TheFolderAndItsFilesTakeTheNewPeriod) {
    ASSERT_TRUE(AanpassingBoekjaar(Context, Run));
    EXPECT_EQ(Year->AFSDate(), EncodeDate(2026, 3, 31));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("20250101-20251231"))));
    EXPECT_EQ(
        Files(QStringLiteral("20250101-20260331")),
        (QStringList{"Afrekeningen", "DB_BetalingsOverzicht_2025010120260331.xlsx",
                     "DB_MainData_2025010120260331.xlsx", "DB_RekeningOverzicht_2025010120260331.xlsx"}));
    EXPECT_EQ(Writes.Calls, QStringList{"update 1 1"});
    EXPECT_EQ(Run.Calls,
              (QStringList{"ask start+end", "close", "links DB_MainData_2025010120260331.xlsx", "open"}));
}

TEST_F(AanpassingRun, AFailureLeavesTheOldPeriodEverywhere) {
    const QStringList before = Files(QStringLiteral("20250101-20251231"));
    Writes.FailOn = QStringLiteral("update 1 1");
    EXPECT_FALSE(AanpassingBoekjaar(Context, Run));
    EXPECT_EQ(Year->AFSDate(), EncodeDate(2025, 12, 31));
    EXPECT_EQ(Files(QStringLiteral("20250101-20251231")), before);
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("20250101-20260331"))));
    EXPECT_EQ(Run.Calls.last(), QStringLiteral("open"));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("De boekhoudperiode kon niet worden aangepast; het boekjaar blijft %1.\n"
                             "Technische reden: write failed: update 1 1")
                  .arg(Year->BoekJaarAsString(1)));
}

TEST_F(AanpassingRun, AnExistingTargetFolderIsNeverTouched) {
    QDir().mkpath(Dir.filePath(QStringLiteral("20250101-20260331/keep")));
    EXPECT_FALSE(AanpassingBoekjaar(Context, Run));
    EXPECT_EQ(Files(QStringLiteral("20250101-20260331")), QStringList{"keep"});
    EXPECT_EQ(Year->AFSDate(), EncodeDate(2025, 12, 31));
    EXPECT_FALSE(Run.Calls.contains(QStringLiteral("close")));

    // Pending changes: Cancel ends the command before anything moves.
    Run.Pending = true;
    Messages.Clear();
    Messages.Answer(mrCancel);
    Run.NewAFS = EncodeDate(2026, 2, 28);
    EXPECT_FALSE(AanpassingBoekjaar(Context, Run));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Wijzigingen VME Residentie Test opslaan?"));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("20250101-20251231"))));
}

namespace {
QByteArray Bytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

// A change that fails after the links were rewritten, at the invoices' workbook or at the
// fiscal-years row, puts every file of links back byte for byte and leaves no trace; the
// one that succeeds moves the links on disk and in the registers.
TEST_F(AanpassingRun, TheLinksIntoTheFolderMoveWithItOrNotAtAll) {
    const QString oldYear = Dir.filePath(QStringLiteral("20250101-20251231"));
    const QString newYear = Dir.filePath(QStringLiteral("20250101-20260331"));
    const QString docLinks = Dir.filePath(QStringLiteral("DocLinks.txt"));
    TDocList docs;
    docs.AddObject(QStringLiteral("1"),
                   std::make_unique<TDocInfo>(QStringLiteral("AV"), TDate(0),
                                              oldYear + QStringLiteral("/AV/verslag.pdf")));
    docs.AddObject(QStringLiteral("1"), std::make_unique<TDocInfo>(QStringLiteral("AV"), TDate(0),
                                                                   QStringLiteral("/elders/verslag.pdf")));
    SaveDocLinks(docLinks, docs);
    const QByteArray docLinksBefore = Bytes(docLinks);
    const QString mainData = QStringLiteral("/DB_MainData_2025010120251231.xlsx");
    const QByteArray mainDataBefore = Bytes(oldYear + mainData);
    auto invoice = std::make_unique<TFactuur>();
    invoice->SetFactuurID(QStringLiteral("F1"));
    invoice->SetHyperlink(oldYear + QStringLiteral("/lift.pdf"));
    TFactuur* f = Context.Facturen().AddFactuur(QStringLiteral("F1"), std::move(invoice));
    Run.LinksWrite = "new links";

    const struct {
        const char* Failure;
        bool AtLinks;
        const char* WritesFailOn;
    } failures[] = {{"the invoices' workbook", true, ""}, {"the fiscal-years row", false, "update 1 1"}};
    for (const auto& c : failures) {
        SCOPED_TRACE(c.Failure);
        Messages.Clear();
        Run.LinksFail = c.AtLinks;
        Writes.FailOn = QLatin1String(c.WritesFailOn);
        EXPECT_FALSE(AanpassingBoekjaar(Context, Run));
        EXPECT_EQ(Bytes(docLinks), docLinksBefore);
        EXPECT_EQ(Bytes(oldYear + mainData), mainDataBefore);
        EXPECT_FALSE(QFileInfo::exists(newYear));
        EXPECT_EQ(f->Hyperlink(), oldYear + QStringLiteral("/lift.pdf"));
        EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral(".boekjaarstap"))));
        EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral(".boekjaarstap.oud"))));
        EXPECT_EQ(Messages.Requests().size(), 1);
    }

    Run.LinksFail = false;
    Writes.FailOn.clear();
    ASSERT_TRUE(AanpassingBoekjaar(Context, Run));
    LoadDocLinks(docLinks, docs);
    ASSERT_EQ(docs.Count(), 2);
    EXPECT_EQ(docs.Objects(0)->DocLink(), newYear + QStringLiteral("/AV/verslag.pdf"));
    EXPECT_EQ(docs.Objects(1)->DocLink(), QStringLiteral("/elders/verslag.pdf"));
    EXPECT_EQ(Bytes(newYear + QStringLiteral("/DB_MainData_2025010120260331.xlsx")), QByteArray("new links"));
    EXPECT_EQ(f->Hyperlink(), newYear + QStringLiteral("/lift.pdf"));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral(".boekjaarstap.oud"))));
}
