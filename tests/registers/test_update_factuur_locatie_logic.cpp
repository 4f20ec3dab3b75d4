#include "GTestQt.h"
#include "Unit_Facturen.h"
#include "Unit_UpdateFactuurLocatieLogic.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace {
// A booking list with one booking per link, in that order ("" for a booking without one).
std::unique_ptr<TFacturen> LocatieFacturen(const QStringList& ALinks) {
    auto facturen = std::make_unique<TFacturen>();
    int nr = 0;
    for (const QString& link : ALinks) {
        auto f = std::make_unique<TFactuur>();
        const QString id = QStringLiteral("F2025%1").arg(++nr, 4, 10, QLatin1Char('0'));
        f->SetFactuurID(id);
        f->SetHyperlink(link);
        facturen->AddObject(id, std::move(f));
    }
    return facturen;
}
} // namespace

// The first booking with a link decides, and only a folder that is there is offered.
TEST(OfferedInvoiceFolder, TheFolderOfTheFirstLinkWhenItIsThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("2025")));
    const QString there = dir.filePath(QStringLiteral("2025"));
    const QString gone = dir.filePath(QStringLiteral("2024"));
    QString windows = there + QStringLiteral("/F20250001.pdf");
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const struct {
        QStringList Links;
        QString Offered;
    } cases[] = {
        {{}, QString()},
        {{"", ""}, QString()},
        {{there + "/F20250001.pdf"}, there},
        {{"", there + "/niet aanwezig.pdf", gone + "/x.pdf"}, there},
        {{gone + "/F20250001.pdf", there + "/F20250002.pdf"}, QString()},
        {{windows}, there},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OfferedInvoiceFolder(*LocatieFacturen(c.Links)), c.Offered)
            << c.Links.join(QLatin1Char(',')).toStdString();
    }
}
