#include <QApplication>
#include <gtest/gtest.h>

// The widgets need one application for the whole program, made before the
// first test and gone after the last (never in static destruction).
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
