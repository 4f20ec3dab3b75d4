/*
 * Compound-file detection is checked with one matching signature and with a ZIP header.
 */
#include "Unit_OfficeCrypto.h"

#include <gtest/gtest.h>

TEST(OfficeCrypto, RecognisesCompoundFiles) {
    EXPECT_TRUE(officecrypto::IsCompoundFile(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12)));
    EXPECT_FALSE(officecrypto::IsCompoundFile(QByteArray("PK\x03\x04")));
}
