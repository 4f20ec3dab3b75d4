/*
 * Builds the rows and labels that booking dialogs are put together from, and runs the amount box.
 * The builders create their widgets under the given parent and return a layout the caller still
 * has to place; widgets the caller needs later come back through reference parameters. TAmountBox
 * holds the amount itself and treats the text of the box as a view of it: SetValue writes both,
 * and Commit parses the text back when focus leaves. While the user types, Value still gives the
 * old amount, so code that reads it with the focus in the box must call Commit first.
 */
#include "Unit_BookingWidgets.h"

#include "Unit_AppLocale.h"
#include "Unit_DateTime.h"
#include "Unit_FieldOrder.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_VME.h"

#include "Unit_DateField.h"
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TCharacter PartyOfKindIndex(int AIndex) {
    switch (AIndex) {
    case 0:
        return tpEigenaar;
    case 1:
        return tpLeverancier;
    case 2:
        return tpGrootBoekRekening;
    default:
        return tpOnbekend;
    }
}

void MarkRequiredBox(QWidget* ABox, bool AEmpty) {
    // The normal colour comes from the application's palette, because the box's own palette may
    // still hold the warning colour.
    QPalette pal = ABox->palette();
    pal.setColor(QPalette::Base,
                 AEmpty ? QColor(0xFF, 0xEB, 0xE1) : QApplication::palette().color(QPalette::Base));
    ABox->setPalette(pal);
}

QHBoxLayout* BuildDateRow(QWidget* AParent, QDateEdit*& ADate) {
    ADate = new TDateField(AParent);
    auto* row = new QHBoxLayout;
    row->addWidget(ADate, 1);
    // The click handlers outlive this call, so they capture a copy of the pointer and not the
    // caller's variable behind ADate.
    QDateEdit* date = ADate;
    auto button = [&](const char* AText, std::function<TDate()> ADay) {
        auto* b = new QPushButton(QString::fromLatin1(AText), AParent);
        b->setObjectName(QStringLiteral("btn") + QString::fromLatin1(AText));
        // Enter in a field confirms the dialog; it must never set the date instead.
        b->setAutoDefault(false);
        MarkSpeedButton(b);
        QObject::connect(b, &QPushButton::clicked, AParent, [date, ADay] {
            if (const TDate day = ADay()) date->setDate(ToQDate(day));
        });
        row->addWidget(b);
    };
    // The year is looked up at each click, so the buttons follow a change of the active year.
    // Without one the day is 0, and the click leaves the date as it is.
    auto year = [] { return ModelContext().ActiveBoekjaar(); };
    button("OVR", [year] { return year() ? year()->OVRDate() : TDate(0); });
    button("AFS", [year] { return year() ? year()->AFSDate() : TDate(0); });
    button("Vandaag", [] { return Today(); });
    return row;
}

QLabel* TitleLabel(QWidget* AParent, const QString& AText) {
    auto* title = new QLabel(AText, AParent);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    return title;
}

QHBoxLayout* BuildOkCancelRow(QWidget* AParent, QPushButton*& AOk, QPushButton*& ACancel) {
    auto* row = new QHBoxLayout;
    AOk = new QPushButton(QStringLiteral("OK"), AParent);
    ACancel = new QPushButton(QStringLiteral("Cancel"), AParent);
    AOk->setDefault(true);
    row->addStretch();
    row->addWidget(AOk);
    row->addWidget(ACancel);
    return row;
}

QHBoxLayout* BuildConfirmRow(QWidget* AParent, QPushButton*& ACancel, QPushButton*& AOk) {
    auto* row = new QHBoxLayout;
    ACancel = new QPushButton(QStringLiteral("Annuleren"), AParent);
    AOk = new QPushButton(QStringLiteral("Bekrachtigen"), AParent);
    AOk->setDefault(true);
    row->addStretch();
    row->addWidget(ACancel);
    row->addWidget(AOk);
    return row;
}

// The box is the QObject parent, so this object is deleted along with it. ANext may be null; Enter
// then moves nothing.
TAmountBox::TAmountBox(QLineEdit* ABox, QWidget* ANext) : QObject(ABox), FBox(ABox), FNext(ANext) {
    InstallKeypadDecimalKey();
    FBox->setAlignment(Qt::AlignRight);
    FBox->installEventFilter(this);
    SetValue(Currency());
}

void TAmountBox::SetValue(Currency AValue) {
    FValue = AValue;
    FBox->setText(BedragToStr(FValue));
    MarkRequiredBox(FBox, FValue == Currency());
}

void TAmountBox::Commit() {
    const QString text = FBox->text().trimmed();
    // The conversion runs before SetValue is entered, so when it raises, both the amount and the
    // typed text stay. An empty box or a lone minus sign counts as zero.
    SetValue(text.isEmpty() || text == QLatin1String("-") ? Currency() : StrToBedrag(text));
}

bool TAmountBox::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched != FBox) {
        return false;
    }
    if (AEvent->type() == QEvent::FocusIn) {
        // Zero is shown as an empty box, ready for typing. With a dot as thousand separator,
        // 1.234,50 becomes 1234,50.
        FBox->setText(FValue == Currency() ? QString()
                                           : BedragToStr(FValue).remove(AppLocale().ThousandSeparator));
        FBox->selectAll();
    } else if (AEvent->type() == QEvent::FocusOut) {
        Commit();
    } else if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (FNext) FNext->setFocus();
            if (auto* next = qobject_cast<QLineEdit*>(FNext)) next->selectAll();
            // Enter is consumed here, otherwise it would also press the dialog's default button.
            // Moving the focus triggers the focus-out branch, which commits the amount.
            return true;
        }
        // Keys without printable text, such as the arrows, go straight to the box. For the others
        // NumEditKeyPress decides, and a character it has made null is swallowed.
        if (!key->text().isEmpty() && key->text()[0].isPrint()) {
            QChar c = key->text()[0];
            NumEditKeyPress(FBox, c);
            return c.isNull();
        }
    }
    return false;
}
