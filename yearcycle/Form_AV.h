#pragma once
// The dialog for one document of a general meeting.
#include "Form_BaseParentDialogForm.h"

#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QToolButton;

// "Ingave Document AV" (or "Aanpassen Document AV"): the link, name and date of one
// document of a general meeting. OK only with an existing file, a name and a date
// that is empty or valid.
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
    QLineEdit* edDatum = nullptr;
    // Asks for a file (title, filter, current file); empty when none was chosen.
    // The file dialog unless a test sets its own.
    std::function<QString(const QString& ATitle, const QString& AFilter, const QString& ACurrent)> PickFile;
};
