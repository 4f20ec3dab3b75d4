#pragma once
// The dialog for one document of a general meeting.
#include "Form_BaseParentDialogForm.h"
#include "Unit_DateField.h"

#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QToolButton;

// "Ingave Document AV" (or "Aanpassen Document AV"): the link, name and date of one
// document of a general meeting. OK only with an existing file and a name; the date may
// be left blank.
class TFormAV : public TFormBaseParentDialog {
    Q_OBJECT
public:
    explicit TFormAV(QWidget* AOwner = nullptr);

    void SetCaption(const QString& ACaption);
    void accept() override;
    void spdbtnLinkClick();

    QLineEdit* edLink = nullptr;
    QToolButton* spdbtnLink = nullptr;
    QComboBox* ComboBox1 = nullptr;
    // Blank for a document without a date; its text() is the date as the list reads it.
    TDateField* edDatum = nullptr;
    // Asks for a file (title, filter, current file); empty when none was chosen.
    // The file dialog unless a test sets its own.
    std::function<QString(const QString& ATitle, const QString& AFilter, const QString& ACurrent)> PickFile;
};
