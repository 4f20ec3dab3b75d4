// mvdoc: a .docx as JSON, and the Word templates built from their sources.
//   mvdoc dump FILE.docx          prints the document as one JSON object
//   mvdoc build FORM.json OUT.docx writes a document from that form
// Exit codes: 0 done, 1 wrong usage, 2 cannot read or write.
#include "Unit_WordJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: mvdoc dump FILE.docx\n       mvdoc build FORM.json OUT.docx\n");
    return 1;
}
int Fail(const QString& AMessage) {
    std::fprintf(stderr, "mvdoc: %s\n", AMessage.toLocal8Bit().constData());
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    try {
        if (Args.size() == 2 && Args[0] == QLatin1String("dump")) {
            const QByteArray Json =
                QJsonDocument(DocumentToJson(Document::Open(Args[1]))).toJson(QJsonDocument::Compact);
            std::fwrite(Json.constData(), 1, size_t(Json.size()), stdout);
            std::fputc('\n', stdout);
            return 0;
        }
        if (Args.size() == 3 && Args[0] == QLatin1String("build")) {
            QFile Form(Args[1]);
            if (!Form.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("not found: %1").arg(Args[1]));
            QJsonParseError Error;
            const QJsonDocument Doc = QJsonDocument::fromJson(Form.readAll(), &Error);
            if (!Doc.isObject()) return Fail(QStringLiteral("%1: %2").arg(Args[1], Error.errorString()));
            const QByteArray Docx = DocxFromJson(Doc.object());
            QSaveFile Out(Args[2]);
            if (!Out.open(QIODevice::WriteOnly) || Out.write(Docx) != Docx.size() || !Out.commit())
                return Fail(QStringLiteral("cannot write %1").arg(Args[2]));
            return 0;
        }
    } catch (const EMervaloError& E) {
        return Fail(E.Message());
    }
    return Usage();
}
