#pragma once
// One office for every case of a test program.
#include "GTestQt.h"
#include "Unit_WordApplication.h"

#include <memory>

// The office every case of the program shares, started at its first use and ended with the
// run (the test environment's TearDown): before the program removes its temporary folder,
// into which an office ending later would write its profile again.
inline WordApplication& SharedOffice() {
    struct TOfficeEnvironment : ::testing::Environment {
        std::unique_ptr<WordApplication> Word;
        void TearDown() override { Word.reset(); }
    };
    static auto* environment =
        static_cast<TOfficeEnvironment*>(::testing::AddGlobalTestEnvironment(new TOfficeEnvironment));
    if (!environment->Word) environment->Word = std::make_unique<WordApplication>();
    return *environment->Word;
}
