#pragma once
// The one way the program asks the user something, which tests answer from a script.
#include <QList>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>

// The one way the program asks the user something. On screen a message box; in
// tests a scripted responder that records each question and answers it, so no
// test ever blocks on a modal window. Core code calls it through ShowMessage /
// AskMessage; the window installs its service at start-up.

enum TMsgDlgType : uint8_t {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4
};

enum TMsgDlgBtn : uint8_t {
    mbYes = 0,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// Set of buttons, bit n = button with ordinal n (16 bits).
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons Btn(TMsgDlgBtn ABtn) {
    return static_cast<TMsgDlgButtons>(1u << ABtn);
}
template <typename... T> constexpr TMsgDlgButtons Buttons(T... ABtns) {
    return static_cast<TMsgDlgButtons>((0u | ... | Btn(ABtns)));
}

// Result codes of a dialog (the platform's modal results).
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrTryAgain = 10,
    mrContinue = 11,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

struct TMessageRequest {
    QString Caption; // window caption as it will be shown
    QString Title;   // main instruction (may be empty)
    QString Text;    // message text
    TMsgDlgType Kind = mtCustom;
    TMsgDlgButtons Buttons = 0;
    // The button Enter presses, when the caller names one of Buttons; otherwise the box's
    // own choice.
    std::optional<TMsgDlgBtn> DefaultButton;
};

class IMessageService {
public:
    virtual ~IMessageService() = default;
    virtual int Ask(const TMessageRequest& ARequest) = 0;
};

// The service in use; without one installed, questions go to stderr and get the named
// default button, else the first offered button of OK, Yes, Retry, Close, Cancel, No
// (OK when none).
IMessageService& MessageService();
// Installs AService (nullptr restores the default); returns the previous one.
IMessageService* SetMessageService(IMessageService* AService);

int AskMessage(const TMessageRequest& ARequest);
// A plain message box with an OK button and the program's name as caption.
void ShowMessage(const QString& AText);

// The answer a button gives.
int ResultOfButton(TMsgDlgBtn ABtn);
// The default answer for a set of buttons (see MessageService()).
int DefaultAnswer(TMsgDlgButtons AButtons);
// The answer of Enter on the box: its named default button when it offers it, else
// DefaultAnswer.
int DefaultAnswer(const TMessageRequest& ARequest);
// The answer of a run that nobody watches: never the one that saves or goes on, so the
// first offered of No, Cancel, Close, OK, Abort, Ignore (Cancel when none).
int UnattendedAnswer(TMsgDlgButtons AButtons);
// Makes the program's service one that writes every question to the error output and
// takes the unattended answer.
void InstallUnattendedMessageService();

// Counts the error boxes shown while it lives; every question still goes to the service
// that was in use before it.
class TErrorBoxCounter : public IMessageService {
public:
    TErrorBoxCounter();
    ~TErrorBoxCounter() override;
    TErrorBoxCounter(const TErrorBoxCounter&) = delete;
    TErrorBoxCounter& operator=(const TErrorBoxCounter&) = delete;
    int Ask(const TMessageRequest& ARequest) override;
    int Count() const { return FCount; }

private:
    IMessageService& FShown;
    IMessageService* FInstalled;
    int FCount = 0;
};

// Test double: records every request (its default button too) and answers from a queue;
// when the queue is empty, as Enter would (DefaultAnswer of the request).
class TScriptedMessageService : public IMessageService {
public:
    TScriptedMessageService();
    ~TScriptedMessageService() override;
    int Ask(const TMessageRequest& ARequest) override;
    void Answer(int AResult) { FAnswers.push_back(AResult); }
    const QList<TMessageRequest>& Requests() const { return FRequests; }
    void Clear() {
        FRequests.clear();
        FAnswers.clear();
    }

private:
    IMessageService* FPrevious;
    QList<TMessageRequest> FRequests;
    std::deque<int> FAnswers;
};
