#pragma once
// What the spreadsheet engine's tests share: paths, file bytes, package parts, salts, rows.
#include "GTestQt.h"
#include "Processes.h"
#include "Unit_CompoundFile.h"
#include "Unit_Excel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Readable failures for JSON values.
inline void PrintTo(const QJsonValue& AValue, std::ostream* AOut) {
    QJsonArray Wrapper;
    Wrapper.append(AValue);
    *AOut << QJsonDocument(Wrapper).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonArray& AValue, std::ostream* AOut) {
    PrintTo(QJsonValue(AValue), AOut);
}

inline QString ToolPath(const QString& AName) {
    const QByteArray Dir = qgetenv("MERVALO_TOOLS_DIR");
    return QDir(QString::fromLocal8Bit(Dir.isEmpty() ? QByteArray("../../build/tools") : Dir))
        .filePath(AName);
}

inline QString SourcePath(const QString& ARelative) {
    const QByteArray Dir = qgetenv("MERVALO_SOURCE_DIR");
    return QDir(QString::fromLocal8Bit(Dir.isEmpty() ? QByteArray("../..") : Dir)).filePath(ARelative);
}

// A file the test made or ships; one it cannot read fails the test.
inline QByteArray ReadAll(const QString& APath) {
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << APath.toStdString();
        return QByteArray();
    }
    return File.readAll();
}

inline void WriteAll(const QString& APath, const QByteArray& AData) {
    QFile File(APath);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(AData);
}

// The salts an encrypted file's descriptor names: of the password key encryptor and of
// the data, and the data key as encrypted under the password key.
struct TEncryptionSalts {
    QByteArray Password, Data, EncryptedKey;
};
inline TEncryptionSalts EncryptionSaltsOf(const QByteArray& AFile) {
    const QByteArray Xml = TCompoundFileReader(AFile).Stream("EncryptionInfo").mid(8);
    const auto Attribute = [&](qsizetype AFrom, const QByteArray& AName) {
        const qsizetype Start = Xml.indexOf(AName + "=\"", AFrom) + AName.size() + 2;
        return QByteArray::fromBase64(Xml.mid(Start, Xml.indexOf('"', Start) - Start));
    };
    const qsizetype Encryptor = Xml.indexOf("encryptedKey ");
    return {Attribute(Encryptor, "saltValue"), Attribute(Xml.indexOf("<keyData"), "saltValue"),
            Attribute(Encryptor, "encryptedKeyValue")};
}

// The uncompressed bytes of one package part, read by Python's zipfile (a second opinion).
inline QByteArray ZipPart(const QString& AZip, const QString& APart) {
    return QByteArray::fromBase64(
        RunPython(QStringLiteral("import sys,zipfile,base64\n"
                                 "z=zipfile.ZipFile(sys.argv[1])\n"
                                 "print(base64.b64encode(z.read(sys.argv[2])).decode() if sys.argv[2] in "
                                 "z.namelist() else '')\n"),
                  {AZip, APart})
            .trimmed());
}

// A block of values written row by row: MakeRows({{"ID", 1}, {"K2", 2}}).
inline VariantArray MakeRows(std::initializer_list<std::initializer_list<Variant>> ARows) {
    VariantArray Result(int(ARows.size()), int(ARows.begin()->size()));
    int R = 1;
    for (const auto& Row : ARows) {
        int C = 1;
        for (const Variant& V : Row)
            Result(R, C++) = V;
        ++R;
    }
    return Result;
}
