#include "platform/widgets/bootstrap.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's settings files are read from, and written to, folders of the run, never
// the machine's /etc/xdg or the user's ~/.config; each test starts without them.
class FreshSettingsFolders : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSettingsFolders(const QString &root) : user_(root + QStringLiteral("/user")), system_(root + QStringLiteral("/system")) {
        qputenv("XDG_CONFIG_HOME", user_.toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", system_.toLocal8Bit());
    }
    void OnTestStart(const ::testing::TestInfo &) override {
        QDir(user_).removeRecursively();
        QDir(system_).removeRecursively();
    }

private:
    QString user_, system_;
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    auto *folders = new FreshSettingsFolders(settings.path());
    QApplication app(argc, argv);
    platform::bootstrapApplication();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(folders);
    return RUN_ALL_TESTS();
}
