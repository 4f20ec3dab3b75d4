#pragma once
// The program's exceptions that carry a text for the user.
#include <QString>
#include <stdexcept>

// Base of every exception the program raises with a text meant for the user.
class EMervaloError : public std::runtime_error {
public:
    explicit EMervaloError(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A text that cannot be converted to the value asked for (a date, a number).
class EConvertError : public EMervaloError {
public:
    using EMervaloError::EMervaloError;
};

// A list index out of range, with the wording the registers report.
class EListError : public EMervaloError {
public:
    using EMervaloError::EMervaloError;
};

// An operation that stopped after a box told the user why. It is passed up so that what
// depends on the operation ends too; no second box shows it.
class EReportedError : public EMervaloError {
public:
    using EMervaloError::EMervaloError;
};

// Every failure box built from what a library or the system said takes this one form:
// first, in Dutch, what did not happen and to what; then, on a line of its own,
// "Technische reden: " and that account as it came, for whoever helps the user. A reason
// that already has this form (a failed save inside a larger step) keeps its own sentence
// under the outer one, so the technical account still comes last.
inline const QString cTechnischeReden = QStringLiteral("Technische reden: ");
inline QString FailureText(const QString& AWhat, const QString& AReason) {
    if (AReason.trimmed().isEmpty()) return AWhat;
    // A box whose own heading says what did not happen holds the reason alone.
    if (AWhat.isEmpty()) return AReason.contains(cTechnischeReden) ? AReason : cTechnischeReden + AReason;
    if (AReason.contains(cTechnischeReden)) return AWhat + QLatin1Char('\n') + AReason;
    return AWhat + QLatin1Char('\n') + cTechnischeReden + AReason;
}

// A file that could not be read or written, in that form.
inline QString FileReadFailure(const QString& APath, const QString& AReason) {
    return FailureText(QStringLiteral("Het bestand ") + APath + QStringLiteral(" kan niet worden gelezen."),
                       AReason);
}
inline QString FileWriteFailure(const QString& APath, const QString& AReason) {
    return FailureText(
        QStringLiteral("Het bestand ") + APath + QStringLiteral(" kan niet worden geschreven."), AReason);
}

// What an exception says: the program's own text, else the library's.
inline QString ReasonOf(const std::exception& AError) {
    if (const auto* own = dynamic_cast<const EMervaloError*>(&AError)) return own->Message();
    return QString::fromUtf8(AError.what());
}
