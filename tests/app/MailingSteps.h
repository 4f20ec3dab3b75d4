#pragma once
// The agent's mail settings for the mailing tests, against a local SMTP server.
#include "LocalSmtpServer.h"
#include "Unit_Config.h"

#include <QString>

inline const QString kSender = QStringLiteral("info@lambrechts.example");
inline const QString kPassword = QStringLiteral("Geheim-2026");
inline const QString kAgent = QStringLiteral("els@lambrechts.example");

// The agent's mail settings, against the local server; his own identity (the supplier
// record "SYNDICUS") too unless it stays the demo's.
inline void UseTestMailServer(TConfig& AConfig, const TLocalSmtpServer& ASmtp, bool AAgentOfTheDemo = false) {
    AConfig.SetMail_SMTPServer(QStringLiteral("localhost"));
    AConfig.SetMail_SMTPPort(ASmtp.ImplicitPort);
    AConfig.SetMail_UseTLS(true);
    AConfig.SetMail_SenderName(QStringLiteral("Syndicus Lambrechts"));
    AConfig.SetMail_SenderMailAddress(kSender);
    AConfig.SetMail_SenderMailPWD(kPassword);
    AConfig.SetMail_Signature(QString());
    if (AAgentOfTheDemo) {
        AConfig.WriteConfigToIniFile();
        return;
    }
    AConfig.SetSyndicus_Bedrijf(QStringLiteral("Kantoor Lambrechts"));
    AConfig.SetSyndicus_Naam(QStringLiteral("Els Lambrechts"));
    AConfig.SetSyndicus_Tel1(QStringLiteral("09 123 45 67"));
    AConfig.SetSyndicus_email(kAgent);
    AConfig.WriteConfigToIniFile();
}
