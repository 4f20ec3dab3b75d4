// Dates typed into the cells of a grid, on the demo through the real main window: a cell
// takes a date as the program's one date field takes it, from every way a user starts
// typing in it, and the workbook holds the date after a save and a reopen. A text that is
// no date is refused and leaves the cell, the registers and the bookings as they were.
#include "DateTyping.h"
#include "Form_Eigenaars.h"
#include "Form_Kavels.h"
#include "Form_VerkoopHistoriek.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_DateField.h"
#include "Unit_DateTime.h"
#include "Unit_Eigenaars.h"
#include "Unit_Kavels.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopDetails.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace {
void SettleCells() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The columns of a provision line in "Verkoop Kavels" and in tbl_VerkoopDetails.
constexpr int cGridVan = 5;
constexpr int cGridTem = 6;
constexpr int cStoredLotNr = 0;
constexpr int cStoredType = 1;
constexpr int cStoredReferentie = 2;
constexpr int cStoredVan = 8;
constexpr int cStoredTem = 9;

// The date field a grid opened on one of its cells, null when none is open.
TDateField* CellEditor(QTableWidget* AGrid) {
    for (TDateField* f : AGrid->viewport()->findChildren<TDateField*>()) {
        if (f->isVisible()) {
            return f;
        }
    }
    return nullptr;
}

// The ways a user starts typing into a date cell: on the cell as it stands, after F2, or
// after a double-click with the caret or the selection then put in each place of the date
// field the double-click opened (ADateFieldWays of them).
struct TCellStart {
    QString Name;
    std::function<TDateField*(QTableWidget*, QTableWidgetItem*, const QString&)> Open;
};

std::vector<TCellStart> CellStarts(std::size_t ADateFieldWays) {
    std::vector<TCellStart> starts;
    // The first key opens the cell's field and is its first key.
    starts.push_back({QStringLiteral("typed on the cell"),
                      [](QTableWidget* AGrid, QTableWidgetItem*, const QString& ATyped) {
                          QTest::keyClick(AGrid, ATyped.at(0).toLatin1());
                          TDateField* field = CellEditor(AGrid);
                          if (field) {
                              QTest::keyClicks(field, ATyped.mid(1));
                          }
                          return field;
                      }});
    starts.push_back(
        {QStringLiteral("F2"), [](QTableWidget* AGrid, QTableWidgetItem*, const QString& ATyped) {
             QTest::keyClick(AGrid, Qt::Key_F2);
             TDateField* field = CellEditor(AGrid);
             if (field) {
                 QTest::keyClicks(field, ATyped);
             }
             return field;
         }});
    for (std::size_t w = 0; w < ADateFieldWays; ++w) {
        starts.push_back({QStringLiteral("double-click, way %1").arg(w),
                          [w](QTableWidget* AGrid, QTableWidgetItem* AItem, const QString& ATyped) {
                              // A view takes a double-click on the cell its press was on.
                              const QPoint at = AGrid->visualItemRect(AItem).center();
                              QTest::mousePress(AGrid->viewport(), Qt::LeftButton, {}, at);
                              QTest::mouseDClick(AGrid->viewport(), Qt::LeftButton, {}, at);
                              SettleCells();
                              TDateField* field = CellEditor(AGrid);
                              if (!field) {
                                  return field;
                              }
                              const auto ways = DateStartingSelections(field);
                              if (w >= ways.size()) {
                                  return static_cast<TDateField*>(nullptr);
                              }
                              ways[w].second(field);
                              QTest::keyClicks(field, ATyped);
                              return field;
                          }});
    }
    return starts;
}

// The places a user starts from in a blank date field and in one showing a date.
std::pair<std::size_t, std::size_t> DateFieldWays() {
    TDateField probe;
    probe.AllowBlank();
    const std::size_t blank = DateStartingSelections(&probe).size();
    probe.setDate(QDate(2025, 1, 31));
    return {blank, DateStartingSelections(&probe).size()};
}

class DateCellsOnDemo : public ProgramOnDemo {
protected:
    // The provision lines of sale ALotNr and the bookings of its split, as one text.
    static QString SaleState(const TFormMain& AForm, int ALotNr) {
        QStringList lines;
        for (int i = 0; i < AForm.VerkoopDetails().Count(); ++i) {
            const TVerkoopDetail& d = *AForm.VerkoopDetails().Objects(i);
            if (d.LotNr() == ALotNr) {
                lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                             .arg(d.ProvType(), d.Referentie(), DatumToStr(d.DateVan()),
                                  DatumToStr(d.DateTEM()), d.TeVerdelen().ToPlainString(2))
                             .arg(d.DagenVerkoper());
            }
        }
        const QString reference = QStringLiteral("Lot Nr: %1").arg(ALotNr);
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
            for (const auto& line : AForm.Eigenaars().Eigenaar(i)->BetalingsOverzicht()) {
                if (line->Referentie() == reference) {
                    lines << AForm.Eigenaars().Eigenaar(i)->ID() + QLatin1Char('|') +
                                 line->Bedrag().ToPlainString(2);
                }
            }
        }
        return lines.join(QLatin1Char('\n'));
    }
    static QStringList RowTexts(const QTableWidget* AGrid, int ARow) {
        QStringList texts;
        for (int c = 0; c < AGrid->columnCount(); ++c) {
            texts << (AGrid->item(ARow, c) ? AGrid->item(ARow, c)->text() : QString());
        }
        return texts;
    }
};
} // namespace

// The period of a sale's provision, typed into the "Van" and "Tem" cells of "Verkoop Kavels":
// each typed date from every way a user starts in a cell, into "Van" over a date and into an
// empty "Tem", then Enter or Tab. The cell shows the date as a typed one always has
// (dd/mm/yyyy), and after Save All, a close and a reopen the sale's provision lines hold
// every date typed, in the workbook as another reader sees it and in the program.
TEST_F(DateCellsOnDemo, AProvisionKeepsTheDatesTypedIntoItsPeriodCells) {
    MakeDemo();
    const auto [overBlank, overDate] = DateFieldWays();
    struct TCase {
        QString Typed;
        QDate Date;
        QString Start;
    };
    std::vector<TCase> overDates;
    std::vector<TCase> overBlanks;
    for (const auto& [typed, date] : TypedDates()) {
        for (const TCellStart& s : CellStarts(overDate)) {
            overDates.push_back({typed, date, s.Name});
        }
        for (const TCellStart& s : CellStarts(overBlank)) {
            overBlanks.push_back({typed, date, s.Name});
        }
    }
    const std::vector<TCellStart> startsOverDate = CellStarts(overDate);
    const std::vector<TCellStart> startsOverBlank = CellStarts(overBlank);
    const auto startOf = [](const std::vector<TCellStart>& AStarts, const QString& AName) {
        for (const TCellStart& s : AStarts) {
            if (s.Name == AName) {
                return s;
            }
        }
        return TCellStart{};
    };
    const QString dated = QStringLiteral("31/01/2025");
    const std::size_t rows = std::max(overDates.size(), overBlanks.size());

    int lotNr = 0;
    QStringList faults;
    std::vector<QString> references(rows);
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        auto* sales = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(sales, nullptr);
        lotNr = sales->SelectedLotNr();
        ASSERT_GT(lotNr, 0) << "the demo has a sale";
        QTableWidget* grid = sales->GridProvisies;
        const auto type = [&](int ARow, int ACol, const TCellStart& AStart, const TCase& ACase,
                              Qt::Key AKey) {
            QTableWidgetItem* item = grid->item(ARow, ACol);
            grid->scrollToItem(item);
            grid->setFocus();
            grid->setCurrentCell(ARow, ACol);
            SettleCells();
            TDateField* field = AStart.Open(grid, item, ACase.Typed);
            const QString where = QStringLiteral("%1 typed %2 into %3 (row %4)")
                                      .arg(ACase.Typed, AStart.Name, ACol == cGridVan ? "Van" : "Tem")
                                      .arg(ARow);
            if (!field) {
                faults << where + QStringLiteral(": no date field opened");
                return;
            }
            QTest::keyClick(field, AKey);
            SettleCells();
            if (CellEditor(grid)) {
                faults << where + QStringLiteral(": the field stayed open");
            }
            const QString expected = ACase.Date.toString(QStringLiteral("dd/MM/yyyy"));
            if (item->text() != expected) {
                faults << where + QStringLiteral(": the cell shows \"%1\"").arg(item->text());
            }
        };
        for (std::size_t i = 0; i < rows; ++i) {
            sales->btnProvisieToevoegen->click();
            SettleCells();
            // The new line's description field is left, as the user leaves it with Escape.
            for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
                if (editor->isVisible()) {
                    QTest::keyClick(editor, Qt::Key_Escape);
                }
            }
            const int r = grid->rowCount() - 1;
            references[i] = grid->item(r, 0)->text();
            grid->item(r, 1)->setText(QStringLiteral("Datum %1").arg(i));
            grid->item(r, 2)->setText(QStringLiteral("100"));
            grid->item(r, cGridVan)->setText(dated);
            if (i < overDates.size()) {
                type(r, cGridVan, startOf(startsOverDate, overDates[i].Start), overDates[i], Qt::Key_Return);
            }
            if (i < overBlanks.size()) {
                type(r, cGridTem, startOf(startsOverBlank, overBlanks[i].Start), overBlanks[i], Qt::Key_Tab);
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " cells not as typed:\n"
                                      << faults.mid(0, 10).join('\n').toStdString();
        SaveAndClose(std::move(form));
    }
    // What the workbook holds, as openpyxl reads it after msoffcrypto.
    QMap<QString, QJsonArray> stored;
    for (const QJsonValue r : SavedTables()["tbl_VerkoopDetails"].toObject()["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        if (cells[cStoredLotNr].toVariant().toInt() == lotNr &&
            cells[cStoredType].toString() == QLatin1String("P")) {
            stored.insert(cells[cStoredReferentie].toVariant().toString(), cells);
        }
    }
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const auto readBack = [&](const QString& AReference) -> const TVerkoopDetail* {
        for (int i = 0; i < form->VerkoopDetails().Count(); ++i) {
            const TVerkoopDetail* d = form->VerkoopDetails().Objects(i);
            if (d->LotNr() == lotNr && d->ProvType() == QLatin1String("P") && d->Referentie() == AReference) {
                return d;
            }
        }
        return nullptr;
    };
    const auto iso = [](const QDate& ADate) { return ADate.toString(Qt::ISODate); };
    QStringList lost;
    for (std::size_t i = 0; i < rows; ++i) {
        const QDate van = i < overDates.size() ? overDates[i].Date : QDate(2025, 1, 31);
        const QString where = QStringLiteral("line %1").arg(references[i]);
        const QJsonArray cells = stored.value(references[i]);
        const TVerkoopDetail* d = readBack(references[i]);
        if (cells.isEmpty() || !d) {
            lost << where + QStringLiteral(": not stored");
            continue;
        }
        if (!cells[cStoredVan].toString().startsWith(iso(van)) || ToQDate(d->DateVan()) != van) {
            lost << where + QStringLiteral(": Van stored as %1").arg(cells[cStoredVan].toString());
        }
        if (i < overBlanks.size() && (!cells[cStoredTem].toString().startsWith(iso(overBlanks[i].Date)) ||
                                      ToQDate(d->DateTEM()) != overBlanks[i].Date)) {
            lost << where + QStringLiteral(": Tem stored as %1").arg(cells[cStoredTem].toString());
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << rows << " lines not stored as typed:\n"
                                << lost.mid(0, 10).join('\n').toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A text that is no date, typed into a provision's "Van" or "Tem" (a whole one, one cut
// short, or set into the cell past the date field), is refused with "Ongeldige Datum" and
// leaves the line, the sale's provision lines and its bookings as they were; a save and a
// reopen find them so too.
TEST_F(DateCellsOnDemo, AProvisionRefusesAPeriodThatIsNoDateAndKeepsItsDates) {
    MakeDemo();
    int lotNr = 0;
    QString before;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        auto* sales = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(sales, nullptr);
        lotNr = sales->SelectedLotNr();
        QTableWidget* grid = sales->GridProvisies;
        ASSERT_GT(grid->rowCount(), 0) << "the demo's sale has a provision";
        // A line with both dates, the one to be refused.
        const int row = 0;
        grid->item(row, cGridVan)->setText(QStringLiteral("1/1/2025"));
        grid->item(row, cGridTem)->setText(QStringLiteral("31/12/2025"));
        Messages.Clear();
        before = SaleState(*form, lotNr);
        const QStringList cells = RowTexts(grid, row);
        struct TRefusal {
            const char* Name;
            int Col;
            std::function<void(QTableWidgetItem*)> Enter;
        };
        const auto typed = [&](const char* AText, Qt::Key AKey) {
            return [&, AText, AKey](QTableWidgetItem* AItem) {
                grid->setFocus();
                grid->setCurrentItem(AItem);
                QTest::keyClick(grid, Qt::Key_F2);
                TDateField* field = CellEditor(grid);
                ASSERT_NE(field, nullptr);
                QTest::keyClicks(field, QLatin1String(AText));
                QTest::keyClick(field, AKey);
            };
        };
        const std::vector<TRefusal> refusals = {
            {"31022025 Enter in Van", cGridVan, typed("31022025", Qt::Key_Return)},
            {"31/02/2025 Tab in Tem", cGridTem, typed("31/02/2025", Qt::Key_Tab)},
            {"20/13 Enter in Van", cGridVan, typed("20/13", Qt::Key_Return)},
            {"3/0 Tab in Tem", cGridTem, typed("3/0", Qt::Key_Tab)},
            {"a text set into Van", cGridVan,
             [](QTableWidgetItem* AItem) { AItem->setText(QStringLiteral("geen datum")); }},
        };
        for (const TRefusal& r : refusals) {
            SCOPED_TRACE(r.Name);
            r.Enter(grid->item(row, r.Col));
            SettleCells();
            ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join('\n').toStdString();
            EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Ongeldige Datum"));
            Messages.Clear();
            EXPECT_EQ(CellEditor(grid), nullptr);
            EXPECT_EQ(RowTexts(grid, row), cells);
            EXPECT_EQ(SaleState(*form, lotNr), before);
        }
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(SaleState(*form, lotNr), before);
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// An owner's "Van" and "Tot" in the docked owners' form, dates that may be blank: each typed
// date from every place the caret or the selection can stand, over three dates before
// (the date fields' own table), then every owner's period typed over what it showed, one
// way after the other, and one "Tot" blanked again with Escape, as these fields have always
// done. After Save All, a close and a reopen tbl_Eigenaars holds each date typed and the
// blanked one blank, and the program reads them back.
TEST_F(DateCellsOnDemo, AnOwnersPeriodKeepsTheDatesTypedIntoItsFields) {
    MakeDemo();
    struct TOwnerCase {
        QString ID;
        QDate Van;
        QDate Tot;
    };
    std::vector<TOwnerCase> cases;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
        ASSERT_NE(owners, nullptr);
        TStringGrid* grid = owners->StringGrid;
        const int first = grid->FixedRows();
        ASSERT_GT(grid->RowCount() - first, 2) << "the demo has owners";
        ASSERT_TRUE(grid->SetRow(first));
        SettleCells();
        for (TDateField* field : {owners->DTP_Van, owners->DTP_Tot}) {
            ASSERT_TRUE(field->isEnabled());
            const QStringList faults = DateTypingFaults(field);
            EXPECT_TRUE(faults.isEmpty()) << faults.size() << " not as typed:\n"
                                          << faults.mid(0, 10).join('\n').toStdString();
            field->SetBlank();
        }
        const std::vector<std::pair<QString, QDate>>& dates = TypedDates();
        int step = 0;
        for (int row = first; row < grid->RowCount(); ++row) {
            ASSERT_TRUE(grid->SetRow(row));
            SettleCells();
            TOwnerCase c{grid->Cells(1, row).trimmed(), {}, {}};
            for (TDateField* field : {owners->DTP_Van, owners->DTP_Tot}) {
                SCOPED_TRACE(c.ID.toStdString() + ' ' + field->objectName().toStdString());
                const auto ways = DateStartingSelections(field);
                const auto& [typed, date] = dates[std::size_t(step) % dates.size()];
                const auto& [way, start] = ways[std::size_t(step) % ways.size()];
                ++step;
                start(field);
                QTest::keyClicks(field, typed);
                QTest::keyClick(field, Qt::Key_Tab);
                SettleCells();
                EXPECT_EQ(field->date(), date) << typed.toStdString() << " over " << way.toStdString();
                (field == owners->DTP_Van ? c.Van : c.Tot) = date;
            }
            if (row == grid->RowCount() - 1) {
                owners->DTP_Tot->setFocus(Qt::TabFocusReason);
                QTest::keyClick(owners->DTP_Tot, Qt::Key_Escape);
                EXPECT_TRUE(owners->DTP_Tot->IsBlank());
                c.Tot = QDate();
            }
            cases.push_back(c);
        }
        // Leaving the last owner stores him too.
        ASSERT_TRUE(grid->SetRow(first));
        SettleCells();
        SaveAndClose(std::move(form));
    }
    const QJsonObject tables = SavedTables();
    const QJsonObject table = tables["tbl_Eigenaars"].toObject();
    const QJsonArray header = table["header"].toArray();
    const auto column = [&](const char* AName) {
        for (int c = 0; c < header.size(); ++c) {
            if (header[c].toString() == QLatin1String(AName)) {
                return c;
            }
        }
        return -1;
    };
    const int id = 0;
    const int van = column("EigenaarVan");
    const int tot = column("EigenaarTot");
    ASSERT_GE(van, 0);
    ASSERT_GE(tot, 0);
    QMap<QString, QJsonArray> stored;
    for (const QJsonValue r : table["rows"].toArray()) {
        stored.insert(r.toArray()[id].toVariant().toString(), r.toArray());
    }
    const auto asStored = [](const QDate& ADate) {
        return ADate.isValid() ? ADate.toString(Qt::ISODate) : QString();
    };
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    QStringList lost;
    for (const TOwnerCase& c : cases) {
        const QJsonArray cells = stored.value(c.ID);
        const TEigenaar* e = form->Eigenaars().Owner(c.ID);
        const QString vanText = cells[van].toVariant().toString();
        const QString totText = cells[tot].toVariant().toString();
        const bool vanOk = c.Van.isValid() ? vanText.startsWith(asStored(c.Van)) : vanText.isEmpty();
        const bool totOk = c.Tot.isValid() ? totText.startsWith(asStored(c.Tot)) : totText.isEmpty();
        if (cells.isEmpty() || !e || !vanOk || !totOk ||
            e->EigenaarVan() != (c.Van.isValid() ? FromQDate(c.Van) : 0) ||
            e->EigenaarTot() != (c.Tot.isValid() ? FromQDate(c.Tot) : 0)) {
            lost << QStringLiteral("%1: stored %2 - %3").arg(c.ID, vanText, totText);
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A lot's purchase date, typed into its cell of the docked lots' form: the cell opens the
// program's date field over it, which takes each typed date from every place the caret or
// the selection can stand, over the empty cell and over a date, then Enter (or, for a date
// typed only in part, Tab, which reaches the grid before the field: "3/2" is the 3rd of
// February of the date shown, of this year over an empty cell). The column shows the date
// of the lot's sale and is never stored from the cell: after Save All, a close and a reopen
// tbl_Kavels holds the purchase dates it held before, and the program reads those.
TEST_F(DateCellsOnDemo, ALotsPurchaseDateCellTakesTypedDatesAndTheStoredDatesStay) {
    MakeDemo();
    const auto purchaseDates = [&] {
        QMap<QString, QString> dates;
        for (const QJsonValue r : SavedTables()["tbl_Kavels"].toObject()["rows"].toArray()) {
            dates.insert(r.toArray()[0].toString(), r.toArray()[4].toVariant().toString());
        }
        return dates;
    };
    const QMap<QString, QString> before = purchaseDates();
    ASSERT_FALSE(before.isEmpty());
    std::map<QString, TDate> shown;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        for (int i = 0; i < form->Kavels().Count(); ++i) {
            shown[form->Kavels().KavelIndex(i)->KavelID()] = form->Kavels().KavelIndex(i)->AankoopDatum();
        }
        auto* lots = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(lots, nullptr);
        TStringGrid* grid = lots->StringGrid;
        const int first = grid->FixedRows();
        const int count = grid->RowCount() - first;
        ASSERT_GT(count, 1) << "the demo has lots";
        const int dateCol = grid->ColCount() - 1; // the purchase date, the last column
        struct TLotCase {
            QString Typed;
            QDate Date;
            Qt::Key Key;
        };
        std::vector<TLotCase> typings;
        for (const auto& [typed, date] : TypedDates()) {
            typings.push_back({typed, date, Qt::Key_Return});
        }
        typings.push_back({QStringLiteral("3/2"), QDate(), Qt::Key_Tab});
        QStringList faults;
        int step = 0;
        int typed = 0;
        for (const bool overDate : {false, true}) {
            for (const TLotCase& t : typings) {
                for (std::size_t w = 0;; ++w) {
                    const int row = first + step % count;
                    ++step;
                    const QString id = grid->Cells(0, row).trimmed();
                    grid->setFocus();
                    // Enter and Escape end the editing of the grid: it starts again.
                    if (!lots->StringGridInEditMode()) {
                        lots->spdBtnCanEdit->click();
                    }
                    if (!grid->SetCurrentCell(dateCol, row) ||
                        !QTest::qWaitFor([&] { return lots->DateTimePicker->isVisible(); }, 2000)) {
                        faults << QStringLiteral("%1: no date field over the cell").arg(id);
                        break;
                    }
                    TDateField* field = lots->DateTimePicker;
                    // The field over the cell shows a date or none before, as the case asks
                    // (the cell itself shows the date of the lot's sale, if any).
                    field->SetDatum(overDate ? EncodeDate(2025, 1, 31) : 0);
                    const auto ways = DateStartingSelections(field);
                    if (w >= ways.size()) {
                        QTest::keyClick(field, Qt::Key_Escape);
                        break;
                    }
                    ways[w].second(field);
                    QTest::keyClicks(field, t.Typed);
                    QTest::keyClick(field, t.Key);
                    SettleCells();
                    ++typed;
                    const QDate expected =
                        t.Date.isValid() ? t.Date : QDate(overDate ? 2025 : ToQDate(Today()).year(), 2, 3);
                    const QString cell = grid->Cells(dateCol, row);
                    if (cell != DatumToStr(FromQDate(expected))) {
                        faults << QStringLiteral("%1 typed over %2 %3 in lot %4: the cell shows \"%5\"")
                                      .arg(t.Typed, ways[w].first, overDate ? "a date" : "nothing", id, cell);
                    }
                }
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << typed << " cells not as typed:\n"
                                      << faults.mid(0, 10).join('\n').toStdString();
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(1, first));
        SettleCells();
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(purchaseDates(), before);
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    for (const auto& [id, date] : shown) {
        const TKavel* lot = form->Kavels().Kavel(id);
        ASSERT_NE(lot, nullptr) << id.toStdString();
        EXPECT_EQ(lot->AankoopDatum(), date) << id.toStdString();
    }
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
