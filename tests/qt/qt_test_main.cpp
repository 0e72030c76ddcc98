// The entry point of the Qt test executables: the application first, then every test.
#include "qt_app.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qttest::TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
