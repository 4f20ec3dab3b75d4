#pragma once
// A file the system refuses to move, replace or remove, as a viewer that keeps a document
// open holds it elsewhere; given back when the holder goes. Not every file system or user
// can hold one: Held() then says no, and the test skips.
#include <QProcess>
#include <QString>

class THeldFile {
public:
    explicit THeldFile(const QString& AName) : FName(AName) {
        FHeld = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), FName}) == 0;
    }
    ~THeldFile() {
        if (FHeld) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), FName});
    }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    bool Held() const { return FHeld; }

private:
    QString FName;
    bool FHeld = false;
};
