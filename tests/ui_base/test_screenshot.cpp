/*
 * Docks a filled list form in a plain container, opens its search bar and grabs the container as
 * one picture. The checks cover that the form settles on screen and that the picture exists and
 * has the right size; how it looks is left to the eye. The order matters: fill, show, wait, set
 * widths, search, wait again, grab.
 */
#include "Form_Test.h"
#include "GTestQt.h"
#include "Unit_GridHelpers.h"
#include "test_main_app.h"

#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

// The test form docked as the main window docks a list, with rows and the
// search bar open. With MERVALO_SCREENSHOT set to a file name the picture is
// saved there, to be looked at by eye.
TEST(TestFormScreenshot, ListScreenRenders) {
    TAppGuard app;
    QWidget container;
    new QVBoxLayout(&container);
    container.layout()->setContentsMargins(0, 0, 0, 0);
    container.resize(1100, 640);
    auto* form = new TFormTest();
    TStringGrid* grid = form->StringGrid;
    grid->SetRowCount(9);
    const QStringList titles = {"Nr", "Code", "Naam", "Bedrag", "Datum"};
    const QList<QStringList> rows = {
        {"E01", "Janssens Anna", "1.250,00", "3/1/2025"}, {"E02", "Peeters Bert", "980,50", "15/1/2025"},
        {"E03", "Maes Chris", "0,00", "2/2/2025"},        {"E04", "Jacobs Dirk", "2.410,75", "28/2/2025"},
        {"E05", "Mertens Els", "312,20", "5/3/2025"},     {"E06", "Willems Frank", "77,00", "19/3/2025"},
        {"E07", "Claes Greet", "1.005,10", "1/4/2025"},   {"E08", "Goossens Hilde", "640,00", "30/4/2025"},
    };
    for (int c = 0; c < titles.size(); ++c) {
        grid->SetCells(c, 0, titles[c]);
    }
    for (int r = 0; r < rows.size(); ++r) {
        // Row 0 holds the titles and column 0 the row number, so both indexes shift by one:
        // rows[2][1], "Maes Chris", lands in cell (2, 3).
        grid->SetCells(0, r + 1, QString::number(r + 1));
        for (int c = 0; c < rows[r].size(); ++c) {
            grid->SetCells(c + 1, r + 1, rows[r][c]);
        }
    }
    form->SpecialCols().AddNumCol(3, c_Currency);
    form->SpecialCols().AddDateCol(4);
    container.show();
    form->ShowDocked(&container);
    ASSERT_TRUE(ShownAndSettled(&container, form));
    SetColWidthsFrom192DPI(grid, {80, 160, 460, 240, 200});
    form->ShowSearchPanel(true);
    form->edSearch->setText("Maes");
    form->spdRestartClick();
    ASSERT_TRUE(Settled(form));
    const QPixmap shot = container.grab();
    ASSERT_FALSE(shot.isNull());
    // A grab is measured in device pixels: at a ratio of 2, a container of 1100 x 640 gives 2200 x
    // 1280.
    EXPECT_EQ(shot.size(), container.size() * shot.devicePixelRatio());
    if (const QByteArray path = qgetenv("MERVALO_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path), "PNG"));
    }
    // The form goes while the container and the application guard, both locals, still exist.
    delete form;
}
