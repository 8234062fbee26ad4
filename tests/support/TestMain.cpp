#include <QNetworkProxyFactory>
#include <QtGlobal>
#include <gtest/gtest.h>

#ifdef KV_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#if defined(__SANITIZE_THREAD__)
// Tests start the simulators and helper programs (fork and exec) while threads run; the child
// only calls exec, which the thread sanitizer cannot tell, so it must not end the child.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

// Every test program has an application object, so event loops, timers and sockets work.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    // Tests talk to loopback peers only. Without this, Qt asks the system's proxy settings on a
    // thread of its own that reads the environment while tests change it.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    return RUN_ALL_TESTS();
}
