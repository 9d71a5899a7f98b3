// A GoogleTest main for the tests on the sound server. It ends the process itself once the
// tests are done and the application is gone, as the program's main does: Qt Multimedia 6.4
// closes its server connection at library unload without the lock its own thread holds, and
// aborts now and then.
#include "TestMachine.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    UseTestMachine();
    int code;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    std::fflush(nullptr);
    std::_Exit(code);
}
