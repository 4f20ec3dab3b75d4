#pragma once
// The fixture of the bank tests: a small association with its accounts, an owner and a supplier.
#include "TestApp.h"
#include "model_fixture.h"

#include "Unit_Leveranciers.h"
#include "Unit_MessageService.h"
#include "Unit_RekeningList.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

// The demo-like association of the bank tests: bank Fortis, current account
// BE68 5390 0754 7034, savings account BE43 0682 4377 1101, fiscal year 2025; one
// owner "E1" and one supplier "SCHILD" each with an account of their own.
class BankFixture : public ModelFixture {
protected:
    static constexpr const char* cZicht = "BE68 5390 0754 7034";
    static constexpr const char* cSpaar = "BE43 0682 4377 1101";

    void SetUp() override {
        TestApp();
        ModelFixture::SetUp();
        VME->SetNaam(QStringLiteral("Residentie Zonneweg"));
        VME->SetBank(QStringLiteral("Fortis"));
        VME->SetIBANZicht(QString::fromLatin1(cZicht));
        VME->SetIBANSpaar(QString::fromLatin1(cSpaar));
        Context.ZichtRekening().SetRekeningNummer(QString::fromLatin1(cZicht));
        Context.ZichtRekening().SetRekeningNaam(QStringLiteral("Zichtrekening VME"));
        Context.SpaarRekening().SetRekeningNummer(QString::fromLatin1(cSpaar));
        Context.SpaarRekening().SetRekeningNaam(QStringLiteral("Spaarrekening VME"));
        Owner = AddOwner(QStringLiteral("E1"));
        Owner->SetTitel(QStringLiteral("Dhr. Peeters Jan"));
        Owner->SetRekeningNummer(1, QStringLiteral("BE12345678901234"));
        auto supplier = std::make_unique<TLeverancier>(QStringLiteral("7"), QStringLiteral("SCHILD"));
        supplier->SetNaam(QStringLiteral("Schilders BV"));
        supplier->SetRekeningNummer(1, QStringLiteral("BE98765432109876"));
        Supplier =
            Context.Leveranciers().Leverancier(Context.Leveranciers().AddLeverancier(std::move(supplier)));
    }

    // A transaction of the account, as an import or a manual entry leaves it.
    TVerrichting* AddTransaction(TTypeRekening AType, const QString& ARef, double AEuro,
                                 TTypeVerrichting AKind, TDate ADate = EncodeDate(2025, 3, 1),
                                 const QString& ARekNr = QString()) {
        TRekeningList& account = AType == tSpaarRekening ? Context.SpaarRekening() : Context.ZichtRekening();
        auto v = std::make_unique<TVerrichting>(account.Count() + 1);
        v->SetReferentie(ARef);
        v->SetBedrag(Currency::FromCents(std::llround(AEuro * 100)));
        v->SetBoekDatum(ADate);
        v->SetValutaDatum(ADate);
        v->SetMunt(QStringLiteral("EUR"));
        v->SetRekeningNr(ARekNr);
        v->SetTypeVerrichting(AKind);
        return account.AddVerrichting(std::move(v));
    }

    TEigenaar* Owner = nullptr;
    TLeverancier* Supplier = nullptr;
    TScriptedMessageService Messages;
};
