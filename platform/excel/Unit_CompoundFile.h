#pragma once
// Reading and writing OLE compound files, the wrapper of an encrypted workbook.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

// OLE compound files: a small file system (storages and streams) inside one file,
// the container Office puts encrypted workbooks in. Paths name a stream through its
// storages with "/" between the names, e.g. "\x06DataSpaces/Version"; names compare
// without regard to case, as the format does.

// Reads version 3 (512-byte sectors) and version 4 (4096-byte sectors) files. Every
// sector chain, index and size is checked against the file, so a damaged or hostile
// file raises EExcelDamagedFile instead of looping or reading out of bounds.
class TCompoundFileReader {
public:
    explicit TCompoundFileReader(const QByteArray& AData);

    bool HasStream(const QString& APath) const;
    QByteArray Stream(const QString& APath) const; // EExcelDamagedFile when absent or broken
    QStringList StreamPaths() const;               // every stream, storages first-to-last

private:
    struct TEntry {
        QString Name;
        uint8_t Type = 0;
        uint32_t Left = 0, Right = 0, Child = 0, Start = 0;
        uint64_t Size = 0;
    };
    QByteArray FData;
    int FSectorShift = 9;
    uint32_t FMiniCutoff = 4096;
    std::vector<uint32_t> FFat;
    std::vector<uint32_t> FMiniFat;
    std::vector<TEntry> FEntries;
    QByteArray FMiniStream;
    std::map<QString, std::pair<QString, uint32_t>> FPaths; // upper-cased path -> spelling, entry

    uint32_t SectorCount() const;
    QByteArray SectorBytes(uint32_t ASector) const;
    QByteArray ReadChain(uint32_t AStart, uint64_t ASize) const;
    void ReadFat(const QByteArray& AHeader);
    void ReadDirectory(uint32_t AStart);
    void CollectPaths(uint32_t AChild, const QString& APrefix, std::vector<bool>& AVisited);
};

// Builds a compound file from streams; storages on the way are made as needed.
// Version 3 is what Office writes for encrypted workbooks; version 4 exists so the
// reader can be proved on both.
class TCompoundFileWriter {
public:
    explicit TCompoundFileWriter(int AMajorVersion = 3);
    void AddStream(const QString& APath, const QByteArray& AData);
    QByteArray Save() const;

private:
    struct TNode {
        QString Name;
        bool IsStorage = false;
        QByteArray Data;
        std::vector<int> Children; // indexes into FNodes
    };
    int FMajorVersion;
    std::vector<TNode> FNodes; // [0] = root

    int ChildNamed(int AParent, const QString& AName) const;
};
