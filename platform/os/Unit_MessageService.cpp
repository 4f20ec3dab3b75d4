/*
 * Routes each question through one process-wide pointer to the service in use, with a console
 * service standing in while that pointer is null. Services that wrap or replace another install
 * themselves when made and put the former one back when destroyed, so their lifetimes must nest:
 * last made, first destroyed. The pointer is neither owned nor locked here.
 */
#include "Unit_MessageService.h"

#include <cstdio>

namespace {
void PrintRequest(const TMessageRequest& ARequest) {
    QString line = ARequest.Caption;
    if (!ARequest.Title.isEmpty()) {
        line += QStringLiteral(": ") + ARequest.Title;
    }
    line += QStringLiteral(": ") + ARequest.Text;
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

class TConsoleMessageService : public IMessageService {
public:
    int Ask(const TMessageRequest& ARequest) override {
        PrintRequest(ARequest);
        return DefaultAnswer(ARequest);
    }
};

class TUnattendedMessageService : public IMessageService {
public:
    int Ask(const TMessageRequest& ARequest) override {
        PrintRequest(ARequest);
        return UnattendedAnswer(ARequest.Buttons);
    }
};

TConsoleMessageService& ConsoleService() {
    static TConsoleMessageService service;
    return service;
}

// Answers a reference to the pointer itself, so that SetMessageService can assign through it.
IMessageService*& Current() {
    static IMessageService* current = nullptr;
    return current;
}
} // namespace

IMessageService& MessageService() {
    return Current() ? *Current() : ConsoleService();
}

IMessageService* SetMessageService(IMessageService* AService) {
    IMessageService* previous = Current();
    Current() = AService;
    return previous;
}

int AskMessage(const TMessageRequest& ARequest) {
    return MessageService().Ask(ARequest);
}

void ShowMessage(const QString& AText) {
    TMessageRequest r;
    r.Caption = QStringLiteral("Mervalo");
    r.Text = AText;
    r.Kind = mtCustom;
    r.Buttons = Btn(mbOK);
    AskMessage(r);
}

// The two enumerations number their members differently (mbOK is 2, mrOk is 1), so a cast cannot
// replace this table. A value outside the enumeration gives mrNone.
int ResultOfButton(TMsgDlgBtn ABtn) {
    switch (ABtn) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    return mrNone;
}

int DefaultAnswer(TMsgDlgButtons AButtons) {
    // The order of this list decides, not the bit order: Yes, No and Cancel make the set 1 + 2 + 8
    // = 11, and mbYes is met first, giving mrYes.
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry, mbClose, mbCancel, mbNo}) {
        if (AButtons & Btn(b)) {
            return ResultOfButton(b);
        }
    }
    return mrOk;
}

int DefaultAnswer(const TMessageRequest& ARequest) {
    if (ARequest.DefaultButton && (ARequest.Buttons & Btn(*ARequest.DefaultButton))) {
        return ResultOfButton(*ARequest.DefaultButton);
    }
    return DefaultAnswer(ARequest.Buttons);
}

int UnattendedAnswer(TMsgDlgButtons AButtons) {
    // The same set 11 gives mrNo here. A set with Yes alone matches nothing and ends as mrCancel,
    // an answer that was not offered.
    for (TMsgDlgBtn b : {mbNo, mbCancel, mbClose, mbOK, mbAbort, mbIgnore}) {
        if (AButtons & Btn(b)) {
            return ResultOfButton(b);
        }
    }
    return mrCancel;
}

void InstallUnattendedMessageService() {
    // Static, because the installed pointer must outlive this call.
    static TUnattendedMessageService service;
    SetMessageService(&service);
}

// FShown is declared first and so is initialised first, while the former service is still current.
// In the other order it would refer to this object and Ask would call itself without end.
TErrorBoxCounter::TErrorBoxCounter() : FShown(MessageService()), FInstalled(SetMessageService(this)) {}

TErrorBoxCounter::~TErrorBoxCounter() {
    // FInstalled may be null where FShown is the console service; restoring the null keeps the
    // default in force.
    SetMessageService(FInstalled);
}

int TErrorBoxCounter::Ask(const TMessageRequest& ARequest) {
    if (ARequest.Kind == mtError) {
        ++FCount;
    }
    return FShown.Ask(ARequest);
}

TScriptedMessageService::TScriptedMessageService() : FPrevious(SetMessageService(this)) {}

TScriptedMessageService::~TScriptedMessageService() {
    SetMessageService(FPrevious);
}

int TScriptedMessageService::Ask(const TMessageRequest& ARequest) {
    FRequests.append(ARequest);
    if (FAnswers.empty()) {
        return DefaultAnswer(ARequest);
    }
    // Queued answers are used in the order given and are not checked against the buttons offered.
    int answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
}
