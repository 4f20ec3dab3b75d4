/*
 * Checks the version line of the about box and the table of folders the program uses, first as
 * plain functions and then through the main window's menu. The first two tests need no window:
 * they compare AboutVersionText and ConfigRows with fixed texts. The last one replaces the form's
 * RunDialog, so the about box is read and dismissed without waiting for a user, and then looks for
 * the folder windows among the form's children.
 */
#include "Form_About.h"
#include "Form_ShowConfig.h"
#include "MainWindowFixture.h"
#include "Unit_About.h"
#include "Unit_Config.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QLabel>

namespace {
// The library's version is added only when a bracket follows some text: "Version 1.0 (27/01/2026)"
// adds "Version 1.0", while the same text without a bracket, an empty one and one that starts at
// its bracket add nothing.
TEST(AboutTexts, TheLibraryVersionUpToItsBracket) {
    const struct {
        const char* DLL;
        const char* Expected;
    } cases[] = {
        {"Version 1.0 (27/01/2026)", "Version 1.0.1 (21/5/2026) - DLL Version 1.0"},
        {"Version 1.0", "Version 1.0.1 (21/5/2026)"},
        {"", "Version 1.0.1 (21/5/2026)"},
        {" (27/01/2026)", "Version 1.0.1 (21/5/2026)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AboutVersionText(QStringLiteral("Version 1.0.1 (21/5/2026)"), QLatin1String(c.DLL)),
                  QLatin1String(c.Expected))
            << c.DLL;
    }
    EXPECT_EQ(PublicationYears(), QStringLiteral("2024-2026"));
}

// The eleven captions keep their order, and without a configuration they are still listed, with
// empty values.
TEST(AboutTexts, TheFolderOverviewWithAndWithoutSettings) {
    const QStringList captions = {"InstallDir",    "DataDir (Algemeen)", "ConfigDir (.ini)", "TemplateDir",
                                  "RepositoryDir", "OutputDir",          "DBFolderDir",      "Removed VMEDir",
                                  "Local Install", "Local user",         "IniFile"};
    const auto empty = ConfigRows(nullptr);
    // Fatal on a mismatch, because the loop below uses the positions of one list to index the
    // other.
    ASSERT_EQ(empty.size(), static_cast<size_t>(captions.size()));
    for (size_t i = 0; i < empty.size(); ++i) {
        EXPECT_EQ(empty[i].first, captions[static_cast<qsizetype>(i)]);
        EXPECT_TRUE(empty[i].second.isEmpty());
    }
    QTemporaryDir temp;
    QDir().mkpath(temp.path() + QStringLiteral("/opt/Mervalo"));
    TConfig config(TFakeMainServices(temp.path()).Folders());
    config.SetDBFolder(QStringLiteral("/srv/Database"));
    const auto rows = ConfigRows(&config);
    // Rows are addressed by position in the captions above: 0 is InstallDir, 6 DBFolderDir, 8
    // Local Install and 10 IniFile.
    EXPECT_EQ(rows[0].second, config.InstallDir());
    EXPECT_EQ(rows[6].second, QStringLiteral("/srv/Database"));
    EXPECT_EQ(rows[8].second, config.LocalInstall() ? QStringLiteral("Yes") : QStringLiteral("No"));
    EXPECT_EQ(rows[10].second, config.IniFile().FileName());
}

TEST_F(MainWindowTest, TheAboutBoxAndTheFolderOverviewFromTheMenu) {
    TFormMain& form = Create();
    form.OpenVME(2);
    QStringList texts;
    form.RunDialog = [&texts](QDialog& ADialog) {
        auto& about = dynamic_cast<TFormAbout&>(ADialog);
        about.show();
        texts << about.lblVersion->text() << about.lblExcelVersion->text() << about.lblDPI->text();
        // The change of monitor is imitated by a direct call; it rewrites the DPI label, which is
        // why that label is read twice.
        about.FormAfterMonitorDpiChanged(144);
        texts << about.lblDPI->text();
        EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
        return int(QDialog::Accepted);
    };
    form.MenuAction(QStringLiteral("AboutMervalo1Click"))->trigger();
    // Four texts also show that the dialog ran exactly once.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("Version 1.0.1 (21/5/2026) - DLL Version 1.0"));
    EXPECT_EQ(texts[1], QStringLiteral("Excel  v.16.0"));
    EXPECT_TRUE(texts[2].startsWith(QLatin1String("Monitor DPI "))) << texts[2].toStdString();
    EXPECT_EQ(texts[3], QStringLiteral("DPI 144"));

    // Each use of "Dir Locations" opens another window.
    form.DirLocations1Click();
    form.DirLocations1Click();
    const auto overviews = form.findChildren<TFormShowConfig*>();
    ASSERT_EQ(overviews.size(), 2);
    EXPECT_TRUE(overviews[0]->isVisible());
    // Column 1 holds the value, and row 6 is the same position as in ConfigRows, so this grid has
    // no header row.
    EXPECT_EQ(overviews[0]->StringGrid->Cells(1, 6), form.Config()->DBFolder());
}
} // namespace
