#include "Unit_Reminders.h"

#include <gtest/gtest.h>

TEST(Reminders, Placeholder) {
    TReminders list;
    EXPECT_EQ(list.FNewID, 1u);
}
