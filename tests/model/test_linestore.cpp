#include "Unit_Eigenaars.h"
#include "Unit_Kavels.h"
#include "Unit_LineStore.h"

#include "GTestQt.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

TEST(LineStore, EqualValuesShareOneCopyThatOutlivesItsSource) {
    TLineText held;
    {
        QString id = QStringLiteral("F") + QString::number(12);
        held = TLineText(id);
        // The source changed or gone leaves the line's text as it was.
        id[0] = QLatin1Char('G');
    }
    EXPECT_EQ(held.Value(), QStringLiteral("F12"));
    EXPECT_TRUE(held == TLineText(QStringLiteral("F12")));
    // Letter case counts, as it does for the texts themselves.
    EXPECT_FALSE(held == TLineText(QStringLiteral("f12")));
    EXPECT_TRUE(TLineText(QString()) == TLineText());
    EXPECT_TRUE(TLineText().IsEmpty());

    const TLineLots one(QStringList{QStringLiteral("1")});
    EXPECT_TRUE(WithLot(one, QStringLiteral("2")) == TLineLots(QStringList{"1", "2"}));
    EXPECT_FALSE(WithLot(one, QStringLiteral("2")) == TLineLots(QStringList{"2", "1"}));
    EXPECT_EQ(one.Value(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(TLineLots().Value().isEmpty());

    // A line's setters and getters go through the handles.
    TEigenaarKost kost;
    kost.SetFactuurID(QStringLiteral("F12"));
    kost.SetKavelList({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_TRUE(kost.FactuurText() == held);
    EXPECT_EQ(kost.KavelStr(), QStringLiteral("1, 2"));
    TKavelKost line;
    line.SetBearerID(QStringLiteral("P"));
    EXPECT_EQ(line.BearerID(), QStringLiteral("P"));
    EXPECT_TRUE(line.FactuurID().isEmpty());
}

namespace {
// The bytes of addresses this process holds now.
size_t UsedAddressSpace() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(0).toULongLong() * size_t(sysconf(_SC_PAGESIZE));
}
} // namespace

// A system that refuses the copies their range of addresses gets an error that says so, not a
// bare lack of memory: in a child process of its own, where no copy was made yet, with the
// addresses capped just above what the child holds.
TEST(LineStoreDeathTest, ARefusedRangeOfAddressesIsReportedAsSuch) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = UsedAddressSpace() + (size_t(64) << 20);
            setrlimit(RLIMIT_AS, &limit);
            try {
                SharedCopy(QStringLiteral("F1"));
            } catch (const ESharedCopiesExhausted& error) {
                std::fprintf(stderr, "%s\n", error.what());
                std::_Exit(3);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(3), "could not reserve their range of addresses");
}

// Large line arrays live in blocks of their own; a block goes back to the system with the
// last array in it, and the block being filled stays in use when another one goes.
TEST(LineStore, BlocksGoBackWithTheirLastArray) {
    // No test leaves cost lines behind.
    ASSERT_EQ(LineBlocksHeld(), 0u);
    {
        TKavelKostList::TLines small(100);
        EXPECT_EQ(LineBlocksHeld(), 0u);
        // Larger than a block: a mapping of its own, only reserved, not filled.
        std::optional<TKavelKostList::TLines> larger(std::in_place);
        larger->reserve(size_t(4) << 20);
        EXPECT_EQ(LineBlocksHeld(), 1u);
        EXPECT_EQ(LineBytesInBlocks(), (size_t(4) << 20) * sizeof(TKavelKost));
        TKavelKostList::TLines a(10000);
        TEigenaarKostList::TLines b(10000);
        EXPECT_EQ(LineBlocksHeld(), 2u);
        larger.reset();
        EXPECT_EQ(LineBlocksHeld(), 1u);
        // Still room in the block a and b are in.
        TKavelKostList::TLines c(10000);
        EXPECT_EQ(LineBlocksHeld(), 1u);
        for (TKavelKost& line : c) {
            line.SetKostIndex(3);
        }
        a.clear();
        a.shrink_to_fit();
        b = {};
        EXPECT_EQ(LineBlocksHeld(), 1u);
    }
    EXPECT_EQ(LineBlocksHeld(), 0u);
    EXPECT_EQ(LineBytesInBlocks(), 0u);
}
