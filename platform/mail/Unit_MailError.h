#pragma once
// The error raised when a mail cannot be built or sent.
#include "Unit_Errors.h"

// Raised when a mail cannot be built or sent; the text says why, in words the
// user can act on (the server's own reply included where there is one).
class EMailError : public EMervaloError {
public:
    using EMervaloError::EMervaloError;
};
