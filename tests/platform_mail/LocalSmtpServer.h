#pragma once
// Local SMTP servers (smtp_server.py on python3-aiosmtpd) for the tests on loopback,
// with a certificate authority made for the run: one port offering STARTTLS, one with
// TLS from the first byte, one plain without login, one STARTTLS with a certificate
// for another host. Every accepted message lands in the "out" folder.
#include "Processes.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

class TLocalSmtpServer {
public:
    TLocalSmtpServer() = default;
    TLocalSmtpServer(const TLocalSmtpServer&) = delete;
    TLocalSmtpServer& operator=(const TLocalSmtpServer&) = delete;
    ~TLocalSmtpServer() { Stop(); }

    int StartTlsPort = 0, ImplicitPort = 0, PlainPort = 0, OtherHostPort = 0;

    // A loopback port that nothing listens on at this moment.
    static int FreePort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

    QString Path(const QString& AName) const { return FDir.filePath(AName); }
    QString CAFile() const { return Path("ca.pem"); }

    // Empty when every server listens, else why not.
    QString Start(const QString& AUser, const QString& APassword) {
        QDir().mkpath(Path("out"));
        if (const QString problem = MakeCertificates(); !problem.isEmpty())
            return "the test certificates could not be made: " + problem;
        StartTlsPort = FreePort();
        ImplicitPort = FreePort();
        PlainPort = FreePort();
        OtherHostPort = FreePort();
        // It runs until its input closes.
        FServer = std::make_unique<TPeer>(
            "the test SMTP server (smtp_server.py)", Python(),
            QStringList{
                Script("smtp_server.py"), "--outdir", Path("out"), "--cert", Path("localhost.pem"), "--key",
                Path("localhost.key"), "--othercert", Path("otherhost.invalid.pem"), "--otherkey",
                Path("otherhost.invalid.key"), "--user", AUser, "--password", APassword, "--ports",
                QString("%1,%2,%3,%4").arg(StartTlsPort).arg(ImplicitPort).arg(PlainPort).arg(OtherHostPort)},
            TProcessOptions{.KeepInputOpen = true});
        if (!FServer->Start()) return QString::fromStdString(FServer->Result().Failure);
        while (FServer->Process().waitForReadyRead(20000))
            if (FServer->Process().readAllStandardOutput().contains("READY")) return {};
        return QString::fromStdString(FServer->Stop().ExitMessage()) + " without saying READY";
    }

    void Stop() {
        if (!FServer) return;
        FServer->Stop();
        FServer.reset();
    }

    // The received messages' file names in the order they arrived.
    QStringList Received() const {
        QStringList names = QDir(Path("out")).entryList({"*.eml"}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
            return A.section('.', 0, 0).toInt() < B.section('.', 0, 0).toInt();
        });
        return names;
    }
    // A received message as a mail program decodes it (read_eml.py), with its envelope
    // recipients under "envelope".
    QJsonObject Read(const QString& AName) const {
        const TProcessResult p = RunPeer("the mail reader (read_eml.py)", Python(),
                                         {Script("read_eml.py"), Path("out/" + AName)}, {.TimeoutMs = 30000});
        EXPECT_TRUE(PeerSucceeded(p));
        QJsonObject mail = QJsonDocument::fromJson(p.Out).object();
        QFile env(Path("out/" + QString(AName).replace(".eml", ".env")));
        if (env.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(env.readAll()).split('\n', Qt::SkipEmptyParts);
            mail["envelope"] = QJsonArray::fromStringList(lines.mid(1));
        }
        return mail;
    }
    void ClearReceived() const {
        QDir out(Path("out"));
        for (const QString& f : out.entryList(QDir::Files))
            out.remove(f);
    }

private:
    static QString Python() { return "/usr/bin/python3"; }
    static QString Script(const QString& AName) {
        return qEnvironmentVariable("MERVALO_SOURCE_DIR") + "/tests/platform_mail/" + AName;
    }
    // Empty when openssl made what AArgs ask; otherwise why not.
    QString OpenSsl(const QStringList& AArgs) const {
        const testing::AssertionResult made = PeerSucceeded(
            RunProgram("openssl", AArgs, {.TimeoutMs = 60000, .WorkingDirectory = FDir.path()}));
        return made ? QString() : QString::fromUtf8(made.message());
    }
    QString MakeCertificates() const {
        if (QString problem = OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                                       "-out", "ca.pem", "-days", "2", "-subj", "/CN=Mervalo Test CA"});
            !problem.isEmpty())
            return problem;
        for (const QString name : {"localhost", "otherhost.invalid"}) {
            QFile ext(Path(name + ".ext"));
            if (!ext.open(QIODevice::WriteOnly)) return ext.fileName() + ": " + ext.errorString();
            ext.write(("subjectAltName=DNS:" + name + "\n").toUtf8());
            ext.close();
            QString problem = OpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key",
                                       "-out", name + ".csr", "-subj", "/CN=" + name});
            if (problem.isEmpty())
                problem = OpenSsl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                   "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile",
                                   name + ".ext"});
            if (!problem.isEmpty()) return problem;
        }
        return {};
    }

    QTemporaryDir FDir;
    std::unique_ptr<TPeer> FServer;
};
