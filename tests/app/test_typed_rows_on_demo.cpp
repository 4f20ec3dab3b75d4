// A new row typed into a register grid by keyboard alone - each field, Tab, the next, Return
// after the last - is stored as typed: Tab goes from field to field in screen order and passes
// what cannot be typed in, and no row moves under the typing. Where the new row opens a window
// instead (a new owner once a year was closed, a new supplier), that window takes the same
// keys in the same order, from the field it opens on, and is confirmed by Return or by its
// button. Every register form of the Fiches menu, in the first year and in a year opened by a
// provisional closing; saved, the program started again, the row read back from the form and
// from the saved workbook.
#include "ProgramOnDemoFixture.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "YearRoad.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {
// A register form and the row typed into it: the texts of its fields in screen order, the
// first the record's key; the saved table that holds the record ("class columns": the cost
// classes, which are columns of the lots' table) and the title of the column that holds each
// field. Where the form shows the fields after its grid's cells in an editor beside it, Pane
// names them.
enum class TWay {
    Nieuw,    // "Nieuw", the last field ended with Return
    NieuwOK,  // "Nieuw" opens a window, confirmed with its OK button after the last field
    Invoegen, // "Invoegen": a row inserted in the grid, typed on from its cells into the editor
};
struct TTypedRow {
    const char* Command;
    QStringList Typed;
    const char* Workbook; // "main" or "suppliers"
    const char* Table;
    QStringList Columns;
    QStringList Pane = {};
    TWay Way = TWay::Nieuw;
};

const char* WayName(TWay AWay) {
    switch (AWay) {
    case TWay::NieuwOK:
        return " confirmed by its button";
    case TWay::Invoegen:
        return " by Invoegen";
    default:
        return "";
    }
}

// A saved cell as text: a whole number without decimals, as it was typed.
QString CellText(const QJsonValue& AValue) {
    if (AValue.isDouble() && AValue.toDouble() == std::floor(AValue.toDouble())) {
        return QString::number(static_cast<qint64>(AValue.toDouble()));
    }
    return AValue.toVariant().toString().trimmed();
}

class TypedRowsOnDemo : public ProgramOnDemo {
protected:
    TFormBaseParent* Dock(TFormMain& AForm, const char* ACommand) {
        AForm.MenuAction(QLatin1String(ACommand))->trigger();
        EXPECT_TRUE(DockedSettled(AForm));
        auto* form = qobject_cast<TFormBaseParent*>(AForm.CurrentForm());
        if (form) {
            AForm.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&AForm));
            form->StringGrid->setFocus();
            Settle();
        }
        return form;
    }
    // Each key to the widget that has the focus, as the user's keys go.
    static void Key(int AKey) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(AKey));
        Settle();
    }
    static void Keys(const QString& AText) {
        for (const QChar ch : AText) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, ch.toLatin1());
        }
        Settle();
    }
    // Each field typed, Tab to the next, Return after the last unless AReturn is false.
    static void TypeFields(const QStringList& ATyped, bool AReturn = true) {
        for (int i = 0; i < ATyped.size(); ++i) {
            Keys(ATyped[i]);
            if (i + 1 < ATyped.size() || AReturn) {
                Key(i + 1 < ATyped.size() ? Qt::Key_Tab : Qt::Key_Return);
            }
        }
    }
    // The demo's year closed provisionally through the main window, its transactions first
    // assigned as the closing asks; the next year is the open one.
    void CloseTheFirstYear() {
        std::unique_ptr<TFormMain> form = Start();
        form->RunDialog = RunYearRoadDialog;
        form->BankUI.PickParty = [](TCharacter, const QString&) { return QStringLiteral("E001"); };
        ASSERT_NO_FATAL_FAILURE(CloseYearProvisionally(*form));
        Messages.Clear();
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        Messages.Clear();
    }
    // The row whose key (the first shown cell after the fixed ones, read-only once a year was
    // closed) is AKey, with its cells in the key's column and the columns the user types in;
    // row -1 and no cells when there is no such row.
    static std::pair<int, QStringList> TypedCells(const TFormBaseParent& AForm, const QString& AKey) {
        const TStringGrid* grid = AForm.StringGrid;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
            QStringList cells;
            for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
                if ((c == grid->FixedCols() || AForm.GridCellEditable(c, r)) && grid->ColWidths(c) > 0) {
                    cells << grid->Cells(c, r).trimmed();
                }
            }
            if (!cells.isEmpty() && cells[0] == AKey) {
                return {r, cells};
            }
        }
        return {-1, {}};
    }
    // What the form shows of the record ARow typed: its grid's cells, then, with its row
    // chosen as a click would choose it, the editor's fields.
    static QStringList ShownRow(TFormBaseParent& AForm, const TTypedRow& ARow) {
        auto [row, shown] = TypedCells(AForm, ARow.Typed[0]);
        if (ARow.Pane.isEmpty() || row < 0) {
            return shown;
        }
        EXPECT_TRUE(AForm.StringGrid->SetCurrentCell(AForm.StringGrid->Col(), row));
        Settle();
        for (const QString& name : ARow.Pane) {
            const auto* edit = AForm.findChild<QLineEdit*>(name);
            shown << (edit ? edit->text().trimmed() : QStringLiteral("(no ") + name + QLatin1Char(')'));
        }
        return shown;
    }
    // The saved records holding the typed key, each as the fields of ARow's columns, by the
    // independent reader.
    std::vector<QStringList> SavedRows(const TTypedRow& ARow, const QString& AYearFolder) {
        const QString path =
            QLatin1String(ARow.Workbook) == QLatin1String("suppliers")
                ? Database + QStringLiteral("/DB_Leveranciers.xlsx")
                : FindWorkbook(Database + QStringLiteral("/VME Residentie Zonneweg/") + AYearFolder,
                               QStringLiteral("DB_MainData_*.xlsx"));
        const std::vector<QJsonObject> records = QLatin1String(ARow.Table) == QLatin1String("class columns")
                                                     ? ClassColumnsWithPeer(path)
                                                     : TableRecordsWithPeer(path, QLatin1String(ARow.Table));
        std::vector<QStringList> found;
        for (const QJsonObject& record : records) {
            QStringList fields;
            for (const QString& column : ARow.Columns) {
                fields << (record.contains(column)
                               ? CellText(record.value(column))
                               : QStringLiteral("(no column ") + column + QLatin1Char(')'));
            }
            if (std::any_of(record.begin(), record.end(),
                            [&](const QJsonValue& AValue) { return CellText(AValue) == ARow.Typed[0]; })) {
                found.push_back(fields);
            }
        }
        return found;
    }
    // The rows of ATable in the workbook APath, by column title.
    static std::vector<QJsonObject> TableRecordsWithPeer(const QString& APath, const QString& ATable) {
        const QJsonObject table = PeerTables(APath, DefaultDataWorkbookPassword()).value(ATable).toObject();
        const QJsonArray header = table.value(QStringLiteral("header")).toArray();
        std::vector<QJsonObject> records;
        for (const QJsonValue row : table.value(QStringLiteral("rows")).toArray()) {
            QJsonObject record;
            for (int c = 0; c < header.size(); ++c) {
                record.insert(header[c].toString(), row.toArray().at(c));
            }
            records.push_back(record);
        }
        return records;
    }
    // The cost classes as the lots' table holds them: each class a column of tbl_Kavels from
    // "Algemeen" on, its name the column's title ("VerdeelSleutel") and its quotity
    // ("Quotiteit") the cell two rows above the title.
    static std::vector<QJsonObject> ClassColumnsWithPeer(const QString& APath) {
        const QJsonObject kavels =
            PeerTables(APath, DefaultDataWorkbookPassword()).value(QStringLiteral("tbl_Kavels")).toObject();
        const QJsonObject cells = PeerCells(APath, DefaultDataWorkbookPassword());
        const QJsonArray header = kavels.value(QStringLiteral("header")).toArray();
        const int titleRow = QRegularExpression(QStringLiteral("\\d+"))
                                 .match(kavels.value(QStringLiteral("ref")).toString())
                                 .captured()
                                 .toInt();
        std::vector<QJsonObject> classes;
        bool fromAlgemeen = false;
        for (int c = 0; c < header.size(); ++c) {
            fromAlgemeen = fromAlgemeen || header[c].toString() == QLatin1String("Algemeen");
            if (!fromAlgemeen) {
                continue;
            }
            const QString quotiteit =
                QStringLiteral("Kavels!") + ColumnName(c + 1) + QString::number(titleRow - 2);
            classes.push_back({{QStringLiteral("VerdeelSleutel"), header[c]},
                               {QStringLiteral("Quotiteit"), cells.value(quotiteit).toArray().at(1)}});
        }
        return classes;
    }
};
} // namespace

TEST_F(TypedRowsOnDemo, ARowTypedFieldByFieldIsStoredAsTyped) {
    const QStringList cSupplier{"TESTLEV", "Test Bouw", "Jan Tester", "Teststraat",
                                "12",      "B3",        "9000",       "Gent"};
    const QStringList cSupplierColumns{"ShortRef", "Naam", "Zaakvoerder", "Straat",
                                       "Nr",       "Bus",  "PostCode",    "Woonplaats"};
    const QStringList cSupplierPane{"edBedrijf", "edZaakvoerder", "edStraat",    "edNr",
                                    "edBus",     "edPostcode",    "edWoonplaats"};
    const std::vector<TTypedRow> rows = {
        {"Eigenaars1Click",
         {"E099", "Zoe Tester", "4C"},
         "main",
         "tbl_Eigenaars",
         {"Eigenaar ID", "Naam", "NrBus"}},
        {"Kavels1Click",
         {"A099", "Appartement", "100", "E001", "10", "5", "2"},
         "main",
         "tbl_Kavels",
         {"Kavel ID", "Rubriek", "Algemeen", "Eigenaar ID", "Lift", "Verwarming", "Tuin & Gevel"}},
        {"Rubrieken1Click", {"Zolder"}, "main", "tbl_Rubrieken", {"Rubriek"}},
        {"Rekeningstelsel1Click",
         {"699999", "Testrekening", "1"},
         "main",
         "tbl_MAR",
         {"Referentie", "Omschrijving Nederlands", "Type"}},
        {"KostKlasse1Click", {"Testsleutel", "50"}, "main", "class columns", {"VerdeelSleutel", "Quotiteit"}},
        // A new supplier is typed into the window "Nieuw" opens: its reference, then the
        // company, its manager and its address.
        {"Leveranciers2Click", cSupplier, "suppliers", "tbl_Leveranciers", cSupplierColumns, cSupplierPane},
        {"Leveranciers2Click", cSupplier, "suppliers", "tbl_Leveranciers", cSupplierColumns, cSupplierPane,
         TWay::NieuwOK},
        // Or into a row inserted in the grid: the reference in its cell, Tab, then the editor.
        {"Leveranciers2Click", cSupplier, "suppliers", "tbl_Leveranciers", cSupplierColumns, cSupplierPane,
         TWay::Invoegen},
    };
    for (const bool closed : {false, true}) {
        for (const TTypedRow& row : rows) {
            SCOPED_TRACE(std::string(row.Command) + WayName(row.Way) +
                         (closed ? ", a year opened by a provisional closing" : ", the first year"));
            QTemporaryDir root;
            ASSERT_TRUE(Install.Make(root.path()));
            Database = Install.Database;
            if (closed) {
                ASSERT_NO_FATAL_FAILURE(CloseTheFirstYear());
            }
            const QString year =
                closed ? QStringLiteral("20260101-20261231") : QStringLiteral("20250101-20251231");
            {
                std::unique_ptr<TFormMain> form = Start();
                Messages.Clear();
                TFormBaseParent* docked = Dock(*form, row.Command);
                ASSERT_NE(docked, nullptr);
                // Where the new row opens a window to fill in (a new owner once a year was
                // closed), the same keys go there, the last ended with Return; any other
                // window is named and closed.
                bool typedInWindow = false;
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (!modal) return;
                    auto* input = qobject_cast<TFormBaseParent*>(modal);
                    if (input && !typedInWindow && input->FormType() == tInputForm) {
                        typedInWindow = true;
                        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
                        Settle();
                        TypeFields(row.Typed, row.Way != TWay::NieuwOK);
                        if (row.Way == TWay::NieuwOK) {
                            QTest::mouseClick(input->BitBtnInputOk, Qt::LeftButton);
                        }
                        return;
                    }
                    ADD_FAILURE() << "a window opened: " << modal->windowTitle().toStdString();
                    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                });
                watch.start(200);
                QTest::mouseClick(row.Way == TWay::Invoegen ? docked->SpdBtn_Insert : docked->spdbtn_AddLine,
                                  Qt::LeftButton);
                ASSERT_TRUE(Settled(docked));
                if (!typedInWindow) {
                    ASSERT_TRUE(docked->StringGrid->EditorMode());
                    TypeFields(row.Typed);
                    ASSERT_TRUE(Settled(docked));
                }
                watch.stop();
                EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
                EXPECT_EQ(ShownRow(*docked, row), row.Typed) << "on the screen";
                form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
                Settle();
                EXPECT_TRUE(form->SaveOptions().IsEmpty());
                Messages.Clear();
                Messages.Answer(mrNo);
                EXPECT_TRUE(form->close());
            }
            const std::vector<QStringList> saved = SavedRows(row, year);
            ASSERT_EQ(saved.size(), 1u) << "records holding " << row.Typed[0].toStdString();
            EXPECT_EQ(saved.front(), row.Typed) << "in the saved workbook, by column";
            std::unique_ptr<TFormMain> form = Start();
            ASSERT_EQ(form->ActiveVME()->AantalBoekjaren(), closed ? 2 : 1);
            TFormBaseParent* docked = Dock(*form, row.Command);
            ASSERT_NE(docked, nullptr);
            EXPECT_EQ(ShownRow(*docked, row), row.Typed) << "after the restart";
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
        }
    }
}

// The summary's button stands behind a docked form: out of Tab's way while a form is docked,
// from one docked form to the next, and back with the summary once the form is closed.
TEST_F(TypedRowsOnDemo, TheSummaryButtonIsOutOfReachOnlyWhileAFormCoversIt) {
    QTemporaryDir root;
    ASSERT_TRUE(Install.Make(root.path()));
    Database = Install.Database;
    std::unique_ptr<TFormMain> form = Start();
    QPushButton* button = form->UpdateBalansenButton();
    ASSERT_FALSE(button->isHidden()) << "the demo has transactions to assign";
    for (const char* command : {"Leveranciers2Click", "Eigenaars1Click"}) {
        SCOPED_TRACE(command);
        ASSERT_NE(Dock(*form, command), nullptr);
        EXPECT_TRUE(button->isHidden());
    }
    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    Settle();
    ASSERT_EQ(form->CurrentForm(), nullptr);
    EXPECT_FALSE(button->isHidden());
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
