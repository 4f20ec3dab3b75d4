#include "bank_fixture.h"

#include "Form_BankVerrichting.h"
#include "Form_RekeningOverzicht.h"
#include "Unit_BankVerrichting.h"
#include "Unit_Financieel.h"
#include "Unit_PaymentLineActions.h"
#include "Unit_RekeningOverzicht.h"
#include "Unit_StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <vector>

namespace {
// Every stored field of a transaction, to see that it did not change.
QString Dump(const TVerrichting& A) {
    return QStringList{QString::number(A.ValutaDatum()),
                       A.Referentie(),
                       A.Beschrijving(),
                       BedragToStr(A.Bedrag()),
                       A.Munt(),
                       QString::number(A.BoekDatum()),
                       A.RekeningNr(),
                       A.Naam(),
                       A.Mededeling(),
                       QString::number(A.DocNr()),
                       QString::number(A.TarvoDocNumber()),
                       QString::number(int(A.TypeVerrichting()))}
        .join(QLatin1Char('|'));
}

// Two equal transfers of 40 from the current to the savings account on 12 September, booked
// with "Financieel..." after one imported line on the current account, so that the two
// sides of each transfer carry different numbers: savings 1 and 2, current account 2 and 3.
// "Legacy" clears the links, as a workbook saved before they were written holds them.
class TransferSides : public BankFixture {
protected:
    struct TTransfer {
        TVerrichting* Spaar = nullptr;
        TVerrichting* Zicht = nullptr;
    };

    void BookTwo(bool ALegacy) {
        AddTransaction(tZichtRekening, QStringLiteral("IMP-1"), 500, tBankImport, EncodeDate(2025, 2, 1));
        First = Book();
        Second = Book();
        if (ALegacy) {
            for (TTransfer t : {First, Second}) {
                t.Spaar->SetTarvoDocNumber(0);
                t.Zicht->SetTarvoDocNumber(0);
            }
        }
        Context.Saved = {};
    }

    // Both accounts and the payment lists emptied, then BookTwo.
    void BookTwoAfresh(bool ALegacy) {
        Context.ZichtRekening().Clear();
        Context.SpaarRekening().Clear();
        Supplier->BetalingsOverzicht()->Clear();
        Owner->BetalingsOverzicht().Clear();
        BookTwo(ALegacy);
    }
    static std::string CaseName(bool ALegacy, TTypeRekening ASide) {
        return std::string(ALegacy ? "legacy " : "linked ") + (ASide == tSpaarRekening ? "spaar" : "zicht");
    }

    TTransfer Book() {
        TFinancieelInput in;
        in.Rekening = tZichtRekening;
        in.Kind = fkSpaar;
        in.Bedrag = Currency::FromCents(-4000);
        in.IBANRekening = QString::fromLatin1(cZicht);
        in.IBANTegen = QString::fromLatin1(cSpaar);
        in.BoekDatum = EncodeDate(2025, 9, 12);
        in.Mededeling = QStringLiteral("Naar spaarrekening");
        NieuweVerrichtingToewijzen(Context, in, FinancieelDocNr(Context, in));
        TRekeningList& spaar = Context.SpaarRekening();
        TRekeningList& zicht = Context.ZichtRekening();
        return {spaar.Verrichting(spaar.Count() - 1), zicht.Verrichting(zicht.Count() - 1)};
    }

    // Both sides of ATransfer are found from each other.
    void ExpectPaired(const TTransfer& ATransfer) {
        EXPECT_EQ(FindTegenboeking(Context, tSpaarRekening, *ATransfer.Spaar), ATransfer.Zicht);
        EXPECT_EQ(FindTegenboeking(Context, tZichtRekening, *ATransfer.Zicht), ATransfer.Spaar);
    }

    // The overview of AType with the row of AVerrichting current.
    static void SelectRowOf(TFormRekeningOverzicht& AForm, const TVerrichting* AVerrichting) {
        for (int r = 2; r < AForm.StringGrid->RowCount(); ++r) {
            if (AForm.StringGrid->ObjectAs<TVerrichting>(0, r) == AVerrichting) {
                AForm.StringGrid->SetRow(r);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << Dump(*AVerrichting).toStdString();
    }

    // The payment line the transfer's current-account side is booked on; nullptr when none.
    const TBetalingsInfo* LineOf(const TTransfer& ATransfer) const {
        return FindGekoppeldeVerrichting(Context, tZichtRekening, *ATransfer.Zicht).BetalingsInfo;
    }
    static QString LineDump(const TBetalingsInfo& A) {
        return QStringList{
            QString::number(A.Datum()), BedragToStr(A.Bedrag()),   A.Referentie(), A.Mededeling(),
            A.Omschrijving(),           QString::number(A.DocNr())}
            .join(QLatin1Char('|'));
    }

    TTransfer First, Second;
};

// One field of "Aanpassen..." given a new value in the dialog, and where that value is then
// seen: on the edited side, and on the other side when the field is one the booking wrote
// for both (mirrored, the amount with the opposite sign), else not there. A counterparty
// field (Fixed) is read-only on a transfer side: the value put in it by force reaches neither.
struct TFieldEdit {
    const char* Field;
    std::function<void(TFormBankVerrichting&, TTypeRekening)> Type;
    std::function<QString(const TVerrichting&)> Read;
    bool Follows;
    std::function<bool(const TFormBankVerrichting&)> Fixed = nullptr;
};

std::vector<TFieldEdit> FieldEdits() {
    return {
        {"Datum", [](TFormBankVerrichting& D, TTypeRekening) { D.dtpDatum->setDate(QDate(2025, 9, 15)); },
         [](const TVerrichting& V) { return DatumToStr(V.BoekDatum()) + u' ' + DatumToStr(V.ValutaDatum()); },
         true},
        {"Bedrag",
         [](TFormBankVerrichting& D, TTypeRekening AType) {
             D.edBedrag->setText(AType == tSpaarRekening ? QStringLiteral("55,10")
                                                         : QStringLiteral("-55,10"));
             D.edBedragExit();
         },
         [](const TVerrichting& V) {
             return BedragToStr(V.Bedrag() < Currency() ? -V.Bedrag() : V.Bedrag());
         },
         true},
        {"Beschrijving",
         [](TFormBankVerrichting& D, TTypeRekening) {
             D.cbBeschrijving->setCurrentText(QStringLiteral("Buffer"));
         },
         [](const TVerrichting& V) { return V.Beschrijving(); }, true},
        {"Mededeling",
         [](TFormBankVerrichting& D, TTypeRekening) {
             D.edMededeling->setText(QStringLiteral("Buffer herfst"));
         },
         [](const TVerrichting& V) { return V.Mededeling(); }, true},
        {"Referentie",
         [](TFormBankVerrichting& D, TTypeRekening) { D.edReferentie->setText(QStringLiteral("OVB-0912")); },
         [](const TVerrichting& V) { return V.Referentie(); }, false},
        {"Rekening tegenpartij",
         [](TFormBankVerrichting& D, TTypeRekening) {
             D.cbRekeningTegenpartij->setCurrentText(QStringLiteral("BE02 0000 0000 0040"));
         },
         [](const TVerrichting& V) { return V.RekeningNr(); }, false,
         [](const TFormBankVerrichting& D) { return !D.cbRekeningTegenpartij->isEnabled(); }},
        {"Naam",
         [](TFormBankVerrichting& D, TTypeRekening) { D.edNaam->setText(QStringLiteral("Eigen rekening")); },
         [](const TVerrichting& V) { return V.Naam(); }, false,
         [](const TFormBankVerrichting& D) { return D.edNaam->isReadOnly(); }},
        {"Tegenpartij",
         [](TFormBankVerrichting& D, TTypeRekening) {
             D.cbTegenpartij->setCurrentIndex(0);
             D.SetID(QStringLiteral("E1"));
         },
         [](const TVerrichting& V) { return V.RekeningNr() + u'|' + V.Naam(); }, false,
         [](const TFormBankVerrichting& D) {
             return !D.cbTegenpartij->isEnabled() && D.edID->isReadOnly() && !D.btnEigenaar->isEnabled();
         }},
        // Nothing typed: the dialog confirmed as it opened.
        {"", [](TFormBankVerrichting&, TTypeRekening) {}, [](const TVerrichting& V) { return Dump(V); },
         false},
    };
}
} // namespace

// "Aanpassen..." of either side of the newer of two equal transfers, once for every field
// the dialog can change, on transfers booked with their link and on transfers without one:
// the edited side takes the value; the other side takes what the booking wrote alike on
// both (dates, amount with the opposite sign, description, message) and keeps what it says
// of its own counterparty; the older, equal transfer does not change; each side still finds
// its own partner; and a delete of the edited side then takes the other side with it and
// leaves both balances where they were before the transfer. Before, the other side kept
// the old values, was no longer found after the edit (the savings side's dialog even
// renames its counterparty on every edit), the older transfer's current-account side was
// paired with the newer savings side, and a delete left the other side standing.
TEST_F(TransferSides, AnEditOfOneSideCarriesToItsOwnPartnerAndADeleteTakesBoth) {
    for (const bool assigned : {false, true})
        for (const bool legacy : {false, true}) {
            for (const TTypeRekening side : {tSpaarRekening, tZichtRekening}) {
                for (const TFieldEdit& edit : FieldEdits()) {
                    SCOPED_TRACE(std::string(assigned ? "assigned " : "") + (legacy ? "legacy " : "linked ") +
                                 (side == tSpaarRekening ? "spaar " : "zicht ") + edit.Field);
                    Context.ZichtRekening().Clear();
                    Context.SpaarRekening().Clear();
                    Supplier->BetalingsOverzicht()->Clear();
                    const Currency zichtBefore =
                        Context.ZichtRekening().Balans() + Currency::FromCents(50000);
                    const Currency spaarBefore = Context.SpaarRekening().Balans();
                    BookTwo(legacy);
                    if (assigned) {
                        // As the assignment books them, on the party that holds the savings account.
                        for (const TTransfer t : {First, Second}) {
                            ASSERT_TRUE(AddVerrichtingToTegenpartij(Context, tpLeverancier,
                                                                    QStringLiteral("SCHILD"), *t.Zicht,
                                                                    QStringLiteral("ZICHT")));
                        }
                        Context.Saved = {};
                    }
                    const TBetalingsInfo* firstLine = LineOf(First);
                    const TBetalingsInfo* secondLine = LineOf(Second);
                    ASSERT_EQ(firstLine != nullptr, assigned);
                    ASSERT_EQ(secondLine != nullptr, assigned);
                    const QString firstLineBefore = firstLine ? LineDump(*firstLine) : QString();
                    ExpectPaired(First);
                    ExpectPaired(Second);
                    const QString firstSpaar = Dump(*First.Spaar);
                    const QString firstZicht = Dump(*First.Zicht);
                    TVerrichting* edited = side == tSpaarRekening ? Second.Spaar : Second.Zicht;
                    TVerrichting* other = side == tSpaarRekening ? Second.Zicht : Second.Spaar;
                    const QString otherBefore = edit.Read(*other);
                    const QString otherRef =
                        other->Referentie() + u'|' + other->RekeningNr() + u'|' + other->Naam();

                    const QString editedBefore = edit.Read(*edited);
                    TFormRekeningOverzicht form(side);
                    form.resize(1500, 600);
                    bool accepted = false;
                    form.ExecDialog = [&](TFormBankVerrichting& ADialog) {
                        ADialog.show();
                        if (edit.Fixed) {
                            EXPECT_TRUE(edit.Fixed(ADialog)) << "the counterparty is offered for a change";
                        }
                        edit.Type(ADialog, side);
                        ADialog.BitBtnBekrachtigenClick();
                        accepted = ADialog.result() == QDialog::Accepted;
                        return ADialog.result();
                    };
                    form.show();
                    SelectRowOf(form, edited);
                    form.Popup_AanpassenClick();
                    ASSERT_TRUE(accepted);
                    EXPECT_TRUE(Messages.Requests().isEmpty())
                        << Messages.Requests().last().Text.toStdString();

                    if (edit.Fixed) {
                        EXPECT_EQ(edit.Read(*edited), editedBefore)
                            << "a transfer side took another counterparty";
                        EXPECT_EQ(edit.Read(*other), otherBefore);
                    } else if (*edit.Field) {
                        const QString typed = edit.Read(*edited);
                        EXPECT_NE(typed, otherBefore);
                        EXPECT_EQ(edit.Read(*other), edit.Follows ? typed : otherBefore);
                    }
                    EXPECT_EQ(other->Bedrag(), -edited->Bedrag());
                    EXPECT_EQ(other->BoekDatum(), edited->BoekDatum());
                    EXPECT_EQ(other->ValutaDatum(), edited->ValutaDatum());
                    EXPECT_EQ(other->Mededeling(), edited->Mededeling());
                    EXPECT_EQ(other->Beschrijving(), edited->Beschrijving());
                    EXPECT_EQ(other->Referentie() + u'|' + other->RekeningNr() + u'|' + other->Naam(),
                              otherRef);
                    EXPECT_EQ(Dump(*First.Spaar), firstSpaar);
                    EXPECT_EQ(Dump(*First.Zicht), firstZicht);
                    ExpectPaired(First);
                    ExpectPaired(Second);
                    EXPECT_TRUE(Context.Saved.Contains(soSpaarrekening));
                    EXPECT_TRUE(Context.Saved.Contains(soZichtRekening));
                    if (assigned) {
                        // The payment is the movement's, whichever side was edited: it follows, stays
                        // with its party, and the other transfer's payment stays as it was.
                        EXPECT_EQ(LineOf(Second), secondLine) << "the payment no longer stands for its side";
                        EXPECT_EQ(secondLine->Bedrag(), Second.Zicht->Bedrag());
                        EXPECT_EQ(secondLine->Datum(), Second.Zicht->BoekDatum());
                        EXPECT_EQ(secondLine->Mededeling(), Second.Zicht->Mededeling());
                        EXPECT_EQ(secondLine->Omschrijving(), Second.Zicht->Beschrijving());
                        EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), 2);
                        EXPECT_EQ(LineDump(*firstLine), firstLineBefore);
                        EXPECT_TRUE(Context.Saved.Contains(soBetalingsOverzicht));
                    }

                    // The delete of the edited side, the newest of its account.
                    Messages.Clear();
                    Messages.Answer(mrYes);
                    SelectRowOf(form, edited);
                    form.Popup_DeleteClick();
                    ASSERT_EQ(Messages.Requests().size(), 1);
                    EXPECT_TRUE(
                        Messages.Requests()[0].Text.contains(QStringLiteral("De tegenboeking op de ")))
                        << Messages.Requests()[0].Text.toStdString();
                    EXPECT_EQ(Messages.Requests()[0].Text.contains(
                                  QStringLiteral("De betaling op leverancier [SCHILD] - Schilders BV in het "
                                                 "betalingsoverzicht wordt mee verwijderd.")),
                              assigned)
                        << Messages.Requests()[0].Text.toStdString();
                    Messages.Clear();
                    EXPECT_EQ(Supplier->BetalingsOverzicht()->Count(), assigned ? 1 : 0);
                    if (assigned) {
                        EXPECT_EQ(LineOf(First), firstLine);
                        EXPECT_EQ(LineDump(*firstLine), firstLineBefore);
                    }
                    ASSERT_EQ(Context.SpaarRekening().Count(), 1);
                    ASSERT_EQ(Context.ZichtRekening().Count(), 2);
                    EXPECT_EQ(Dump(*Context.SpaarRekening().Verrichting(0)), firstSpaar);
                    EXPECT_EQ(Context.SpaarRekening().Balans(), spaarBefore + Currency::FromCents(4000));
                    EXPECT_EQ(Context.ZichtRekening().Balans(), zichtBefore - Currency::FromCents(4000));
                }
            }
        }
}

// A delete of either side of the older of two equal transfers, once the newer is gone, takes
// its own partner, linked or not; a delete of a side whose partner is not the newest of the
// other account is refused and changes nothing, and so is an edit whose date lies outside the
// fiscal year.
TEST_F(TransferSides, EitherSideDeletesBothAndARefusalChangesNothing) {
    for (const bool legacy : {false, true}) {
        for (const TTypeRekening side : {tSpaarRekening, tZichtRekening}) {
            SCOPED_TRACE(CaseName(legacy, side));
            BookTwoAfresh(legacy);
            // A later manual line on the other account: the partner is no longer its newest.
            const TTypeRekening otherType = side == tSpaarRekening ? tZichtRekening : tSpaarRekening;
            TVerrichting* later =
                AddTransaction(otherType, QStringLiteral("LATER"), 7, tManueel, EncodeDate(2025, 9, 20));
            const QString dumps =
                Dump(*First.Spaar) + Dump(*First.Zicht) + Dump(*Second.Spaar) + Dump(*Second.Zicht);
            TFormRekeningOverzicht form(side);
            form.resize(1500, 600);
            form.ExecDialog = [&](TFormBankVerrichting& ADialog) {
                ADialog.show();
                ADialog.dtpDatum->setDate(QDate(2026, 1, 5));
                ADialog.BitBtnBekrachtigenClick();
                EXPECT_NE(ADialog.result(), QDialog::Accepted);
                return int(QDialog::Rejected);
            };
            form.show();
            Context.Saved = {};
            SelectRowOf(form, side == tSpaarRekening ? Second.Spaar : Second.Zicht);
            form.Popup_AanpassenClick();
            ASSERT_EQ(Messages.Requests().size(), 1);
            EXPECT_EQ(Messages.Requests()[0].Text,
                      QStringLiteral("Datum ligt niet in het huidige boekjaar!"));
            Messages.Clear();
            form.Popup_DeleteClick();
            ASSERT_EQ(Messages.Requests().size(), 1);
            EXPECT_TRUE(
                Messages.Requests()[0].Text.startsWith(QStringLiteral("Deze verrichting is een overboeking")))
                << Messages.Requests()[0].Text.toStdString();
            Messages.Clear();
            EXPECT_EQ(Dump(*First.Spaar) + Dump(*First.Zicht) + Dump(*Second.Spaar) + Dump(*Second.Zicht),
                      dumps);
            EXPECT_TRUE(Context.Saved.IsEmpty());

            // The later line gone, the newer transfer from its other side, then the older from this side.
            TRekeningList& laterAccount = RekeningOf(Context, otherType);
            laterAccount.Delete(laterAccount.IndexOfObject(later));
            DeleteVerrichting(Context, otherType, side == tSpaarRekening ? *Second.Zicht : *Second.Spaar);
            ExpectPaired(First);
            form.UpdateRekeningOverzicht();
            Messages.Answer(mrYes);
            SelectRowOf(form, side == tSpaarRekening ? First.Spaar : First.Zicht);
            form.Popup_DeleteClick();
            Messages.Clear();
            EXPECT_EQ(Context.SpaarRekening().Count(), 0);
            ASSERT_EQ(Context.ZichtRekening().Count(), 1);
            EXPECT_EQ(Context.ZichtRekening().Verrichting(0)->Referentie(), QStringLiteral("IMP-1"));
        }
    }
}

// Each way "Financieel..." books a transfer between the two accounts, each side names the
// other's document number (the numbers differ, for an imported line stands before it in the
// current account), so that the pair is found by its link and not by what the two say: a
// side whose message and day were changed elsewhere (a workbook edited by hand) is still
// found from its partner, and a look-alike booked beside it is not.
TEST_F(TransferSides, ABookingLinksBothSidesByTheirNumbers) {
    struct TCase {
        const char* Name;
        TTypeRekening Rekening;
        TFinancieelKind Kind;
        int Cents;
    };
    const TCase cases[] = {
        {"from the current account to savings", tZichtRekening, fkSpaar, -4000},
        {"on the savings account from the current account", tSpaarRekening, fkZicht, 4000},
        {"on the savings account back to the current account", tSpaarRekening, fkZicht, -4000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Context.ZichtRekening().Clear();
        Context.SpaarRekening().Clear();
        AddTransaction(tZichtRekening, QStringLiteral("IMP-1"), 500, tBankImport, EncodeDate(2025, 2, 1));
        TFinancieelInput in;
        in.Rekening = c.Rekening;
        in.Kind = c.Kind;
        in.Bedrag = Currency::FromCents(c.Cents);
        in.IBANRekening = QString::fromLatin1(c.Rekening == tSpaarRekening ? cSpaar : cZicht);
        in.IBANTegen = QString::fromLatin1(c.Rekening == tSpaarRekening ? cZicht : cSpaar);
        in.BoekDatum = EncodeDate(2025, 9, 12);
        in.Mededeling = QStringLiteral("Overboeking");
        for (int i = 0; i < 2; ++i) {
            NieuweVerrichtingToewijzen(Context, in, FinancieelDocNr(Context, in));
        }
        ASSERT_EQ(Context.SpaarRekening().Count(), 2);
        ASSERT_EQ(Context.ZichtRekening().Count(), 3);
        TVerrichting* spaar = Context.SpaarRekening().Verrichting(0);
        TVerrichting* zicht = Context.ZichtRekening().Verrichting(1);
        ASSERT_NE(spaar->DocNr(), zicht->DocNr());
        EXPECT_EQ(spaar->TarvoDocNumber(), zicht->DocNr()) << "the savings side names no partner";
        EXPECT_EQ(zicht->TarvoDocNumber(), spaar->DocNr()) << "the current account's side names no partner";
        for (TVerrichting* side : {spaar, zicht}) {
            side->SetMededeling(QStringLiteral("Elders gewijzigd"));
            side->SetBoekDatum(EncodeDate(2025, 9, 20));
            EXPECT_EQ(FindTegenboeking(Context, tSpaarRekening, *spaar), zicht);
            EXPECT_EQ(FindTegenboeking(Context, tZichtRekening, *zicht), spaar);
        }
    }
}

// A transfer whose current-account side is booked on a supplier and split over the owners
// (the association's own supplier offers "Verdelen..." for it): "Aanpassen..." of the amount
// of either side is refused with the split's message and changes neither side nor the
// payment; a new date is taken by both sides and the payment, and the split stays, also for a
// pair and a split stored before either was linked.
TEST_F(TransferSides, ASplitPaymentKeepsTheTransfersAmountFromEitherSide) {
    for (const bool legacy : {false, true}) {
        for (const TTypeRekening side : {tSpaarRekening, tZichtRekening}) {
            SCOPED_TRACE(CaseName(legacy, side));
            BookTwoAfresh(legacy);
            ASSERT_TRUE(AddVerrichtingToTegenpartij(Context, tpLeverancier, QStringLiteral("SCHILD"),
                                                    *Second.Zicht, QStringLiteral("ZICHT")));
            TBetalingsInfo* line =
                FindGekoppeldeVerrichting(Context, tZichtRekening, *Second.Zicht).BetalingsInfo;
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(SplitPaymentLine(Context, Supplier->ID(), *line,
                                         {{QStringLiteral("E1"), line->Bedrag()}}, QString()));
            if (legacy) {
                for (TBetalingsOverzicht* list :
                     {Supplier->BetalingsOverzicht(), &Owner->BetalingsOverzicht()})
                    for (const auto& l : *list)
                        l->SetAfpunting(0);
            }
            ASSERT_TRUE(PaymentLineSplit(Context, Supplier->ID(), *line));
            Context.Saved = {};
            const QString before = Dump(*Second.Spaar) + Dump(*Second.Zicht) + LineDump(*line);
            TVerrichting* edited = side == tSpaarRekening ? Second.Spaar : Second.Zicht;

            TFormRekeningOverzicht form(side);
            form.resize(1500, 600);
            bool amount = true;
            form.ExecDialog = [&](TFormBankVerrichting& ADialog) {
                ADialog.show();
                if (amount) {
                    ADialog.edBedrag->setText(side == tSpaarRekening ? QStringLiteral("55,10")
                                                                     : QStringLiteral("-55,10"));
                    ADialog.edBedragExit();
                } else {
                    ADialog.dtpDatum->setDate(QDate(2025, 9, 15));
                }
                ADialog.BitBtnBekrachtigenClick();
                return ADialog.result();
            };
            form.show();
            SelectRowOf(form, edited);
            form.Popup_AanpassenClick();
            ASSERT_EQ(Messages.Requests().size(), 1);
            EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(
                QStringLiteral("Deze lijn is verdeeld over de eigenaars")))
                << Messages.Requests()[0].Text.toStdString();
            Messages.Clear();
            EXPECT_EQ(Dump(*Second.Spaar) + Dump(*Second.Zicht) + LineDump(*line), before);
            EXPECT_TRUE(Context.Saved.IsEmpty());

            amount = false;
            SelectRowOf(form, edited);
            form.Popup_AanpassenClick();
            EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().last().Text.toStdString();
            EXPECT_EQ(Second.Spaar->BoekDatum(), EncodeDate(2025, 9, 15));
            EXPECT_EQ(Second.Zicht->BoekDatum(), EncodeDate(2025, 9, 15));
            EXPECT_EQ(LineOf(Second), line);
            EXPECT_EQ(line->Datum(), EncodeDate(2025, 9, 15));
            EXPECT_TRUE(PaymentLineSplit(Context, Supplier->ID(), *line))
                << "the split was lost with the date";
            EXPECT_EQ(Owner->BetalingsOverzicht().Balans(), Currency::FromCents(-4000));
        }
    }
}
