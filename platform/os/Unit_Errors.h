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
