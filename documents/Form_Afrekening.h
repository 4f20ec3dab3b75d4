#pragma once
// The settlements overview "Overzicht Afrekeningen", docked in the main window.
#include "Form_BaseParent.h"

#include <functional>
#include <memory>

class QCheckBox;
class QToolButton;
class TAfrekeningMailSurroundings;
class TEigenaar;
class TFormSendMail;
struct TAfrekeningMail;

// "Overzicht Afrekeningen": every owner's settlement of the active year with its mail
// state and PDF; makes the statements, opens the PDFs and mails the settlements.
class TFormAfrekening : public TFormBaseParent {
    Q_OBJECT
public:
    struct TActions {
        std::function<void()> GenerateGlobal;            // the global cost statement
        std::function<bool(const QString&)> GenerateOne; // one owner's settlement; none: disabled
        std::function<bool()> GenerateAll;               // every owner's; none: disabled
        std::function<void(const QString&)> OpenFile;    // the shell's "Open", also for a folder
        std::function<void(const TEigenaar*)> ShowOwner; // the main status bar
        std::shared_ptr<TAfrekeningMailSurroundings> Mail;
    };
    explicit TFormAfrekening(QWidget* AOwner = nullptr);
    void SetActions(TActions AActions);

    void FillStringGrid() override;
    void OpenAfrekeningDocument(int AMode);
    // The document's path without extension for the row's owner (mode 0 and 2 his
    // settlement, 1 the global cost list); empty when there is none.
    QString DocumentPath(int AMode) const;
    void spdbtnGlobalReportClick();
    void spdbtnIndividueleAfrekeningClick();
    void spdBtnAlleAfrekeningenClick();
    void spdbtnMailClick();
    void mnuSendMailClick();

    QToolButton* spdbtnGlobalReport = nullptr;
    QToolButton* spdbtnIndividueleAfrekening = nullptr;
    QToolButton* spdBtnAlleAfrekeningen = nullptr;
    QToolButton* spdbtnShowAfrekeningPDF = nullptr;
    QToolButton* spdbtnShowFacturenLijstPDF = nullptr;
    QToolButton* spdbtnOpenFolder = nullptr;
    QToolButton* spdbtnMail = nullptr;
    QCheckBox* cbOnlyNotSent = nullptr;
    QAction* mnuIndividueleAfrekening = nullptr;
    QAction* mnuShowPDF = nullptr;
    QAction* mnuShowFacturenLijstPDF = nullptr;
    QAction* mnuOpenFolder = nullptr;
    QAction* mnuSendMail = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void SetColumnWidths() override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TEigenaar* RowOwner(int ARow) const;
    void RowSelected(int ARow);
    void RefillKeepingRow();
    void PopupOpening();

    TActions FActions;
};

// The send dialog showing one settlement mail for review: with APosition above 0 as
// part of the mailing to all owners ("Alles verzenden" and "Skip", the caption counting
// the owners), otherwise for the selected owner.
void FillReviewDialog(TFormSendMail& ADialog, const TAfrekeningMail& AMail, const QString& ATitel,
                      int APosition, int ACount);
// The mail as the review dialog holds it, with the user's changes: recipients, subject,
// body and attachments (the sender is always the settings').
void ReadReviewDialog(const TFormSendMail& ADialog, TAfrekeningMail& AMail);
