// mvxl: a workbook as JSON and back, for tests and the template build.
//   mvxl dump FILE [--password P]          prints the workbook as one JSON object
//   mvxl build FORM.json OUT [--password P] writes a workbook from that form
// Exit codes: 0 done, 1 wrong usage, 2 cannot open or write, 3 wrong or missing password.
#include "Unit_ExcelJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: mvxl dump FILE [--password P]\n       mvxl build FORM.json OUT [--password P]\n");
    return 1;
}
void Fail(const QString& AMessage) {
    std::fprintf(stderr, "mvxl: %s\n", AMessage.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    QStringList Args = App.arguments().mid(1);
    QString Password;
    const int At = int(Args.indexOf(QStringLiteral("--password")));
    if (At >= 0) {
        if (At + 1 >= Args.size()) return Usage();
        Password = Args[At + 1];
        Args.remove(At, 2);
    }
    if (Args.isEmpty()) return Usage();
    ExcelApplication Excel;
    try {
        if (Args[0] == QLatin1String("dump") && Args.size() == 2) {
            Workbook Book = Excel.Workbooks().Open(TOpenOptions{Args[1], Password, true});
            const QByteArray Json = QJsonDocument(WorkbookToJson(Book)).toJson(QJsonDocument::Compact);
            std::fwrite(Json.constData(), 1, size_t(Json.size()), stdout);
            std::fputc('\n', stdout);
            return 0;
        }
        if (Args[0] == QLatin1String("build") && Args.size() == 3) {
            QFile Form(Args[1]);
            if (!Form.open(QIODevice::ReadOnly)) {
                Fail(QStringLiteral("not found: %1").arg(Args[1]));
                return 2;
            }
            QJsonParseError Error;
            const QJsonDocument Doc = QJsonDocument::fromJson(Form.readAll(), &Error);
            if (!Doc.isObject()) {
                Fail(QStringLiteral("%1: %2").arg(Args[1], Error.errorString()));
                return 2;
            }
            Workbook Book = WorkbookFromJson(Excel, Doc.object());
            SetWorkbookPassword(Book, Password);
            Book.SaveCopyAs(Args[2]);
            return 0;
        }
    } catch (const EExcelWrongPassword& E) {
        Fail(E.Message());
        return 3;
    } catch (const EMervaloError& E) {
        Fail(E.Message());
        return 2;
    } catch (const std::exception& E) {
        Fail(QString::fromLocal8Bit(E.what()));
        return 2;
    }
    return Usage();
}
