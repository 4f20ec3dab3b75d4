#pragma once
// The program's services trusting the test's certificate authority for mail.
#include "Unit_ProgramServices.h"

#include <QString>

// The program's services with a test's certificate authority as the mail trust store, so
// that the program mails to a local SMTP server with a certificate made for the test.
class TServicesTrustingTestCA : public TProgramServices {
public:
    TServicesTrustingTestCA(const QString& ABin, const QString& ACAFile)
        : TProgramServices(ABin), FCAFile(ACAFile) {}
    QString MailTrustStore() const override { return FCAFile; }

private:
    QString FCAFile;
};
