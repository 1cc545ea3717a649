// Test entry for the GUI tests: one QApplication for the whole run, on the offscreen
// platform unless the environment chooses another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "gui/widgets/window_habits.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The offscreen screen is the area a 1366x768 screen leaves beside its taskbar, also
    // when the environment names the plain offscreen platform (ctest and test.sh do).
    QTemporaryDir screens;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString config = screens.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1366,
                "height": 728, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    }
    QApplication app(argc, argv);
    rarove::gui::installWindowHabits(app);
    return RUN_ALL_TESTS();
}
